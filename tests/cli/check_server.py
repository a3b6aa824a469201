#!/usr/bin/env python3
"""A web server on 127.0.0.1 for the tests and the benchmark of quorvane-list --check and
--last=auto. It listens on free ports of 127.0.0.1 only, prints them on its first line of
standard output ("http PORT ftp PORT https PORT"), and answers commands on standard input,
one a line, each with one line on standard output:

  stats   requests=N head=N get=N proxied=N ftp=N most-open=N connections=N most-connections=N
          bodies-cut=N bodies-sent=N  (most-open: requests being answered at once, up to
          the moment their answer is sent; connections: those accepted, most-connections:
          open at once, as the server sees them close, which may be a little late)
  log     the requests since the last reset, "METHOD PATH|RANGE|USER-AGENT|SECONDS" joined by
          " ;; " (SECONDS: when it came, on a clock that never goes back)
  reset   zeroes the counts and the log; answers "ok"

It ends when its standard input closes, and after --lifetime seconds whatever happens.

A path is read from the left: behaviours, then the series the address belongs to:

  series/LAST/HOLES/NAME   NAME's last run of digits is the number n (NAME may stand in
                           folders of its own); the address exists when
                           1 <= n <= LAST and n is not in HOLES ("-" for none, "3,50-52", or
                           "every-10" for every tenth):
                           200 (206 with one byte for "Range: bytes=0-0"), a picture's type by
                           the extension; otherwise 404 with a small HTML page
  chapters/L1,L2,.../...   chapters of pages: the last two runs of digits of the rest of the
                           path are the chapter c and the page p; the address exists when
                           1 <= c <= the number of lengths and 1 <= p <= Lc (a length of 0: a
                           chapter without pages), as a series address does
  nohead/...               HEAD gets 405 (head501/: 501); GET goes on
  norange/...              GET ignores Range and sends a long body slowly (bodies-sent counts
                           the ones sent to their end, bodies-cut the ones the client dropped)
  redirect/...             302 to the rest; redirects/K/... K redirects in a row
  to-file/...              302 to a file: address; to-ftp/...: 302 to the FTP port below
  busy/CODE/K/AFTER/...    CODE (429 or 503) with "Retry-After: AFTER" ("-": no header) for the
                           first K requests of this address, then the rest
  slow/SECONDS/...         waits, then the rest
  jitter/MS/...            waits up to MS milliseconds, a time of its own for each address
  soft404/...              a missing address gets 200 and an HTML page
  status/CODE/...          always CODE
  deny/N,M/...             403 for the addresses numbered N and M
  raw/KIND/...             an answer that is not HTTP/1.x, then the connection closed: "foo"
                           (the status line "FOO BAR"), "version" ("HTTP/1.1 abc OK"), "icy"
                           ("ICY 200 OK"), "http09" (a bare body, as HTTP/0.9 sent it)
  headbody/...             a HEAD answer is followed by a body all the same, a moment after its
                           headers, on a connection that is kept open (so its bytes come
                           before the next answer on it); GET as usual
  bigheader/...            a 1 MiB header line in every answer
  location/HEX/...         302 to the bytes HEX stands for, sent as they are
  endless-redirect/...     302 to the rest, with a body (to GET) that never ends (bodies-cut
                           counts the ones the client dropped)
  stalled/...              a GET of one byte of an address that exists gets 206 with a
                           Content-Range of the whole file and its first byte, then nothing
                           more (until the client drops it: bodies-cut)
  empty/...                the addresses that exist are empty files: a GET of one byte gets
                           416 with "Content-Range: bytes */0"
  reset/...                the connection reset (RST) before any answer
  needs/HEX/...            403 unless the request has the header line HEX stands for
                           ("Name: value", the name of any case); then the rest

A request in absolute form (through a proxy) is answered for its path and counted as proxied.
The FTP port says that every file exists, so that a check that lets ftp: through is seen
(ftp= counts the commands it got). The
HTTPS port (with --tls) has a self-signed certificate that no client trusts.
"""

import argparse
import os
import re
import select
import shutil
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOCK = threading.Lock()
STATS = {}
LOG = []
BUSY = {}  # address -> answers of the busy kind given so far
OPEN = [0, 0]  # requests being answered, connections open
FTP_PORT = [0]
LOG_LIMIT = 100000

TYPES = {"jpg": "image/jpeg", "jpeg": "image/jpeg", "png": "image/png", "gif": "image/gif",
         "mp4": "video/mp4", "mp3": "audio/mpeg", "zip": "application/zip"}
