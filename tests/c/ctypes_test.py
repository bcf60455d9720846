"""The C library used from Python through ctypes, as a host in another
language would use it.

    python3 ctypes_test.py LIBRARY CONFIG_PATH VERSION
"""

import ctypes
import sys
import unittest

LIBRARY = None
CONFIG_PATH = None
VERSION = None

OSTRA_OK = 0
OSTRA_ERR_PARAM = 0x5041524D
OSTRA_NOT_FOUND = 0x4E4F4E45
OSTRA_OPEN_STRICT = 1

VISITOR = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p)
MANAGER = ctypes.c_void_p  # an opaque ostra_manager*

OSTRA_REASON_NO_CONFIGURATION = 1
OSTRA_REASON_ANCESTOR_DISABLED = 4
OSTRA_REASON_OWN_STATE = 5
OSTRA_REASON_NOT_STORED = 6


class Error(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int), ("line", ctypes.c_ulong),
                ("message", ctypes.c_char * 256)]


class Explanation(ctypes.Structure):
    _fields_ = [("enabled", ctypes.c_int), ("reason", ctypes.c_int),
                ("decided_by", ctypes.c_void_p), ("decided_by_size", ctypes.c_size_t)]


class LoadError(ctypes.Structure):
    """1.2: fixed-width fields, one layout on every platform."""
    _fields_ = [("struct_size", ctypes.c_uint32), ("code", ctypes.c_int32),
                ("line", ctypes.c_uint64), ("column", ctypes.c_uint64),
                ("offset", ctypes.c_uint64), ("system_code", ctypes.c_int32),
                ("reserved", ctypes.c_uint32), ("message", ctypes.c_char * 512)]


class Decision(ctypes.Structure):
    """1.2: no pointer; the deciding path is a leading part of the path."""
    _fields_ = [("struct_size", ctypes.c_uint32), ("enabled", ctypes.c_int32),
                ("reason", ctypes.c_int32), ("reserved", ctypes.c_uint32),
                ("decided_by_size", ctypes.c_uint64)]


# The path as a pointer and a length, so that a NUL in it arrives too.
FEATURE_VISITOR = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char),
                                   ctypes.c_size_t, ctypes.c_int32)


def load(path):
    """The library with every function's result and argument types set, as
    a binding must: ctypes would otherwise pass pointers as ints."""
    lib = ctypes.CDLL(path)
    context = [ctypes.c_char_p] * 3 + [ctypes.c_int]
    error = ctypes.POINTER(Error)
    explanation = ctypes.POINTER(Explanation)
    visit = [VISITOR, ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t)]
    c_int, c_char_p, c_size_t = ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t
    for name, restype, argtypes in [
            ("ostra_init_from_file", c_int, [c_char_p] + context),
            ("ostra_init_from_memory", c_int, [c_char_p, c_size_t] + context),
            ("ostra_init_from_file_ex", c_int, [c_char_p] + context + [error]),
            ("ostra_init_from_memory_ex", c_int, [c_char_p, c_size_t] + context + [error]),
            ("ostra_deinit", None, []),
            ("ostra_is_feature_enabled", c_int, [c_char_p]),
            ("ostra_set_feature_enabled", c_int, [c_char_p, c_int]),
            ("ostra_get_feature_properties", c_int, [c_char_p] + visit),
            ("ostra_explain_feature", c_int, [c_char_p, explanation]),
            ("ostra_manager_open_file", c_int,
             [c_char_p] + context + [ctypes.POINTER(MANAGER), error]),
            ("ostra_manager_open_memory", c_int,
             [c_char_p, c_size_t] + context + [ctypes.POINTER(MANAGER), error]),
            ("ostra_manager_close", None, [MANAGER]),
            ("ostra_manager_is_feature_enabled", c_int, [MANAGER, c_char_p]),
            ("ostra_manager_set_feature_enabled", c_int, [MANAGER, c_char_p, c_int]),
            ("ostra_manager_get_feature_properties", c_int, [MANAGER, c_char_p] + visit),
            ("ostra_manager_explain_feature", c_int, [MANAGER, c_char_p, explanation]),
            ("ostra_version", c_char_p, []),
            ("ostra_version_number", ctypes.c_ulong, []),
            ("ostra_build_id", c_char_p, []),
            ("ostra_result_text", c_char_p, [c_int]),
            ("ostra_reason_name", c_char_p, [c_int]),
            ("ostra_manager_exists", c_int, []),
            ("ostra_manager_open_file_ex", c_int,
             [c_char_p] + context[:3] + [ctypes.c_int32, ctypes.c_uint32, ctypes.POINTER(MANAGER),
                                         ctypes.POINTER(LoadError)]),
            ("ostra_manager_open_memory_ex", c_int,
             [c_char_p, c_size_t] + context[:3] +
             [ctypes.c_int32, ctypes.c_uint32, ctypes.POINTER(MANAGER),
              ctypes.POINTER(LoadError)]),
            ("ostra_manager_is_feature_enabled_n", c_int, [MANAGER, c_char_p, c_size_t]),
            ("ostra_manager_set_feature_enabled_n", c_int,
             [MANAGER, c_char_p, c_size_t, ctypes.c_int32]),
            ("ostra_manager_get_feature_properties_n", c_int, [MANAGER, c_char_p, c_size_t] + visit),
            ("ostra_manager_explain_feature_n", c_int,
             [MANAGER, c_char_p, c_size_t, ctypes.POINTER(Decision)]),
            ("ostra_manager_visit_features", c_int,
             [MANAGER, FEATURE_VISITOR, ctypes.c_void_p, ctypes.POINTER(c_size_t)]),
            ("ostra_manager_get_feature_property", c_int,
             [MANAGER, c_char_p, c_size_t, c_char_p, c_size_t, c_char_p, c_size_t,
              ctypes.POINTER(c_size_t)])]:
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def stale_error():
    """An ostra_error holding leftovers, which a call must overwrite."""
    error = Error()
    error.code, error.line, error.message = 7, 99, b"stale"
    return error


