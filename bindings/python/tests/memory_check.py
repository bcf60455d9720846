"""Memory through the package: no leak across many open/close cycles, no
growth across many queries. Run under valgrind for the leaks:

    valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=3 \\
        python3 memory_check.py [--cycles N] [--queries N]

and without it for the growth, which the C heap's own count (glibc's
mallinfo2) shows: the bytes in use after the queries may exceed those
after a first round of them by no more than a small margin.
"""

import argparse
import ctypes
import sys

import ostra

DOCUMENT = (b'<Features><Feature name="Tools" enabled="1">'
            b'<Properties><Property name="unit" value="mm"/><Property name="unit" value="cm"/>'
            b'</Properties><Features><Feature name="Ruler" enabled="1"/></Features>'
            b'</Feature></Features>')


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
        "fordblks", "keepcost")]


def heap_in_use() -> int:
    libc = ctypes.CDLL(None)
    function = getattr(libc, "mallinfo2", None)
    if function is None:
        return -1
    function.restype = MallInfo2
    info = function()
    return info.uordblks + info.hblkhd


def open_and_close(cycles: int) -> None:
    for i in range(cycles):
        with ostra.Manager(DOCUMENT, platform="win64") as manager:
            manager.set_enabled("Zoom/%d" % i, True)
            assert manager.is_enabled("Tools/Ruler")
        try:
            ostra.Manager(b"<Features><Feature name='cut'>")
        except ostra.LoadError:
            pass


def query(manager: ostra.Manager, count: int) -> None:
    for i in range(count // 5):
        manager.is_enabled("Tools/Ruler")
        manager.is_enabled("Tools/Missing/%d" % (i % 10000))
        manager.explain("Tools/Ruler")
        manager.property("Tools", "unit")
        manager.properties("Tools")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--cycles", type=int, default=1000)
    parser.add_argument("--queries", type=int, default=1000000)
    parser.add_argument("--growth-limit", type=int, default=256 * 1024)
    options = parser.parse_args()
    open_and_close(options.cycles)
    with ostra.Manager(DOCUMENT) as manager:
        query(manager, options.queries // 10)
        before = heap_in_use()
        query(manager, options.queries)
        after = heap_in_use()
    print("%d open/close cycles, %d queries; C heap in use %d bytes before the queries, %d after"
          % (options.cycles, options.queries, before, after))
    if before >= 0 and after - before > options.growth_limit:
        print("the heap grew by %d bytes across the queries" % (after - before))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
