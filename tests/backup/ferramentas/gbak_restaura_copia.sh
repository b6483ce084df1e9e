#!/bin/sh
# Stand-in for the restore (gbak -c -v -z backup database): "restores" by copying the database
# named in ZELT_TESTE_BANCO to the new database's name, so that the real gfix then validates
# whatever that database holds (a corrupt page).
for alvo; do :; done
cp "$ZELT_TESTE_BANCO" "$alvo" || exit 1
echo "gbak:gbak version TESTE"
echo "gbak:restoring data for table T"
echo "gbak:   20000 records restored"
exit 0
