#!/usr/bin/env bash
# A private issue tracker for the tests: Debian's Redmine (/usr/share/redmine) as an instance of
# its own in a given folder (sqlite database, files, logs), seeded by tools/redmine/semente.rb,
# served by thin over HTTPS on a free loopback port with a certificate of a test CA made here.
# The system's Redmine instance, if the package configured one, is left alone.
#
#   redmine-teste.sh start <new folder>   prints the base address "https://127.0.0.1:<port>";
#                                          the folder then holds ca.pem (the CA to trust),
#                                          chaves (ADMIN=<api key>, ANALISTA=<api key>), senha
#                                          (every seeded user's password) and pid
#   redmine-teste.sh stop <folder>        stops that server by its process id
set -euo pipefail

acao="${1:-}"
pasta="${2:-}"
raiz_redmine=/usr/share/redmine
semente="$(cd "$(dirname "$0")" && pwd)/redmine/semente.rb"

porta_aberta() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

porta_livre() {
  local porta
  for _ in $(seq 1 50); do
    porta=$((20000 + RANDOM % 20000))
    porta_aberta "$porta" || { echo "$porta"; return 0; }
  done
  echo "redmine-teste: no free port" >&2
  return 1
}

parar() {
  [[ -f "$pasta/pid" ]] || return 0
  local pid
  pid="$(cat "$pasta/pid")"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$pasta/pid"
}

case "$acao" in
  start) ;;
  stop) parar; exit 0 ;;
  *) echo "usage: $0 start|stop <folder>" >&2; exit 2 ;;
esac

[[ -d "$raiz_redmine" ]] || { echo "redmine-teste: $raiz_redmine is missing (package redmine)" >&2; exit 1; }
mkdir -p "$pasta"
pasta="$(cd "$pasta" && pwd)"
mkdir -p "$pasta"/{config,files,log,tmp/cache,public/plugin_assets,tls}

# The instance: Redmine finds it as instances/<name> under its root; a name that climbs to "/"
# places it in our folder without touching /var/lib/redmine.
export REDMINE_INSTANCE="../../../../../../../../../..$pasta"
export RAILS_ENV=production
cat > "$pasta/config/database.yml" <<YML
production:
  adapter: sqlite3
  database: $pasta/redmine.sqlite3
  pool: 10
  timeout: 10000
YML
head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' > "$pasta/config/secret_key.txt"
printf 'default:\n  attachments_storage_path: %s/files\n' "$pasta" > "$pasta/config/configuration.yml"
head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' > "$pasta/senha"
chmod 600 "$pasta/senha" "$pasta/config/secret_key.txt"

# A CA of this run and the server's certificate for 127.0.0.1 signed by it.
(
  cd "$pasta/tls"
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' > ext.cnf
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Zelt Redmine Teste CA" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout servidor.key -out servidor.csr \
    -subj "/CN=127.0.0.1" 2>/dev/null
  openssl x509 -req -in servidor.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
    -out servidor.pem -days 2 -extfile ext.cnf 2>/dev/null
)
cp "$pasta/tls/ca.pem" "$pasta/ca.pem"

cd "$raiz_redmine"
inicio=$(date +%s)
# Schema, then our own ids and keys (no default data: the seed defines every status and tracker).
ZELT_REDMINE_SENHA="$(cat "$pasta/senha")" ZELT_REDMINE_CHAVES="$pasta/chaves" \
  rake -s db:migrate >"$pasta/log/migrate.log" 2>&1 ||
  { echo "redmine-teste: migration failed, see $pasta/log/migrate.log" >&2; exit 1; }
ZELT_REDMINE_SENHA="$(cat "$pasta/senha")" ZELT_REDMINE_CHAVES="$pasta/chaves" \
  rails runner "$semente" >"$pasta/log/semente.log" 2>&1 ||
  { echo "redmine-teste: seeding failed, see $pasta/log/semente.log" >&2; exit 1; }
chmod 600 "$pasta/chaves"

porta="$(porta_livre)"
thin start -R "$raiz_redmine/config.ru" -c "$raiz_redmine" -a 127.0.0.1 -p "$porta" \
  -e production --ssl --ssl-key-file "$pasta/tls/servidor.key" \
  --ssl-cert-file "$pasta/tls/servidor.pem" >"$pasta/log/thin.log" 2>&1 &
echo $! > "$pasta/pid"
for _ in $(seq 1 600); do
  if curl -sf --cacert "$pasta/ca.pem" -o /dev/null "https://127.0.0.1:$porta/"; then
    echo ">> redmine dos testes pronto em $(( $(date +%s) - inicio )) s" >&2
    echo "https://127.0.0.1:$porta"
    exit 0
  fi
  kill -0 "$(cat "$pasta/pid")" 2>/dev/null ||
    { echo "redmine-teste: thin died, see $pasta/log/thin.log" >&2; exit 1; }
  sleep 0.2
done
echo "redmine-teste: the tracker did not answer, see $pasta/log/thin.log" >&2
parar
exit 1
