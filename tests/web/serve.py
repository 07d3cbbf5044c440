#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 and prints its address.

Usage: serve.py --root build/web [--port N] [--mount /play=tests/playthrough ...] [--test-answers]
Port 0 picks a free port. Each --mount serves a folder under a path prefix (the browser test
serves the play scripts beside the page that way). Only GET and HEAD; nothing outside the
served folders is reachable. --test-answers adds the answers the transfer test asks for:
/answer/status/N (status N, body "status N"; no body for 204 and 304), /answer/bytes/N (N
bytes of "x"), /answer/stall (a few bytes, then silence for 4 s) and /answer/drip (a byte every
0.2 s for 4 s); and every answer lets pages of any origin read it (CORS), as a promotion server
for a page on another host name must.
"""
import argparse
import functools
import http.server
import os
import posixpath
import sys
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".play": "text/plain; charset=utf-8",
        ".webmanifest": "application/manifest+json",
        ".ico": "image/x-icon",
    }

    def __init__(self, *args, root, mounts, answers, **kwargs):
        self.mounts = mounts
        self.answers = answers
        super().__init__(*args, directory=root, **kwargs)

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if self.answers and path.startswith("/answer/"):
            return self.answer(path.split("/")[2:])
        return super().do_GET()

    def answer(self, parts):
        def send(status, body, length=None):
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body) if length is None else length))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()

        if len(parts) == 2 and parts[0] == "status" and parts[1].isdigit():
            status = int(parts[1])
            return send(status, b"" if status in (204, 304) else f"status {status}".encode())
        if len(parts) == 2 and parts[0] == "bytes" and parts[1].isdigit():
            return send(200, b"x" * min(int(parts[1]), 16 * 1024 * 1024))
        if parts == ["stall"]:
            send(200, b"part", length=1000)
            time.sleep(4)  # bounded: the handler ends by itself
            return None
        if parts == ["drip"]:
            send(200, b"", length=20)
            try:
                for _ in range(20):
                    time.sleep(0.2)
                    self.wfile.write(b"x")
                    self.wfile.flush()
            except OSError:
                pass  # the page gave up, as it should
            return None
        return send(404, b"no such answer")

    def translate_path(self, path):
        clean = posixpath.normpath(urllib.parse.unquote(urllib.parse.urlsplit(path).path))
        for prefix, folder in self.mounts:
            if clean == prefix or clean.startswith(prefix + "/"):
                rest = clean[len(prefix):].lstrip("/")
                parts = [p for p in rest.split("/") if p not in ("", ".", "..")]
                return os.path.join(folder, *parts)
        return super().translate_path(path)

    def end_headers(self):
        # Always the latest build.
        self.send_header("Cache-Control", "no-store")
        if self.answers:
            self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("SERVE_VERBOSE"):
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=8090)
    parser.add_argument("--mount", action="append", default=[], metavar="/PREFIX=DIR")
    parser.add_argument("--test-answers", action="store_true")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve: no index.html in {args.root} (run scripts/web first)")
    mounts = []
    for item in args.mount:
        prefix, sep, folder = item.partition("=")
        if not sep or not prefix.startswith("/") or not os.path.isdir(folder):
            sys.exit(f"serve: a mount is /PREFIX=EXISTING_DIR, not '{item}'")
        mounts.append((posixpath.normpath(prefix), os.path.abspath(folder)))
    handler = functools.partial(Handler, root=os.path.abspath(args.root), mounts=mounts,
                                answers=args.test_answers)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"serving the game at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
