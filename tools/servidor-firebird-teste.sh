#!/usr/bin/env bash
# A private Firebird server for the tests, on loopback, on a free port, with its own configuration,
# lock folder and copy of the security database. The system's server, its port, its security
# database and its lock folder are never touched; stopping ends only the process this started.
#   servidor-firebird-teste.sh start <folder> <password-file> [port]
#       makes <folder> (it must not exist yet), gives SYSDBA the password in the copy, starts
#       the server and prints the connection prefix "localhost/<port>"; without a port a free
#       one is chosen
#   servidor-firebird-teste.sh stop <folder>
#       stops the server whose process id <folder>/pid holds, then removes <folder>
# Runs as any user: the server runs as the user who starts it. The system's security database is
# only read (through sudo when it is not readable and sudo is there).
set -euo pipefail

FB_DIR="${ZELT_FB_DIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0}"
FB_SERVIDOR="${ZELT_FB_SERVIDOR:-/usr/sbin/firebird}"
SEGURANCA_SISTEMA="${ZELT_FB_SEGURANCA:-/var/lib/firebird/3.0/system/security3.fdb}"

falhar() {
    echo "servidor-firebird-teste: $*" >&2
    exit 1
}

porta_aberta() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Socket inodes listening on a TCP port (from /proc/net/tcp and tcp6, readable by anyone).
inodes_escutando() {
    local porta_hex
    porta_hex=$(printf '%04X' "$1")
    awk -v p=":$porta_hex" '$4 == "0A" && substr($2, length($2) - 4) == p { print $10 }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# Whether process $1 holds a socket listening on port $2: the server we started, not another.
processo_escuta() {
    local pid="$1" porta="$2" inode
    for inode in $(inodes_escutando "$porta"); do
        if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "socket:\[$inode\]"; then
            return 0
        fi
    done
    return 1
}

porta_livre() {
    local porta
    for _ in $(seq 1 50); do
        porta=$(( 20000 + RANDOM % 30000 ))
        if [ -z "$(inodes_escutando "$porta")" ] && ! porta_aberta "$porta"; then
            echo "$porta"
            return 0
        fi
    done
    falhar "no free port found"
}

copiar_seguranca() {
    local destino="$1"
    if [ -r "$SEGURANCA_SISTEMA" ]; then
        cp "$SEGURANCA_SISTEMA" "$destino"
    elif command -v sudo >/dev/null 2>&1; then
        # Read as root, written by us: the copy belongs to the user who runs the tests.
        sudo cat "$SEGURANCA_SISTEMA" > "$destino"
    else
        falhar "cannot read $SEGURANCA_SISTEMA (run as root or install sudo)"
    fi
    chmod 600 "$destino"
}

parar_pid() {
    local pid="$1"
    kill -TERM "$pid" 2>/dev/null || return 0
    # The server may wait for its attachments; it must not outlive the test run.
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
}

escrever_configuracao() {
    local raiz="$1" porta="$2"
    cat > "$raiz/firebird.conf" <<EOF
RemoteServicePort = $porta
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $raiz/security3.fdb
UdfAccess = None
EOF
}

iniciar() {
    local raiz="$1" senha_arquivo="$2" porta_pedida="${3:-}"
    [ -x "$FB_SERVIDOR" ] || falhar "$FB_SERVIDOR not found (package firebird3.0-server)"
    [ -r "$senha_arquivo" ] || falhar "password file $senha_arquivo not readable"
    [ ! -e "$raiz" ] || falhar "$raiz already exists"
    mkdir -p "$raiz/lock" "$raiz/tmp"
    raiz="$(cd "$raiz" && pwd)"
    local item
    for item in UDF lib plugins firebird.msg plugins.conf fbtrace.conf; do
        [ -e "$FB_DIR/$item" ] && ln -s "$FB_DIR/$item" "$raiz/$item"
    done
    # The character sets' module is a copy: behind a link the engine loads it once under the
    # link's target and then looks for it again under the root's name, and every character set
    # but the built-in ones is "not installed".
    cp -rL "$FB_DIR/intl" "$raiz/intl"
    copiar_seguranca "$raiz/security3.fdb"
    cat > "$raiz/databases.conf" <<EOF
security.db = $raiz/security3.fdb
{
    RemoteAccess = false
}
EOF

    # The configuration must be in place before anything opens the copy: without it the engine
    # would take the system's security database as its own and change SYSDBA there.
    escrever_configuracao "$raiz" 0
    grep -qx "SecurityDatabase = $raiz/security3.fdb" "$raiz/firebird.conf" ||
        falhar "configuration of $raiz not written"

    # The password travels on stdin, never on a command line (visible to ps).
    local senha
    senha="$(cat "$senha_arquivo")"
    printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$senha" |
        FIREBIRD="$raiz" FIREBIRD_LOCK="$raiz/lock" FIREBIRD_TMP="$raiz/tmp" \
            isql-fb -q -user SYSDBA "$raiz/security3.fdb" >"$raiz/isql.log" 2>&1 ||
        falhar "could not set SYSDBA's password in the copy: $(cat "$raiz/isql.log")"

    local tentativa porta pid
    for tentativa in 1 2 3 4 5; do
        porta="${porta_pedida:-$(porta_livre)}"
        escrever_configuracao "$raiz" "$porta"
        FIREBIRD="$raiz" FIREBIRD_LOCK="$raiz/lock" FIREBIRD_TMP="$raiz/tmp" \
            "$FB_SERVIDOR" </dev/null >>"$raiz/servidor.log" 2>&1 &
        pid=$!
        echo "$pid" > "$raiz/pid"
        for _ in $(seq 1 100); do
            if processo_escuta "$pid" "$porta"; then
                echo "$porta" > "$raiz/porta"
                echo "localhost/$porta"
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        # Another program took the port first, or the server did not come up: try again.
        parar_pid "$pid"
        rm -f "$raiz/pid"
        [ -z "$porta_pedida" ] || break
    done
    falhar "the server did not start; see $raiz/servidor.log"
}

parar() {
    local raiz="$1"
    [ -d "$raiz" ] || return 0
    raiz="$(cd "$raiz" && pwd)"
    if [ -f "$raiz/pid" ]; then
        local pid
        pid="$(cat "$raiz/pid")"
        # Only while that process still holds files of this folder: a process id left behind
        # by a server that died may belong to another program by now.
        if ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -- "$raiz/"; then
            parar_pid "$pid"
        else
            echo "servidor-firebird-teste: the server of $raiz (pid $pid) was no longer running" >&2
        fi
    fi
    rm -rf "$raiz"
}

case "${1:-}" in
start) iniciar "${2:?folder}" "${3:?password file}" "${4:-}" ;;
stop) parar "${2:?folder}" ;;
*)
    echo "uso: $0 start <pasta> <arquivo-da-senha> [porta] | stop <pasta>" >&2
    exit 2
    ;;
esac
