"""A pytest fixture for test overrides, loaded by pytest once the package
is installed (the "pytest11" entry point).

    def test_export_menu(features, ostra_override):
        patched = ostra_override(features, {"Reports/Export": True})
        assert build_menu(patched).has("Export")

Each call opens a manager of its own (see ostra.testing.override), which the
fixture closes when the test ends; parallel tests never see each other's.
"""

from typing import Callable, Iterator, List

import pytest

from .testing import OverriddenManager, Overrides, override
from ._manager import Manager

OverrideFactory = Callable[[Manager, Overrides], OverriddenManager]


@pytest.fixture
def ostra_override() -> Iterator[OverrideFactory]:
    """A function (manager, overrides) -> manager with those states, closed
    at the end of the test."""
    opened: List[OverriddenManager] = []

    def make(base: Manager, overrides: Overrides = ()) -> OverriddenManager:
        manager = override(base, overrides)
        opened.append(manager)
        return manager

    yield make
    for manager in opened:
        manager.close()
