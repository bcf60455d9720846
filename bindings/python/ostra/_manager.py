"""The manager object: one C handle, its queries, and the locking that
keeps threads from crashing the process.

The C library lets queries on one handle overlap but leaves it to the host
to keep set_feature_enabled and close from overlapping any other call on
it. The queries that return at once (is_enabled, explain, property) keep
the interpreter lock through their C call, as do set_enabled and close: a
call that short costs less with the lock kept than let go and taken back,
and no two of them can then overlap, whatever the threads do. The handle
itself is an int object whose last reference closes it, so a query that
read it just before another thread's close still calls a live manager.
The two walks (properties, features) run Python code for each item, during
which the interpreter may switch threads, so they let the lock go, register
themselves on the object's list of running walks, and the writers wait for
that list to empty while holding new walks back.

This rests on the interpreter lock: a free-threaded interpreter is refused
at import.
"""

import enum
import os
import sys
import threading
import time
from ctypes import byref, c_size_t, create_string_buffer, string_at
from typing import Dict, Iterator, List, NamedTuple, Optional, Tuple, Union

from . import _library

if not getattr(sys, "_is_gil_enabled", lambda: True)():
    raise ImportError("ostra needs the interpreter lock, which this interpreter runs without")

_lib = _library.LIBRARY
_held = _library.keeping_the_interpreter_lock
_open_file = _lib.ostra_manager_open_file_ex
_open_memory = _lib.ostra_manager_open_memory_ex
_close = _held("ostra_manager_close")
_is_enabled = _held("ostra_manager_is_feature_enabled_n")
_set_enabled = _held("ostra_manager_set_feature_enabled_n")
_explain = _held("ostra_manager_explain_feature_n")
_property = _held("ostra_manager_get_feature_property")
# The walks let the interpreter lock go (see above).
_properties = _lib.ostra_manager_get_feature_properties_n
_visit_features = _lib.ostra_manager_visit_features

# Paths as the C functions take them, (UTF-8 bytes, size), for the paths
# asked about most; emptied when it is full, so it never holds more.
_encoded: Dict[str, Tuple[bytes, int]] = {}
_ENCODED_MAXIMUM = 4096


def _encode(path: str) -> Tuple[bytes, int]:
    data = path.encode("utf-8", "surrogateescape")
    if len(_encoded) >= _ENCODED_MAXIMUM:
        _encoded.clear()
    _encoded[path] = (data, len(data))
    return data, len(data)


class _Handle(int):
    """A live C handle; the C manager is closed when the last reference to
    this object goes, so no call that read it can meet a closed manager."""

    __slots__ = ()

    def __del__(self) -> None:
        if _close is not None:  # None while the interpreter shuts down
            _close(self)


_CLOSED = 0  # a NULL handle: the C functions answer 0 or 'PARM' for it

OK = 0
ERR_PARAM = 0x5041524D
ERR_CANT = 0x43414E54
NOT_FOUND = 0x4E4F4E45
OPEN_STRICT = 0x1

# Option bit 0: the features on the built-in suppressible list, and every
# path below them, read disabled.
SUPPRESS = 0x1

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, None]


class Reason(enum.IntEnum):
    """The rule that decided a query, in the order the rules are tried."""

    NO_CONFIGURATION = 1  # no configuration was given: every path reads enabled
    ALWAYS_ON = 2  # the path is on the built-in always-on list
    SUPPRESSED = 3  # option bit 0 and the path, or an ancestor, on the suppressible list
    ANCESTOR_DISABLED = 4  # an ancestor is stored as disabled
    OWN_STATE = 5  # the path's own stored state: the document's, or one set since
    NOT_STORED = 6  # nothing is stored for the path: it reads disabled


class Explanation(NamedTuple):
    """Why a path reads as it does. `decided_by` is the path the deciding
    rule looked at: the path itself or one of its ancestors. `overridden`
    is true when that path holds a state a test override stored."""

    enabled: bool
    reason: Reason
    decided_by: str
    overridden: bool = False


class Feature(NamedTuple):
    """A feature path the manager holds a state for, and its answer."""

    path: str
    enabled: bool


class Error(Exception):
    """Every error of this package."""


class ClosedError(Error, ValueError):
    """A call on a manager that was closed."""

    def __init__(self) -> None:
        super().__init__("the feature manager is closed")


def _code_name(code: int) -> str:
    if code == 0:
        return "OK"
    return bytes((code >> 24 & 0xFF, code >> 16 & 0xFF, code >> 8 & 0xFF, code & 0xFF)).decode(
        "ascii", "replace")


def _text(data: bytes) -> str:
    return data.decode("utf-8", "surrogateescape")


