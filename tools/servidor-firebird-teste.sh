#!/usr/bin/env bash
# Starts or stops the loopback Firebird server the tests use.
#   servidor-firebird-teste.sh start <password-file>   sets SYSDBA's password, starts the server
#   servidor-firebird-teste.sh stop                    stops the server it started
# Needs root (sudo is used when run as a normal user): the security database and the server
# belong to the system.
set -euo pipefail

PIDFILE="${ZELT_FB_PIDFILE:-/tmp/zelt-firebird-teste.pid}"
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

porta_aberta() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

case "${1:-}" in
start)
    senha_arquivo="${2:?password file}"
    senha="$(cat "$senha_arquivo")"
    if porta_aberta; then
        echo "servidor-firebird-teste: a server already listens on 3050; stop it first" >&2
        exit 1
    fi
    # The password travels on stdin, never on a command line.
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$senha" |
        $SUDO isql-fb -q -user SYSDBA "$SECURITY_DB"
    $SUDO bash -c "/usr/sbin/firebird </dev/null >/tmp/zelt-firebird-teste.log 2>&1 & echo \$! > '$PIDFILE'"
    for _ in $(seq 1 100); do
        if porta_aberta; then exit 0; fi
        sleep 0.1
    done
    echo "servidor-firebird-teste: the server did not start; see /tmp/zelt-firebird-teste.log" >&2
    exit 1
    ;;
stop)
    if [ -f "$PIDFILE" ]; then
        pid="$(cat "$PIDFILE")"
        $SUDO kill -TERM "$pid" 2>/dev/null || true
        # The server may wait for its attachments; do not let it outlive the test run.
        for _ in $(seq 1 50); do
            $SUDO kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        $SUDO kill -KILL "$pid" 2>/dev/null || true
        $SUDO rm -f "$PIDFILE"
    fi
    ;;
*)
    echo "uso: $0 start <arquivo-da-senha> | stop" >&2
    exit 2
    ;;
esac
