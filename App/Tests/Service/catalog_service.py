#!/usr/bin/env python3
"""The app's web service and content server, for tests, on 127.0.0.1.

    catalog_service.py --folder WORK [--version 5|6|7] [--fault SUFFIX=KIND]...
                       [--port PORT] [--limit SECONDS] [--page DIR] [--web-page PAGE]
                       [--page-kind TYPE] [--page-media FILE] [--page-update FILE]
                       [--media-query QUERY]
                       [--entry-name ID=NAME]... [--item-title ID=TITLE]...

At start it writes the content it serves under WORK/files (WORK is made
if missing; Python's sqlite3 and zlib, nothing else):
  catalog-5.db, catalog-6.db   the catalog databases of versions 5 and 6
  v7/catalog-6.db              version 7, under version 6's file name
  thumbs/entry-<id>.png        a small PNG thumbnail per catalog entry
  items/<id>/<file>            each item's main file (its MD5 is the item's
                               Checksum, but for the items that test a
                               missing or a wrong one); item 3's data set
                               beside it, page.xml and page.dat, copied from
                               --page (else two placeholder files)
  items/3/<name of FILE>       item 3's main file when --page-media names one
                               (a sound, a movie or a bundle, of the type
                               text --page-kind gives, page-audio by default)
  items/3/v7/<name of FILE>    item 3's main file in catalog version 7 when
                               --page-update names one (its next version)
                               (with --media-query, item 3's main file URL
                               ends in "?QUERY", as a signed link does; the
                               file is served whatever the query)
  misc/empty.bin, misc/a.bin, misc/a b.bin, misc/big.bin
                               0, 100, 100 and 1 MiB + 7 bytes, for downloads
An --entry-name gives the catalog entry of that Id another name (its slug
is the name in lower case), an --item-title the item of that Id another
title than "Item <Id>". The databases' URLs name this server's port; the web page item's (21) is
the page of the web view's test site --web-page names (page.html when not
given), or --web-page itself when it is a whole URL. Then it listens on --port (an
ephemeral port when not given), written to WORK/port once it listens, and logs each request
as one line of WORK/requests.log: "POST <target> <body>" or "GET <target>",
the target as the request line gave it.

  POST .../catalog-version  the JSON-RPC reply announcing the catalog of
                            --version (6 when not given)
  GET /files/<path>         the file, with its Content-Length
  GET /site/<page>          the web view's test site
                            (Kits/WebView/Tests/Support/test_site.py)
  anything else             404

A fault applies to the requests whose path ends with SUFFIX (--fault), or to
a path written /fault/<KIND>/<path> (the fault, then the real path):
  404       a 404 with a short text body
  500html   a 500 with an HTML page
  nolength  the body without a Content-Length header
  truncate  the full Content-Length, half the body, then the connection closes
  stall     the request is read and never answered (until the time limit)
  stallbody the header and half the body, then nothing more (until the limit)
  trickle   the header, then the body a byte every 50 ms (until the limit)
  decoy     an "X-Old-Content-Length: 1" header line before the real one
  hugelength  a Content-Length of 5000000000, the body, then the connection closes
  badjson   a JSON-RPC reply that is not JSON
  badversion  a JSON-RPC reply whose version is not a number
  zeroversion a JSON-RPC reply announcing version 0 (no catalog published)
The server stops by itself after --limit seconds (default 120).
"""
import argparse
import hashlib
import http.server
import json
import os
import socket
import sqlite3
import struct
import sys
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Kits", "WebView",
                                "Tests", "Support"))
import test_site  # noqa: E402

ENTRY_COLUMNS = "Id INTEGER, Kind INTEGER, Slug TEXT, Name TEXT, Description TEXT, ThumbnailUrl TEXT"
ITEM_COLUMNS = ("Id INTEGER, EntryId INTEGER, Number INTEGER, Code TEXT, DataSetDescriptionUrl TEXT, "
                "DataSetDataUrl TEXT, TypeText TEXT, Title TEXT, Subtitle TEXT, MediaUrl TEXT, PreviewUrl TEXT, "
                "Duration REAL, Size REAL, Version REAL, Created TEXT, Checksum TEXT, Updated TEXT")

