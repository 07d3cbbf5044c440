#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 and prints its address.

Usage: serve.py --root build/web [--port N] [--mount /play=tests/playthrough ...]
Port 0 picks a free port. Each --mount serves a folder under a path prefix (the browser test
serves the play scripts beside the page that way). Only GET and HEAD; nothing outside the
served folders is reachable.
"""
import argparse
import functools
import http.server
import os
import posixpath
import sys
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".play": "text/plain; charset=utf-8",
    }

    def __init__(self, *args, root, mounts, **kwargs):
        self.mounts = mounts
        super().__init__(*args, directory=root, **kwargs)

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
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("SERVE_VERBOSE"):
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=8090)
    parser.add_argument("--mount", action="append", default=[], metavar="/PREFIX=DIR")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve: no index.html in {args.root} (run scripts/web first)")
    mounts = []
    for item in args.mount:
        prefix, sep, folder = item.partition("=")
        if not sep or not prefix.startswith("/") or not os.path.isdir(folder):
            sys.exit(f"serve: a mount is /PREFIX=EXISTING_DIR, not '{item}'")
        mounts.append((posixpath.normpath(prefix), os.path.abspath(folder)))
    handler = functools.partial(Handler, root=os.path.abspath(args.root), mounts=mounts)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"serving the game at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
