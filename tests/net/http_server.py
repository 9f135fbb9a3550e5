#!/usr/bin/env python3
"""A small catalogue server for the network tests, on 127.0.0.1 with a free port.

Serves the files below --root. The first path segment may pick a fault:
/404/..., /500/..., /truncate/... (half the announced body, then close), /stall/... (half,
then silence), /reset/... (half, then a connection reset), /trickle/... (the whole body in
small slow pieces), /silent/... (the request is read, and nothing ever answers), /drip/... (the
whole body a byte a second). --fault MODE gives every request without such a segment that fault.
--tls-cert and --tls-key serve https. Every request is appended to --log as one JSON line (raw path, Via header).
Prints the port on the first line of standard output.
"""
import argparse
import json
import os
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
import urllib.parse

FAULTS = {"404", "500", "truncate", "stall", "reset", "trickle", "silent", "drip"}


class Handler(socketserver.BaseRequestHandler):
    def read_head(self):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = self.request.recv(65536)
            if not chunk:
                return None
            data += chunk
            if len(data) > 65536:
                return None
        head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
        lines = head.split("\r\n")
        parts = lines[0].split(" ")
        if len(parts) != 3:
            return None
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        return parts[0], parts[1], headers

    def send_status(self, code, text):
        body = text.encode()
        self.request.sendall(
            f"HTTP/1.1 {code} {text}\r\nContent-Length: {len(body)}\r\n"
            "Content-Type: text/plain\r\nConnection: close\r\n\r\n".encode() + body)

    def handle(self):
        request = self.read_head()
        if request is None:
            return
        method, target, headers = request
        if target.startswith("http://"):
            target = "/" + target.split("/", 3)[3] if target.count("/") >= 3 else "/"
        self.server.record({"path": target, "via": headers.get("via", ""), "method": method})

        segments = target.split("?", 1)[0].lstrip("/").split("/")
        mode = segments[0] if len(segments) > 1 and segments[0] in FAULTS else "normal"
        if mode != "normal":
            segments = segments[1:]
        elif self.server.fault:
            mode = self.server.fault
        if mode == "silent":
            return self.wait_for_client()
        if mode in ("404", "500"):
            return self.send_status(int(mode), "Not Found" if mode == "404" else "Internal Server Error")
        names = [urllib.parse.unquote_to_bytes(s) for s in segments]
        if method != "GET" or any(n in (b"", b".", b"..") or b"/" in n for n in names):
            return self.send_status(404, "Not Found")
        path = os.path.join(self.server.root, *names)
        if not os.path.isfile(path):
            return self.send_status(404, "Not Found")

        size = os.path.getsize(path)
        self.request.sendall(
            f"HTTP/1.1 200 OK\r\nContent-Length: {size}\r\n"
            "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n".encode())
        with open(path, "rb") as f:
            if mode == "normal":
                self.request.sendfile(f)
                return
            if mode == "drip":
                while True:
                    data = f.read(1)
                    if not data:
                        return
                    try:
                        self.request.sendall(data)
                    except OSError:
                        return
                    time.sleep(1)
            if mode == "trickle":
                piece = max(1, size // 20)
                while True:
                    data = f.read(piece)
                    if not data:
                        return
                    self.request.sendall(data)
                    time.sleep(0.02)
            self.request.sendall(f.read(size // 2))
        if mode == "truncate":
            self.request.shutdown(socket.SHUT_WR)
        elif mode == "reset":
            # Closed here, before the server's own shutdown could send an orderly FIN.
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.request.close()
        elif mode == "stall":
            self.wait_for_client()

    def wait_for_client(self):
        # Silence until the client gives up (or a minute passes).
        self.request.settimeout(60)
        try:
            while self.request.recv(4096):
                pass
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, root, log, fault):
        super().__init__(("127.0.0.1", 0), Handler)
        self.root = os.fsencode(root)
        self.log = log
        self.fault = fault
        self.lock = threading.Lock()

    def handle_error(self, request, client_address):
        pass  # clients that give up early are part of the tests

    def record(self, entry):
        if not self.log:
            return
        with self.lock, open(self.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", default="")
    parser.add_argument("--fault", default="", choices=[""] + sorted(FAULTS))
    parser.add_argument("--tls-cert", default="", help="serve https with this certificate (PEM)")
    parser.add_argument("--tls-key", default="", help="and this private key (PEM)")
    args = parser.parse_args()
    server = Server(args.root, args.log, args.fault)
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
