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

VISITOR = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p)


def load(path):
    lib = ctypes.CDLL(path)
    context = [ctypes.c_char_p] * 3 + [ctypes.c_int]
    lib.ostra_init_from_file.argtypes = [ctypes.c_char_p] + context
    lib.ostra_init_from_memory.argtypes = [ctypes.c_char_p, ctypes.c_size_t] + context
    lib.ostra_deinit.restype = None
    lib.ostra_is_feature_enabled.argtypes = [ctypes.c_char_p]
    lib.ostra_set_feature_enabled.argtypes = [ctypes.c_char_p, ctypes.c_int]
    lib.ostra_get_feature_properties.argtypes = [
        ctypes.c_char_p, VISITOR, ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t)]
    lib.ostra_version.restype = ctypes.c_char_p
    return lib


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


if __name__ == "__main__":
    LIBRARY, CONFIG_PATH, VERSION = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1])
