/*
 * Reads stored report definitions from the REPORTS table and runs a definition's dataset SQL into
 * an in-memory table. Both lookups share lerLinha, which takes only the first matching row.
 */
#include "reports/CatalogoRelatorios.h"

#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "reportengine/ErroRelatorio.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zelt {

namespace {

std::optional<RelatorioArmazenado> lerLinha(QSqlQuery& q)
{
    if (!q.next())
        return std::nullopt;
    RelatorioArmazenado r;
    // Columns are read by position, so they follow the select list: file, order, description.
    r.definicao = q.value(0).toByteArray();
    r.ordem = q.value(1).toString();
    r.descricao = q.value(2).toString();
    return r;
}

} // namespace

std::optional<RelatorioArmazenado> relatorioPorCodigo(TCRSQLConnection& conexao, int codigo)
{
    QSqlQuery q = conexao.executar(
        QStringLiteral(
            "select ARQUIVO_RP, ORDEM_RP, DESCRICAO_RP from REPORTS where CODIGO_RP=:CODIGO"),
        {{QStringLiteral("CODIGO"), codigo}});
    return lerLinha(q);
}

std::optional<RelatorioArmazenado> relatorioPorNome(TCRSQLConnection& conexao, const QString& nome)
{
    // Backslashes become slashes first so the file name is found on any platform:
    // "C:\rel\Vendas.fr3" gives "Vendas.fr3".
    const QString arquivo = QFileInfo(QString(nome).replace(u'\\', u'/')).fileName();
    QSqlQuery q = conexao.executar(
        QStringLiteral(
            "select ARQUIVO_RP, ORDEM_RP, DESCRICAO_RP from REPORTS where NOMEARQUIVO_RP=:NOME"),
        {{QStringLiteral("NOME"), arquivo}});
    return lerLinha(q);
}

std::shared_ptr<TabelaMemoria> lerDadosDefinidos(TCRSQLConnection& conexao,
                                                 const DadosDefinidos& dados)
{
    QString sql = dados.sql.trimmed();
    // Trailing semicolons are stripped so "select 1;;" passes; any semicolon left after that gets
    // the text rejected.
    while (sql.endsWith(u';'))
        sql.chop(1);
    // The \b after the keyword keeps words such as "selection" from passing.
    static const QRegularExpression consulta(QStringLiteral("^(select|with)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!consulta.match(sql).hasMatch() || sql.contains(u';'))
        throw ErroRelatorio(
            QStringLiteral("Os dados \"%1\" do relatório devem ser uma única consulta SELECT.")
                .arg(dados.nome));
    QSqlQuery q;
    try {
        q = conexao.executar(sql);
    } catch (const ErroZelt& e) {
        throw ErroRelatorio(QStringLiteral("Os dados \"%1\" do relatório não puderam ser lidos: %2")
                                .arg(dados.nome, e.mensagem()));
    }
    QStringList campos;
    const QSqlRecord registro = q.record();
    for (int i = 0; i < registro.count(); ++i)
        campos << registro.fieldName(i);
    // Created open and filled like any other table; concluir() at the end makes existeLinha answer
    // false past the last row instead of waiting.
    auto tabela = std::make_shared<TabelaMemoria>(campos, false);
    while (q.next()) {
        std::vector<QVariant> linha(static_cast<size_t>(campos.size()));
        for (int i = 0; i < campos.size(); ++i)
            linha[size_t(i)] = q.value(i);
        tabela->adicionar(std::move(linha));
    }
    tabela->concluir();
    return tabela;
}

} // namespace zelt
