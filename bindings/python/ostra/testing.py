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

An override the library's rules overrule (an always-on or suppressed
feature, a manager without a document, a later override of a child that
switches its parent back on) raises OverrideError, so that a test never
runs against another answer than the one it asked for.
"""

from typing import Dict, Iterable, Mapping, Set, Tuple, Union

from ._manager import Error, Explanation, Manager, Reason

Overrides = Union[Mapping[str, bool], Iterable[Tuple[str, bool]]]


class OverrideError(Error):
    """An override that does not hold: after it was stored, the library
    answers `explanation` for `path` instead of `enabled`."""

    code_name = "OVERRIDE"

    def __init__(self, path: str, enabled: bool, explanation: Explanation) -> None:
        super().__init__("the override of '%s' to %s does not hold: %s of '%s' answers %s" %
                         (path, _word(enabled), explanation.reason.name, explanation.decided_by,
                          _word(explanation.enabled)))
        self.path = path
        self.enabled = enabled
        self.explanation = explanation

    def __reduce__(self):  # type: ignore[no-untyped-def]
        return (OverrideError, (self.path, self.enabled, self.explanation))


def _word(enabled: bool) -> str:
    return "true" if enabled else "false"


class OverriddenManager(Manager):
    """A Manager whose stored states may come from a test: every state
    set_enabled stores on it is reported by explain() as overridden."""

    def __init__(self, base: Manager, overrides: Overrides = ()) -> None:
        super().__init__(base.source, platform=base.platform, language=base.language,
                         licensing=base.licensing, options=base.options, strict=base.strict)
        self._overridden: Set[str] = set()
        items = overrides.items() if isinstance(overrides, Mapping) else overrides
        try:
            # The last state given for each path, in the order the paths
            # were last given.
            wanted: Dict[str, bool] = {}
            for path, enabled in items:
                self.set_enabled(path, enabled)
                wanted.pop(path, None)
                wanted[path] = bool(enabled)
            self._check_held(wanted)
        except BaseException:
            self.close()
            raise

    def _check_held(self, wanted: Mapping[str, bool]) -> None:
        # Whether an override holds is the library's own answer once every
        # state is stored, so no rule is decided twice.
        for path, enabled in wanted.items():
            explanation = self.explain(path)
            if explanation.enabled != enabled:
                raise OverrideError(path, enabled, explanation)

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
    it; `base` is neither read nor changed. Raises OverrideError when the
    library's rules answer otherwise for an overridden path."""
    return OverriddenManager(base, overrides)
