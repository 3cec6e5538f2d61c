#!/usr/bin/python3
"""An OAuth 2 issuer for tests: OpenID Connect discovery and a client-credentials token endpoint on 127.0.0.1.

Started per test; listens on a port the system chooses and writes that port as the first line of its standard
output. It stops when its standard input closes or on SIGTERM.

Each test picks the issuer's behaviour through the first path segment of the issuer URL, so one server can play
many issuers side by side: http://127.0.0.1:PORT/<scenario>. The scenario is a comma-separated list; items
without "=" are labels that only keep scenarios apart, the others are settings:

  discovery=normal       token_endpoint = <issuer>/token (the default)
  discovery=404|500      that status with a JSON error body
  discovery=notjson      200 with a body that is not JSON
  discovery=missing      200 with a JSON object without token_endpoint
  discovery=nonstring    200 with token_endpoint 42
  discovery=empty        200 with token_endpoint ""
  discovery=drop:N       the first N discovery requests get no answer (the connection is closed); then normal
  discovery=hang         discovery requests get no answer until the client gives up
  endpoint=NAME          with a normal discovery: token_endpoint = <issuer>/NAME
  token=normal           200 with a token (the default)
  token=no_token         200 without access_token
  token=empty_token      200 with access_token ""
  token=401              401 {"error": "invalid_client"}
  token=400_numeric      400 {"error": "invalid_request", "error_description": 42}
  token=400_described    400 {"error": "invalid_client", "error_description": "the client secret is wrong"}
  token=500_empty        500 with an empty body
  token=drop:N           the first N token requests get no answer
  refuse_from=N          token requests from the Nth on get the 401 answer (a refresh that fails)
  expires_in=absent      no expires_in in the token answer
  expires_in=TEXT        TEXT written as is as the JSON value of expires_in (default 3600): 60, 300, 3600.5,
                         -5, 18446744073709551615 ...

Any POST below the scenario is a token request. Tokens are RS256 JWTs signed with the --signing-key PEM (kid
"velmora-test", aud "rabbitmq", the broker's administrator scopes), or opaque "velmora-token-<n>" texts
without a key. GET /_log/<scenario> answers what the scenario saw: {"discovery": count, "token": count,
"discovery_paths": [...], "token_paths": [...], "last_form": text or null, "last_token_headers": {...}}.
"""

import argparse
import base64
import json
import os
import signal
import socketserver
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SCOPE = "rabbitmq.tag:administrator rabbitmq.configure:*/* rabbitmq.read:*/* rabbitmq.write:*/*"
TOKEN_LIFETIME = 3600
HANG_LIMIT = 60


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


class Signer:
    def __init__(self, pem, kid, audience):
        from cryptography.hazmat.primitives import hashes, serialization
        from cryptography.hazmat.primitives.asymmetric import padding

        self.key = serialization.load_pem_private_key(pem, password=None)
        self.hashes = hashes
        self.padding = padding
        self.kid = kid
        self.audience = audience

    def token(self, client_id, serial):
        now = int(time.time())
        header = {"alg": "RS256", "typ": "JWT", "kid": self.kid}
        claims = {
            "iss": "velmora-test-issuer",
            "sub": client_id,
            "client_id": client_id,
            "aud": [self.audience],
            "scope": SCOPE,
            "iat": now,
            "exp": now + TOKEN_LIFETIME,
            "jti": f"velmora-{os.getpid()}-{serial}",
        }
        signing_input = b64url(json.dumps(header, separators=(",", ":")).encode()) + "." + b64url(
            json.dumps(claims, separators=(",", ":")).encode()
        )
        signature = self.key.sign(signing_input.encode("ascii"), self.padding.PKCS1v15(), self.hashes.SHA256())
        return signing_input + "." + b64url(signature)


class Scenario:
    def __init__(self, text):
        self.settings = {}
        for item in text.split(","):
            if "=" in item:
                key, value = item.split("=", 1)
                self.settings[key] = value
        self.discovery = 0
        self.token = 0
        self.discovery_paths = []
        self.token_paths = []
        self.last_form = None
        self.last_token_headers = {}

    def setting(self, key, default):
        return self.settings.get(key, default)

    def dropped(self, key, count):
        """Whether the request numbered `count` (from 1) of this kind is one of the first N to drop."""
        mode = self.setting(key, "")
        return mode.startswith("drop:") and count <= int(mode[5:])

    def log(self):
        return {
            "discovery": self.discovery,
            "token": self.token,
            "discovery_paths": self.discovery_paths,
            "token_paths": self.token_paths,
            "last_form": self.last_form,
            "last_token_headers": self.last_token_headers,
        }


