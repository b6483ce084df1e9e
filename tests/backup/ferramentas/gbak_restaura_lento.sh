#!/bin/sh
# Stand-in for a restore that takes its time: prints a line, then waits to be cancelled.
echo "gbak:gbak version TESTE"
echo "gbak:restoring data for table T"
exec sleep 60
