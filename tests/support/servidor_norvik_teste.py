#!/usr/bin/python3
"""A loopback HTTPS peer that answers as the maker's token, user and mail services do, for the
ticket tests. User lookups and account creation go on to the real tracker of the tests (with
its admin key), so that a requester created here really exists there.

    servidor_norvik_teste.py <folder> <certificate> <key> <tracker url> <tracker CA>
                             <tracker admin key> <staff logins, comma-separated>

Client credentials, service words and the code it "mails" are fixed test values (see CLIENTE,
SEGREDO, PALAVRA_CONTA, PALAVRA_SERVICO, CODIGO). Each request is appended to
<folder>/requisicoes.log as one JSON line (method, path, headers). Prints the port once
listening."""
import datetime
import hashlib
import json
import os
import secrets
import ssl
import sys
import threading
import urllib.error
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

pasta, certificado, chave, url_redmine, ca_redmine, chave_admin, equipe = sys.argv[1:8]
EQUIPE = set(equipe.split(","))
CLIENTE = "cliente#teste-0123456789abcdefghijklmnopqrstuv"[:44]
SEGREDO = "s3gr3do!teste#1"
PALAVRA_CONTA = "contaszelt"
PALAVRA_SERVICO = "zeltws"
CODIGO = "482913"
trava = threading.Lock()
tokens = set()
contexto_redmine = ssl.create_default_context(cafile=ca_redmine)


def token_servico(assunto):
    hoje = datetime.date.today()
    texto = f"{hoje:%Y}{assunto}{hoje:%m}{PALAVRA_SERVICO}{hoje:%d}"
    return hashlib.md5(texto.encode()).hexdigest()


def redmine(metodo, caminho, corpo=None):
    pedido = urllib.request.Request(url_redmine + caminho, method=metodo,
                                    data=json.dumps(corpo).encode() if corpo else None)
    pedido.add_header("X-Redmine-API-Key", chave_admin)
    pedido.add_header("Content-Type", "application/json")
    try:
        with urllib.request.urlopen(pedido, context=contexto_redmine, timeout=30) as r:
            return r.status, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


class Tratador(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def registrar(self):
        with trava, open(os.path.join(pasta, "requisicoes.log"), "a") as f:
            f.write(json.dumps({"metodo": self.command, "caminho": self.path,
                                "cabecalhos": dict(self.headers)}) + "\n")

    def responder(self, status, corpo):
        dados = corpo if isinstance(corpo, bytes) else json.dumps(corpo).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        self.wfile.write(dados)

    def portador_valido(self):
        autorizacao = self.headers.get("Authorization", "")
        return autorizacao.startswith("Bearer ") and autorizacao[7:] in tokens

    def do_POST(self):
        self.registrar()
        corpo = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        campos = urllib.parse.parse_qs(corpo, keep_blank_values=True)
        if self.path == "/v1/index.php/auth/token":
            if (campos.get("grant_type") == ["client_credentials"]
                    and campos.get("client_id") == [CLIENTE]
                    and campos.get("client_secret") == [SEGREDO]):
                token = secrets.token_hex(16)
                tokens.add(token)
                self.responder(200, {"access_token": token, "token_type": "Bearer",
                                     "expires_in": 3600})
            else:
                self.responder(401, {"error": "invalid_client",
                                     "error_description": "Cliente não autorizado"})
            return
        if self.path == "/v2/index.php/redmine/usuario":
            if self.headers.get("Token") != token_servico(PALAVRA_CONTA):
                self.responder(401, {"errors": ["Token inválido"]})
                return
            def um(nome):
                return campos.get(nome, [""])[0]
            status, resposta = redmine("POST", "/users.json", {"user": {
                "login": um("usuario"), "firstname": um("nome"), "lastname": um("sobrenome"),
                "mail": um("email"), "password": um("senha")}})
            self.responder(status, resposta)
            return
        self.responder(404, {"errors": ["Caminho desconhecido"]})

    def do_GET(self):
        self.registrar()
        url = urllib.parse.urlsplit(self.path)
        consulta = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        def um(nome):
            return consulta.get(nome, [""])[0]
        if url.path == "/v2/index.php/redmine/usuario/listar":
            if not self.portador_valido():
                self.responder(401, {"errors": ["Token de acesso inválido"]})
                return
            if "name" in consulta:
                caminho = "/users.json?" + urllib.parse.urlencode({"name": um("name")})
            else:
                caminho = "/users.json?limit=100"
            status, resposta = redmine("GET", caminho)
            usuarios = json.loads(resposta).get("users", []) if status == 200 else []
            if "name" not in consulta:
                usuarios = [u for u in usuarios if u["login"] in EQUIPE]
            self.responder(200, {"users": [
                {"id": u["id"], "login": u["login"], "firstname": u["firstname"],
                 "lastname": u["lastname"], "mail": u.get("mail", "")} for u in usuarios]})
            return
        if url.path == "/mail/index.php/email/solicitar/codigo":
            if um("token") != token_servico(um("email")):
                self.responder(200, {"success": False, "message": "Token inválido."})
            else:
                with trava, open(os.path.join(pasta, "codigos.log"), "a") as f:
                    f.write(f"{um('email')}\t{um('nome')}\n")
                self.responder(200, {"success": True, "message": "Código enviado."})
            return
        if url.path == "/mail/index.php/email/validar/codigo":
            if um("codigo") == CODIGO:
                self.responder(200, {"success": True, "message": "Email validado."})
            else:
                self.responder(200, {"success": False, "message": "Código inválido."})
            return
        self.responder(404, {"errors": ["Caminho desconhecido"]})


servidor = ThreadingHTTPServer(("127.0.0.1", 0), Tratador)
contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contexto.load_cert_chain(certificado, chave)
servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
print(servidor.server_address[1], flush=True)
servidor.serve_forever()
