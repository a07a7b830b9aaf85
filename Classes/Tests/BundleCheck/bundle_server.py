#!/usr/bin/env python3
"""Loopback HTTP server for the player's bundle check.

Serves the bundle archive at /cube.kyvex3d, a truncated copy of it at
/corrupt.kyvex3d, and 404 for anything else; logs each request line and its
headers. Writes its port to <folder>/port once listening; stops by itself
after a time limit so a stuck check cannot leave it behind.
"""
import http.server
import sys
import threading

archive_path, folder, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
with open(archive_path, "rb") as f:
    archive = f.read()
bodies = {"/cube.kyvex3d": archive, "/corrupt.kyvex3d": archive[: len(archive) // 2] + b"\0" * 64}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print("request", self.path, flush=True)
        for name, value in self.headers.items():
            print("  %s: %s" % (name, value), flush=True)
        body = bodies.get(self.path)
        self.send_response(200 if body is not None else 404)
        body = body if body is not None else b"not here"
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
threading.Timer(limit, server.shutdown).start()
with open(folder + "/port.tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(folder + "/port.tmp", folder + "/port")
server.serve_forever()
