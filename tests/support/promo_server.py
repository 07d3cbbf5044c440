#!/usr/bin/env python3
# A loopback stand-in for the promotion server, for the network tests: the rules text, the exit
# list and three pictures, plus a few plain paths the engine tests use, and switches that make
# it fail in the ways a real network does. Standard library only; binds 127.0.0.1 only.
#
# Usage: promo_server.py [--mode NAME] [--lifetime SECONDS]
# The first line on stdout is the port. The server stops by itself after the lifetime.
#
# Modes (also set at run time with GET /__mode?name=NAME):
#   normal      everything answers
#   notfound    the two texts and the pictures answer 404
#   hang        the two texts and the pictures are never answered
#   cut         the pictures announce more bytes than they send, then the connection closes
#   cut-thumb   like cut, for the thumbnail picture only
#   malformed   the two texts are garbage
#   drip        the pictures trickle out at one byte a second
#   drip-texts  the two texts trickle out at one byte a second
# Picture modes (the two texts answer as in normal):
#   huge-png    each picture is a valid PNG of 27000 x 27000 pixels (about 90 kB)
#   huge-gif    each picture is a GIF of a few dozen bytes declaring 29500 x 26486 pixels
#   nocontent   204 No Content;  notmodified   304 Not Modified
#   empty       200 with an empty body;  html   200 with an HTML page, as a captive portal sends
#   broken-zlib  each picture's pixel data is not a valid compressed stream
#   cut-body     each picture is sent whole as far as HTTP goes, but its PNG ends half way
#   header-only  each picture is the PNG signature and header chunk alone
#   chunk-2gib   after the header chunk, a chunk declaring a length of 2 GiB
#   big-legal    each picture is a valid PNG of 4096 x 4096 pixels (about 55 kB)
# Other control paths:
#   GET /__text?name=rules|exit&value=TEXT   serve TEXT ("{base}" is replaced by this server's
#                                            address); without value, back to the default
#   GET /__log                               the paths asked for so far, one a line
#   GET /__clear                             forgets the log
# Plain paths: /drip/N (N bytes at one a second, with a Content-Length), /status/CODE, /bytes/N (N bytes with a Content-Length), /stream/N (N bytes, no
# Content-Length, ended by closing), /hang, /cut, /redirect (to /status/200), /redirect-file (to
# a file: address).

import argparse
import struct
import sys
import threading
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

RULES_PATH = "/pellacorn_extra/universal/start_universal_landscape.txt"
EXIT_PATH = "/pellacorn_extra/universal/back_exit.xml"
PICTURES = {
    "/pictures/exit.png": (400, 400, (200, 80, 80)),
    "/pictures/ad.png": (96, 64, (80, 200, 80)),
    "/pictures/thumb.png": (300, 300, (80, 80, 200)),
}
THUMB_PATH = "/pictures/thumb.png"

DEFAULT_RULES = (
    "a=on|b=off|useCase=3|load=7|show=2|"
    "ids=com.pellacorn.one,com.pellacorn.two,com.pellacorn.three,com.pellacorn.four|"
    "thumb={base}/pictures/thumb.png|promo=com.pellacorn.promo|ad={base}/pictures/ad.png"
)
DEFAULT_EXIT = (
    "<ids>com.pellacorn.one,com.pellacorn.two,com.pellacorn.three,com.pellacorn.four</ids>"
    "<img>{base}/pictures/exit.png</img>"
)
MALFORMED = "\x00\xff|||=|<ids></ids></img><img>,,,,,,,,,,,,|" * 3

MODES = {"normal", "notfound", "hang", "cut", "cut-thumb", "malformed", "drip", "drip-texts",
         "huge-png",
         "huge-gif", "nocontent", "notmodified", "empty", "html"}
BROKEN_BODY_MODES = ("broken-zlib", "cut-body", "header-only", "chunk-2gib")
MODES |= set(BROKEN_BODY_MODES) | {"big-legal"}
BIG_LEGAL_SIDE = 4096
HUGE_PNG_SIDE = 27000
HTML_PAGE = (b"<!DOCTYPE html><html><head><title>Sign in</title></head>"
             b"<body><p>Please sign in to use this network.</p></body></html>\n")


