#!/usr/bin/python3
"""The HTTP server of the download tests and the download benchmark.

Serves the files of one folder on a free port of 127.0.0.1 and prints "PORT <n>" as its first
line of output. It ends when it is stopped (scripts/with-http-server stops it when the command
it runs has ended, however it ended), on a request for /quit, or after --lifetime seconds.

Paths (NAME is a file of the folder):
  /files/NAME      the file; a "Range: bytes=N-" request gets 206 with Content-Range
  /norange/NAME    the file, always whole with 200 (the Range header is ignored)
  /missing/NAME    404 with an error page
  /short/NAME      announces the file's length, sends 5% of it and closes
  /long/NAME       announces the file's length, sends the file and 1,000 bytes more
  /badlength/NAME  "Content-Length: abc", then the file, then closes
  /huge/NAME       announces 10 GB, sends the file and closes
  /loop/NAME       302 to itself
  /redirect/NAME   302 to /files/NAME
  /trickle/NAME    the file in 1,024-byte pieces, 50 ms apart
  /log             the request lines seen so far: METHOD PATH RANGE, one a line
  /quit            ends the server
"""

import argparse
import http.server
import os
import shutil
import threading
import time

LOG = []
LOG_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "QorTestServer/1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.respond(head=True)

    def do_GET(self):
        self.respond(head=False)

    def respond(self, head):
        with LOG_LOCK:
            LOG.append("%s %s %s" % (self.command, self.path, self.headers.get("Range", "-")))
        parts = self.path.split("/", 2)
        kind = parts[1] if len(parts) > 1 else ""
        name = parts[2] if len(parts) > 2 else ""
        if kind == "log":
            return self.text(200, "\n".join(LOG) + "\n", head)
        if kind == "quit":
            self.text(200, "bye\n", head)
            threading.Thread(target=self.server.shutdown, daemon=True).start()
            return
        if kind == "missing":
            return self.text(404, "<html><body>Not Found</body></html>\n", head)
        if kind == "loop":
            return self.redirect(self.path)
        if kind == "redirect":
            return self.redirect("/files/" + name)
        path = os.path.join(self.server.folder, os.path.basename(name))
        if not name or not os.path.isfile(path):
            return self.text(404, "no such file\n", head)
        size = os.path.getsize(path)
        handler = {
            "files": self.whole_or_range, "norange": self.whole, "short": self.short,
            "long": self.long, "badlength": self.bad_length, "huge": self.huge,
            "trickle": self.trickle,
        }.get(kind)
        if handler is None:
            return self.text(404, "unknown path\n", head)
        with open(path, "rb") as data:
            handler(data, size, head)

    def text(self, status, body, head):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if not head:
            self.wfile.write(data)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def start(self, status, length, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", length)
        for header in extra:
            self.send_header(*header)
        self.end_headers()

    def whole(self, data, size, head):
        self.start(200, str(size))
        if not head:
            shutil.copyfileobj(data, self.wfile, 1 << 20)

    def whole_or_range(self, data, size, head):
        asked = self.headers.get("Range", "")
        if not asked.startswith("bytes=") or not asked.endswith("-"):
            return self.whole(data, size, head)
        first = int(asked[len("bytes="):-1])
        if first >= size:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.start(206, str(size - first),
                   [("Content-Range", "bytes %d-%d/%d" % (first, size - 1, size))])
        if not head:
            data.seek(first)
            shutil.copyfileobj(data, self.wfile, 1 << 20)

    def short(self, data, size, head):
        self.start(200, str(size))
        if not head:
            self.wfile.write(data.read(size // 20))
            self.close_now()

    def long(self, data, size, head):
        self.start(200, str(size))
        if not head:
            shutil.copyfileobj(data, self.wfile, 1 << 20)
            self.wfile.write(b"x" * 1000)

    def bad_length(self, data, size, head):
        self.start(200, "abc")
        if not head:
            shutil.copyfileobj(data, self.wfile, 1 << 20)

    def huge(self, data, size, head):
        self.start(200, str(10 * 1000 * 1000 * 1000))
        if not head:
            shutil.copyfileobj(data, self.wfile, 1 << 20)
            self.close_now()

    def trickle(self, data, size, head):
        self.start(200, str(size))
        if head:
            return
        while True:
            piece = data.read(1024)
            if not piece:
                return
            self.wfile.write(piece)
            self.wfile.flush()
            time.sleep(0.05)

    def close_now(self):
        self.wfile.flush()
        self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = args.folder
    print("PORT %d" % server.server_address[1], flush=True)

    timer = threading.Timer(args.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    server.serve_forever(poll_interval=0.2)
    server.server_close()


if __name__ == "__main__":
    main()
