"""A web server for the link checker's tests, on 127.0.0.1 only.

Usage: link_server.py [PORTS [--log FILE]]  (PORTS: how many ports to listen
on, 1 by default; FILE: where to print instead of standard output, ending
once FILE.stop exists).
The first line printed holds the ports, separated by spaces. Then
for each request a line "hit PORT METHOD PATH AUTH USER-AGENT TIME" (AUTH is
"auth" when an Authorization header came, else "-"), and a line
"peak PORT N" whenever a port reaches a new most of requests at a time.

For the icon fetcher, each port is a site of its own: /favicon.ico answers
by the port's place among those listed (the first port "png", the second
"missing", ...; see FAVICONS), and the pages under /page-* link icons in
their heads as real sites do.
"""

import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
running = {}  # port -> requests being answered
peaks = {}  # port -> the most answered at a time
hits = {}  # path -> requests so far


def say(line):
    with lock:
        print(line, flush=True)


def redirect(status, to):
    return lambda handler, count: handler.answer(status, {"Location": to})


def status(code, headers=None):
    return lambda handler, count: handler.answer(code, headers or {})


def first_then_ok(first_code, failures, headers=None):
    def route(handler, count):
        if count <= failures:
            handler.answer(first_code, headers or {})
        else:
            handler.answer(200, {})

    return route


def head_refused(handler, count):
    handler.answer(405 if handler.command == "HEAD" else 200, {})


def unavailable_for_two_seconds(handler, count):
    """503 to HEAD and the GET after it, with Retry-After as a date."""
    if count <= 2:
        until = time.gmtime(time.time() + 2)
        handler.answer(503, {"Retry-After": time.strftime("%a, %d %b %Y %H:%M:%S GMT", until)})
    else:
        handler.answer(200, {})


def redirect_with_user(user):
    """A redirect to /ok on this port through an address that names `user`."""

    def route(handler, count):
        port = handler.server.server_address[1]
        handler.answer(302, {"Location": "http://%s@127.0.0.1:%d/ok" % (user, port)})

    return route


def raw(answer):
    """Sends `answer` as it is, in place of an HTTP response, and closes."""

    def route(handler, count):
        handler.finished_running()
        handler.close_connection = True
        try:
            handler.wfile.write(answer)
        except OSError:
            pass

    return route


def png(tag):
    """An image by its first bytes (PNG's signature), told apart by `tag`."""
    return b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + tag.encode()


def serving(content_type, body):
    """200 with `body` (bytes, or a function of the port) as `content_type`."""

    def route(handler, count):
        data = body(handler.server.server_address[1]) if callable(body) else body
        handler.answer(200, {"Content-Type": content_type}, data)

    return route


def page(head, rest=""):
    """An HTML page with `head` in its head (PORT: the server's port)."""
    text = "<!DOCTYPE html><html><head><title>A page</title>%s</head><body>%s</body></html>"
    return serving("text/html; charset=utf-8",
                   lambda port: (text % (head, rest)).replace("PORT", str(port)).encode())


TEN_MB = 10 << 20


def huge(handler, count):
    """10 MB of an image, sent for as long as the client reads."""
    handler.finished_running()
    handler.send_response(200)
    handler.send_header("Content-Type", "image/png")
    handler.send_header("Content-Length", str(TEN_MB))
    handler.end_headers()
    data = png("huge")
    data += b"\0" * (TEN_MB - len(data))
    try:
        for start in range(0, TEN_MB, 65536):
            handler.wfile.write(data[start:start + 65536])
    except OSError:
        pass


def sleeping(seconds):
    def route(handler, count):
        time.sleep(seconds)
        handler.answer(200, {})

    return route


ROUTES = {
    "/ok": status(200),
    "/moved301": redirect(301, "/moved301b"),
    "/moved301b": redirect(301, "/ok"),
    "/moved308": redirect(308, "/ok"),
    "/temporary": redirect(302, "/temporary2"),
    "/temporary2": redirect(307, "/ok"),
    "/temporary-then-permanent": redirect(302, "/moved308"),
    "/gone404": status(404),
    "/gone410": status(410),
    "/login": status(401),
    "/forbidden": status(403),
    # HEAD and the GET after it fail; the one retry of the GET succeeds.
    "/flaky": first_then_ok(500, 2),
    "/always500": status(500),
    "/throttled": first_then_ok(429, 1, {"Retry-After": "1"}),
    "/no-head": head_refused,
    "/throttled-long": first_then_ok(429, 1, {"Retry-After": "100"}),
    "/unavailable-until": unavailable_for_two_seconds,
    "/slow": sleeping(3),
    # Longer than any test waits: a request still under way when it stops.
    "/hang": sleeping(120),
    "/pause": sleeping(0.3),
    "/quick": sleeping(0.05),
    "/loop": redirect(302, "/loop"),
    "/to-file": redirect(302, "file:///etc/passwd"),
    "/to-ftp": redirect(301, "ftp://127.0.0.1/pub/"),
    "/to-user": redirect_with_user("TOKEN"),
    "/to-user-and-password": redirect_with_user("me:secret"),
    "/to-javascript": redirect(302, "javascript:alert(1)"),
    # One header line of 2 MB, and 2 MB of header in lines of 1 kB.
    "/huge-header": raw(b"HTTP/1.1 200 OK\r\nX-Big: " + b"a" * (2 << 20) + b"\r\n\r\n"),
    "/many-headers": raw(
        b"HTTP/1.1 200 OK\r\n"
        + b"".join(b"X-H%d: %s\r\n" % (i, b"b" * 1000) for i in range(2048))
        + b"\r\n"
    ),
    "/garbage": raw(b"garbage, not a status line\r\n\r\n"),
    "/http09": raw(b"<html><body>an HTTP/0.9 reply</body></html>\n"),
    "/bad-version": raw(b"HTTP/7.1 200 OK\r\nContent-Length: 0\r\n\r\n"),
}