def huge_png(side):
    """A valid PNG of side x side black pixels, one bit each, compressed row by row."""
    packer = zlib.compressobj(9)
    row = b"\x00" * (1 + (side + 7) // 8)
    data = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
    header = struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def huge_gif(width=29500, height=26486):
    """A GIF of a few bytes whose screen and image declare width x height pixels."""
    size = struct.pack("<HH", width, height)
    return (b"GIF89a" + size + b"\x00\x00\x00"          # no global colour table
            + b"\x2c\x00\x00\x00\x00" + size + b"\x80"  # image with a two-colour table
            + b"\x00\x00\x00\xff\xff\xff"
            + b"\x02\x01\x2c\x00" + b"\x3b")           # LZW: clear, end; trailer


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, rgb):
    """A small valid PNG of one colour."""
    row = b"\x00" + bytes(rgb) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def broken_body(mode, width, height, rgb):
    """A PNG whose header is good and whose body is broken as `mode` says."""
    header = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    if mode == "broken-zlib":
        # A zlib header, then a deflate block of the reserved type: no decoder can go on.
        return header + chunk(b"IDAT", b"\x78\x9c" + b"\xff" * 64) + chunk(b"IEND", b"")
    if mode == "cut-body":
        whole = png(width, height, rgb)
        return whole[: len(whole) // 2]
    if mode == "header-only":
        return header
    if mode == "chunk-2gib":
        return header + struct.pack(">I", 0x80000000) + b"IDAT" + b"\x00" * 64
    raise ValueError(mode)


def big_png(side, rgb):
    """A valid side x side PNG of one colour, 8-bit RGB, strongly compressed."""
    row = b"\x00" + bytes(rgb) * side
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(row * side, 9)) + chunk(b"IEND", b""))


class State:
    def __init__(self, mode):
        self.lock = threading.Lock()
        self.mode = mode
        self.texts = {"rules": None, "exit": None}
        self.log = []
        self.stopping = threading.Event()
        self.pictures = {path: png(*look) for path, look in PICTURES.items()}
        self.huge = None  # made on first use: it takes a moment
        self.big = {}  # the same for each big legal picture, by path

    def big_png(self, path):
        with self.lock:
            if path not in self.big:
                self.big[path] = big_png(BIG_LEGAL_SIDE, PICTURES[path][2])
            return self.big[path]

    def huge_png(self):
        with self.lock:
            if self.huge is None:
                self.huge = huge_png(HUGE_PNG_SIDE)
            return self.huge


