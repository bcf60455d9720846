"""Test overrides: a manager of its own with a test's states, as a context
manager and as the pytest fixture."""

import os
import threading

import pytest

import ostra
from ostra.testing import override
from conftest import EXAMPLES


@pytest.fixture
def features():
    with ostra.Manager(os.path.join(EXAMPLES, "features.xml"), platform="win64",
                       language="en_US", licensing="home") as manager:
        yield manager


def test_an_override_starts_from_the_real_document_and_context(features: ostra.Manager) -> None:
    with override(features, {"QuickSearch": False}) as patched:
        assert not patched.is_enabled("QuickSearch")
        # The rest answers as the real manager does: same document, context
        # and options.
        for feature in features:
            if feature.path.split("/")[0] != "QuickSearch":
                assert patched.is_enabled(feature.path) == feature.enabled, feature.path
                assert patched.properties(feature.path) == features.properties(feature.path)
    assert patched.closed
    assert features.is_enabled("QuickSearch") and not features.closed


@pytest.mark.parametrize("overrides, path, expected", [
    # The overridden path itself.
    ({"Reports/Export": True}, "Reports/Export",
     ostra.Explanation(True, ostra.Reason.OWN_STATE, "Reports/Export", True)),
    # Enabling a child enabled its parent, which was off for this host.
    ({"Reports/Export": True}, "Reports",
     ostra.Explanation(True, ostra.Reason.OWN_STATE, "Reports", True)),
    # A parent switched off by the test decides for its children.
    ({"QuickSearch": False}, "QuickSearch/History",
     ostra.Explanation(False, ostra.Reason.ANCESTOR_DISABLED, "QuickSearch", True)),
    # What the test left alone reads as the document says, not overridden.
    ({"QuickSearch": False}, "Reports",
     ostra.Explanation(False, ostra.Reason.OWN_STATE, "Reports", False)),
])
def test_explain_tells_an_override_from_the_document(features: ostra.Manager, overrides: dict,
                                                     path: str,
                                                     expected: ostra.Explanation) -> None:
    with override(features, overrides) as patched:
        assert patched.explain(path) == expected
    assert features.explain(path).overridden is False


def test_a_parent_that_was_on_already_is_not_reported_as_overridden(
        features: ostra.Manager) -> None:
    with override(features, [("QuickSearch/History", True)]) as patched:
        assert patched.explain("QuickSearch") == (True, ostra.Reason.OWN_STATE, "QuickSearch",
                                                  False)


def test_overrides_in_parallel_threads_see_only_their_own(features: ostra.Manager) -> None:
    failures = []

    def one_test(on: bool) -> None:
        try:
            for _ in range(200):
                with override(features, {"QuickSearch": on}) as patched:
                    assert patched.is_enabled("QuickSearch") == on
                    assert patched.explain("QuickSearch").overridden
        except AssertionError as failure:
            failures.append(failure)

    threads = [threading.Thread(target=one_test, args=(i % 2 == 0,)) for i in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    assert features.explain("QuickSearch") == (True, ostra.Reason.OWN_STATE, "QuickSearch", False)


def test_the_fixture_gives_overridden_managers_and_closes_them(features: ostra.Manager,
                                                               ostra_override) -> None:
    patched = ostra_override(features, {"Reports": True})
    again = ostra_override(features)
    assert patched.explain("Reports").overridden
    assert not again.explain("Reports").enabled
    test_the_fixture_gives_overridden_managers_and_closes_them.opened = [patched, again]


def test_the_fixture_closed_what_the_test_before_opened() -> None:
    opened = test_the_fixture_gives_overridden_managers_and_closes_them.opened
    assert [manager.closed for manager in opened] == [True, True]


def test_a_bad_override_closes_the_manager_it_opened(features: ostra.Manager) -> None:
    with pytest.raises(AttributeError):
        override(features, {"QuickSearch": True, None: True})
