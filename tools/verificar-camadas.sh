#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer above its own, or lives in a folder
# the layer order does not know. The include path is shared (src/), so only this check keeps
# the direction; it runs as the ctest test camadas_includes.
#
#   tools/verificar-camadas.sh [src folder]     (default: the src/ next to this script)
set -euo pipefail

raiz="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"

# Lowest first; a folder may include its own layer and those before it. Same order as
# src/CMakeLists.txt and the README.
CAMADAS=(
  platform
  framework
  data/firebird
  data
  config
  widgets
  reportengine
  mdi
  changelog
  parametros
  access
  access/servidor
  access/login
  email
  tickets
  reports
  backup
  validation
  app
)

# Index of the deepest layer that holds path $1 (a folder relative to src/), or -1.
indice_camada() {
  local caminho="$1" melhor=-1 comprimento=-1 i
  for i in "${!CAMADAS[@]}"; do
    local camada="${CAMADAS[$i]}"
    if [[ "$caminho" == "$camada" || "$caminho" == "$camada"/* ]] && ((${#camada} > comprimento)); then
      melhor=$i
      comprimento=${#camada}
    fi
  done
  echo "$melhor"
}

if [[ ! -d "$raiz" ]]; then
  echo "verificar-camadas: no folder $raiz" >&2
  exit 2
fi

falhas=0
while IFS= read -r -d '' arquivo; do
  relativo="${arquivo#"$raiz"/}"
  pasta="$(dirname "$relativo")"
  propria=$(indice_camada "$pasta")
  if ((propria < 0)); then
    echo "$relativo: folder '$pasta' is not in the layer order (tools/verificar-camadas.sh)"
    falhas=$((falhas + 1))
    continue
  fi
  while IFS= read -r linha; do
    numero="${linha%%:*}"
    incluido="$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$linha")"
    [[ "$incluido" == */* ]] || continue # a header of the same folder
    alvo=$(indice_camada "$(dirname "$incluido")")
    ((alvo >= 0)) || continue # not one of ours
    if ((alvo > propria)); then
      echo "$relativo:$numero: includes \"$incluido\" (layer ${CAMADAS[$alvo]}) from layer ${CAMADAS[$propria]}, which is below it"
      falhas=$((falhas + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$arquivo" || true)
done < <(find "$raiz" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((falhas > 0)); then
  echo "verificar-camadas: $falhas include(s) against the layer order" >&2
  exit 1
fi
echo "verificar-camadas: includes follow the layer order"
