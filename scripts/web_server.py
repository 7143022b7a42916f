#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Serves the web page's folder for scripts/web (and the page's tests): many connections at once,
# a restart on the same port at once, text compressed with gzip for browsers that take it, and
# cache headers that let a browser check for a rebuilt page cheaply.
#   web_server.py [--port=N] [--bind=ADDR] [--check] FOLDER
# --check only reads the arguments (scripts/web asks before it builds). Every fault is one line.
import email.utils
import errno
import gzip
import http.server
import ipaddress
import os
import socket
import sys
import threading

program = "scripts/web"
default_port = 8320  # stable, so that a bookmark or a phone's tab keeps working
default_bind = "127.0.0.1"
# Types worth compressing; PNGs are compressed already.
compressed_types = ("text/", "application/javascript", "application/json", "application/wasm",
                    "image/svg+xml")


class UsageError(Exception):
    pass


def parse_arguments(arguments):
    settings = {"port": default_port, "bind": default_bind, "check": False, "folder": None}
    for argument in arguments:
        if argument.startswith("--port="):
            value = argument[len("--port="):]
            if not value.isdigit() or not 0 <= int(value) <= 65535:
                raise UsageError(
                    f"invalid value '{value}' for --port: expected a number from 0 to 65535 "
                    "(0: any free port)")
            settings["port"] = int(value)
        elif argument.startswith("--bind="):
            value = argument[len("--bind="):]
            try:
                settings["bind"] = str(ipaddress.ip_address(value))
            except ValueError:
                raise UsageError(
                    f"invalid value '{value}' for --bind: expected an IP address, such as "
                    "0.0.0.0 for every network of this machine") from None
        elif argument == "--check":
            settings["check"] = True
        elif argument.startswith("-"):
            raise UsageError(f"unknown option '{argument}'")
        elif settings["folder"] is None:
            settings["folder"] = argument
        else:
            raise UsageError(f"unexpected argument '{argument}'")
    if settings["folder"] is None and not settings["check"]:
        raise UsageError("no folder to serve")
    return settings


class Handler(http.server.SimpleHTTPRequestHandler):
    # One compressed copy of each file, kept while the file stays as it is.
    compressed = {}
    compressed_lock = threading.Lock()

    def log_message(self, *arguments):
        pass

    def end_headers(self):
        # Checked with the server each time, so a rebuilt page shows at once; unchanged files
        # cost a 304.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not os.path.isfile(index) or not self.path.split("?", 1)[0].split("#", 1)[0].endswith("/"):
                return super().send_head()
            path = index
        try:
            handle = open(path, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        try:
            status = os.fstat(handle.fileno())
            content_type = self.guess_type(path)
            tag = '"%x-%x"' % (status.st_mtime_ns, status.st_size)
            wants_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
            compress = content_type.startswith(compressed_types)
            if compress and wants_gzip:
                tag = tag[:-1] + '-gzip"'
            if self.headers.get("If-None-Match") == tag:
                self.send_response(304)
                self.send_header("ETag", tag)
                if compress:
                    self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                handle.close()
                return None
            body = None
            if compress and wants_gzip:
                body = self.gzipped(path, status, handle)
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", email.utils.formatdate(status.st_mtime, usegmt=True))
            if compress:
                self.send_header("Vary", "Accept-Encoding")
            if body is not None:
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                handle.close()
                return CompressedBody(body)
            self.send_header("Content-Length", str(status.st_size))
            self.end_headers()
            return handle
        except Exception:
            handle.close()
            raise

    def gzipped(self, path, status, handle):
        version = (status.st_mtime_ns, status.st_size)
        with Handler.compressed_lock:
            kept = Handler.compressed.get(path)
        if kept and kept[0] == version:
            return kept[1]
        # mtime 0: the same bytes for the same file, whenever compressed.
        body = gzip.compress(handle.read(), compresslevel=6, mtime=0)
        with Handler.compressed_lock:
            Handler.compressed[path] = (version, body)
        return body


class CompressedBody:
    """What send_head hands to copyfile: the compressed bytes, read once."""

    def __init__(self, body):
        self.body = body

    def read(self, size=-1):
        chunk, self.body = (self.body, b"") if size < 0 else (self.body[:size], self.body[size:])
        return chunk

    def close(self):
        pass


class Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True


def network_address():
    """The address this machine has on its network, the one a phone beside it would reach."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            # No packet is sent: connecting a datagram socket only picks the route.
            probe.connect(("192.0.2.1", 9))
            return probe.getsockname()[0]
    except OSError:
        return None


def urls(bind, port):
    host = lambda address: f"[{address}]" if ":" in address else address
    address = ipaddress.ip_address(bind)
    if address.is_unspecified:
        found = ["127.0.0.1" if address.version == 4 else "::1"]
        outside = network_address()
        if outside and outside not in found:
            found.append(outside)
        return [f"http://{host(entry)}:{port}/" for entry in found]
    return [f"http://{host(bind)}:{port}/"]


def main(arguments):
    try:
        settings = parse_arguments(arguments)
    except UsageError as error:
        print(f"{program}: {error}", file=sys.stderr)
        return 2
    if settings["check"]:
        return 0
    folder = settings["folder"]
    if not os.path.isdir(folder):
        print(f"{program}: no folder '{folder}' to serve", file=sys.stderr)
        return 1
    bind, port = settings["bind"], settings["port"]
    Server.address_family = socket.AF_INET6 if ":" in bind else socket.AF_INET
    handler = lambda *handler_arguments: Handler(*handler_arguments, directory=folder)
    try:
        server = Server((bind, port), handler)
    except OSError as error:
        hints = {errno.EADDRINUSE: " (another scripts/web? pick another port with --port=N)",
                 errno.EADDRNOTAVAIL: " (not an address of this machine)",
                 errno.EACCES: " (ports below 1024 are the system's)"}
        hint = hints.get(error.errno, "")
        print(f"{program}: cannot serve on {bind} port {port}: {error.strerror}{hint}",
              file=sys.stderr)
        return 1
    with server:
        port = server.server_address[1]
        found = urls(bind, port)
        where = found[0] + "".join(f" and, on this network, {url}" for url in found[1:])
        print(f"Serving the demo at {where} (Ctrl-C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