def explain(explain_call, path):
    """(enabled, reason, decided_by) for `path`. The path's bytes are kept
    alive until decided_by is copied: for two reasons it points into them."""
    raw = path.encode()
    why = Explanation()
    assert explain_call(raw, ctypes.byref(why)) == OSTRA_OK
    return why.enabled, why.reason, ctypes.string_at(why.decided_by, why.decided_by_size).decode()


def properties(lib, path):
    """The (name, value) pairs of `path` and the count the library reports."""
    seen = []
    visitor = VISITOR(lambda _, name, value: seen.append((name.decode(), value.decode())))
    count = ctypes.c_size_t(99)
    assert lib.ostra_get_feature_properties(path.encode(), visitor, None,
                                            ctypes.byref(count)) == OSTRA_OK
    return seen, count.value


class CInterfaceTest(unittest.TestCase):
    def setUp(self):
        self.lib = load(LIBRARY)

    def tearDown(self):
        self.lib.ostra_deinit()

    def test_answers_and_properties_from_a_file_and_from_memory(self):
        with open(CONFIG_PATH, "rb") as config:
            document = config.read()
        sources = [
            ("file", lambda: self.lib.ostra_init_from_file(
                CONFIG_PATH.encode(), b"win64", b"de_DE", b"pro", 0)),
            ("memory", lambda: self.lib.ostra_init_from_memory(
                document, len(document), b"win64", b"de_DE", None, 0)),
        ]
        for source, init in sources:
            with self.subTest(source=source):
                self.assertEqual(init(), OSTRA_OK)
                for path, enabled in [("Tools", 1), ("Tools/Ruler", 1), ("tools", 0),
                                      ("Reports", 1), ("Nowhere", 0)]:
                    self.assertEqual(self.lib.ostra_is_feature_enabled(path.encode()), enabled,
                                     path)
                self.assertEqual(properties(self.lib, "Tools"),
                                 ([("unit", "mm"), ("grid", "5")], 2))
                self.assertEqual(properties(self.lib, "Tools/Ruler"),
                                 ([("origin", "top-left")], 1))
                self.assertEqual(self.lib.ostra_set_feature_enabled(b"Tools", 0), OSTRA_OK)
                self.assertEqual(self.lib.ostra_is_feature_enabled(b"Tools/Ruler"), 0)
                self.assertEqual(properties(self.lib, "Tools"), ([], 0))
                self.lib.ostra_deinit()

    def test_rejections_leave_no_manager(self):
        broken = b"<Features><Feature name='Tools'>"
        self.assertEqual(self.lib.ostra_init_from_memory(broken, len(broken), None, None, None, 0),
                         OSTRA_ERR_PARAM)
        self.assertEqual(self.lib.ostra_init_from_file(b"/no/such/file.xml", None, None, None, 0),
                         OSTRA_ERR_PARAM)
        self.assertEqual(self.lib.ostra_is_feature_enabled(b"Tools"), 0)

    def test_version_is_the_project_version(self):
        self.assertEqual(self.lib.ostra_version().decode(), VERSION)
        major, minor, patch = (int(part) for part in VERSION.split("."))
        self.assertEqual(self.lib.ostra_version_number(), major * 1000000 + minor * 1000 + patch)
        self.assertRegex(self.lib.ostra_build_id().decode(),
                         r"^%s\+always-on\.[0-9]+\.suppressible\.[0-9]+\.sha256\.[0-9a-f]{64}$"
                         % VERSION.replace(".", r"\."))

    def test_ex_functions_fill_the_error_on_every_return(self):
        with open(CONFIG_PATH, "rb") as config:
            document = config.read()
        error = stale_error()
        self.assertEqual(self.lib.ostra_init_from_memory_ex(
            document, len(document), b"win64", b"de_DE", None, 0, ctypes.byref(error)), OSTRA_OK)
        self.assertEqual((error.code, error.line, error.message),
                         (OSTRA_OK, 0, b""))
        self.assertEqual(explain(self.lib.ostra_explain_feature, "Tools"),
                         (1, OSTRA_REASON_OWN_STATE, "Tools"))
        self.lib.ostra_deinit()

        broken = b"<Features>\n<Feature name='Tools'>"
        error = stale_error()
        self.assertEqual(self.lib.ostra_init_from_memory_ex(
            broken, len(broken), None, None, None, 0, ctypes.byref(error)), OSTRA_ERR_PARAM)
        self.assertEqual((error.code, error.line, error.message),
                         (OSTRA_ERR_PARAM, 2, b"unexpected end of data"))
        self.assertEqual(explain(self.lib.ostra_explain_feature, "Tools"),
                         (0, OSTRA_REASON_NOT_STORED, "Tools"), "the default manager")
        self.lib.ostra_deinit()
        # The error pointer may be NULL.
        self.assertEqual(self.lib.ostra_init_from_memory_ex(
            broken, len(broken), None, None, None, 0, None), OSTRA_ERR_PARAM)
        self.assertEqual(self.lib.ostra_init_from_file_ex(
            CONFIG_PATH.encode(), b"win64", b"de_DE", b"pro", 0, None), OSTRA_OK)
        self.assertEqual(self.lib.ostra_is_feature_enabled(b"Reports"), 1)

    def test_handles_are_independent_managers(self):
        with open(CONFIG_PATH, "rb") as config:
            document = config.read()
        # Without a configuration the process-wide manager enables every
        # path; the handles' changes must not reach it.
        self.assertEqual(self.lib.ostra_init_from_memory_ex(None, 0, None, None, None, 0, None),
                         OSTRA_OK)
        german, english = MANAGER(), MANAGER()
        error = stale_error()
        self.assertEqual(self.lib.ostra_manager_open_file(
            CONFIG_PATH.encode(), b"win64", b"de_DE", None, 0, ctypes.byref(german),
            ctypes.byref(error)), OSTRA_OK)
        self.assertEqual((error.code, error.line, error.message), (OSTRA_OK, 0, b""))
        self.assertEqual(self.lib.ostra_manager_open_memory(
            document, len(document), b"win64", b"en_US", None, 0, ctypes.byref(english), None),
            OSTRA_OK)
        try:
            for path, in_german, in_english in [("Reports", 1, 0), ("Tools/Ruler", 1, 1),
                                                 ("Nowhere", 0, 0)]:
                with self.subTest(path=path):
                    self.assertEqual(self.lib.ostra_manager_is_feature_enabled(
                        german, path.encode()), in_german)
                    self.assertEqual(self.lib.ostra_manager_is_feature_enabled(
                        english, path.encode()), in_english)
            self.assertEqual(self.lib.ostra_manager_set_feature_enabled(german, b"Tools", 0),
                             OSTRA_OK)
            self.assertEqual(self.lib.ostra_manager_is_feature_enabled(german, b"Tools/Ruler"), 0)
            self.assertEqual(self.lib.ostra_manager_is_feature_enabled(english, b"Tools/Ruler"), 1)
            self.assertEqual(self.lib.ostra_is_feature_enabled(b"Tools/Ruler"), 1,
                             "the process-wide manager is not the handles'")
            self.assertEqual(explain(self.lib.ostra_explain_feature, "Tools/Ruler"),
                             (1, OSTRA_REASON_NO_CONFIGURATION, "Tools/Ruler"))

            def explain_in(manager):
                return lambda path, out: self.lib.ostra_manager_explain_feature(manager, path, out)
            self.assertEqual(explain(explain_in(german), "Tools/Ruler"),
                             (0, OSTRA_REASON_ANCESTOR_DISABLED, "Tools"))
            self.assertEqual(explain(explain_in(english), "Tools/Nowhere"),
                             (0, OSTRA_REASON_NOT_STORED, "Tools/Nowhere"))

            seen = []
            visitor = VISITOR(lambda _, name, value: seen.append((name.decode(), value.decode())))
            count = ctypes.c_size_t(99)
            self.assertEqual(self.lib.ostra_manager_get_feature_properties(
                english, b"Tools", visitor, None, ctypes.byref(count)), OSTRA_OK)
            self.assertEqual((seen, count.value), ([("unit", "mm"), ("grid", "5")], 2))
            self.assertEqual(self.lib.ostra_manager_get_feature_properties(
                german, b"Tools", visitor, None, ctypes.byref(count)), OSTRA_OK)
            self.assertEqual(count.value, 0, "a disabled feature has no properties")
            self.assertEqual(self.lib.ostra_manager_is_feature_enabled(None, b"Tools"), 0)
        finally:
            self.lib.ostra_manager_close(german)
            self.lib.ostra_manager_close(english)
        self.lib.ostra_manager_close(None)

    def test_a_rejected_document_gives_no_handle(self):
        broken = b"<Features>\n\n<Feature name=Tools/>"
        manager = MANAGER(1234)
        error = stale_error()
        self.assertEqual(self.lib.ostra_manager_open_memory(
            broken, len(broken), None, None, None, 0, ctypes.byref(manager),
            ctypes.byref(error)), OSTRA_ERR_PARAM)
        self.assertEqual((error.code, error.line), (OSTRA_ERR_PARAM, 3))
        self.assertTrue(error.message, "the reader's message")
        self.assertIsNone(manager.value)
        self.assertEqual(self.lib.ostra_manager_open_file(
            b"/no/such/file.xml", None, None, None, 0, ctypes.byref(manager),
            ctypes.byref(error)), OSTRA_ERR_PARAM)
        self.assertEqual((error.code, error.message), (OSTRA_ERR_PARAM, b"cannot open file"))
        self.assertIsNone(manager.value)


