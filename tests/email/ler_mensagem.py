#!/usr/bin/env python3
"""Reads an Internet message with Python's own e-mail parser (an implementation independent of
ours) and prints what a mail program would see, as JSON."""
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as arquivo:
    bruto = arquivo.read()
mensagem = email.message_from_bytes(bruto, policy=email.policy.default)
partes = []
for parte in mensagem.walk():
    item = {
        "tipo": parte.get_content_type(),
        "disposicao": parte.get_content_disposition(),
        "nome": parte.get_filename(),
        "id": parte.get("Content-ID"),
        "fronteira": parte.get_boundary(),
    }
    if not parte.is_multipart():
        dados = parte.get_payload(decode=True)
        item["tamanho"] = len(dados)
        item["bytes"] = dados.hex() if len(dados) <= 4096 else None
        if parte.get_content_type() == "text/html":
            item["texto"] = dados.decode(parte.get_content_charset())
    partes.append(item)
linhas = bruto.split(b"\r\n")
print(json.dumps({
    "assunto": str(mensagem["Subject"]),
    "de_nome": mensagem["From"].addresses[0].display_name,
    "de_endereco": mensagem["From"].addresses[0].addr_spec,
    "para": str(mensagem["To"]),
    "tem_cc": "Cc" in mensagem,
    "cabecalhos": list(mensagem.keys()),
    "defeitos": [str(d) for p in mensagem.walk() for d in p.defects],
    "maior_linha": max(len(l) for l in linhas),
    "lf_solto": b"\n" in bruto.replace(b"\r\n", b""),
    "partes": partes,
}))
