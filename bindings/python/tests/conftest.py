"""What the package's tests share: the repository's test data and the
package's own pytest plugin, which an installed package registers through
its entry point and a package run from the tree registers here."""

import json
import os

import pytest

import ostra.pytest_plugin

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
TEST_DATA = os.path.join(REPOSITORY, "tests", "data")
EXAMPLES = os.path.join(REPOSITORY, "examples")


def pytest_configure(config: pytest.Config) -> None:
    if not config.pluginmanager.is_registered(ostra.pytest_plugin):
        config.pluginmanager.register(ostra.pytest_plugin, "ostra")


@pytest.fixture(scope="session")
def binding_cases() -> dict:
    with open(os.path.join(TEST_DATA, "binding_cases.json"), encoding="utf-8") as stream:
        return json.load(stream)


def bundled_lists_built_in() -> bool:
    """Whether the library carries the lists of the repository's data/,
    judged by the sizes its build identity gives."""
    sizes = []
    for name in ("always_on_features.txt", "suppressible_features.txt"):
        with open(os.path.join(REPOSITORY, "data", name), encoding="utf-8") as stream:
            entries = [line.strip() for line in stream]
        sizes.append(len([entry for entry in entries if entry and not entry.startswith("#")]))
    return "+always-on.%d.suppressible.%d.sha256." % tuple(sizes) in ostra.build_id()
