"""The Manager object: its sources, lifetime, errors and answers."""

import ctypes
import errno
import os
import pathlib

import pytest

import ostra
from conftest import EXAMPLES

STUDIO = (b'<Features>\n'
          b'  <Feature name="Tools" enabled="1">\n'
          b'    <Properties><Property name="unit" value="mm"/></Properties>\n'
          b'  </Feature>\n'
          b'</Features>\n')


def test_a_file_a_path_object_bytes_and_no_configuration_each_open(tmp_path: pathlib.Path) -> None:
    file = tmp_path / "features.xml"
    file.write_bytes(STUDIO)
    for source, tools, anything in [(str(file), True, False), (file, True, False),
                                    (STUDIO, True, False), (bytearray(STUDIO), True, False),
                                    (memoryview(STUDIO), True, False), (None, True, True)]:
        with ostra.Manager(source) as manager:
            assert (manager.is_enabled("Tools"), manager.is_enabled("Other")) == (tools, anything), \
                repr(source)


def test_the_context_strings_and_options_reach_the_rules() -> None:
    with ostra.Manager(os.path.join(EXAMPLES, "features.xml"), platform="mac64",
                       language="en_US", licensing="pro") as customer:
        assert customer.explain("Reports/Export") == (False, ostra.Reason.ANCESTOR_DISABLED,
                                                      "Reports", False)
        assert (customer.platform, customer.language, customer.licensing, customer.options) == (
            "mac64", "en_US", "pro", 0)


def test_close_is_idempotent_and_every_call_after_it_raises() -> None:
    manager = ostra.Manager(STUDIO)
    manager.close()
    manager.close()
    assert manager.closed
    for call in [lambda: manager.is_enabled("Tools"), lambda: manager.properties("Tools"),
                 lambda: manager.property("Tools", "unit"), lambda: manager.explain("Tools"),
                 lambda: manager.features(), lambda: list(manager),
                 lambda: manager.set_enabled("Tools", False), lambda: manager.__enter__()]:
        with pytest.raises(ostra.ClosedError):
            call()


def test_the_context_manager_closes_on_the_way_out_of_an_exception() -> None:
    with pytest.raises(KeyError):
        with ostra.Manager(STUDIO) as manager:
            raise KeyError("the host's own failure")
    assert manager.closed


@pytest.mark.parametrize("document, code, line, column, offset, message", [
    (b"<Features>\n<Feature name='Reports'>", "PARM", 2, 25, 35, "unexpected end of data"),
    (b"<Features>\n  <Feature name=Tools/>\n</Features>", "PARM", 2, 17, 27, "expected ' or \""),
    # The column counts code points, the offset bytes.
    ("<Features>\n\n <Feature name='\u00e9' x='&#x110000;'/>\n</Features>".encode(), "PARM", 3, 23,
     35, "invalid numeric character entity"),
])
def test_a_rejected_document_raises_with_its_place_and_reason(document: bytes, code: str, line: int,
                                                              column: int, offset: int,
                                                              message: str) -> None:
    with pytest.raises(ostra.LoadError) as raised:
        ostra.Manager(document)
    error = raised.value
    assert (error.code_name, error.line, error.column, error.offset, error.message) == (
        code, line, column, offset, message)
    assert error.code == 0x5041524D
    assert "line %d" % line in str(error) and message in str(error)


def test_strict_loading_refuses_what_the_lenient_reader_accepts() -> None:
    document = b"<Features><Feature name='A' enabled='1'></Feature name></Features>"
    mismatched = b"<Features><Feature name='A' enabled='1'></Featur></Features>"
    with ostra.Manager(mismatched) as lenient:
        assert lenient.is_enabled("A")
    with pytest.raises(ostra.LoadError) as raised:
        ostra.Manager(mismatched, strict=True)
    assert raised.value.message.startswith("end-tag-mismatch")
    del document


def test_a_file_that_is_not_there_raises_with_its_name_and_the_system_s_code() -> None:
    missing = os.path.join(EXAMPLES, "no such file.xml")
    with pytest.raises(ostra.LoadError) as raised:
        ostra.Manager(missing)
    error = raised.value
    assert (error.code_name, error.line, error.system_code) == ("PARM", 0, errno.ENOENT)
    assert error.message.startswith("cannot open file '%s'" % missing)


@pytest.mark.parametrize("arguments", [dict(platform="win\0mac"), dict(language="en\0"),
                                       dict(licensing="\0")])
def test_a_context_string_holding_nul_is_refused_not_cut(arguments: dict) -> None:
    with pytest.raises(ValueError):
        ostra.Manager(STUDIO, **arguments)


def test_a_value_longer_than_the_first_buffer_comes_whole() -> None:
    value = "x" * 1000 + "\u2713"
    document = ('<Features><Feature name="A" enabled="1"><Properties>'
                '<Property name="long" value="%s"/></Properties></Feature></Features>' % value)
    with ostra.Manager(document.encode("utf-8")) as manager:
        assert manager.property("A", "long") == value
        assert manager.properties("A") == [("long", value)]


def test_set_enabled_is_seen_by_queries_and_iteration() -> None:
    with ostra.Manager(STUDIO) as manager:
        manager.set_enabled("Tools", False)
        manager.set_enabled("Zoom/In", True)
        assert not manager.is_enabled("Tools")
        assert manager.properties("Tools") == []
        assert list(manager) == [("Tools", False), ("Zoom", True), ("Zoom/In", True)]
        assert all(isinstance(feature, ostra.Feature) for feature in manager)


def test_the_reason_enum_names_the_library_s_reasons() -> None:
    library = ctypes.CDLL(ostra.library_path())
    library.ostra_reason_name.restype = ctypes.c_char_p
    library.ostra_reason_name.argtypes = [ctypes.c_int]
    for reason in ostra.Reason:
        assert library.ostra_reason_name(reason.value).decode() == "OSTRA_REASON_" + reason.name
    assert library.ostra_reason_name(len(ostra.Reason) + 1) == b"unknown"


def test_two_managers_never_see_each_other_s_states() -> None:
    with ostra.Manager(STUDIO) as first, ostra.Manager(STUDIO) as second:
        first.set_enabled("Tools", False)
        assert second.is_enabled("Tools")


def test_the_library_and_the_package_are_one_release() -> None:
    assert ostra.version() == ostra.__version__
    assert ostra.build_id().startswith(ostra.version() + "+")