# Entries in table order (not in Id order), per catalog version.
ENTRIES = {
    5: [(2, "Botanica"), (1, "Atlas")],
    6: [(2, "Botanica"), (1, "Atlas"), (3, "Cosmos")],
    7: [(2, "Botanica"), (1, "Atlas"), (3, "Cosmos"), (4, "Deltas")],
}
# Items: (Id, EntryId, Number, Code, type, checksum kind); entry 3 has none.
# Item 3, the printed page's content, has a data set (DATA_SET_ITEMS).
ITEMS = [
    (11, 1, 2, "ITEM-0002", "page-audio", "good"),
    (12, 1, 1, "ITEM-0001", "page-video", "good"),
    (13, 1, 3, "ITEM-0013", "bundle", "empty"),
    (21, 2, 1, "ITEM-0101", "web", "wrong"),
    (3, 1, 4, "ITEM-0003", "page-audio", "good"),
]
DATA_SET_ITEMS = (3,)
WEB_PAGE_ITEMS = (21,)


def png(rgb):
    """A 2 x 2 RGB PNG of one colour."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgb) * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def page_media(files, path, folder, query=None):
    """Serves the file at PATH as item 3's main file under items/3/FOLDER;
    returns its URL path (QUERY after a "?" when given), checksum and size."""
    data = open(path, "rb").read()
    name = os.path.join("items", "3", folder, os.path.basename(path))
    write_file(os.path.join(files, name), data)
    target = "/files/" + name.replace(os.sep, "/") + ("?" + query if query else "")
    return target, hashlib.md5(data).hexdigest(), float(len(data))


def write_content(files, base, page, web_page, page_kind=None, page_file=None, update=None, names=None, titles=None,
                  query=None):
    for entry_id in range(1, 5):
        write_file(os.path.join(files, "thumbs", "entry-%d.png" % entry_id), png((40 * entry_id, 200, 90)))
    write_file(os.path.join(files, "misc", "empty.bin"), b"")
    for name in ("a.bin", "a b.bin"):
        write_file(os.path.join(files, "misc", name), bytes(range(100)))
    size = 1048576 + 7  # bytes 0, 1, ... 250 over and over
    write_file(os.path.join(files, "misc", "big.bin"), (bytes(range(251)) * (size // 251 + 1))[:size])
    checksums = {}
    for item_id, _, _, _, _, kind in ITEMS:
        media = b"media of item %d\n" % item_id * 64
        write_file(os.path.join(files, "items", str(item_id), "main.bin"), media)
        checksums[item_id] = {"good": hashlib.md5(media).hexdigest(), "empty": "", "wrong": "0" * 32}[kind]
    for item_id in DATA_SET_ITEMS:
        for name in ("page.xml", "page.dat"):
            data = open(os.path.join(page, name), "rb").read() if page else b"placeholder of %s\n" % name.encode()
            write_file(os.path.join(files, "items", str(item_id), name), data)
    pages = {}  # version -> item 3's (type text, main file's URL path, checksum, size) where it is not the default
    if page_file:
        pages = {version: (page_kind,) + page_media(files, page_file, "", query) for version in (5, 6, 7)}
    if update:
        pages[7] = (page_kind,) + page_media(files, update, "v7", query)
    for version, name in ((5, "catalog-5.db"), (6, "catalog-6.db"), (7, os.path.join("v7", "catalog-6.db"))):
        write_catalog(os.path.join(files, name), version, base, checksums, web_page, pages.get(version), names, titles)


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_catalog(path, version, base, checksums, web_page, page=None, names=None, titles=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE CatalogEntry (%s)" % ENTRY_COLUMNS)
    db.execute("CREATE TABLE ContentItem (%s)" % ITEM_COLUMNS)
    for entry_id, name in ENTRIES[version]:
        name = (names or {}).get(entry_id, name)
        db.execute("INSERT INTO CatalogEntry VALUES (?, ?, ?, ?, ?, ?)",
                   (entry_id, 0, name.lower(), name, "Catalog %d" % version,
                    "%s/files/thumbs/entry-%d.png" % (base, entry_id)))
    for item_id, entry_id, number, code, type_text, _ in ITEMS:
        media_url = web_page if item_id in WEB_PAGE_ITEMS else "%s/files/items/%d/main.bin" % (base, item_id)
        checksum, size = checksums[item_id], 1088.0
        if item_id == 3 and page:
            type_text, media_url, checksum, size = page[0], base + page[1], page[2], page[3]
        data_set = ["%s/files/items/%d/page.%s" % (base, item_id, kind) if item_id in DATA_SET_ITEMS else ""
                    for kind in ("xml", "dat")]
        db.execute("INSERT INTO ContentItem VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   (item_id, entry_id, number, code, data_set[0], data_set[1], type_text,
                    (titles or {}).get(item_id, "Item %d" % item_id), "",
                    media_url, "",
                    0.0, size, float(version), "2024-01-01 00:00:00", checksum, "2024-01-02 00:00:00"))
    db.commit()
    db.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--version", type=int, default=6, choices=(5, 6, 7))
    parser.add_argument("--fault", action="append", default=[])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--limit", type=float, default=120.0)
    parser.add_argument("--page", help="the folder of the printed page's data set (page.xml, page.dat)")
    parser.add_argument("--web-page", default="page.html", help="the web page item's page of the site, or a URL")
    parser.add_argument("--page-kind", default="page-audio", help="item 3's type text, with --page-media")
    parser.add_argument("--page-media", help="the file item 3 serves as its main file")
    parser.add_argument("--page-update", help="the file item 3 serves as its main file in catalog version 7")
    parser.add_argument("--media-query", help="the query item 3's main file URL ends in")
    parser.add_argument("--entry-name", action="append", default=[], help="ID=NAME: the entry's name")
    parser.add_argument("--item-title", action="append", default=[], help="ID=TITLE: the item's title")
    options = parser.parse_args()
    faults = [tuple(f.split("=", 1)) for f in options.fault]
    folder = os.path.abspath(options.folder)
    files = os.path.join(folder, "files")
    os.makedirs(folder, exist_ok=True)
    log_lock = threading.Lock()
    log = open(os.path.join(folder, "requests.log"), "a", buffering=1)
    stop = threading.Event()

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def target(self):
            """The request's path (absolute-form targets too) and its fault, if any."""
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            if path.startswith("/fault/"):
                kind, _, rest = path[len("/fault/"):].partition("/")
                return "/" + rest, kind
            for suffix, kind in faults:
                if path.endswith(suffix):
                    return path, kind
            return path, None

        def record(self, line):
            with log_lock:
                log.write(line + "\n")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("utf-8", "replace")
            path, fault = self.target()
            self.record("POST %s %s" % (self.path, body))
            if not path.endswith("/catalog-version"):
                return self.reply(404, b"no such method\n", "text/plain", fault)
            if fault == "badjson":
                return self.reply(200, b'{"result": {"catalog": ', "application/json", None)
            name = {5: "catalog-5.db", 6: "catalog-6.db", 7: "v7/catalog-6.db"}[options.version]
            version = {"badversion": "six", "zeroversion": "0"}.get(fault, str(options.version))
            answer = {"result": {"catalog": {"url": "%s/files/%s" % (base, name), "version": version,
                                             "stamp": "1700000000", "note": ""}}}
            self.reply(200, json.dumps(answer).encode(), "application/json", fault)

        def do_GET(self):
            path, fault = self.target()
            self.record("GET %s" % self.path)
            if path.startswith("/site/") and test_site.serve(self, self.path):
                return
            local = os.path.normpath(os.path.join(files, path[len("/files/"):])) if path.startswith("/files/") else ""
            if not local.startswith(files + os.sep) or not os.path.isfile(local):
                return self.reply(404, b"not here\n", "text/plain", fault)
            with open(local, "rb") as f:
                self.reply(200, f.read(), "application/octet-stream", fault)

        def reply(self, status, body, kind, fault):
            if fault == "stall":
                stop.wait()
                return
            if fault == "404":
                status, body, kind = 404, b"not found\n", "text/plain"
            elif fault == "500html":
                status, body, kind = 500, b"<html><body><h1>Internal Server Error</h1></body></html>\n", "text/html"
            self.send_response(status)
            self.send_header("Content-Type", kind)
            if fault == "decoy":
                self.send_header("X-Old-Content-Length", "1")
            if fault == "hugelength":
                self.send_header("Content-Length", "5000000000")
            elif fault != "nolength":
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if fault == "trickle":
                try:
                    for byte in body:
                        if stop.wait(0.05):
                            return
                        self.wfile.write(bytes([byte]))
                        self.wfile.flush()
                except (BrokenPipeError, ConnectionResetError):
                    pass
                return
            if fault in ("truncate", "stallbody"):
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                if fault == "stallbody":
                    stop.wait()
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            self.wfile.write(body)
            if fault == "hugelength":
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    server.daemon_threads = True
    base = "http://127.0.0.1:%d" % server.server_address[1]
    web_page = options.web_page if "://" in options.web_page else "%s/site/%s" % (base, options.web_page)
    names, titles = ({int(i): text for i, text in (n.split("=", 1) for n in given)}
                     for given in (options.entry_name, options.item_title))
    write_content(files, base, options.page, web_page, options.page_kind, options.page_media, options.page_update,
                  names, titles, options.media_query)

    def end():
        stop.set()
        server.shutdown()
    threading.Timer(options.limit, end).start()
    test_site.announce_and_serve(server, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
