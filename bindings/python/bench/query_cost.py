"""The cost of a query through the package beside a bare ctypes call of
the same C function, measured side by side in one run.

    python3 bench/query_cost.py [--rounds N] [--calls N] [--limit RATIO]

The bare call is what a host writing its own ctypes binding would write:
the library loaded with ctypes.CDLL, the function's types declared, the
path encoded once beforehand. The package's call takes a str and encodes it
on each call, registers itself against set_enabled and close, and checks
that the manager is open. The rounds alternate between the two, and the
ratio is the median of the rounds' ratios. With --limit, exits 1 when the
ratio exceeds it.
"""

import argparse
import ctypes
import statistics
import sys
import time

import ostra

DOCUMENT = (b'<Features><Feature name="Tools" enabled="1"><Features>'
            b'<Feature name="Ruler" enabled="1"/></Features></Feature></Features>')
PATH = "Tools/Ruler"


def bare_call(calls: int) -> float:
    library = ctypes.CDLL(ostra.library_path())
    function = library.ostra_manager_is_feature_enabled_n
    function.restype = ctypes.c_int
    function.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    open_memory = library.ostra_manager_open_memory
    open_memory.restype = ctypes.c_int
    open_memory.argtypes = [ctypes.c_char_p, ctypes.c_size_t] + [ctypes.c_char_p] * 3 + [
        ctypes.c_int, ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p]
    handle = ctypes.c_void_p()
    assert open_memory(DOCUMENT, len(DOCUMENT), b"", b"", b"", 0, ctypes.byref(handle), None) == 0
    path = PATH.encode()
    size = len(path)
    handle_value = handle.value
    start = time.perf_counter()
    for _ in range(calls):
        function(handle_value, path, size)
    elapsed = time.perf_counter() - start
    library.ostra_manager_close.argtypes = [ctypes.c_void_p]
    library.ostra_manager_close(handle_value)
    return elapsed


def package_call(calls: int) -> float:
    with ostra.Manager(DOCUMENT) as manager:
        is_enabled = manager.is_enabled
        assert is_enabled(PATH)
        start = time.perf_counter()
        for _ in range(calls):
            is_enabled(PATH)
        return time.perf_counter() - start


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--limit", type=float, default=None)
    options = parser.parse_args()
    bare_call(1000)
    package_call(1000)
    ratios, bare_times, package_times = [], [], []
    for _ in range(options.rounds):
        bare = bare_call(options.calls)
        package = package_call(options.calls)
        bare_times.append(bare / options.calls)
        package_times.append(package / options.calls)
        ratios.append(package / bare)
    ratio = statistics.median(ratios)
    print("bare ctypes call: %.0f ns   package query: %.0f ns   ratio %.2f (median of %d rounds)"
          % (statistics.median(bare_times) * 1e9, statistics.median(package_times) * 1e9, ratio,
             options.rounds))
    if options.limit is not None and ratio > options.limit:
        print("the package's query costs more than %.2f times the bare call" % options.limit)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
