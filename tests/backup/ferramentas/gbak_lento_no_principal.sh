#!/bin/sh
# Stand-in for gbak: slow (see gbak_lento.sh) for the main database only, quick and successful
# for the others, so that a run can be cancelled in its first database and go on.
case "$2" in
*PRINCIPAL*)
    pasta=$(dirname "$3")
    echo $$ > "$pasta/gbak.pid"
    printf 'parte do backup' > "$3"
    echo "gbak:marcador de inicio"
    exec sleep 600
    ;;
esac
echo "gbak:creating file $3"
printf 'backup' > "$3"
echo "gbak:closing file, committing, and finishing. 6 bytes written"
exit 0
