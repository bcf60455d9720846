"""Where the package finds the C library: the file OSTRA_C_LIBRARY names,
else the copy shipped in the package, with the platform's file name."""

import os
import pathlib

import pytest

import ostra
from ostra import _library


@pytest.mark.parametrize("platform, name", [
    ("linux", "libostra_feature_manager_c.so.1"),
    ("win32", "ostra_feature_manager_c.dll"),
    ("cygwin", "ostra_feature_manager_c.dll"),
    ("darwin", "libostra_feature_manager_c.dylib"),
])
def test_the_file_name_of_each_platform(platform: str, name: str) -> None:
    assert _library.library_file_name(platform) == name


@pytest.mark.parametrize("platform", ["linux", "win32"])
def test_the_variable_wins_over_the_shipped_copy_then_the_shipped_copy(
        tmp_path: pathlib.Path, platform: str) -> None:
    shipped = tmp_path / _library.library_file_name(platform)
    shipped.write_bytes(b"")
    other = tmp_path / "elsewhere.so"
    other.write_bytes(b"")
    locate = _library.locate
    assert locate({"OSTRA_C_LIBRARY": str(other)}, str(tmp_path), platform) == str(other)
    assert locate({"OSTRA_C_LIBRARY": ""}, str(tmp_path), platform) == str(shipped)
    assert locate({}, str(tmp_path), platform) == str(shipped)


def test_a_variable_naming_no_file_and_a_package_without_a_library_each_say_so(
        tmp_path: pathlib.Path) -> None:
    with pytest.raises(OSError, match="OSTRA_C_LIBRARY names"):
        _library.locate({"OSTRA_C_LIBRARY": str(tmp_path / "missing.so")}, str(tmp_path), "linux")
    with pytest.raises(OSError, match="neither shipped"):
        _library.locate({}, str(tmp_path), "linux")


def test_the_library_in_use_followed_the_rules() -> None:
    named = os.environ.get("OSTRA_C_LIBRARY", "")
    package_dir = os.path.dirname(ostra.__file__)
    expected = named or os.path.join(package_dir, _library.library_file_name())
    assert ostra.library_path() == expected
