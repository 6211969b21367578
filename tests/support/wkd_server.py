#!/usr/bin/env python3
"""Web servers over HTTPS for tests, reached through an HTTP proxy that knows their names.

    python3 wkd_server.py DIR HOST... [--rogue HOST...] [--bad-gateway HOST...]

Makes a test CA (DIR/ca.pem) with openssl and a certificate it signs for every HOST, and one
certificate for all rogue HOSTs that a CA of their own signs, not the test CA. Serves the files
DIR/www/<host>/<path> (the path of the request, its query left aside) over HTTPS on 127.0.0.1:
404 for a path without a file. The HTTP proxy on 127.0.0.1 takes CONNECT for the hosts named
and for 127.0.0.1 itself (passed through to the port asked for), answers 404 for any other host
(as a proxy does whose name lookup found nothing) and 502 for a bad-gateway host. Requests of
plain HTTP through the proxy (GET http://127.0.0.1:PORT/...) are passed on to that port.

Prints "READY <proxy port>" once it serves, then one line per request that an HTTPS server
answered: "GET <host> <target> <status>". Ends when its standard input closes.
"""
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

out_lock = threading.Lock()


def say(line):
    with out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_ca(folder, name):
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", key, "-out", cert, "-days", "30", "-subj", "/CN=" + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_cert(folder, name, ca, hosts):
    key, csr, cert = (os.path.join(folder, name + ext) for ext in (".key", ".csr", ".pem"))
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", "/CN=" + hosts[0])
    ext = os.path.join(folder, name + ".ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + h for h in hosts) + "\n")
        f.write("extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca[1], "-CAkey", ca[0], "-CAcreateserial",
            "-out", cert, "-days", "30", "-extfile", ext)
    return cert, key


class Files(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        path = self.path.split("?", 1)[0]
        parts = [p for p in path.split("/") if p]
        file = os.path.join(self.server.www, host, *parts)
        status, body = 404, b"Not Found\n"
        if ".." not in parts and os.path.isfile(file):
            with open(file, "rb") as f:
                status, body = 200, f.read()
        say("GET %s %s %d" % (host, self.path, status))
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass  # the client stopped reading (a reply it found too large)
        self.close_connection = True


def https_server(www, cert):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Files)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*cert)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.www = www
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def pipe(a, b):
    sockets = [a, b]
    try:
        while True:
            readable, _, _ = select.select(sockets, [], [], 60)
            if not readable:
                return
            for s in readable:
                data = s.recv(65536)
                if not data:
                    return
                (b if s is a else a).sendall(data)
    except OSError:
        return


class Proxy(socketserver.StreamRequestHandler):
    rbufsize = 0  # unbuffered: nothing the client sent waits in a buffer when piping starts

    def handle(self):
        line = self.rfile.readline(65536).decode("latin-1")
        headers = []
        while True:
            header = self.rfile.readline(65536)
            if header in (b"\r\n", b"\n", b""):
                break
            headers.append(header)
        parts = line.split()
        if len(parts) < 3:
            return
        method, target = parts[0], parts[1]
        routes = self.server.routes
        if method == "CONNECT":
            host, _, port = target.rpartition(":")
            host = host.lower()
            if host in ("127.0.0.1", "localhost"):
                route = int(port)
            else:
                route = routes.get(host)
            if route is None:
                self.wfile.write(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                return
            if route == "bad-gateway":
                self.wfile.write(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            upstream = socket.create_connection(("127.0.0.1", route))
            self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
            self.wfile.flush()
            pipe(self.connection, upstream)
            upstream.close()
            return
        # Plain HTTP through the proxy: only to this machine.
        prefix = "http://127.0.0.1:"
        if not target.startswith(prefix):
            self.wfile.write(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            return
        rest = target[len(prefix):]
        port, _, path = rest.partition("/")
        upstream = socket.create_connection(("127.0.0.1", int(port)))
        request = ("%s /%s %s\r\n" % (method, path, parts[2])).encode("latin-1")
        upstream.sendall(request + b"".join(headers) + b"\r\n")
        pipe(self.connection, upstream)
        upstream.close()


def main():
    args = sys.argv[1:]
    folder = args.pop(0)
    hosts, rogue, bad = [], [], []
    into = hosts
    for arg in args:
        if arg == "--rogue":
            into = rogue
        elif arg == "--bad-gateway":
            into = bad
        else:
            into.append(arg.lower())
    certs = os.path.join(folder, "certs")
    www = os.path.join(folder, "www")
    os.makedirs(certs, exist_ok=True)
    os.makedirs(www, exist_ok=True)
    ca = make_ca(certs, "test-ca")
    with open(ca[1], "rb") as f, open(os.path.join(folder, "ca.pem"), "wb") as copy:
        copy.write(f.read())
    routes = {}
    if hosts:
        port = https_server(www, make_cert(certs, "server", ca, hosts))
        routes.update({h: port for h in hosts})
    if rogue:
        other = make_ca(certs, "other-ca")
        port = https_server(www, make_cert(certs, "rogue", other, rogue))
        routes.update({h: port for h in rogue})
    routes.update({h: "bad-gateway" for h in bad})

    proxy = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Proxy)
    proxy.daemon_threads = True
    proxy.routes = routes
    threading.Thread(target=proxy.serve_forever, daemon=True).start()
    say("READY %d" % proxy.server_address[1])
    sys.stdin.read()


if __name__ == "__main__":
    main()
