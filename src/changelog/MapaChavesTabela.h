#pragma once

#include <QList>
#include <QStringList>

namespace zelt {

// Key fields of the business tables, in the order their values form the CHAVE of a LOG entry.
struct ChavesTabela
{
    const char* tabela;
    QList<const char*> campos;
};

// The fixed map, first match wins.
const QList<ChavesTabela>& mapaChavesTabela();

} // namespace zelt
