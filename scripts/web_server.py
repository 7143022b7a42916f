#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Serves the web page's folder for scripts/web (and the page's tests): many connections at once
# and kept alive, a restart on the same port at once, text compressed with gzip for browsers that
# take it, cache headers that let a browser check for a rebuilt page cheaply, byte ranges, and
# the headers that keep the page from being framed or sniffed.
#   web_server.py [--port=N] [--bind=ADDR] [--check] FOLDER
# --check only reads the arguments (scripts/web asks before it builds). Every fault is one line.
#
# It is python3's http.server (ThreadingHTTPServer, a thread a connection) with what a server
# people copy needs around it: a listen queue of 128, at most max_connections handled at once
# (the rest wait in that queue, none refused), a request head that must arrive within
# head_seconds (one watchdog thread closes idle and slow clients), nothing served from outside
# the folder, and conditional and range requests as HTTP/1.1 has them. The standard library's
# handler does the parsing; only the choice of what to send is written here.
import email.utils
import errno
import gzip
import http.server
import ipaddress
import os
import re
import socket
import sys
import threading
import time

program = "scripts/web"
default_port = 8320  # stable, so that a bookmark or a phone's tab keeps working
default_bind = "127.0.0.1"
# Types worth compressing; PNGs are compressed already.
compressed_types = ("text/", "application/javascript", "application/json", "application/wasm",
                    "image/svg+xml")
listen_queue = 128
# Below the 1024 descriptors a process usually has; more connections wait in the listen queue.
max_connections = 512
# A connection's next request head (after it opened, or after the last answer) must arrive
# within this; a client that sends nothing, or sends it byte by byte, is closed.
head_seconds = 5
# Any one read or write; a client that stops reading its answer is closed after this.
socket_seconds = 30

# What the page needs and no more: its own script, WebAssembly compiled from the bytes inside it
# (which emscripten's loader fetches from a data address), its inline style sheet, the icon as a
# data address, and the screenshot's blob; never framed.
content_security_policy = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
                           "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
                           "media-src 'self' blob:; connect-src 'self' data:; base-uri 'none'; "
                           "form-action 'none'; frame-ancestors 'none'")
security_headers = (
    ("Content-Security-Policy", content_security_policy),
    ("X-Content-Type-Options", "nosniff"),
    ("X-Frame-Options", "DENY"),
    ("Referrer-Policy", "no-referrer"),
)


class UsageError(Exception):
    pass


def parse_port(value):
    # ASCII digits only: str.isdigit and int take '²' and Arabic-Indic digits too.
    if not re.fullmatch(r"[0-9]{1,5}", value, re.ASCII) or int(value) > 65535:
        raise UsageError(
            f"invalid value '{value}' for --port: expected a number from 0 to 65535 "
            "(0: any free port)")
    return int(value)


def parse_arguments(arguments):
    settings = {"port": default_port, "bind": default_bind, "check": False, "folder": None}
    for argument in arguments:
        if argument.startswith("--port="):
            settings["port"] = parse_port(argument[len("--port="):])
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


def log(line):
    """One line on standard error for a failure; never a traceback."""
    try:
        print(f"{program}: {line}", file=sys.stderr, flush=True)
    except (OSError, ValueError):
        pass


def accepts_gzip(header):
    """Whether Accept-Encoding takes gzip over the plain bytes, q-values read as HTTP has them:
    gzip (or x-gzip), else '*', gives gzip's weight (none without a header, or unnamed); the
    plain bytes are taken unless refused, and only a weight given them can outweigh gzip."""
    if header is None:
        return False
    weights = {}
    for item in header.split(","):
        coding, *parameters = [part.strip() for part in item.split(";")]
        if not coding:
            continue
        weight = 1.0
        for parameter in parameters:
            name, _, value = parameter.partition("=")
            if name.strip().lower() == "q":
                try:
                    weight = float(value.strip())
                except ValueError:
                    weight = 0.0
        weights[coding.lower()] = weight
    gzip_weight = weights.get("gzip", weights.get("x-gzip", weights.get("*", 0.0)))
    identity_weight = weights.get("identity", weights.get("*"))
    return gzip_weight > 0 and (identity_weight is None or gzip_weight >= identity_weight)


