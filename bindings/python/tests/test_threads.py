"""Threads on one manager: queries run side by side, and set_enabled and
close, which the C library must not run beside any other call on the
handle, wait for the calls that run and hold back new ones. A fault here
crashes the interpreter or reads freed memory (valgrind sees it)."""

import threading
from typing import Callable, List

import ostra

DOCUMENT = ("<Features>" + "".join(
    '<Feature name="F%d" enabled="1"><Properties><Property name="n" value="%d"/></Properties>'
    '<Features><Feature name="Child" enabled="1"/></Features></Feature>' % (i, i)
    for i in range(50)) + "</Features>").encode()


def run_together(work: List[Callable[[], None]]) -> List[BaseException]:
    failures: List[BaseException] = []
    start = threading.Barrier(len(work))

    def run(job: Callable[[], None]) -> None:
        start.wait()
        try:
            job()
        except BaseException as failure:  # noqa: B902 - reported to the test
            failures.append(failure)

    threads = [threading.Thread(target=run, args=(job,)) for job in work]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return failures


def test_queries_beside_a_writer_see_whole_states() -> None:
    with ostra.Manager(DOCUMENT) as manager:
        stop = threading.Event()

        def read() -> None:
            while not stop.is_set():
                for i in range(50):
                    path = "F%d" % i
                    if manager.is_enabled(path):
                        # Properties come only with an enabled feature, and
                        # then all of them.
                        assert manager.properties(path) in ([("n", str(i))], [])
                    assert manager.explain(path + "/Child").reason in (
                        ostra.Reason.OWN_STATE, ostra.Reason.ANCESTOR_DISABLED)
                    assert len(manager.features()) >= 100

        def write() -> None:
            try:
                for round in range(300):
                    for i in range(0, 50, 7):
                        manager.set_enabled("F%d" % i, round % 2 == 1)
                        manager.set_enabled("New/%d/%d" % (round, i), True)
            finally:
                stop.set()

        assert run_together([read, read, read, write]) == []


def test_close_beside_queries_ends_them_with_closed_error_only() -> None:
    for _ in range(20):
        manager = ostra.Manager(DOCUMENT)
        closed = threading.Event()

        def read() -> None:
            try:
                while True:
                    manager.is_enabled("F1/Child")
                    manager.properties("F2")
                    manager.property("F3", "n")
            except ostra.ClosedError:
                assert closed.is_set()

        def close() -> None:
            for _ in range(200):
                manager.is_enabled("F4")
            closed.set()
            manager.close()
            manager.close()

        assert run_together([read, read, read, close]) == []
        assert manager.closed


def test_set_enabled_and_close_wait_for_a_walk_that_runs(monkeypatch) -> None:  # type: ignore[no-untyped-def]
    """A walk calls back into Python for each item, where the interpreter
    may run another thread; a writer then must wait until the walk ends."""
    import ostra._manager as manager_module

    inside = threading.Event()
    release = threading.Event()
    collect = manager_module._collect_property

    @ostra._library.PROPERTY_VISITOR
    def slow_collect(found, name, value):  # type: ignore[no-untyped-def]
        inside.set()
        release.wait(5)
        collect(found, name, value)

    monkeypatch.setattr(manager_module, "_collect_property", slow_collect)
    manager = ostra.Manager(DOCUMENT)
    order: List[str] = []
    walker = threading.Thread(target=lambda: order.append(str(manager.properties("F1"))))
    walker.start()
    assert inside.wait(5)

    def set_one() -> None:
        try:
            manager.set_enabled("F1", False)
            order.append("set")
        except ostra.ClosedError:
            order.append("set after close")

    writers = [threading.Thread(target=set_one),
               threading.Thread(target=lambda: (manager.close(), order.append("closed")))]
    for writer in writers:
        writer.start()
    # The writers are held back while the walk is inside the C library.
    writers[0].join(0.2)
    assert order == []
    release.set()
    walker.join()
    for writer in writers:
        writer.join()
    assert order[0] == "[('n', '1')]"
    assert order[1:] in (["set", "closed"], ["closed", "set after close"])