class Handler(BaseHTTPRequestHandler):
    server_version = "PromoTest/1"

    def log_message(self, *args):  # stdout carries the port only; keep stderr quiet too
        pass

    @property
    def state(self):
        return self.server.state

    def base(self):
        return "http://127.0.0.1:%d" % self.server.server_address[1]

    def send(self, status, body, content_type="text/plain", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length is not False:
            self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def hang(self):
        self.state.stopping.wait()

    def drip(self, body, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for i in range(len(body)):
            if self.state.stopping.wait(1.0):
                return
            try:
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
            except OSError:
                return

    def cut(self, body, content_type):
        self.send(200, body[: len(body) // 3], content_type, length=len(body))
        self.close_connection = True

    def do_GET(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query, keep_blank_values=True)
        path = url.path
        with self.state.lock:
            if not path.startswith("/__"):
                self.state.log.append(path)
            mode = self.state.mode
        if path.startswith("/__"):
            return self.control(path, query)
        if path in (RULES_PATH, EXIT_PATH):
            return self.text(path, mode)
        if path in PICTURES:
            return self.picture(path, mode)
        return self.plain(path)

    def control(self, path, query):
        state = self.state
        if path == "/__mode":
            name = query.get("name", [""])[0]
            if name not in MODES:
                return self.send(400, b"unknown mode\n")
            with state.lock:
                state.mode = name
            return self.send(200, b"ok\n")
        if path == "/__text":
            name = query.get("name", [""])[0]
            if name not in state.texts:
                return self.send(400, b"unknown text\n")
            with state.lock:
                state.texts[name] = query["value"][0] if "value" in query else None
            return self.send(200, b"ok\n")
        if path == "/__log":
            with state.lock:
                lines = "".join(entry + "\n" for entry in state.log)
            return self.send(200, lines.encode())
        if path == "/__clear":
            with state.lock:
                state.log.clear()
            return self.send(200, b"ok\n")
        return self.send(404, b"no such control\n")

    def text(self, path, mode):
        if mode == "notfound":
            return self.send(404, b"not found\n")
        if mode == "hang":
            return self.hang()
        if mode == "malformed":
            return self.send(200, MALFORMED.encode("latin-1"))
        name = "rules" if path == RULES_PATH else "exit"
        with self.state.lock:
            text = self.state.texts[name]
        if text is None:
            text = DEFAULT_RULES if name == "rules" else DEFAULT_EXIT
        body = text.replace("{base}", self.base()).encode()
        if mode == "drip-texts":
            return self.drip(body, "text/plain")
        self.send(200, body)

    def picture(self, path, mode):
        body = self.state.pictures[path]
        if mode == "notfound":
            return self.send(404, b"not found\n")
        if mode == "hang":
            return self.hang()
        if mode == "cut" or (mode == "cut-thumb" and path == THUMB_PATH):
            return self.cut(body, "image/png")
        if mode == "drip":
            return self.drip(body, "image/png")
        if mode == "huge-png":
            return self.send(200, self.state.huge_png(), "image/png")
        if mode == "huge-gif":
            return self.send(200, huge_gif(), "image/gif")
        if mode in BROKEN_BODY_MODES:
            return self.send(200, broken_body(mode, *PICTURES[path]), "image/png")
        if mode == "big-legal":
            return self.send(200, self.state.big_png(path), "image/png")
        if mode in ("nocontent", "notmodified"):
            self.send_response(204 if mode == "nocontent" else 304)
            self.end_headers()
            return None
        if mode == "empty":
            return self.send(200, b"", "image/png")
        if mode == "html":
            return self.send(200, HTML_PAGE, "text/html")
        self.send(200, body, "image/png")

    def plain(self, path):
        parts = path.strip("/").split("/")
        number = int(parts[1]) if len(parts) == 2 and parts[1].isdigit() else None
        if parts[0] == "status" and number is not None and 100 <= number <= 599:
            return self.send(number, ("status %d\n" % number).encode())
        if parts[0] == "bytes" and number is not None:
            return self.send(200, b"x" * number, "application/octet-stream")
        if parts[0] == "drip" and number is not None:
            return self.drip(b"d" * number, "application/octet-stream")
        if parts[0] == "stream" and number is not None:
            self.send(200, b"x" * number, "application/octet-stream", length=False)
            self.close_connection = True
            return None
        if path == "/hang":
            return self.hang()
        if path == "/cut":
            return self.cut(b"y" * 3000, "application/octet-stream")
        if path == "/redirect":
            return self.redirect(self.base() + "/status/200")
        if path == "/redirect-file":
            return self.redirect("file:///etc/hostname")
        return self.send(404, b"not found\n")

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


# Mode late-texts: both texts are answered in full, as in "normal", but 2.5 s late (a slow
# network, or a server that takes its time over the exit list or the rules text).
LATE_TEXT_SECONDS = {"late-texts": 2.5}
MODES |= set(LATE_TEXT_SECONDS)
_answer_text = Handler.text


def _answer_text_late(self, path, mode):
    delay = LATE_TEXT_SECONDS.get(mode)
    if delay is not None:
        if self.state.stopping.wait(delay):
            return None
        mode = "normal"
    return _answer_text(self, path, mode)


Handler.text = _answer_text_late


def main():
    parser = argparse.ArgumentParser(description="Loopback promotion server for tests.")
    parser.add_argument("--mode", default="normal", choices=sorted(MODES))
    parser.add_argument("--lifetime", type=float, default=60.0,
                        help="seconds before the server stops by itself")
    args = parser.parse_args()

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.state = State(args.mode)

    def stop():
        server.state.stopping.set()
        server.shutdown()

    timer = threading.Timer(args.lifetime, stop)
    timer.daemon = True
    timer.start()
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    server.state.stopping.set()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
