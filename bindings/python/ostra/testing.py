"""Features switched on or off for one test, without touching any other.

    from ostra.testing import override

    def test_export_menu(features):          # the host's real manager
        with override(features, {"Reports/Export": True}) as patched:
            assert build_menu(patched).has("Export")

override() opens a manager of its own from the same document and context
as the one it is given, then stores the test's states on it. Nothing is
shared and nothing global changes, so tests running at the same time, in
threads or processes, each see their own states, and nothing needs to be
restored: closing the overridden manager is all there is to undo.
explain() on it tells a state a test stored from one the document gave.
"""

from typing import Iterable, Mapping, Set, Tuple, Union

from ._manager import Manager, Reason

Overrides = Union[Mapping[str, bool], Iterable[Tuple[str, bool]]]


class OverriddenManager(Manager):
    """A Manager whose stored states may come from a test: every state
    set_enabled stores on it is reported by explain() as overridden."""

    def __init__(self, base: Manager, overrides: Overrides = ()) -> None:
        super().__init__(base.source, platform=base.platform, language=base.language,
                         licensing=base.licensing, options=base.options, strict=base.strict)
        self._overridden: Set[str] = set()
        items = overrides.items() if isinstance(overrides, Mapping) else overrides
        try:
            for path, enabled in items:
                self.set_enabled(path, enabled)
        except BaseException:
            self.close()
            raise

    def set_enabled(self, path: str, enabled: bool) -> None:
        # Enabling a path also stores its ancestors as enabled; those that
        # did not read enabled before now read so because of the test.
        changed = [path]
        if enabled:
            names = path.split("/")
            for depth in range(1, len(names)):
                ancestor = "/".join(names[:depth])
                if ancestor and not self.is_enabled(ancestor):
                    changed.append(ancestor)
        super().set_enabled(path, enabled)
        self._overridden.update(changed)

    @property
    def overridden(self) -> Set[str]:
        """The paths whose stored state a test gave."""
        return set(self._overridden)

    def _overrides(self, reason: int, decided_by: str) -> bool:
        return reason in (Reason.OWN_STATE, Reason.ANCESTOR_DISABLED) and \
            decided_by in self._overridden


def override(base: Manager, overrides: Overrides = ()) -> OverriddenManager:
    """A new manager built as `base` was, with `overrides` (path: enabled,
    applied in order) stored on it. Use it as a context manager, or close
    it; `base` is neither read nor changed."""
    return OverriddenManager(base, overrides)
