#!/bin/sh
# Stand-in for gbak: floods the error channel (far beyond a pipe's buffer) while its output is
# still open, then writes to the output and ends with code 0. A reader that drained the error
# channel only after the output had closed would wait for ever.
echo "gbak:antes do erro"
head -c 1048576 /dev/zero | tr '\000' 'E' >&2
echo "gbak:depois do erro"
: > "$3"
exit 0