class LoadError(Error):
    """The manager could not be opened: the document was rejected, the file
    could not be read ('PARM'), or anything else failed ('CANT'). `line`
    and `column` (1 for the first, the column in code points) name the fault
    in the document, 0 where the reader names none; `offset` is its byte
    offset; `system_code` the system's error number for a file that could
    not be read."""

    def __init__(self, code: int, line: int, column: int, offset: int, system_code: int,
                 message: str) -> None:
        self.code = code
        self.line = line
        self.column = column
        self.offset = offset
        self.system_code = system_code
        self.message = message
        where = ""
        if line:
            where = ", line %d" % line + (", column %d" % column if column else "")
        super().__init__("%s%s: %s" % (_result_text(code), where, message))

    @property
    def code_name(self) -> str:
        """The code's four letters: 'PARM' or 'CANT'."""
        return _code_name(self.code)

    def __reduce__(self):  # type: ignore[no-untyped-def]
        return (LoadError, (self.code, self.line, self.column, self.offset, self.system_code,
                            self.message))


def _result_text(code: int) -> str:
    return _lib.ostra_result_text(code).decode("utf-8")


def _check(result: int) -> None:
    if result == ERR_CANT:
        raise MemoryError(_result_text(result))
    if result != OK:
        raise Error(_result_text(result))


def _path_bytes(path: "Union[str, os.PathLike[str]]") -> bytes:
    # The library takes UTF-8 names on every platform; elsewhere than on
    # Windows that is the file system's own bytes for the name.
    name = os.fspath(path)
    data = os.fsencode(name) if os.name != "nt" else os.fsdecode(name).encode("utf-8")
    if b"\0" in data:
        raise ValueError("the file name holds a NUL character")
    return data


def _context_bytes(what: str, value: str) -> bytes:
    data = value.encode("utf-8", "surrogateescape")
    if b"\0" in data:
        raise ValueError("the %s holds a NUL character" % what)
    return data


@_library.PROPERTY_VISITOR
def _collect_property(found: List[Tuple[str, str]], name: bytes, value: bytes) -> None:
    found.append((_text(name), _text(value)))


@_library.FEATURE_VISITOR
def _collect_feature(found: List[Feature], path, size: int, enabled: int) -> int:  # type: ignore[no-untyped-def]
    found.append(Feature(_text(string_at(path, size)), enabled != 0))
    return 0


