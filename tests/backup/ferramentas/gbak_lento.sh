#!/bin/sh
# Stand-in for gbak: starts writing the backup, says so, then stays silent for a long time.
# Its process id is left beside the backup file, so that a test can see it is gone. "exec"
# keeps that id for the sleep, so that nothing outlives a stop.
pasta=$(dirname "$3")
echo $$ > "$pasta/gbak.pid"
printf 'parte do backup' > "$3"
echo "gbak:marcador de inicio"
exec sleep 600
