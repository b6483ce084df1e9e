#!/usr/bin/env bash
# The layer check on small trees of its own: it passes a downward include and fails on an
# upward one and on a folder outside the layer order, naming the file and line.
set -euo pipefail

script="$(cd "$(dirname "$0")/../.." && pwd)/tools/verificar-camadas.sh"
pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT

falhou() {
  echo "FAILED: $*" >&2
  exit 1
}

# A tree that follows the order: framework includes platform, the window library includes the
# backup logic and the framework, a header includes one of its own folder.
boa="$pasta/boa"
mkdir -p "$boa/platform" "$boa/framework" "$boa/backup" "$boa/access/login"
echo '#pragma once' >"$boa/platform/Relogio.h"
printf '#include "platform/Relogio.h"\n#include "Erros.h"\n#include <QString>\n' >"$boa/framework/Erros.cpp"
printf '#include "backup/NomesBackup.h"\n#include "framework/Erros.h"\n#include "access/servidor/X.h"\n' \
  >"$boa/backup/TfrmBackup.cpp"
printf '#include "access/servidor/X.h"\n#include "mdi/TfMdiChild.h"\n' >"$boa/access/login/Login.cpp"
saida="$(bash "$script" "$boa" 2>&1)" || falhou "a tree in layer order was refused: $saida"

# One upward include: the data layer reaching for a widget.
ruim="$pasta/ruim"
cp -r "$boa" "$ruim"
printf '#include "framework/Erros.h"\n\n#include "widgets/TNvButton.h"\n' >"$ruim/framework/Cp1252.cpp"
if saida="$(bash "$script" "$ruim" 2>&1)"; then
  falhou "an upward include passed: $saida"
fi
grep -q 'framework/Cp1252.cpp:3: includes "widgets/TNvButton.h"' <<<"$saida" ||
  falhou "the report does not name the file and line: $saida"

# A sub-folder's own layer counts: access/servidor is below access/login.
ruim2="$pasta/ruim2"
cp -r "$boa" "$ruim2"
mkdir -p "$ruim2/access/servidor"
printf '#include "access/login/Login.h"\n' >"$ruim2/access/servidor/Cliente.cpp"
if saida="$(bash "$script" "$ruim2" 2>&1)"; then
  falhou "access/servidor including access/login passed: $saida"
fi

# A folder the order does not know must be placed first.
nova="$pasta/nova"
cp -r "$boa" "$nova"
mkdir -p "$nova/novidade"
echo '#pragma once' >"$nova/novidade/Coisa.h"
if saida="$(bash "$script" "$nova" 2>&1)"; then
  falhou "a folder outside the layer order passed: $saida"
fi
grep -q "novidade" <<<"$saida" || falhou "the report does not name the new folder: $saida"

echo "ok"
