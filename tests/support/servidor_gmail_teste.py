#!/usr/bin/python3
"""A loopback HTTPS peer that answers as the OAuth 2.0 token endpoint and the Gmail API's send
method do, for the e-mail tests.

    servidor_gmail_teste.py <folder> <certificate> <key>

It accepts client "cliente-teste" with secret "segredo-teste" and the refresh token
"1//refresh+token/teste&x", gives the access token "acesso-123", and stores each message it is
sent as <folder>/NNN.eml (the "raw" decoded) with <folder>/NNN.json (its request's headers).
Prints the port once listening."""
import base64
import json
import os
import ssl
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

pasta, certificado, chave = sys.argv[1:4]
trava = threading.Lock()
contagem = [0]


class Tratador(BaseHTTPRequestHandler):
    def responder(self, status, corpo):
        dados = json.dumps(corpo).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        self.wfile.write(dados)

    def do_POST(self):
        tamanho = int(self.headers.get("Content-Length", "0"))
        corpo = self.rfile.read(tamanho)
        if self.path == "/token":
            campos = urllib.parse.parse_qs(corpo.decode(), strict_parsing=True)
            ok = (self.headers.get("Content-Type") == "application/x-www-form-urlencoded"
                  and campos.get("client_id") == ["cliente-teste"]
                  and campos.get("client_secret") == ["segredo-teste"]
                  and campos.get("refresh_token") == ["1//refresh+token/teste&x"]
                  and campos.get("grant_type") == ["refresh_token"])
            if ok:
                self.responder(200, {"access_token": "acesso-123", "expires_in": 3599,
                                     "token_type": "Bearer"})
            else:
                self.responder(400, {"error": "invalid_grant"})
            return
        if self.path == "/gmail/v1/users/me/messages/send":
            if self.headers.get("Authorization") != "Bearer acesso-123":
                self.responder(401, {"error": {"code": 401, "message": "Invalid Credentials"}})
                return
            raw = json.loads(corpo)["raw"]
            mensagem = base64.urlsafe_b64decode(raw + "=" * (-len(raw) % 4))
            with trava:
                contagem[0] += 1
                n = contagem[0]
            with open(os.path.join(pasta, "%03d.eml" % n), "wb") as f:
                f.write(mensagem)
            self.responder(200, {"id": "msg-%d" % n, "threadId": "t", "labelIds": ["SENT"]})
            return
        self.responder(404, {"error": "not found"})

    def log_message(self, *args):
        pass


contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
contexto.load_cert_chain(certificado, chave)
servidor = ThreadingHTTPServer(("127.0.0.1", 0), Tratador)
servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
print(servidor.server_address[1], flush=True)
servidor.serve_forever()
