#pragma once

#include "reportengine/Definicao.h"
#include "reportengine/TabelaMemoria.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zelt {

class TCRSQLConnection;

// A stored report definition (REPORTS.ARQUIVO_RP) and its row's description and order.
struct RelatorioArmazenado
{
    QByteArray definicao;
    QString descricao;
    QString ordem;
};

// By code; none when there is no such row.
std::optional<RelatorioArmazenado> relatorioPorCodigo(TCRSQLConnection& conexao, int codigo);
// By NOMEARQUIVO_RP (the file-name part of nome); none when there is no such row.
std::optional<RelatorioArmazenado> relatorioPorNome(TCRSQLConnection& conexao, const QString& nome);

// Runs the SQL a definition holds for one of its datasets. Only a single SELECT (or WITH) is
// accepted: the text comes from the database, not from this program. Raises ErroRelatorio.
std::shared_ptr<TabelaMemoria> lerDadosDefinidos(TCRSQLConnection& conexao,
                                                 const DadosDefinidos& dados);

} // namespace zelt
