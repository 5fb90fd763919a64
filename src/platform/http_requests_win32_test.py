"""link_server.py's routes for http_requests_win32_test, which runs under Wine.

Usage: http_requests_win32_test.py PORT. A Windows program cannot read what
a Linux program it starts under Wine writes, so the server tells the test
its process id and its own port over a connection to 127.0.0.1:PORT, and
writes nothing else. Besides link_server's routes: /nothing closes without
an answer, /barrier answers 200 once 8 requests wait there at once (503
after 20 s), and /agent answers with the User-Agent it got as Location.
"""

import os
import socket
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testing"))
import link_server  # noqa: E402

barrier = threading.Barrier(8)


def at_barrier(handler, count):
    try:
        barrier.wait(timeout=20)
        handler.answer(200, {})
    except threading.BrokenBarrierError:
        barrier.reset()
        handler.answer(503, {})


def agent(handler, count):
    handler.answer(200, {"Location": handler.headers.get("User-Agent", "")})


link_server.ROUTES["/nothing"] = link_server.raw(b"")
link_server.ROUTES["/barrier"] = at_barrier
link_server.ROUTES["/agent"] = agent


def main():
    sys.stdout = open(os.devnull, "w")
    server = link_server.Server(("127.0.0.1", 0), link_server.Handler)
    server.daemon_threads = True
    with socket.create_connection(("127.0.0.1", int(sys.argv[1]))) as test:
        test.sendall(b"%d %d\n" % (os.getpid(), server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