PICTURE = b"\xff" * 1000
RAW_ANSWERS = {"foo": b"FOO BAR\r\n\r\n", "version": b"HTTP/1.1 abc OK\r\nContent-Length: 0\r\n\r\n",
               "icy": b"ICY 200 OK\r\nContent-Length: 0\r\n\r\n",
               "http09": b"<html><body>an answer of long ago</body></html>\n"}
MISSING_PAGE = b"<!DOCTYPE html><html><body><p>Not here.</p></body></html>\n"


def reset():
    with LOCK:
        STATS.clear()
        STATS.update({k: 0 for k in ("requests", "head", "get", "proxied", "ftp", "most-open",
                                     "connections", "most-connections", "bodies-cut", "bodies-sent")})
        LOG.clear()
        BUSY.clear()


def count(name, by=1):
    with LOCK:
        STATS[name] += by


def in_series(last, holes, name):
    digits = re.findall(r"[0-9]+", name)
    if not digits:
        return False
    n = int(digits[-1])
    if n < 1 or n > last:
        return False
    if holes.startswith("every-"):
        return n % int(holes[6:]) != 0
    if holes != "-":
        for part in holes.split(","):
            low, _, high = part.partition("-")
            if int(low) <= n <= int(high or low):
                return False
    return True


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, format, *args):  # pylint: disable=redefined-builtin
        pass

    def setup(self):
        super().setup()
        with LOCK:
            OPEN[1] += 1
            STATS["connections"] += 1
            STATS["most-connections"] = max(STATS["most-connections"], OPEN[1])

    def finish(self):
        with LOCK:
            OPEN[1] -= 1
        super().finish()

    def do_HEAD(self):
        self.answer(head=True)

    def do_GET(self):
        self.answer(head=False)

    def send(self, code, reason, headers, body=b"", head=False):
        # The request stops counting as open before its answer leaves, so that a client
        # that waits for the answer before its next request is never seen twice.
        self.close_request_count()
        headers = dict(headers)
        headers.setdefault("Content-Length", str(len(body)))
        if self.big_header:
            headers["X-Filler"] = "a" * (1 << 20)
        # A value given as bytes goes out as it is.
        lines = [f"HTTP/1.1 {code} {reason}".encode()]
        lines += [k.encode() + b": " + (v if isinstance(v, bytes) else v.encode()) for k, v in headers.items()]
        data = b"\r\n".join(lines) + b"\r\n\r\n"
        if head and self.head_body:
            self.wfile.write(data)
            self.wfile.flush()
            time.sleep(0.2)
            self.wfile.write(body or MISSING_PAGE[:int(headers["Content-Length"])])
            return
        self.wfile.write(data if head else data + body)

    def close_request_count(self):
        if self.counted:
            self.counted = False
            with LOCK:
                OPEN[0] -= 1

    def answer(self, head):
        self.counted = True
        self.head_body = False
        self.big_header = False
        self.kind = None
        with LOCK:
            OPEN[0] += 1
            STATS["most-open"] = max(STATS["most-open"], OPEN[0])
            STATS["requests"] += 1
            STATS["head" if head else "get"] += 1
            if len(LOG) < LOG_LIMIT:
                LOG.append(f"{self.command} {self.path}|{self.headers.get('Range', '')}|"
                           f"{self.headers.get('User-Agent', '')}|{time.monotonic():.3f}")
        try:
            path = self.path
            if path.startswith("http://") or path.startswith("https://"):
                count("proxied")
                path = "/" + path.split("/", 3)[3] if path.count("/") >= 3 else "/"
            self.route(path.lstrip("/").split("/"), path, head)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        finally:
            self.close_request_count()

    def route(self, parts, path, head):
        rest = "/" + "/".join(parts[1:])
        kind = parts[0]
        if kind == "series" and len(parts) >= 4:
            return self.series(int(parts[1]), parts[2], parts[-1], head, soft404=False)
        if kind == "soft404" and len(parts) >= 5 and parts[1] == "series":
            return self.series(int(parts[2]), parts[3], parts[-1], head, soft404=True)
        if kind == "chapters" and len(parts) >= 3:
            lengths = [int(n) for n in parts[1].split(",")]
            digits = re.findall(r"[0-9]+", "/".join(parts[2:]))
            chapter, page = (int(digits[-2]), int(digits[-1])) if len(digits) >= 2 else (0, 0)
            last = lengths[chapter - 1] if 1 <= chapter <= len(lengths) else 0
            return self.series(last, "-", str(page) + "." + parts[-1].rsplit(".", 1)[-1], head, soft404=False)
        if kind in ("nohead", "head501"):
            if head:
                return self.send(405 if kind == "nohead" else 501, "No HEAD", {"Allow": "GET"},
                                 MISSING_PAGE, head)
            return self.route(parts[1:], rest, head)
        if kind == "norange":
            return self.long_body(parts[1:], head)
        if kind == "redirect":
            return self.send(302, "Found", {"Location": rest}, head=head)
        if kind == "redirects":
            left = int(parts[1])
            after = "/" + "/".join(parts[2:])
            target = after if left <= 1 else f"/redirects/{left - 1}{after}"
            return self.send(302, "Found", {"Location": target}, head=head)
        if kind == "to-file":
            return self.send(302, "Found", {"Location": "file:///etc/hostname"}, head=head)
        if kind == "to-ftp":
            return self.send(302, "Found",
                             {"Location": f"ftp://127.0.0.1:{FTP_PORT[0]}/{parts[-1]}"}, head=head)
        if kind == "busy":
            code, times, after = int(parts[1]), int(parts[2]), parts[3]
            with LOCK:
                given = BUSY.get(path, 0)
                BUSY[path] = given + 1
            if given < times:
                headers = {} if after == "-" else {"Retry-After": after}
                return self.send(code, "Busy", headers, MISSING_PAGE, head)
            return self.route(parts[4:], "/" + "/".join(parts[4:]), head)
        if kind == "slow":
            time.sleep(float(parts[1]))
            return self.route(parts[2:], "/" + "/".join(parts[2:]), head)
        if kind == "jitter":
            time.sleep(zlib.crc32(path.encode()) % int(parts[1]) / 1000)
            return self.route(parts[2:], "/" + "/".join(parts[2:]), head)
        if kind == "deny":
            digits = re.findall(r"[0-9]+", parts[-1])
            if digits and digits[-1].lstrip("0") in parts[1].split(","):
                return self.send(403, "Denied", {"Content-Type": "text/html"}, MISSING_PAGE, head)
            return self.route(parts[2:], "/" + "/".join(parts[2:]), head)
        if kind == "status":
            return self.send(int(parts[1]), "As Asked", {"Content-Type": "text/html"},
                             MISSING_PAGE, head)
        if kind == "raw":
            self.close_request_count()
            self.close_connection = True
            return self.wfile.write(RAW_ANSWERS[parts[1]])
        if kind == "headbody":
            self.head_body = True
            return self.route(parts[1:], rest, head)
        if kind == "bigheader":
            self.big_header = True
            return self.route(parts[1:], rest, head)
        if kind == "needs":
            name, _, value = bytes.fromhex(parts[1]).decode().partition(": ")
            if self.headers.get(name) != value:
                return self.send(403, "Forbidden", {"Content-Type": "text/html"}, MISSING_PAGE, head)
            return self.route(parts[2:], "/" + "/".join(parts[2:]), head)
        if kind == "location":
            return self.send(302, "Found", {"Location": bytes.fromhex(parts[1])}, head=head)
        if kind == "endless-redirect":
            self.send(302, "Found", {"Location": rest, "Content-Type": "text/html",
                                     "Content-Length": str(1 << 40)}, head=True)
            return None if head else self.endless(b"<p>Moved.</p>" * 5000, 0)
        if kind in ("stalled", "empty"):
            self.kind = kind
            return self.route(parts[1:], rest, head)
        if kind == "reset":
            self.close_request_count()
            self.close_connection = True
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            os.close(self.connection.detach())  # closed with no time to linger: a reset
            return None
        return self.send(400, "Bad Path", {}, head=head)

    def series(self, last, holes, name, head, soft404):
        if not in_series(last, holes, name):
            if soft404:
                return self.send(200, "OK", {"Content-Type": "text/html; charset=utf-8"},
                                 MISSING_PAGE, head)
            return self.send(404, "Not Found", {"Content-Type": "text/html"}, MISSING_PAGE, head)
        kind = TYPES.get(name.rsplit(".", 1)[-1].lower(), "application/octet-stream")
        if self.kind == "empty":
            if not head and self.headers.get("Range") == "bytes=0-0":
                return self.send(416, "Range Not Satisfiable", {"Content-Range": "bytes */0"})
            return self.send(200, "OK", {"Content-Type": kind}, b"", head)
        if self.kind == "stalled" and not head and self.headers.get("Range") == "bytes=0-0":
            self.send(206, "Partial Content",
                      {"Content-Type": kind, "Content-Range": f"bytes 0-{len(PICTURE) - 1}/{len(PICTURE)}",
                       "Content-Length": str(len(PICTURE))}, head=True)
            return self.endless(b"", 0.1, PICTURE[:1])
        if not head and self.headers.get("Range") == "bytes=0-0":
            return self.send(206, "Partial Content",
                             {"Content-Type": kind, "Content-Range": f"bytes 0-0/{len(PICTURE)}"},
                             PICTURE[:1])
        return self.send(200, "OK", {"Content-Type": kind}, PICTURE, head)

    def long_body(self, parts, head):
        if len(parts) != 4 or parts[0] != "series" or not in_series(int(parts[1]), parts[2], parts[3]):
            return self.send(404, "Not Found", {"Content-Type": "text/html"}, MISSING_PAGE, head)
        chunk, chunks = b"\xff" * 65536, 100
        self.send(200, "OK", {"Content-Type": "image/jpeg",
                              "Content-Length": str(len(chunk) * chunks)}, head=True)
        if head:
            return None
        try:
            for _ in range(chunks):
                self.wfile.write(chunk)
                time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError):
            count("bodies-cut")
            self.close_connection = True
            return None
        count("bodies-sent")
        return None


    def endless(self, chunk, pause, first=b""):
        """Sends `first`, then `chunk` after each pause, until the client drops the connection
        (bounded by a minute)."""
        self.close_connection = True
        try:
            self.wfile.write(first)
            self.wfile.flush()
            # An empty chunk sends nothing, so the client's leaving is found by its socket.
            until = time.monotonic() + 60
            while time.monotonic() < until:
                if chunk:
                    self.wfile.write(chunk)
                elif select.select([self.connection], [], [], 0)[0] and not self.connection.recv(1, socket.MSG_PEEK):
                    raise ConnectionResetError
                time.sleep(pause)
        except (BrokenPipeError, ConnectionResetError):
            count("bodies-cut")
            return
        count("bodies-sent")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        # A client that drops its connection (a run ended mid-request, a
        # transfer ended once its headers were judged) is no fault of the
        # server: no traceback for it.
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError, ssl.SSLError)):
            return
        super().handle_error(request, client_address)


