#!/usr/bin/env bash
# Installs what the program needs, builds it, creates a demonstration installation in demo/
# (embedded Firebird databases, Parametros.ini, Segredos.ini, a first user) and starts the
# program on it. Works as root or as a user with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/pacotes.sh

instalar_pacotes "${ZELT_PACOTES_BUILD[@]}" "${ZELT_PACOTES_DEMO[@]}"

BUILD_DIR="${ZELT_BUILD_DIR:-build-demo}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELT_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR"

DEMO_DIR="${ZELT_DEMO_DIR:-$PWD/demo}"
if [ -f "$DEMO_DIR/Parametros.ini" ]; then
    echo ">> usando a instalação existente em $DEMO_DIR (apague a pasta para criar outra)"
else
    "$BUILD_DIR/src/app/zelt_setup" "$DEMO_DIR"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
>> Não há tela gráfica (DISPLAY não definido): o programa não pode abrir suas janelas.
>> Rode numa sessão gráfica, ou com um servidor X virtual:
>>     xvfb-run -a bash tools/demo.sh
MSG
    exit 2
fi
ZELT_HOME="$DEMO_DIR" exec "$BUILD_DIR/src/app/zelt_backup"
