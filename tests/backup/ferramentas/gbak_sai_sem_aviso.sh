#!/bin/sh
# Stand-in for gbak: ends with a non-zero code without a word on either channel.
exit 3