class Manager:
    """A feature manager of its own, built from one document and one host
    context, behind one handle of the C library.

    `source` is the configuration: a file name (str or path object), the
    document's bytes, or None for no configuration (every feature then
    reads enabled). `options` holds the option bits (SUPPRESS); `strict`
    refuses documents that other XML tools read otherwise (see the C
    interface's OSTRA_OPEN_STRICT). Raises LoadError when the manager cannot
    be built.

    Any number of threads may call it at once; set_enabled and close never
    overlap another call on it. Use it as a context manager, or call
    close(); a call after close raises ClosedError.
    """

    def __init__(self, source: Source = None, *, platform: str = "", language: str = "",
                 licensing: str = "", options: int = 0, strict: bool = False) -> None:
        self._handle: int = _CLOSED
        self._gate: int = _CLOSED
        self._walking: List[None] = []
        self._writer = threading.Lock()
        if source is not None and not isinstance(source, (bytes, bytearray, memoryview)):
            source = os.fspath(source)
        elif source is not None:
            source = bytes(source)
        self._source = source
        self._platform = platform
        self._language = language
        self._licensing = licensing
        self._options = options
        self._strict = strict
        handle = self._open()
        self._handle = handle
        self._gate = handle

    def _open(self) -> int:
        context = (_context_bytes("platform", self._platform),
                   _context_bytes("language", self._language),
                   _context_bytes("licensing", self._licensing), self._options,
                   OPEN_STRICT if self._strict else 0)
        handle = _library.c_void_p()
        error = _library.LoadErrorStruct()
        error.struct_size = _library.ctypes.sizeof(error)
        source = self._source
        if isinstance(source, bytes):
            _open_memory(source, len(source), *context, byref(handle), byref(error))
        elif source is None:
            _open_memory(None, 0, *context, byref(handle), byref(error))
        else:
            _open_file(_path_bytes(source), *context, byref(handle), byref(error))
        if error.code != OK or not handle.value:
            raise LoadError(error.code, error.line, error.column, error.offset, error.system_code,
                            _text(error.message))
        return _Handle(handle.value)

    # -- what the manager was built from --------------------------------

    @property
    def source(self) -> Source:
        """The file name or document bytes the manager was built from."""
        return self._source

    @property
    def platform(self) -> str:
        return self._platform

    @property
    def language(self) -> str:
        return self._language

    @property
    def licensing(self) -> str:
        return self._licensing

    @property
    def options(self) -> int:
        return self._options

    @property
    def strict(self) -> bool:
        return self._strict

    @property
    def closed(self) -> bool:
        return not self._handle

    # -- the walks' registration and the writers -------------------------

    def _walk(self, function, *arguments):  # type: ignore[no-untyped-def]
        walking = self._walking
        while True:
            walking.append(None)
            try:
                handle = self._gate
                if handle:
                    return function(handle, *arguments)
            finally:
                walking.pop()
            # A writer is at work, or the manager is closed.
            with self._writer:
                pass
            if not self._handle:
                raise ClosedError()

    def _hold_back_walks(self) -> None:
        # Called with the writer lock held: new walks wait for it, and the
        # running ones end.
        self._gate = _CLOSED
        delay = 0.0
        while self._walking:
            time.sleep(delay)
            delay = min(delay * 2 or 1e-6, 1e-3)

    def _closed_or(self, result: int) -> int:
        if not self._handle:
            raise ClosedError()
        return result

    # -- queries ---------------------------------------------------------

    def is_enabled(self, path: str) -> bool:
        """Whether the feature at `path` (names joined by '/') is enabled."""
        try:
            data, size = _encoded[path]
        except KeyError:
            data, size = _encode(path)
        if _is_enabled(self._handle, data, size):
            return True
        if not self._handle:
            raise ClosedError()
        return False

    def properties(self, path: str) -> List[Tuple[str, str]]:
        """The (name, value) properties of the feature at `path`, in document
        order with repeated names kept; empty when the feature is disabled."""
        data = path.encode("utf-8", "surrogateescape")
        found: List[Tuple[str, str]] = []
        _check(self._walk(_properties, data, len(data), _collect_property, found, None))
        return found

    def property(self, path: str, name: str) -> Optional[str]:
        """The value of the first property called `name` of the feature at
        `path`, or None when the feature is disabled or has no such
        property."""
        data = path.encode("utf-8", "surrogateescape")
        key = name.encode("utf-8", "surrogateescape")
        capacity = 128
        while True:
            value = create_string_buffer(capacity)
            size = c_size_t()
            result = _property(self._handle, data, len(data), key, len(key), value, capacity,
                               byref(size))
            if result == NOT_FOUND:
                return None
            _check(self._closed_or(result))
            if size.value < capacity:
                return _text(value.raw[:size.value])
            capacity = size.value + 1

    def explain(self, path: str) -> Explanation:
        """Why `path` reads as it does: the answer, the rule that decided it
        and the path that rule looked at."""
        data = path.encode("utf-8", "surrogateescape")
        decision = _library.DecisionStruct()
        decision.struct_size = _library.ctypes.sizeof(decision)
        _check(self._closed_or(_explain(self._handle, data, len(data), byref(decision))))
        decided_by = _text(data[:decision.decided_by_size])
        return Explanation(decision.enabled != 0, Reason(decision.reason), decided_by,
                           self._overrides(decision.reason, decided_by))

    def _overrides(self, reason: int, decided_by: str) -> bool:
        del reason, decided_by
        return False

    def features(self) -> List[Feature]:
        """Every feature path the manager holds a state for, with its
        answer, in the paths' byte order: each feature the document
        declares and each path set since."""
        found: List[Feature] = []
        _check(self._walk(_visit_features, _collect_feature, found, None))
        return found

    def __iter__(self) -> Iterator[Feature]:
        return iter(self.features())

    def set_enabled(self, path: str, enabled: bool) -> None:
        """Records `enabled` as the state of `path` on this manager alone.
        Enabling a path also enables its ancestors; disabling changes the
        path alone."""
        data = path.encode("utf-8", "surrogateescape")
        with self._writer:
            handle = self._handle
            if not handle:
                raise ClosedError()
            self._hold_back_walks()
            try:
                result = _set_enabled(handle, data, len(data), 1 if enabled else 0)
            finally:
                self._gate = handle
        _check(result)

    # -- lifetime --------------------------------------------------------

    def close(self) -> None:
        """Destroys the manager. Calling it again does nothing."""
        with self._writer:
            if not self._handle:
                return
            self._hold_back_walks()
            # The C manager goes with the last reference to the handle: here,
            # or in a query that read it just before.
            self._handle = _CLOSED

    def __enter__(self) -> "Manager":
        if not self._handle:
            raise ClosedError()
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __repr__(self) -> str:
        if isinstance(self._source, bytes):
            source = "<%d bytes>" % len(self._source)
        else:
            source = repr(self._source)
        state = " closed" if not self._handle else ""
        return "<ostra.Manager %s platform=%r language=%r licensing=%r options=%d%s>" % (
            source, self._platform, self._language, self._licensing, self._options, state)


def version() -> str:
    """The C library's version, "MAJOR.MINOR.PATCH"."""
    return _lib.ostra_version().decode("ascii")


def build_id() -> str:
    """The C library's build identity: its version and the built-in lists'
    sizes and digest."""
    return _lib.ostra_build_id().decode("ascii")


def library_path() -> str:
    """The file the C library was loaded from."""
    return _library.PATH