def entity_tags(header):
    """The entity tags of an If-None-Match or If-Range list, weak ones as their opaque part."""
    return [tag for weak, tag in re.findall(r'\s*(W/)?("[^"]*")\s*(?:,|$)', header)]


def none_match(header, tag):
    """If-None-Match by weak comparison: '*' or any listed tag equal to this one."""
    return header.strip() == "*" or tag in entity_tags(header)


def modified_since(header, modified):
    """False when If-Modified-Since holds a valid date no earlier than the file's time."""
    try:
        since = email.utils.parsedate_to_datetime(header)
    except (TypeError, ValueError, IndexError):
        return True
    if since is None or since.tzinfo is None:
        return True
    return int(modified) > since.timestamp()


def byte_range(header, size):
    """The one range of a 'bytes=' Range header as (first, last), None to send it all (no range,
    several, or one not understood), or 'unsatisfiable'."""
    found = re.fullmatch(r"\s*bytes\s*=\s*([0-9]*)\s*-\s*([0-9]*)\s*", header, re.ASCII)
    if not found or not (found[1] or found[2]):
        return None
    if not found[1]:
        suffix = int(found[2])
        if suffix == 0:
            return "unsatisfiable"
        return (max(0, size - suffix), size - 1)
    first = int(found[1])
    if found[2] and int(found[2]) < first:
        return None
    if first >= size:
        return "unsatisfiable"
    return (first, min(int(found[2]), size - 1) if found[2] else size - 1)


class Body:
    """What send_head hands to copyfile: part or all of a file or of bytes, read once."""

    def __init__(self, source, first=0, length=None):
        self.source = source
        self.left = length
        if isinstance(source, bytes):
            self.source = memoryview(source)[first:first + length if length is not None else None]
            self.left = None
        elif first:
            source.seek(first)

    def read(self, size=-1):
        if isinstance(self.source, memoryview):
            size = len(self.source) if size < 0 else size
            chunk, self.source = self.source[:size], self.source[size:]
            return bytes(chunk)
        if self.left is not None:
            size = self.left if size < 0 else min(size, self.left)
            chunk = self.source.read(size)
            self.left -= len(chunk)
            return chunk
        return self.source.read(size)

    def close(self):
        if not isinstance(self.source, memoryview):
            self.source.close()