barrier = threading.Barrier(8)


def at_barrier(handler, count):
    """200 once 8 requests wait here at once; 503 after 20 s."""
    try:
        barrier.wait(timeout=20)
        handler.answer(200, {})
    except threading.BrokenBarrierError:
        barrier.reset()
        handler.answer(503, {})


def agent(handler, count):
    """The User-Agent the request came with, as Location."""
    handler.answer(200, {"Location": handler.headers.get("User-Agent", "")})


ROUTES["/nothing"] = raw(b"")

# Icons, and pages that link them.
ROUTES.update({
    "/typed": serving("image/png", png("typed")),
    "/huge-body": huge,
    "/pics/relative.png": serving("image/png", png("relative")),
    "/pics/absolute.png": serving("image/png", png("absolute")),
    "/pics/late.png": serving("image/png", png("late")),
    "/dir/icon.png": serving("image/png", png("dir")),
    "/page-relative": page('<meta charset="utf-8"><link rel="icon" href="pics/relative.png">'),
    "/page-absolute": page("<LINK REL='Shortcut Icon' HREF=http://127.0.0.1:PORT/pics/absolute.png>"),
    "/to-page": redirect(302, "/dir/page"),
    "/dir/page": page('<link href="icon.png" rel="icon">'),
    "/page-late-icon": page("", '<link rel="icon" href="/pics/late.png">'),
    "/page-credentials": page('<link rel="icon" href="http://me:secret@127.0.0.1:PORT/pics/relative.png">'),
})

# What /favicon.ico is on each port, by the port's place.
FAVICONS = {
    "png": serving("image/x-icon", png("favicon")),
    "missing": status(404),
    "huge": huge,
    "html": page(""),
    "svg-script": serving("image/svg+xml",
                          b'<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>'),
    "slow": sleeping(3),
    "redirect": redirect(301, "/pics/relative.png"),
    "svg": serving("image/svg+xml",
                   b'<svg xmlns="http://www.w3.org/2000/svg"><circle r="4"/></svg>'),
}
FAVICON_ORDER = list(FAVICONS)
ports = []


def favicon(handler, count):
    place = ports.index(handler.server.server_address[1])
    FAVICONS[FAVICON_ORDER[place % len(FAVICON_ORDER)]](handler, count)


ROUTES["/favicon.ico"] = favicon
ROUTES["/barrier"] = at_barrier
ROUTES["/agent"] = agent


class Handler(BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def answer(self, code, headers, body=None):
        # The request stops counting as running before its answer goes out,
        # so that a client that starts the next one at once is not counted
        # twice.
        self.finished_running()
        if body is None:
            body = b"<html><body>" + b"x" * 4096 + b"</body></html>"
        self.send_response(code)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            try:
                self.wfile.write(body)
            except OSError:
                pass

    def handle_request(self):
        port = self.server.server_address[1]
        path = self.path.split("?")[0]
        with lock:
            hits[path] = hits.get(path, 0) + 1
            count = hits[path]
            running[port] = running.get(port, 0) + 1
            new_peak = running[port] > peaks.get(port, 0)
            if new_peak:
                peaks[port] = running[port]
                print("peak %d %d" % (port, peaks[port]), flush=True)
        auth = "auth" if self.headers.get("Authorization") else "-"
        agent = self.headers.get("User-Agent", "-").replace(" ", "_")
        say("hit %d %s %s %s %s %.3f" % (port, self.command, path, auth, agent, time.monotonic()))
        self.counted = True
        try:
            ROUTES.get(path, status(404))(self, count)
        finally:
            self.finished_running()

    def finished_running(self):
        with lock:
            if getattr(self, "counted", False):
                self.counted = False
                running[self.server.server_address[1]] -= 1

    do_GET = handle_request
    do_HEAD = handle_request


class Server(ThreadingHTTPServer):
    # Room for every connection a check opens at once: with the default of
    # 5, the rest wait for the client to try again, seconds later.
    request_queue_size = 1024


def stop_when_asked(stop_file):
    """Ends the server once `stop_file` exists, or its folder is gone."""
    folder = os.path.dirname(stop_file)
    while os.path.isdir(folder) and not os.path.exists(stop_file):
        time.sleep(0.05)
    os._exit(0)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    if len(sys.argv) > 3 and sys.argv[2] == "--log":
        # Run by a Windows test under Wine, which cannot read our output and
        # has no handle on us: the log goes to the file named, and we end
        # once a file of that name with ".stop" added appears (or its
        # folder goes).
        sys.stdout = open(sys.argv[3], "w", buffering=1)
        threading.Thread(target=stop_when_asked, args=(sys.argv[3] + ".stop",), daemon=True).start()
    servers = [Server(("127.0.0.1", 0), Handler) for _ in range(count)]
    ports.extend(server.server_address[1] for server in servers)
    for server in servers:
        server.daemon_threads = True
    say(" ".join(str(server.server_address[1]) for server in servers))
    threads = [threading.Thread(target=server.serve_forever, daemon=True) for server in servers]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


if __name__ == "__main__":
    main()
