#!/usr/bin/env bash
# Installs what the tests need, builds with sanitizers and warnings as errors, starts a loopback
# Firebird server and runs the whole suite. Works as root or as a user with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/pacotes.sh

instalar_pacotes "${ZELT_PACOTES_BUILD[@]}" "${ZELT_PACOTES_TESTE[@]}"

BUILD_DIR="${ZELT_BUILD_DIR:-build-test}"
inicio=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELT_SANITIZE=ON -DZELT_WERROR=ON
cmake --build "$BUILD_DIR"
echo ">> build: $(( $(date +%s) - inicio )) s"

# The Debian package (or an earlier run) may have left a server on the port the tests use.
porta_ocupada() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if porta_ocupada; then
    como_root service firebird3.0 stop >/dev/null 2>&1 || true
    como_root pkill -x firebird >/dev/null 2>&1 || true
    for _ in $(seq 1 50); do porta_ocupada || break; sleep 0.2; done
    if porta_ocupada; then
        como_root pkill -KILL -x firebird >/dev/null 2>&1 || true
        sleep 1
    fi
fi

senha_arquivo="$(mktemp)"
head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' > "$senha_arquivo"
parar() {
    tools/servidor-firebird-teste.sh stop || true
    rm -f "$senha_arquivo"
}
trap parar EXIT
tools/servidor-firebird-teste.sh start "$senha_arquivo"

export ZELT_TEST_FB_SERVER=localhost
ZELT_TEST_FB_PASSWORD="$(cat "$senha_arquivo")"
export ZELT_TEST_FB_PASSWORD
# A normal user's embedded engine must not share the server's lock folder.
if [ "$(id -u)" -ne 0 ]; then
    export FIREBIRD_LOCK="${XDG_RUNTIME_DIR:-/tmp}/zelt-firebird-lock-$(id -u)"
    mkdir -p "$FIREBIRD_LOCK"
fi

inicio=$(date +%s)
log="$BUILD_DIR/ctest.log"
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure --timeout 300 | tee "$log"
echo ">> testes: $(( $(date +%s) - inicio )) s"
# Every peer is provided here, so a skipped test means something is missing.
if grep -q "(Skipped)" "$log"; then
    echo ">> testes pulados: o ambiente de teste está incompleto" >&2
    exit 1
fi
