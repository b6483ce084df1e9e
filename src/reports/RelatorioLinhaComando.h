#pragma once

#include <QStringList>

#include <cstdio>

namespace zelt {

// zelt_relatorio --codigo N [--pdf ARQ | --csv ARQ | --xlsx ARQ | --texto ARQ | --html ARQ]
// Renders a stored report against the main database of the installation (ZELT_HOME), its
// datasets filled by the SQL the definition holds. Exit 0 on success; 2 for a wrong command
// line; 1 for anything else, with the reason on the error output.
int executarRelatorioLinhaComando(const QStringList& argumentos, std::FILE* saida, std::FILE* erro);

} // namespace zelt
