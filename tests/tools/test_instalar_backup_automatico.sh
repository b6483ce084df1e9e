#!/usr/bin/env bash
# The unattended backup's installer, checked by systemd's own tools without a running systemd:
# the units it writes for a folder with a space pass `systemd-analyze verify`, the timer is
# enabled by `systemctl --root` into a private root, and bad arguments write nothing.
set -euo pipefail

instalador="$(cd "$(dirname "$0")/../.." && pwd)/tools/instalar-backup-automatico.sh"
if ! command -v systemd-analyze >/dev/null || ! command -v systemctl >/dev/null; then
  echo "systemd's tools are not installed" >&2
  exit 77
fi
raiz="$(mktemp -d)"
trap 'rm -rf "$raiz"' EXIT
falhou() {
  echo "FAILED: $*" >&2
  exit 1
}

pasta="$raiz/opt/Zelt Empresa"
mkdir -p "$pasta/bkp"
echo "[Banco]" >"$pasta/Parametros.ini"
printf '#!/bin/sh\nexit 0\n' >"$pasta/zelt_backup"
chmod 755 "$pasta/zelt_backup"
units="$raiz/etc/systemd/system"
usuario="$(id -un)"

ZELT_SYSTEMD_DIR="$units" bash "$instalador" --pasta "$pasta" --usuario "$usuario" \
  --nome empresa --quando '*-*-* 03:15:00' --argumentos "--destino '$pasta/bkp'" >/dev/null ||
  falhou "the installer refused good arguments"
servico="$units/zelt-backup-empresa.service"
timer="$units/zelt-backup-empresa.timer"
[ -f "$servico" ] && [ -f "$timer" ] || falhou "the units were not written"

saida="$(cd "$units" && systemd-analyze verify "$servico" "$timer" 2>&1)" ||
  falhou "systemd-analyze verify refused the units: $saida"
grep -qx "WorkingDirectory=$pasta" "$servico" || falhou "working directory: $(grep WorkingDirectory "$servico")"
grep -qx "ExecStart=\"$pasta/zelt_backup\" --backup-automatico --destino '$pasta/bkp'" "$servico" ||
  falhou "command line: $(grep ExecStart "$servico")"
grep -qx "OnCalendar=\*-\*-\* 03:15:00" "$timer" || falhou "calendar: $(grep OnCalendar "$timer")"

saida="$(systemctl --root="$raiz" enable zelt-backup-empresa.timer 2>&1)" ||
  falhou "systemctl could not enable the timer: $saida"
[ -L "$units/timers.target.wants/zelt-backup-empresa.timer" ] ||
  falhou "the timer is not wanted by timers.target after enable"

# Refused before anything is written, each with a message.
casos=(
  "no folder|--usuario $usuario"
  "no Parametros.ini|--pasta $raiz --usuario $usuario"
  "a name with a slash|--pasta PASTA --usuario $usuario --nome a/b"
  "a calendar systemd does not know|--pasta PASTA --usuario $usuario --quando nunca"
  "an unknown option|--pasta PASTA --usuario $usuario --depressa"
)
for caso in "${casos[@]}"; do
  descricao="${caso%%|*}"
  read -r -a argumentos <<<"${caso#*|}"
  for i in "${!argumentos[@]}"; do
    [ "${argumentos[$i]}" = PASTA ] && argumentos[$i]="$pasta"
  done
  vazio="$raiz/vazio"
  rm -rf "$vazio"
  if saida="$(ZELT_SYSTEMD_DIR="$vazio" bash "$instalador" "${argumentos[@]}" 2>&1)"; then
    falhou "$descricao: accepted"
  fi
  [ -n "$saida" ] || falhou "$descricao: refused without a message"
  [ -z "$(ls -A "$vazio" 2>/dev/null)" ] || falhou "$descricao: wrote $(ls "$vazio")"
done
echo "ok"
