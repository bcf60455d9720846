"""Finding the C library and declaring its functions to ctypes.

The package ships the C library inside itself, beside this file, where the
wheel build copies it. The environment variable OSTRA_C_LIBRARY, when set,
names another copy to load instead (a development build, a product's own
build with its own feature lists, a sanitizer build): the file itself, not
its folder. The same two rules hold on every platform; only the file's name
differs.
"""

import ctypes
import os
import sys
from ctypes import POINTER, Structure, c_char, c_char_p, c_int, c_int32, c_size_t, c_uint32
from ctypes import c_uint64, c_ulong, c_void_p, py_object
from typing import Mapping, Optional

ENVIRONMENT_VARIABLE = "OSTRA_C_LIBRARY"

# The first library version with every function declared below.
MINIMUM_VERSION_NUMBER = 1002000


def library_file_name(platform: Optional[str] = None) -> str:
    """The C library's file name on `platform` (a sys.platform value)."""
    platform = sys.platform if platform is None else platform
    if platform == "win32" or platform == "cygwin":
        return "ostra_feature_manager_c.dll"
    if platform == "darwin":
        return "libostra_feature_manager_c.dylib"
    # The SONAME, which is what the library is installed and shipped as.
    return "libostra_feature_manager_c.so.1"


def locate(environment: Optional[Mapping[str, str]] = None,
           package_dir: Optional[str] = None,
           platform: Optional[str] = None) -> str:
    """The path of the C library to load: the file OSTRA_C_LIBRARY names,
    or else the copy shipped in the package. Raises OSError naming what was
    looked for when neither is there."""
    environment = os.environ if environment is None else environment
    package_dir = os.path.dirname(os.path.abspath(__file__)) if package_dir is None else package_dir
    named = environment.get(ENVIRONMENT_VARIABLE, "")
    if named:
        if not os.path.isfile(named):
            raise OSError("%s names '%s', which is not a file" % (ENVIRONMENT_VARIABLE, named))
        return named
    shipped = os.path.join(package_dir, library_file_name(platform))
    if os.path.isfile(shipped):
        return shipped
    raise OSError("the ostra C library is neither shipped in the package (%s) nor named by %s"
                  % (shipped, ENVIRONMENT_VARIABLE))


class LoadErrorStruct(Structure):
    _fields_ = [("struct_size", c_uint32), ("code", c_int32), ("line", c_uint64),
                ("column", c_uint64), ("offset", c_uint64), ("system_code", c_int32),
                ("reserved", c_uint32), ("message", c_char * 512)]


class DecisionStruct(Structure):
    _fields_ = [("struct_size", c_uint32), ("enabled", c_int32), ("reason", c_int32),
                ("reserved", c_uint32), ("decided_by_size", c_uint64)]


# The visitors receive the context pointer back as the Python object that
# was passed, a list they append to; they run while the caller's call is
# on the stack, so that object is alive.
PROPERTY_VISITOR = ctypes.CFUNCTYPE(None, py_object, c_char_p, c_char_p)
FEATURE_VISITOR = ctypes.CFUNCTYPE(c_int32, py_object, POINTER(c_char), c_size_t, c_int32)

_HANDLE = c_void_p
_CONTEXT = [c_char_p, c_char_p, c_char_p, c_int32, c_uint32, POINTER(_HANDLE),
            POINTER(LoadErrorStruct)]

# Every function with its result and argument types, so that ctypes passes
# pointers and sizes at their full width.
_FUNCTIONS = [
    ("ostra_manager_open_file_ex", c_int, [c_char_p] + _CONTEXT),
    ("ostra_manager_open_memory_ex", c_int, [c_char_p, c_size_t] + _CONTEXT),
    ("ostra_manager_close", None, [_HANDLE]),
    ("ostra_manager_is_feature_enabled_n", c_int, [_HANDLE, c_char_p, c_size_t]),
    ("ostra_manager_set_feature_enabled_n", c_int, [_HANDLE, c_char_p, c_size_t, c_int32]),
    ("ostra_manager_get_feature_properties_n", c_int,
     [_HANDLE, c_char_p, c_size_t, PROPERTY_VISITOR, py_object, POINTER(c_size_t)]),
    ("ostra_manager_explain_feature_n", c_int,
     [_HANDLE, c_char_p, c_size_t, POINTER(DecisionStruct)]),
    ("ostra_manager_visit_features", c_int,
     [_HANDLE, FEATURE_VISITOR, py_object, POINTER(c_size_t)]),
    ("ostra_manager_get_feature_property", c_int,
     [_HANDLE, c_char_p, c_size_t, c_char_p, c_size_t, c_void_p, c_size_t, POINTER(c_size_t)]),
    ("ostra_result_text", c_char_p, [c_int]),
    ("ostra_reason_name", c_char_p, [c_int]),
    ("ostra_version", c_char_p, []),
    ("ostra_version_number", c_ulong, []),
    ("ostra_build_id", c_char_p, []),
]


def load(path: str) -> ctypes.CDLL:
    """The library at `path` with its functions declared. Raises OSError
    when it cannot be loaded or is older than the functions need."""
    library = ctypes.CDLL(path)
    for name, restype, argtypes in _FUNCTIONS[-2:-1]:
        function = getattr(library, name)
        function.restype, function.argtypes = restype, argtypes
    found = library.ostra_version_number()
    if found < MINIMUM_VERSION_NUMBER:
        raise OSError("'%s' is version %d.%d.%d of the ostra C library; the package needs 1.2.0 or later"
                      % (path, found // 1000000, found // 1000 % 1000, found % 1000))
    for name, restype, argtypes in _FUNCTIONS:
        function = getattr(library, name)
        function.restype, function.argtypes = restype, argtypes
    return library


PATH = locate()
LIBRARY = load(PATH)


def keeping_the_interpreter_lock(name: str):  # type: ignore[no-untyped-def]
    """The function `name` of the library as a ctypes function that keeps
    the interpreter lock through the call, with the same types."""
    for declared, restype, argtypes in _FUNCTIONS:
        if declared == name:
            return ctypes.PYFUNCTYPE(restype, *argtypes)((name, LIBRARY))
    raise KeyError(name)
