"""Python binding of the ostra feature manager, over its C library.

    import ostra

    with ostra.Manager("features.xml", platform="win64", language="en_US",
                       licensing="pro") as features:
        if features.is_enabled("QuickSearch"):
            print(features.properties("QuickSearch"))

Only the standard library is used (ctypes). The C library comes with the
package; the environment variable OSTRA_C_LIBRARY names another copy to use.
"""

from ._manager import (SUPPRESS, ClosedError, Error, Explanation, Feature, LoadError, Manager,
                       Reason, build_id, library_path, version)

__all__ = ["SUPPRESS", "ClosedError", "Error", "Explanation", "Feature", "LoadError", "Manager",
           "Reason", "build_id", "library_path", "version"]

__version__ = "1.2.0"
