#!/bin/sh
# Stand-in for gbak: writes its lines in two bursts of 150, as gbak writes the definitions at the
# start and at the end of a backup, and a small backup in between.
i=1
while [ $i -le 150 ]; do
    echo "gbak:    writing domain DOMINIO_$i"
    i=$((i + 1))
done
printf 'backup' > "$3"
sleep 0.3
i=1
while [ $i -le 150 ]; do
    echo "gbak:    writing index INDICE_$i"
    i=$((i + 1))
done
echo "gbak:closing file, committing, and finishing. 6 bytes written"
exit 0
