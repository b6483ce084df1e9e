#!/usr/bin/env bash
# The tests' Firebird server keeps apart from a server the machine already runs: with another
# server listening on 3050 (the system's, or one started here when the port is free), starting
# and stopping the tests' server works, the other server is the same process on 3050 afterwards
# and still takes its own password, and the system's security database is unchanged byte for
# byte. Exit 77: this machine cannot run the check (no Firebird server installed).
set -euo pipefail

AQUI="$(cd "$(dirname "$0")" && pwd)"
SERVIDOR="$AQUI/../../tools/servidor-firebird-teste.sh"
SEGURANCA_SISTEMA="${ZELT_FB_SEGURANCA:-/var/lib/firebird/3.0/system/security3.fdb}"

[ -x /usr/sbin/firebird ] || { echo "SKIP: /usr/sbin/firebird not installed"; exit 77; }
[ -f "$SEGURANCA_SISTEMA" ] || { echo "SKIP: $SEGURANCA_SISTEMA not installed"; exit 77; }

falhas=0
falhou() {
    echo "FALHA: $*" >&2
    falhas=$((falhas + 1))
}

resumo_seguranca() {
    if [ -r "$SEGURANCA_SISTEMA" ]; then
        sha256sum "$SEGURANCA_SISTEMA" | cut -d' ' -f1
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo -n sha256sum "$SEGURANCA_SISTEMA" | cut -d' ' -f1
    else
        echo "SKIP: cannot read $SEGURANCA_SISTEMA to compare it" >&2
        exit 77
    fi
}

inodes_3050() {
    awk '$4 == "0A" && substr($2, length($2) - 4) == ":0BEA" { print $10 }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null | sort
}

# Runs SQL through a server with SYSDBA's password from the environment, never on a command line.
sql() {
    local senha="$1"
    shift
    ISC_USER=SYSDBA ISC_PASSWORD="$senha" isql-fb -q "$@" 2>&1
}

pasta="$(mktemp -d)"
chmod 755 "$pasta"
outro=""
limpar() {
    "$SERVIDOR" stop "$pasta/teste" >/dev/null 2>&1 || true
    if [ -n "$outro" ]; then "$SERVIDOR" stop "$pasta/outro" >/dev/null 2>&1 || true; fi
    rm -rf "$pasta"
}
trap limpar EXIT

head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' >"$pasta/senha-outro"
head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' >"$pasta/senha-teste"
resumo_antes="$(resumo_seguranca)"

# Something must hold 3050: the machine's own server, or one of ours standing in for it.
if [ -z "$(inodes_3050)" ]; then
    outro="$("$SERVIDOR" start "$pasta/outro" "$pasta/senha-outro" 3050)"
    echo "3050 was free: started a stand-in server ($outro, pid $(cat "$pasta/outro/pid"))"
else
    echo "3050 is held by a server of this machine; it must stay as it is"
fi
ocupantes_antes="$(inodes_3050)"
[ -n "$ocupantes_antes" ] || falhou "nothing listens on 3050 before the check"

# The tests' server: its own port, its own password.
prefixo="$("$SERVIDOR" start "$pasta/teste" "$pasta/senha-teste")" ||
    falhou "the tests' server did not start beside the server on 3050"
pid_teste="$(cat "$pasta/teste/pid" 2>/dev/null || echo 0)"
porta_teste="${prefixo#localhost/}"
case "$prefixo" in
localhost/[0-9]*) ;;
*) falhou "start printed '$prefixo', not localhost/<port>" ;;
esac
[ "$porta_teste" != 3050 ] || falhou "the tests' server took port 3050"

mkdir -m 777 "$pasta/bancos"
# The suite's databases are WIN1252: the server must have its character sets.
saida="$(printf "create database '%s:%s/bancos/a.fdb' default character set WIN1252;\nselect mon\$remote_protocol, cast('acao' as varchar(10) character set WIN1252) from mon\$attachments where mon\$attachment_id = current_connection;\n" \
    "$prefixo" "$pasta" | sql "$(cat "$pasta/senha-teste")")" || true
echo "$saida" | grep -q "TCPv4 *acao" || falhou "no WIN1252 connection through $prefixo: $saida"
saida="$(printf "connect '%s:%s/bancos/a.fdb';\n" "$prefixo" "$pasta" | sql errada)" || true
echo "$saida" | grep -q "password" || falhou "a wrong password was not refused: $saida"

"$SERVIDOR" stop "$pasta/teste" || falhou "stop failed"
if kill -0 "$pid_teste" 2>/dev/null; then falhou "the tests' server (pid $pid_teste) still runs"; fi
[ ! -e "$pasta/teste" ] || falhou "stop left $pasta/teste behind"

# The other server is untouched: the same listening socket, and (when it is ours) its password.
[ "$(inodes_3050)" = "$ocupantes_antes" ] || falhou "the server on 3050 is not the one that was there"
if [ -n "$outro" ]; then
    kill -0 "$(cat "$pasta/outro/pid")" 2>/dev/null || falhou "the server on 3050 was stopped"
    saida="$(printf "create database 'localhost/3050:%s/bancos/b.fdb';\n" "$pasta" |
        sql "$(cat "$pasta/senha-outro")")" || true
    [ -f "$pasta/bancos/b.fdb" ] || falhou "the server on 3050 no longer takes its password: $saida"
fi
[ "$(resumo_seguranca)" = "$resumo_antes" ] || falhou "the system's security database changed"

if [ "$falhas" -ne 0 ]; then
    exit 1
fi
echo "OK: tests' server on $prefixo started and stopped; 3050 and $SEGURANCA_SISTEMA untouched"
