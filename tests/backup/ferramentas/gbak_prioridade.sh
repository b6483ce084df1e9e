#!/bin/sh
# Stand-in for gbak: says its CPU priority (its nice value) a moment after it started, and
# writes a small backup.
sleep 0.2
echo "gbak:nice $(cut -d' ' -f19 /proc/$$/stat)"
printf 'backup' > "$3"
echo "gbak:closing file, committing, and finishing. 6 bytes written"
exit 0
