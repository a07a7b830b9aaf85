#!/usr/bin/env python3
"""The web view's test site, on 127.0.0.1 (Python's standard library only).

    test_site.py --folder WORK [--port PORT] [--limit SECONDS]

It listens on --port (an ephemeral port when not given), writes the port to
WORK/port once it listens, and stops by itself after --limit seconds
(default 120). The pages, under any prefix (the catalog service serves them
under /site/):

  page.html      the first page, 320 points wide: a green link block
                 (100 points high) to second.html, a heading "Kyvex pages"
                 in black 40-pixel text (50 points high), the red picture
                 (100 x 100 points), and a blue body 3000 points long
  second.html    a yellow page
  picture.png    an 8 x 8 red PNG
  local.html     a white page with a link to a local file and, 100 x 100 at
                 its top left, the local picture named by ?picture=PATH
  missing.html   a 404
  download.bin   a file the engine cannot show (application/octet-stream)
  trickle.html   a page that never ends: a byte every 100 ms
  endless.html   a page that never ends: 64 KB at a time as fast as it is read

serve() answers one request for another server (the catalog service), and
announce_and_serve() runs a server as this one runs."""
import argparse
import http.server
import os
import struct
import sys
import threading
import time
import urllib.parse
import zlib

LINK_COLOUR = (0, 160, 0)
PICTURE_COLOUR = (255, 0, 0)
BODY_COLOUR = (0, 0, 200)
SECOND_COLOUR = (250, 220, 0)
NEVER_ENDING_SECONDS = 60  # how long a never-ending page is sent at most

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>First page</title>
<style>
body { margin: 0; background: #fff; font-family: sans-serif; }
#next { display: block; height: 100px; background: rgb(%d, %d, %d); color: #fff; font-size: 20px;
        text-decoration: none; }
h1 { margin: 0; height: 50px; font-size: 40px; line-height: 50px; color: #000; font-weight: bold; }
#picture { display: block; width: 100px; height: 100px; }
#long { height: 3000px; background: rgb(%d, %d, %d); }
</style></head>
<body><a id="next" href="second.html">Second page</a><h1>Kyvex pages</h1>
<img id="picture" src="picture.png" alt=""><div id="long"></div></body></html>
""" % (LINK_COLOUR + BODY_COLOUR)

SECOND = """<!DOCTYPE html>
<html><head><title>Second page</title></head>
<body style="margin: 0; background: rgb(%d, %d, %d)"><h1>Second page</h1></body></html>
""" % SECOND_COLOUR

LOCAL = """<!DOCTYPE html>
<html><head><title>Local</title></head><body style="margin: 0; background: #fff">
<img id="picture" src="file://%s" style="display: block; width: 100px; height: 100px" alt="">
<a id="local" href="file:///etc/hostname" style="color: #000; font-size: 30px">a local file</a></body></html>
"""


def png(rgb, size=8):
    """A size x size RGB PNG of one colour."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgb) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def reply(handler, status, body, kind):
    handler.send_response(status)
    handler.send_header("Content-Type", kind)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)


def never_ending(handler, piece, pause):
    """Headers, then `piece` over and over (without a length) until the client goes."""
    handler.send_response(200)
    handler.send_header("Content-Type", "text/html")
    handler.end_headers()
    handler.wfile.write(b"<!DOCTYPE html><html><body><p>")
    ends = time.monotonic() + NEVER_ENDING_SECONDS
    try:
        while time.monotonic() < ends:
            handler.wfile.write(piece)
            handler.wfile.flush()
            time.sleep(pause)
    except OSError:
        pass  # the client gave up, as it should
    handler.close_connection = True


def serve(handler, target):
    """Answers the request for `target` (path and query) when it names a page
    of the site; False when it names none."""
    parts = urllib.parse.urlsplit(target)
    name = parts.path.rsplit("/", 1)[-1]
    if name == "page.html":
        reply(handler, 200, PAGE.encode(), "text/html; charset=utf-8")
    elif name == "second.html":
        reply(handler, 200, SECOND.encode(), "text/html; charset=utf-8")
    elif name == "picture.png":
        reply(handler, 200, png(PICTURE_COLOUR), "image/png")
    elif name == "local.html":
        picture = urllib.parse.parse_qs(parts.query).get("picture", [""])[0]
        reply(handler, 200, (LOCAL % urllib.parse.quote(picture)).encode(), "text/html; charset=utf-8")
    elif name == "missing.html":
        reply(handler, 404, b"<html><body>not here</body></html>", "text/html")
    elif name == "download.bin":
        reply(handler, 200, bytes(range(256)) * 4, "application/octet-stream")
    elif name == "trickle.html":
        never_ending(handler, b"x", 0.1)
    elif name == "endless.html":
        never_ending(handler, b"x" * 65536, 0)
    else:
        return False
    return True


def announce_and_serve(server, folder):
    """Writes the listening server's port to FOLDER/port (whole, for readers
    that wait for the file) and serves until the server shuts down."""
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--limit", type=float, default=120.0)
    options = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            if not serve(self, self.path):
                reply(self, 404, b"no such page\n", "text/plain")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    server.daemon_threads = True
    threading.Timer(options.limit, server.shutdown).start()
    announce_and_serve(server, os.path.abspath(options.folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())