class Release12Test(unittest.TestCase):
    """The 1.2 functions as a binding holding strings with a length uses them."""

    def setUp(self):
        self.lib = load(LIBRARY)
        self.manager = MANAGER()
        error = LoadError(struct_size=ctypes.sizeof(LoadError))
        self.assertEqual(self.lib.ostra_manager_open_file_ex(
            CONFIG_PATH.encode(), b"win64", b"en_US", b"pro", 0, 0, ctypes.byref(self.manager),
            ctypes.byref(error)), OSTRA_OK)
        self.assertEqual((error.code, error.line, error.message), (OSTRA_OK, 0, b""))

    def tearDown(self):
        self.lib.ostra_manager_close(self.manager)
        self.lib.ostra_deinit()

    def test_the_structs_have_one_layout(self):
        self.assertEqual((ctypes.sizeof(LoadError), ctypes.sizeof(Decision)), (552, 24))

    def test_paths_with_a_length_hold_nul_bytes(self):
        for path, enabled in [(b"Tools/Ruler", 1), (b"Tools\0Ruler", 0), (b"Tools\0", 0),
                              (b"", 0)]:
            with self.subTest(path=path):
                self.assertEqual(self.lib.ostra_manager_is_feature_enabled_n(
                    self.manager, path, len(path)), enabled)
        self.assertEqual(self.lib.ostra_manager_set_feature_enabled_n(
            self.manager, b"Odd\0Path", 8, 1), OSTRA_OK)
        declared = {}

        def visit(_, path, size, enabled):
            declared[path[:size]] = enabled
            return 0
        count = ctypes.c_size_t(99)
        self.assertEqual(self.lib.ostra_manager_visit_features(
            self.manager, FEATURE_VISITOR(visit), None, ctypes.byref(count)), OSTRA_OK)
        self.assertEqual(declared, {b"Odd\0Path": 1, b"Reports": 0, b"Tools": 1,
                                    b"Tools/Ruler": 1})
        self.assertEqual(list(declared), sorted(declared), "byte order")
        self.assertEqual(count.value, 4)

    def test_a_temporary_path_explains_without_a_pointer_into_it(self):
        self.assertEqual(self.lib.ostra_manager_set_feature_enabled_n(self.manager, b"Tools", 5, 0),
                         OSTRA_OK)
        why = Decision(struct_size=ctypes.sizeof(Decision))
        path = "Tools/Ruler"
        self.assertEqual(self.lib.ostra_manager_explain_feature_n(
            self.manager, path.encode(), len(path.encode()), ctypes.byref(why)), OSTRA_OK)
        self.assertEqual((why.enabled, self.lib.ostra_reason_name(why.reason),
                          path[:why.decided_by_size]),
                         (0, b"OSTRA_REASON_ANCESTOR_DISABLED", "Tools"))
        why.struct_size = 8
        self.assertEqual(self.lib.ostra_manager_explain_feature_n(
            self.manager, b"Tools", 5, ctypes.byref(why)), OSTRA_ERR_PARAM, "a size too small")

    def test_one_property_into_a_buffer_of_any_size(self):
        size = ctypes.c_size_t(99)
        for capacity, result, value in [(32, OSTRA_OK, b"top-left"), (4, OSTRA_OK, b"top"),
                                        (1, OSTRA_OK, b"")]:
            with self.subTest(capacity=capacity):
                buffer = ctypes.create_string_buffer(capacity)
                self.assertEqual(self.lib.ostra_manager_get_feature_property(
                    self.manager, b"Tools/Ruler", 11, b"origin", 6, buffer, capacity,
                    ctypes.byref(size)), result)
                self.assertEqual((buffer.value, size.value), (value, 8))
        self.assertEqual(self.lib.ostra_manager_get_feature_property(
            self.manager, b"Tools/Ruler", 11, b"origin", 6, None, 0, ctypes.byref(size)), OSTRA_OK)
        self.assertEqual(size.value, 8, "the length alone, to size a buffer")
        self.assertEqual(self.lib.ostra_manager_get_feature_property(
            self.manager, b"Reports", 7, b"origin", 6, None, 0, None), OSTRA_NOT_FOUND)
        self.assertEqual(self.lib.ostra_result_text(OSTRA_NOT_FOUND), b"not found ('NONE')")

    def test_strict_loading_and_named_file_failures(self):
        error = LoadError(struct_size=ctypes.sizeof(LoadError))
        refused = MANAGER(1234)
        lenient = b"<Features>\n<Feature name='A' name='B'/></Features>"
        self.assertEqual(self.lib.ostra_manager_open_memory_ex(
            lenient, len(lenient), None, None, None, 0, 0, ctypes.byref(refused),
            ctypes.byref(error)), OSTRA_OK, "the lenient reader takes it")
        self.lib.ostra_manager_close(refused)
        self.assertEqual(self.lib.ostra_manager_open_memory_ex(
            lenient, len(lenient), None, None, None, 0, OSTRA_OPEN_STRICT, ctypes.byref(refused),
            ctypes.byref(error)), OSTRA_ERR_PARAM)
        self.assertIsNone(refused.value)
        self.assertEqual((error.code, error.line, error.column, error.offset),
                         (OSTRA_ERR_PARAM, 2, 19, 29))
        self.assertTrue(error.message.startswith(b"repeated-attribute: "), error.message)
        self.assertEqual(self.lib.ostra_manager_open_file_ex(
            b"/no/such/file.xml", None, None, None, 0, 0, ctypes.byref(refused),
            ctypes.byref(error)), OSTRA_ERR_PARAM)
        self.assertEqual(error.message,
                         b"cannot open file '/no/such/file.xml': no such file "
                         b"(No such file or directory)")
        self.assertEqual(error.system_code, 2, "ENOENT")

    def test_whether_a_process_wide_manager_exists(self):
        self.assertEqual(self.lib.ostra_manager_exists(), 0, "handles are not it")
        self.lib.ostra_is_feature_enabled(b"Tools")
        self.assertEqual(self.lib.ostra_manager_exists(), 1, "a stray query built it")
        self.lib.ostra_deinit()
        self.assertEqual(self.lib.ostra_manager_exists(), 0)


if __name__ == "__main__":
    LIBRARY, CONFIG_PATH, VERSION = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1])
