#!/usr/bin/env python3
"""Serves a built site on the loopback address as a web server should for it:
each file with its right type (the programs' code as application/wasm, so the
browser compiles it while it comes), compressed with gzip for a browser that
takes it, over kept-alive connections. scripts/web serves the site with it;
the browser tests and the page benchmark use it too.

    serve_site.py SITE_DIR [PORT]      (PORT 8080 by default; Ctrl+C stops)
"""
import functools
import gzip
import http.server
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html; charset=utf-8",
         ".webmanifest": "application/manifest+json", ".png": "image/png"}
# Pictures are compressed already.
SQUEEZED = (".png",)


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The headers and the body go out as separate writes; with Nagle's rule
    # the body then waits for the browser's delayed acknowledgement (40 ms).
    disable_nagle_algorithm = True
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)
    _compressed = {}
    _lock = threading.Lock()

    def log_message(self, *args):
        pass

    def end_headers(self):
        # The browser asks again every time; the service worker keeps the site.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if (not os.path.isfile(path) or path.endswith(SQUEEZED)
                or "gzip" not in self.headers.get("Accept-Encoding", "")):
            return super().send_head()
        stat = os.stat(path)
        key = (path, stat.st_mtime_ns, stat.st_size)
        with self._lock:
            body = self._compressed.get(key)
        if body is None:
            with open(path, "rb") as f:
                body = gzip.compress(f.read(), compresslevel=9, mtime=0)
            with self._lock:
                self._compressed[key] = body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return _Body(body)


class _Body:
    """What copyfile reads the compressed file from."""

    def __init__(self, data):
        self.data = data

    def read(self, n=-1):
        data, self.data = (self.data, b"") if n < 0 else (self.data[:n], self.data[n:])
        return data

    def close(self):
        pass


class Site:
    """The site served on a port of the loopback address (0: a free one), in
    a thread of this process."""

    def __init__(self, root, port=0):
        self.root = root
        handler = functools.partial(Handler, directory=root)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.server.daemon_threads = True
        self.url = f"http://localhost:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    site = Site(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 8080)
    try:
        site.thread.join()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
