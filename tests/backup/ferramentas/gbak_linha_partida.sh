#!/bin/sh
# Stand-in for gbak: its lines reach the pipe in pieces ("gbak:" first, the rest later), and it
# names the file it writes, as the real tool does.
printf 'gbak:'
sleep 0.3
printf 'creating file %s\ngbak:writing ' "$3"
sleep 0.3
printf 'tables\n'
printf 'backup' > "$3"
printf 'gbak:closing file, committing, and finishing. 6 bytes written'
exit 0
