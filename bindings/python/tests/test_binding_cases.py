"""The table of cases that every language's binding runs
(tests/data/binding_cases.json), through this package."""

import os

import pytest

import ostra
from ostra.testing import OverrideError, override
from conftest import TEST_DATA, bundled_lists_built_in


def document_of(table: dict, case: dict) -> ostra.Manager:
    context = case.get("context", {})
    arguments = dict(platform=context.get("platform", ""), language=context.get("language", ""),
                     licensing=context.get("licensing", ""), options=case.get("options", 0),
                     strict=case.get("strict", False))
    if "document_file" in case:
        return ostra.Manager(os.path.join(TEST_DATA, case["document_file"]), **arguments)
    if "document" in case:
        text = "\n".join(table["documents"][case["document"]])
        return ostra.Manager(text.encode("utf-8"), **arguments)
    return ostra.Manager(None, **arguments)


def check_query(manager: ostra.Manager, query: dict) -> None:
    path = query["path"]
    assert manager.is_enabled(path) == query["enabled"], path
    explanation = manager.explain(path)
    assert explanation == (query["enabled"], ostra.Reason[query["reason"]], query["decided_by"],
                           query.get("overridden", False)), path
    assert manager.properties(path) == [tuple(pair) for pair in query["properties"]], path
    if "property" in query:
        name, value = query["property"]
        assert manager.property(path, name) == value, (path, name)


def test_every_case_of_the_shared_table(binding_cases: dict) -> None:
    cases = binding_cases["cases"]
    assert cases
    with_bundled_lists = bundled_lists_built_in()
    for case in cases:
        if case.get("needs_bundled_lists") and not with_bundled_lists:
            continue
        run_case(binding_cases, case)


def run_case(table: dict, case: dict) -> None:
    name = case["name"]
    if "error" in case:
        expected = case["error"]
        with pytest.raises(ostra.LoadError) as raised:
            document_of(table, case)
        error = raised.value
        assert (error.code_name, error.line, error.column, error.message) == (
            expected["code"], expected["line"], expected["column"], expected["message"]), name
        return
    if "refused" in case:
        with document_of(table, case) as base, pytest.raises(OverrideError) as raised:
            override(base, case["override"])
        assert (raised.value.code_name, str(raised.value)) == ("OVERRIDE", case["refused"]), name
        return
    opened = document_of(table, case)
    if "override" in case:
        with opened as base:
            opened = override(base, case["override"])
    with opened as manager:
        for path, enabled in case.get("set", []):
            manager.set_enabled(path, enabled)
        for query in case.get("queries", []):
            try:
                check_query(manager, query)
            except AssertionError as failure:
                raise AssertionError("%s: %s" % (name, failure)) from None
        if "features" in case:
            assert list(manager) == [tuple(feature) for feature in case["features"]], name