class Issuer:
    def __init__(self, signer):
        self.signer = signer
        self.lock = threading.Lock()
        self.scenarios = {}
        self.serial = 0
        self.stopping = threading.Event()

    def scenario(self, name):
        with self.lock:
            if name not in self.scenarios:
                self.scenarios[name] = Scenario(name)
            return self.scenarios[name]

    def next_serial(self):
        with self.lock:
            self.serial += 1
            return self.serial


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # HTTPServer would look its own name up in the DNS, which can take a while and tells us nothing.
        socketserver.TCPServer.server_bind(self)
        self.server_name = "127.0.0.1"
        self.server_port = self.server_address[1]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "velmora-oauth-test"

    def log_message(self, format, *args):
        pass

    @property
    def issuer(self):
        return self.server.issuer

    def split_path(self):
        path = urllib.parse.urlsplit(self.path).path
        segments = path.lstrip("/").split("/", 1)
        return urllib.parse.unquote(segments[0]), "/" + (segments[1] if len(segments) > 1 else "")

    def answer(self, status, body, content_type="application/json"):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        if data:
            self.send_header("content-type", content_type)
        self.send_header("content-length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def go_away(self):
        # No status line at all: to the client this is a request that got no answer.
        self.close_connection = True

    def hang(self):
        self.issuer.stopping.wait(HANG_LIMIT)
        self.close_connection = True

    def read_body(self):
        length = int(self.headers.get("content-length") or 0)
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        name, rest = self.split_path()
        if name == "_log":
            scenario = self.issuer.scenario(urllib.parse.unquote(rest.lstrip("/")))
            with self.issuer.lock:
                log = json.loads(json.dumps(scenario.log()))
            self.answer(200, log)
            return
        scenario = self.issuer.scenario(name)
        if rest != "/.well-known/openid-configuration":
            self.answer(404, {"error": "not_found"})
            return
        with self.issuer.lock:
            scenario.discovery += 1
            scenario.discovery_paths.append(self.path)
            count = scenario.discovery
        mode = scenario.setting("discovery", "normal")
        if scenario.dropped("discovery", count):
            self.go_away()
            return
        if mode == "hang":
            self.hang()
            return
        issuer_url = f"http://127.0.0.1:{self.server.server_address[1]}/{name}"
        if mode in ("404", "500"):
            self.answer(int(mode), {"error": "no discovery here"})
        elif mode == "notjson":
            self.answer(200, b"<html>not a discovery document</html>", "text/html")
        elif mode == "missing":
            self.answer(200, {"issuer": issuer_url})
        elif mode == "nonstring":
            self.answer(200, {"issuer": issuer_url, "token_endpoint": 42})
        elif mode == "empty":
            self.answer(200, {"issuer": issuer_url, "token_endpoint": ""})
        else:
            endpoint = scenario.setting("endpoint", "token")
            self.answer(200, {"issuer": issuer_url, "token_endpoint": f"{issuer_url}/{endpoint}"})

    def do_POST(self):
        name, _ = self.split_path()
        scenario = self.issuer.scenario(name)
        form = self.read_body().decode("utf-8", "replace")
        with self.issuer.lock:
            scenario.token += 1
            scenario.token_paths.append(self.path)
            scenario.last_form = form
            scenario.last_token_headers = {key.lower(): value for key, value in self.headers.items()}
            count = scenario.token
        if scenario.dropped("token", count):
            self.go_away()
            return
        mode = scenario.setting("token", "normal")
        refuse_from = int(scenario.setting("refuse_from", "0"))
        if refuse_from and count >= refuse_from:
            mode = "401"
        if mode == "401":
            self.answer(401, {"error": "invalid_client"})
            return
        if mode == "400_numeric":
            self.answer(400, {"error": "invalid_request", "error_description": 42})
            return
        if mode == "400_described":
            self.answer(400, {"error": "invalid_client", "error_description": "the client secret is wrong"})
            return
        if mode == "500_empty":
            self.answer(500, b"")
            return
        client_id = urllib.parse.parse_qs(form).get("client_id", [""])[0]
        serial = self.issuer.next_serial()
        fields = ['"token_type":"bearer"']
        if mode == "empty_token":
            fields.insert(0, '"access_token":""')
        elif mode != "no_token":
            if self.issuer.signer:
                token = self.issuer.signer.token(client_id, serial)
            else:
                token = f"velmora-token-{serial}"
            fields.insert(0, '"access_token":' + json.dumps(token))
        expires_in = scenario.setting("expires_in", str(TOKEN_LIFETIME))
        if expires_in != "absent":
            # Written as given, so a test can send numbers no JSON library would write.
            fields.append('"expires_in":' + expires_in)
        self.answer(200, ("{" + ",".join(fields) + "}").encode())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--signing-key", help="RSA private key PEM that signs the tokens")
    parser.add_argument("--kid", default="velmora-test")
    parser.add_argument("--audience", default="rabbitmq")
    arguments = parser.parse_args()

    signer = None
    if arguments.signing_key:
        with open(arguments.signing_key, "rb") as key_file:
            signer = Signer(key_file.read(), arguments.kid, arguments.audience)

    server = Server(("127.0.0.1", 0), Handler)
    server.issuer = Issuer(signer)

    def stop(*_):
        # Nothing to keep: end at once rather than waiting for the serving loop's next poll.
        server.issuer.stopping.set()
        sys.stdout.flush()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)

    def watch_input():
        # The test holds our standard input open; when it goes away, so do we.
        while sys.stdin.buffer.read(4096):
            pass
        stop()

    threading.Thread(target=watch_input, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
