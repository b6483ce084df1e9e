#!/bin/bash
# Installs the systemd service and timer that run `zelt_backup --backup-automatico` for one
# installation. Run as root:
#
#   sudo bash tools/instalar-backup-automatico.sh --pasta /opt/zelt --usuario zelt \
#        [--programa /opt/zelt/zelt_backup] [--quando '*-*-* 02:30:00'] \
#        [--nome empresa] [--argumentos '--destino /mnt/backup']
#
# --pasta is the installation's folder (Parametros.ini); --usuario the account that owns it and
# its backups; --quando a systemd calendar expression (default every day at 02:30); --nome tells
# apart the units of several installations on one machine (zelt-backup-<nome>.service).
set -euo pipefail

raiz=$(cd "$(dirname "$0")" && pwd)
pasta=""
usuario=""
programa=""
quando="*-*-* 02:30:00"
nome=""
argumentos=""
destino_units=${ZELT_SYSTEMD_DIR:-/etc/systemd/system}

while [ $# -gt 0 ]; do
    case "$1" in
    --pasta) pasta=$2; shift 2 ;;
    --usuario) usuario=$2; shift 2 ;;
    --programa) programa=$2; shift 2 ;;
    --quando) quando=$2; shift 2 ;;
    --nome) nome=$2; shift 2 ;;
    --argumentos) argumentos=$2; shift 2 ;;
    *) echo "instalar-backup-automatico: argumento desconhecido: $1" >&2; exit 2 ;;
    esac
done
if [ -z "$pasta" ] || [ -z "$usuario" ]; then
    echo "Uso: $0 --pasta PASTA --usuario USUARIO [--programa CAMINHO] [--quando CALENDARIO] [--nome NOME] [--argumentos '...']" >&2
    exit 2
fi
pasta=$(cd "$pasta" && pwd)
if [ ! -f "$pasta/Parametros.ini" ]; then
    echo "instalar-backup-automatico: $pasta/Parametros.ini não existe" >&2
    exit 2
fi
if [ -z "$programa" ]; then
    programa="$pasta/zelt_backup"
    [ -x "$programa" ] || programa=$(command -v zelt_backup || true)
fi
if [ -z "$programa" ] || [ ! -x "$programa" ]; then
    echo "instalar-backup-automatico: zelt_backup não encontrado; indique --programa" >&2
    exit 2
fi
id "$usuario" >/dev/null
case "$nome" in
*[!A-Za-z0-9_-]*) echo "instalar-backup-automatico: --nome aceita letras, números, - e _" >&2; exit 2 ;;
esac
unidade="zelt-backup${nome:+-$nome}"
# systemd-analyze checks the calendar expression before anything is written.
if command -v systemd-analyze >/dev/null; then
    systemd-analyze calendar "$quando" >/dev/null
fi

# sed with "|" as the separator: escape it and "&", "\" in the values; "%" is systemd's own
# specifier character and is doubled.
escapar() { printf '%s' "$1" | sed -e 's/%/%%/g' -e 's/[\\|&]/\\&/g'; }
gerar() {
    sed -e "s|@PASTA@|$(escapar "$pasta")|g" -e "s|@USUARIO@|$(escapar "$usuario")|g" \
        -e "s|@PROGRAMA@|$(escapar "$programa")|g" -e "s|@QUANDO@|$(escapar "$quando")|g" \
        -e "s|@ARGUMENTOS@|$(escapar "$argumentos")|g" "$1"
}
mkdir -p "$destino_units"
gerar "$raiz/systemd/zelt-backup.service.in" > "$destino_units/$unidade.service"
gerar "$raiz/systemd/zelt-backup.timer.in" > "$destino_units/$unidade.timer"
chmod 644 "$destino_units/$unidade.service" "$destino_units/$unidade.timer"
echo "Instalados $destino_units/$unidade.service e $unidade.timer"

if [ -z "${ZELT_SYSTEMD_DIR:-}" ]; then
    systemctl daemon-reload
    systemctl enable --now "$unidade.timer"
    systemctl list-timers "$unidade.timer" --no-pager
    echo "Últimas execuções: journalctl -u $unidade.service"
fi
