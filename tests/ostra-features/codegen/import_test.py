"""The generated Python module imports, and names exactly the paths of its
configuration, each as a plain string; given the configuration too, the
names answer through the ostra package as the paths do."""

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
if len(sys.argv) > 2:
    import ostra

    with ostra.Manager(sys.argv[2], platform="win64", licensing="pro") as features:
        answers = [features.is_enabled(getattr(paths, name)) for name in sorted(expected)]
    if answers != [True, True, True, False, True]:
        sys.exit("the generated names answer %r" % answers)
print("imported %d paths" % len(names))
