# Debian 12 packages the project needs; sourced by demo.sh and test.sh.
ZELT_PACOTES_BUILD=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-translations-l10n
    libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
    zlib1g-dev libsimpleini-dev libcurl4-openssl-dev libssl-dev
    qt6-declarative-dev libzint-dev libxlsxwriter-dev fonts-dejavu-core
)
ZELT_PACOTES_TESTE=(googletest libgtest-dev firebird3.0-server locales python3 python3-aiosmtpd openssl systemd
    msmtp redmine redmine-sqlite thin curl poppler-utils python3-openpyxl)
ZELT_PACOTES_DEMO=(xvfb xauth xdg-utils)

# Runs a command as root: directly when we are root, through sudo otherwise.
como_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

instalar_pacotes() {
    local faltando=()
    for pacote in "$@"; do
        dpkg-query -W -f='${Status}' "$pacote" 2>/dev/null | grep -q "install ok installed" ||
            faltando+=("$pacote")
    done
    if [ "${#faltando[@]}" -gt 0 ]; then
        echo ">> instalando: ${faltando[*]}"
        como_root apt-get update -q
        # Redmine's package would set up a system instance through dbconfig and ask about it;
        # the tests build their own instance (tools/redmine-teste.sh), so it is declined.
        printf '%s\n' "redmine redmine/instances/default/dbconfig-install boolean false" \
            "redmine redmine/dbconfig-install boolean false" | como_root debconf-set-selections
        como_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${faltando[@]}"
    fi
}
