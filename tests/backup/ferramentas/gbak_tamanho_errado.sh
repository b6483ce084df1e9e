#!/bin/sh
# Stand-in for gbak: claims more bytes than its file holds.
printf 'backup' > "$3"
echo "gbak:closing file, committing, and finishing. 1024 bytes written"
exit 0
