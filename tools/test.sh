#!/usr/bin/env bash
# Installs what the tests need, builds with sanitizers and warnings as errors, starts a private
# loopback Firebird server and runs the whole suite. Works as root or as a user with sudo (sudo is
# needed only to install packages and to read the system's security database for the copy).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/pacotes.sh

instalar_pacotes "${ZELT_PACOTES_BUILD[@]}" "${ZELT_PACOTES_TESTE[@]}"

BUILD_DIR="${ZELT_BUILD_DIR:-build-test}"
inicio=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELT_SANITIZE=ON -DZELT_WERROR=ON
cmake --build "$BUILD_DIR"
echo ">> build: $(( $(date +%s) - inicio )) s"

# A private Firebird server on a free loopback port, with its own configuration, lock folder and
# copy of the security database: a server the machine already runs (on 3050 or elsewhere), its
# users and its passwords are left alone, and only this server is stopped at the end.
trabalho="$(mktemp -d)"
chmod 755 "$trabalho"
senha_arquivo="$trabalho/senha"
head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' > "$senha_arquivo"
parar() {
    tools/redmine-teste.sh stop "$trabalho/redmine" || true
    tools/servidor-firebird-teste.sh stop "$trabalho/servidor" || true
    rm -rf "$trabalho"
}
trap parar EXIT
# "localhost/<port>": tests join it to a path as "$ZELT_TEST_FB_SERVER:/abs/path.fdb".
ZELT_TEST_FB_SERVER="$(tools/servidor-firebird-teste.sh start "$trabalho/servidor" "$senha_arquivo")"
export ZELT_TEST_FB_SERVER
ZELT_TEST_FB_PASSWORD="$(cat "$senha_arquivo")"
export ZELT_TEST_FB_PASSWORD
echo ">> servidor Firebird dos testes: $ZELT_TEST_FB_SERVER (pid $(cat "$trabalho/servidor/pid"))"
# A private issue tracker (Debian's Redmine) over HTTPS on a free loopback port, seeded once for
# the whole run; the tests read its address and the folder with its CA, keys and password.
inicio=$(date +%s)
ZELT_TEST_REDMINE_URL="$(tools/redmine-teste.sh start "$trabalho/redmine")"
export ZELT_TEST_REDMINE_URL
export ZELT_TEST_REDMINE_PASTA="$trabalho/redmine"
echo ">> redmine dos testes: $ZELT_TEST_REDMINE_URL (pid $(cat "$trabalho/redmine/pid"), $(( $(date +%s) - inicio )) s)"
# The tests' embedded engine keeps its locks apart from any server's lock folder.
export FIREBIRD_LOCK="$trabalho/lock-embutido"
mkdir -p "$FIREBIRD_LOCK"

inicio=$(date +%s)
log="$BUILD_DIR/ctest.log"
ctest --test-dir "$BUILD_DIR" -j"$(nproc)" --output-on-failure --timeout 300 | tee "$log"
echo ">> testes: $(( $(date +%s) - inicio )) s"
# Every peer is provided here, so a skipped test means something is missing.
if grep -q "(Skipped)" "$log"; then
    echo ">> testes pulados: o ambiente de teste está incompleto" >&2
    exit 1
fi
