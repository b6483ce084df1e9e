#!/bin/sh
# Stand-in for gbak: a backup ends well at once; a restore (-c) says it started and then stays
# silent until it is stopped. Its process id is left in the folder of the backup file.
if [ "$1" = "-c" ]; then
    for alvo; do :; done
    echo $$ > "$(dirname "$4")/gbak.pid"
    echo "gbak:restoring data for table T"
    exec sleep 600
fi
printf 'backup' > "$3"
echo "gbak:closing file, committing, and finishing. 6 bytes written"
exit 0
