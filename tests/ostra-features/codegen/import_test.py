"""The generated Python module imports, and names exactly the paths of its
configuration, each as a plain string."""

import importlib
import sys

sys.path.insert(0, sys.argv[1])
paths = importlib.import_module("feature_paths")
names = {name: value for name, value in vars(paths).items() if not name.startswith("__")}
expected = {
    "EXPORT": "Export",
    "TOOLS": "Tools",
    "TOOLS_HTTP_SERVER_V2": "Tools/HTTPServer.v2",
    "TOOLS_RULER": "Tools/Ruler",
    "TOOLS_COLOR_PICKER": "Tools/color-picker",
}
if names != expected:
    sys.exit("feature_paths holds %r, expected %r" % (names, expected))
print("imported %d paths" % len(names))
