#!/usr/bin/python3
"""Writes the stored reports of db/relatorios into the end of db/principal.sql (run after
editing a definition; the test RelatoriosArmazenados checks the two agree)."""
import pathlib

raiz = pathlib.Path(__file__).resolve().parent.parent
principal = raiz / "db" / "principal.sql"
marca = "\n/* The reports this program prints"
relatorios = [
    (1, "Relatório base", 0, None, "RelatorioBase2.fr3", "RelatorioBase2.xml"),
    (2, "Histórico de Backups", 1, "frmBackup", "HistoricoBackups.fr3", "HistoricoBackups.xml"),
    (3, "Histórico de Validações", 1, "frmValidaBkp", "HistoricoValidacoes.fr3", "HistoricoValidacoes.xml"),
]


def literal(texto):
    return "'" + texto.replace("'", "''") + "'"


texto = principal.read_text(encoding="utf-8")
if marca in texto:
    texto = texto[: texto.index(marca)]
linhas = ["", marca.strip() + " and the base template they share; their definitions are",
          "   the files of db/relatorios (format: src/reportengine/FORMATO.md). */"]
for codigo, descricao, padrao, formulario, nome, arquivo in relatorios:
    definicao = (raiz / "db" / "relatorios" / arquivo).read_text(encoding="utf-8")
    linhas.append("insert into REPORTS (CODIGO_RP, DESCRICAO_RP, PADRAO_RP, FORMULARIO_RP, NOMEARQUIVO_RP, "
                  "ARQUIVO_RP, ORDEM_RP, USUARIO_RP, DTALTER_RP, SISTEMA_RP)")
    linhas.append("values (%d, %s, %d, %s, %s,\n%s,\nnull, 'ZELT', current_timestamp, 1);"
                  % (codigo, literal(descricao), padrao, literal(formulario) if formulario else "null",
                     literal(nome), literal(definicao)))
linhas.append("alter sequence GEN_REPORTS_ID restart with %d;" % len(relatorios))
linhas.append("commit;")
principal.write_text(texto + "\n".join(linhas) + "\n", encoding="utf-8")
