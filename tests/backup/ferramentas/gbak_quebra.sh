#!/bin/sh
# Stand-in for gbak: dies from a signal, having written part of the backup.
printf 'parte' > "$3"
kill -SEGV $$
