#!/bin/sh
# Stand-in for gbak: records its command line and the credentials it was given beside the
# backup file, writes a small backup and ends well.
pasta=$(dirname "$3")
cat /proc/$$/cmdline | tr '\000' '\n' > "$pasta/linha_de_comando.txt"
printf '%s\n' "$0" "$@" >> "$pasta/linha_de_comando.txt"
printf 'ISC_USER=%s\nISC_PASSWORD=%s\n' "$ISC_USER" "$ISC_PASSWORD" > "$pasta/ambiente.txt"
echo "gbak:readied database $2 for backup"
echo "gbak:creating file $3"
printf 'backup' > "$3"
echo "gbak:closing file, committing, and finishing. 6 bytes written"
exit 0
