#!/bin/sh
# Stand-in for gbak: ends well on both channels but stops before its closing line, leaving an
# empty backup file behind.
echo "gbak:readied database $2 for backup"
: > "$3"
exit 0
