#!/usr/bin/python3
"""A real SMTP server on loopback for the e-mail tests (Debian's aiosmtpd).

    servidor_smtp_teste.py <folder> <certificate> <key> <mode> <user> <password-file> [<drop>]

mode "starttls": plain SMTP that offers STARTTLS and accepts AUTH only after it; "implicito": TLS
from the first byte (SMTPS); "mudo": accepts connections and never says a word. With <drop>, a
message for that recipient has its connection cut after the data, before any answer. Each
accepted message is written to <folder> as NNN.eml with its
envelope in NNN.json; every connection adds a line to <folder>/conexoes. Prints the port once
listening, then runs until it is stopped."""
import json
import os
import socket
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

# aiosmtpd's own deprecation notice about its login data, not ours.
warnings.filterwarnings("ignore", message="Session.login_data")
pasta, certificado, chave, modo, usuario, arquivo_senha = sys.argv[1:7]
derrubar = sys.argv[7] if len(sys.argv) > 7 else None
with open(arquivo_senha, "rb") as f:
    senha = f.read().strip()
contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
contexto.load_cert_chain(certificado, chave)
trava = threading.Lock()
contagem = [0]


class Gravador:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        # The first EHLO of a connection; STARTTLS makes the client say EHLO again, over TLS.
        if modo == "implicito" or server.transport.get_extra_info("ssl_object") is None:
            with open(os.path.join(pasta, "conexoes"), "a") as f:
                f.write("conexao\n")
        session.host_name = hostname
        return responses

    async def handle_DATA(self, server, session, envelope):
        if derrubar and derrubar in envelope.rcpt_tos:
            server.transport.abort()
            return "421 closing"
        with trava:
            contagem[0] += 1
            n = contagem[0]
        base = os.path.join(pasta, "%03d" % n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"de": envelope.mail_from, "para": envelope.rcpt_tos,
                       "tls": server.transport.get_extra_info("ssl_object") is not None,
                       "autenticado": session.authenticated}, f)
        return "250 Message accepted for delivery"


def autenticar(server, session, envelope, mecanismo, dados):
    if isinstance(dados, LoginPassword) and dados.login == usuario.encode() \
            and dados.password == senha:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


def porta_livre():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    porta = s.getsockname()[1]
    s.close()
    return porta


class ControladorImplicito(Controller):
    def _trigger_server(self):
        # The readiness probe must speak TLS as well.
        cliente = ssl.create_default_context()
        cliente.check_hostname = False
        cliente.verify_mode = ssl.CERT_NONE
        with socket.create_connection((self.hostname, self.port), 1.0) as s:
            with cliente.wrap_socket(s) as t:
                t.recv(1024)


if modo == "mudo":
    escuta = socket.socket()
    escuta.bind(("127.0.0.1", 0))
    escuta.listen(16)
    print(escuta.getsockname()[1], flush=True)
    abertas = []
    while True:
        conexao, _ = escuta.accept()
        abertas.append(conexao)  # held open, never answered

porta = porta_livre()
comuns = dict(hostname="127.0.0.1", port=porta, authenticator=autenticar,
              auth_require_tls=True, decode_data=False)
if modo == "implicito":
    controlador = ControladorImplicito(Gravador(), ssl_context=contexto, **comuns)
else:
    controlador = Controller(Gravador(), tls_context=contexto, require_starttls=True, **comuns)
controlador.start()
print(porta, flush=True)
threading.Event().wait()
