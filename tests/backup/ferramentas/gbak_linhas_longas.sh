#!/bin/sh
# Stand-in for gbak: twenty very long lines at once, each far longer to lay out than a usual one,
# and a small backup.
awk 'BEGIN { for (i = 1; i <= 20; i++) { s = sprintf("gbak:    linha %d", i);
                                          for (j = 0; j < 4000; j++) s = s " palavra" j;
                                          print s } }'
printf 'backup' > "$3"
exit 0