class Watchdog:
    """One thread that closes each connection whose request head is late."""

    def __init__(self):
        self.changed = threading.Condition()
        self.deadlines = {}
        thread = threading.Thread(target=self.run, name="watchdog", daemon=True)
        thread.start()

    def watch(self, handler, seconds):
        with self.changed:
            self.deadlines[handler] = time.monotonic() + seconds
            self.changed.notify()

    def forget(self, handler):
        with self.changed:
            self.deadlines.pop(handler, None)

    def run(self):
        with self.changed:
            while True:
                now = time.monotonic()
                for handler in [entry for entry, due in self.deadlines.items() if due <= now]:
                    del self.deadlines[handler]
                    handler.timed_out = True
                    try:
                        # The blocked read returns at once, as at the end of the stream.
                        handler.connection.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                soonest = min(self.deadlines.values(), default=None)
                self.changed.wait(None if soonest is None else soonest - now)


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # connections kept alive between requests
    timeout = socket_seconds
    # One compressed copy of each file, kept while the file stays as it is.
    compressed = {}
    compressed_lock = threading.Lock()
    timed_out = False

    def version_string(self):
        return "zorblane"  # no Python version for anyone to look up

    def log_message(self, *arguments):
        pass

    def log_error(self, format, *arguments):
        self.log_failure(format % arguments)

    def log_failure(self, what):
        """One line naming the client and its request, unless the watchdog closed it (a client
        closed for sending too slowly has nothing more to learn from the server's log)."""
        if self.timed_out:
            return
        request = getattr(self, "command", None) or "request"
        # Cut and escaped: the request is the client's, and may be 64 KiB of anything.
        path = getattr(self, "path", "")[:200].encode("unicode_escape").decode("ascii")
        log(f"{self.client_address[0]}: {request} {path}: {what}".replace("  ", " "))

    def handle(self):
        try:
            super().handle()
        except OSError as error:
            # A client that went away or stopped reading its answer.
            self.log_failure(error.strerror or str(error) or type(error).__name__)

    def handle_one_request(self):
        self.server.watchdog.watch(self, head_seconds)
        try:
            super().handle_one_request()
        finally:
            self.server.watchdog.forget(self)

    def parse_request(self):
        complete = super().parse_request()
        self.server.watchdog.forget(self)
        return complete

    def end_headers(self):
        # Checked with the server each time, so a rebuilt page shows at once; unchanged files
        # cost a 304.
        self.send_header("Cache-Control", "no-cache")
        for name, value in security_headers:
            self.send_header(name, value)
        super().end_headers()

    def file_for(self):
        """The file the request names, by its real path inside the folder, or None (no such
        file, a NUL in the name, or a link leading out of the folder)."""
        try:
            path = self.translate_path(self.path)
            folder = os.path.realpath(self.directory)
            real = os.path.realpath(path)
        except ValueError:
            return None
        if real != folder and not real.startswith(folder + os.sep):
            return None
        if os.path.isdir(real):
            if not self.path.split("?", 1)[0].split("#", 1)[0].endswith("/"):
                return real  # the standard handler redirects to the name with a '/'
            index = os.path.realpath(os.path.join(real, "index.html"))
            if not index.startswith(folder + os.sep) or not os.path.isfile(index):
                return None
            return index
        return real

    def send_head(self):
        path = self.file_for()
        if path is None:
            self.send_error(404, "File not found")
            return None
        if os.path.isdir(path):
            return super().send_head()
        try:
            handle = open(path, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        try:
            return self.answer(path, handle)
        except Exception:
            handle.close()
            raise

    def answer(self, path, handle):
        status = os.fstat(handle.fileno())
        content_type = self.guess_type(path)
        compress = content_type.startswith(compressed_types)
        gzipped = compress and accepts_gzip(self.headers.get("Accept-Encoding"))
        tag = '"%x-%x%s"' % (status.st_mtime_ns, status.st_size, "-gzip" if gzipped else "")
        modified = email.utils.formatdate(status.st_mtime, usegmt=True)

        def representation_headers():
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", modified)
            if compress:
                self.send_header("Vary", "Accept-Encoding")

        # If-None-Match, when sent, decides alone; If-Modified-Since only without it.
        if_none_match = self.headers.get("If-None-Match")
        if if_none_match is not None:
            unchanged = none_match(if_none_match, tag)
        else:
            since = self.headers.get("If-Modified-Since")
            unchanged = since is not None and not modified_since(since, status.st_mtime)
        if unchanged:
            handle.close()
            self.send_response(304)
            representation_headers()
            self.end_headers()
            return None

        if gzipped:
            source = self.gzipped(path, status, handle)
            handle.close()
            size = len(source)
        else:
            source = handle
            size = status.st_size
        wanted = self.wanted_range(size, tag, modified)
        if wanted == "unsatisfiable":
            Body(source).close()
            self.send_response(416)
            self.send_header("Content-Range", f"bytes */{size}")
            self.send_header("Content-Length", "0")
            representation_headers()
            self.end_headers()
            return None
        self.send_response(206 if wanted else 200)
        self.send_header("Content-Type", content_type)
        self.send_header("Accept-Ranges", "bytes")
        representation_headers()
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        if wanted:
            first, last = wanted
            self.send_header("Content-Range", f"bytes {first}-{last}/{size}")
            self.send_header("Content-Length", str(last - first + 1))
            self.end_headers()
            return Body(source, first, last - first + 1)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        return Body(source)

    def wanted_range(self, size, tag, modified):
        """The range to send, None for the whole, or 'unsatisfiable'. An If-Range that does not
        match (a strong tag or the exact date) asks for the whole."""
        header = self.headers.get("Range")
        if header is None or self.command != "GET":
            return None
        if_range = self.headers.get("If-Range")
        if if_range is not None:
            if_range = if_range.strip()
            if if_range.startswith('"') or if_range.startswith("W/"):
                if if_range != tag:
                    return None
            elif if_range != modified:
                return None
        return byte_range(header, size)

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


class Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True
    block_on_close = False
    request_queue_size = listen_queue

    def __init__(self, *arguments, **keywords):
        self.slots = threading.BoundedSemaphore(max_connections)
        self.watchdog = Watchdog()
        super().__init__(*arguments, **keywords)

    def process_request(self, request, client_address):
        # At the cap the accept loop waits here, and new connections in the listen queue.
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except Exception:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        log(f"{client_address[0]}: {type(error).__name__}: {error}")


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
