#!/usr/bin/env python3
"""Loopback HTTP recorder for the player's cloud check.

Answers every request with 200 and "{}", and logs each one as one line:
the method, the path and the body. Writes its port to <folder>/port once
listening; stops by itself after a time limit so a stuck check cannot leave
it behind.
"""
import http.server
import os
import sys
import threading

folder, limit = sys.argv[1], float(sys.argv[2])


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        print("%s %s %s" % (self.command, self.path, body), flush=True)
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"{}")

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
threading.Timer(limit, server.shutdown).start()
with open(folder + "/port.tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(folder + "/port.tmp", folder + "/port")
server.serve_forever()