class FtpHandler(socketserver.StreamRequestHandler):
    """Just enough of FTP for a client to find that any file exists."""

    def handle(self):
        self.wfile.write(b"220 ready\r\n")
        replies = {"USER": "331 ok", "PASS": "230 in", "PWD": '257 "/"', "CWD": "250 ok",
                   "TYPE": "200 ok", "SIZE": "213 1000", "MDTM": "213 20240101000000",
                   "REST": "350 ok", "EPSV": "500 no", "PASV": "500 no", "QUIT": "221 bye"}
        for line in self.rfile:
            word = line.decode(errors="replace").strip().split(" ")[0].upper()
            count("ftp")
            self.wfile.write((replies.get(word, "502 no") + "\r\n").encode())
            if word == "QUIT":
                return


def serve_tls(server, folder):
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", action="store_true", help="also listen with TLS")
    parser.add_argument("--lifetime", type=float, default=600, help="seconds before it ends")
    options = parser.parse_args()

    reset()
    servers = [Server(("127.0.0.1", 0), Handler)]
    ftp = socketserver.ThreadingTCPServer(("127.0.0.1", 0), FtpHandler)
    ftp.daemon_threads = True
    FTP_PORT[0] = ftp.server_address[1]
    folder = tempfile.mkdtemp()
    try:
        if options.tls:
            servers.append(Server(("127.0.0.1", 0), Handler))
            serve_tls(servers[1], folder)
        for server in servers + [ftp]:
            threading.Thread(target=server.serve_forever, daemon=True).start()
        ports = f"http {servers[0].server_address[1]} ftp {FTP_PORT[0]}"
        if options.tls:
            ports += f" https {servers[1].server_address[1]}"
        print(ports, flush=True)

        # Standard input is read on a thread, so that the lifetime bounds the server even
        # when nobody closes it.
        def commands():
            for line in sys.stdin:
                command = line.strip()
                with LOCK:
                    if command == "stats":
                        answer = " ".join(f"{k}={v}" for k, v in STATS.items())
                    elif command == "log":
                        answer = " ;; ".join(LOG)
                    else:
                        answer = None
                if command == "reset":
                    reset()
                    answer = "ok"
                print(answer if answer is not None else "unknown command", flush=True)
        reader = threading.Thread(target=commands, daemon=True)
        reader.start()
        reader.join(options.lifetime)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
