#!/usr/bin/python3
"""A loopback HTTPS peer that answers every request with what <folder>/resposta.json says:
{"status": 500, "corpo": "<text>", "atraso": <seconds before answering>}. Used for the answers a
real server is hard to make give: 500, malformed JSON, an answer that never comes in time.

    servidor_respostas_teste.py <folder> <certificate> <key>

Prints the port once listening."""
import json
import os
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

pasta, certificado, chave = sys.argv[1:4]


class Tratador(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def atender(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(pasta, "resposta.json")) as f:
            resposta = json.load(f)
        time.sleep(resposta.get("atraso", 0))
        dados = resposta.get("corpo", "").encode()
        self.send_response(resposta.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        self.wfile.write(dados)

    do_GET = atender
    do_POST = atender
    do_PUT = atender


servidor = ThreadingHTTPServer(("127.0.0.1", 0), Tratador)
servidor.daemon_threads = True
contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contexto.load_cert_chain(certificado, chave)
servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
print(servidor.server_address[1], flush=True)
servidor.serve_forever()
