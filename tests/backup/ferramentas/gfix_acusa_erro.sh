#!/bin/sh
# Stand-in for gfix -v -full that finds a damaged page, as the real one reports it (exit code 0).
printf 'Summary of validation errors\n\tNumber of data page errors\t: 1\n'
exit 0
