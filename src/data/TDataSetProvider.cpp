/*
 * Turns a change set, a TNvClientDataSet built by Delta, into INSERT, DELETE and UPDATE statements
 * against one table and runs them all in one transaction, or in a savepoint when the connection
 * already has a transaction open. ApplyUpdates picks the table with tabelaAlvo and splits the
 * fields into written ones (escrito) and WHERE keys. It then walks the delta from First to Eof. A
 * modified record arrives as two consecutive rows: the old version (NaoModificado), which gives
 * the WHERE, then the Modificado row, which gives the SET. Any exception undoes the whole set and
 * is raised again as EDatabaseError.
 */
#include "data/TDataSetProvider.h"

#include "data/TCRSQLConnection.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "data/firebird/FirebirdDriver.h"
#include "framework/Erros.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace zelt {

namespace {

// One fixed savepoint name is used to set, roll back to and release the savepoint when the
// caller's transaction is already open.
const QString kPontoSalvamento = QStringLiteral("ZELT_APPLY_UPDATES");

// Names Firebird stores (upper case, as columns and tables are reported) are quoted, which
// also keeps reserved words safe; names typed in lower case by code are left to Firebird's
// own upper-casing.
QString identificador(const QString& nome)
{
    // A plain name starts with a letter and continues with letters, digits, '_' or '$'. "cliente"
    // passes both tests and goes out unquoted, so Firebird upper-cases it. "CLIENTE" equals its
    // upper case, so it is quoted as "CLIENTE". "Nome Completo" fails the pattern and is quoted
    // exactly as typed.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (nome != nome.toUpper() && simples.match(nome).hasMatch())
        return nome;
    QString escapado = nome;
    // Doubling the embedded quotes keeps the name one quoted identifier: a"b becomes "a""b".
    escapado.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escapado + u'"';
}

// One statement and its positional values. The values must be listed in the same order as the ?
// markers appear in sql, because executar binds them one after another with addBindValue.
struct Instrucao
{
    QString sql;
    QVariantList valores;
};

// Prepares, binds and runs one statement. With exigirUmaLinha, the statement must touch exactly
// one row. Zero means the row was changed or deleted since it was read. More than one means the
// key cannot tell the rows apart. Both cases throw, and the catch in ApplyUpdates then undoes the
// whole set. tabela is used only in the messages.
void executar(QSqlDatabase& banco, const Instrucao& instrucao, bool exigirUmaLinha,
              const QString& tabela)
{
    QSqlQuery consulta(banco);
    if (!consulta.prepare(instrucao.sql))
        throw EDatabaseError(textoErro(consulta.lastError()));
    for (const QVariant& valor : instrucao.valores)
        consulta.addBindValue(valor);
    if (!consulta.exec())
        throw EDatabaseError(textoErro(consulta.lastError()));
    if (!exigirUmaLinha)
        return;
    // The count is the one the driver reports for the statement just run.
    const int afetadas = consulta.numRowsAffected();
    if (afetadas == 0)
        throw EDatabaseError(
            QStringLiteral("O registro não foi encontrado na tabela %1: foi alterado ou excluído "
                           "por outro usuário.")
                .arg(tabela));
    if (afetadas > 1)
        throw EDatabaseError(QStringLiteral("A alteração atingiria %1 registros da tabela %2, "
                                            "que não os distingue; nada foi gravado.")
                                 .arg(afetadas)
                                 .arg(tabela));
}

// Runs statements that take no parameters, namely the savepoint commands. Any failure is raised as
// EDatabaseError with the database's text.
void executarSimples(QSqlDatabase& banco, const QString& sql)
{
    QSqlQuery consulta(banco);
    if (!consulta.exec(sql))
        throw EDatabaseError(textoErro(consulta.lastError()));
}

// Memo, Blob and Float fields are left out when the WHERE is built from InWhere fields because no
// field is InKey. Every other kind takes part.
bool comparavel(const TCampo& campo)
{
    switch (campo.DataType()) {
    case TipoCampo::Memo:
    case TipoCampo::Blob:
    case TipoCampo::Float:
        return false;
    default:
        return true;
    }
}

} // namespace

// The provider keeps the query without owning it; dono is its QObject parent.
TDataSetProvider::TDataSetProvider(TNvSQLQuery* consulta, QObject* dono)
    : QObject(dono), m_consulta(consulta)
{
}

// A trimmed TableName wins. Otherwise the first field, in field order, that has an Origem decides,
// so fields of a joined table that come later never choose the target. The method throws when
// neither source gives a name.
QString TDataSetProvider::tabelaAlvo(const TNvClientDataSet& delta) const
{
    if (!m_tableName.trimmed().isEmpty())
        return m_tableName.trimmed();
    for (const TCampo* campo : delta.Fields())
        if (!campo->Origem().isEmpty())
            return campo->Origem();
    throw EDatabaseError(QStringLiteral(
        "Não foi possível determinar a tabela a atualizar: informe TableName do provider."));
}

// Hidden fields are never written. A field read from no table, such as an expression or a field
// made by code, is written only when TableName is set. Any other field must come from the target
// table, compared ignoring case.
bool TDataSetProvider::escrito(const TCampo& campo, const QString& tabela) const
{
    if (campo.ProviderFlags().testFlag(TProviderFlag::Hidden))
        return false;
    if (campo.Origem().isEmpty())
        return !m_tableName.trimmed().isEmpty();
    return campo.Origem().compare(tabela, Qt::CaseInsensitive) == 0;
}

int TDataSetProvider::ApplyUpdates(TNvClientDataSet& delta, int maxErros)
{
    // maxErros plays no part: the first failure raises, so a normal return is always 0.
    Q_UNUSED(maxErros);
    TCRSQLConnection* conexao = m_consulta->SQLConnection();
    if (!conexao)
        throw EDatabaseError(QStringLiteral("É necessário preencher a propriedade SQLConnection "
                                            "para utilizar o provider interno."));
    const QString tabela = tabelaAlvo(delta);
    const QString tabelaSql = identificador(tabela);
    const QList<TCampo*> campos = delta.Fields();

    QList<TCampo*> escritos;
    QList<TCampo*> chaves;
    for (TCampo* campo : campos) {
        if (!escrito(*campo, tabela))
            continue;
        escritos << campo;
        if (campo->ProviderFlags().testFlag(TProviderFlag::InKey))
            chaves << campo;
    }
    // When no written field is InKey, every written InWhere field of a comparable kind becomes
    // part of the row's identity.
    if (chaves.isEmpty())
        for (TCampo* campo : escritos)
            if (campo->ProviderFlags().testFlag(TProviderFlag::InWhere) && comparavel(*campo))
                chaves << campo;

    // WHERE from the record the delta is on (the old version, or the deleted row).
    const auto onde = [&](Instrucao& instrucao) {
        // The check runs only when a statement needs a WHERE, so a set holding only inserts works
        // without any key.
        if (chaves.isEmpty())
            throw EDatabaseError(
                QStringLiteral("Não há campos que identifiquem os registros da tabela %1: "
                               "informe os campos chave (KeyFields).")
                    .arg(tabela));
        QStringList condicoes;
        for (TCampo* campo : chaves) {
            // A NULL old value becomes "is null" with no bound value, because "= ?" with NULL
            // matches nothing. The value list therefore keeps only non-null keys, which keeps
            // markers and values aligned. Example: keys ID=7 and SERIE NULL give where "ID" = ?
            // and "SERIE" is null, with values [7].
            if (campo->IsNull()) {
                condicoes << identificador(campo->FieldName()) + QStringLiteral(" is null");
            } else {
                condicoes << identificador(campo->FieldName()) + QStringLiteral(" = ?");
                instrucao.valores << campo->Value();
            }
        }
        instrucao.sql += QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "));
    };

    // The connection is opened before its QSqlDatabase handle and driver are taken.
    conexao->Open();
    QSqlDatabase banco = conexao->banco();
    const auto* driver = qobject_cast<const FirebirdDriver*>(banco.driver());
    // An open caller transaction is only detected through the Firebird driver. With any other
    // driver this is false, and the provider begins its own transaction.
    const bool transacaoDoChamador = driver && driver->emTransacao();
    if (transacaoDoChamador)
        executarSimples(banco, QStringLiteral("savepoint ") + kPontoSalvamento);
    else if (!banco.transaction())
        throw EDatabaseError(textoErro(banco.lastError()));

    try {
        // Delta orders its rows by the order the changes were made, so the statements run in that
        // order too.
        delta.First();
        while (!delta.Eof()) {
            const StatusAtualizacao status = delta.UpdateStatus();
            if (status == StatusAtualizacao::Inserido) {
                QStringList colunas;
                Instrucao instrucao;
                for (TCampo* campo : escritos) {
                    // NULL fields and fields without InUpdate are left out, so column defaults and
                    // triggers fill them. Example: A=1, B NULL, C='x' gives insert into T (A, C)
                    // values (?, ?) with [1, 'x'].
                    if (!campo->ProviderFlags().testFlag(TProviderFlag::InUpdate) ||
                        campo->IsNull())
                        continue;
                    colunas << identificador(campo->FieldName());
                    instrucao.valores << campo->Value();
                }
                // When no column has a value, the row is inserted with DEFAULT VALUES.
                instrucao.sql = colunas.isEmpty()
                                    ? QStringLiteral("insert into %1 default values").arg(tabelaSql)
                                    : QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(tabelaSql, colunas.join(QStringLiteral(", ")),
                                               QStringList(colunas.size(), QStringLiteral("?"))
                                                   .join(QStringLiteral(", ")));
                // Inserts do not check the affected row count.
                executar(banco, instrucao, false, tabela);
            } else if (status == StatusAtualizacao::Excluido) {
                Instrucao instrucao{QStringLiteral("delete from ") + tabelaSql, {}};
                onde(instrucao);
                executar(banco, instrucao, true, tabela);
            } else if (status == StatusAtualizacao::NaoModificado) {
                // The old version: its WHERE; then the new version that follows: its SET.
                Instrucao condicao;
                // The WHERE is built while the delta still sits on the old version of the record.
                onde(condicao);
                delta.Next();
                // continue skips the Next at the bottom of the loop. A row that is not the
                // expected new version is therefore handled on its own in the next pass, instead
                // of being skipped.
                if (delta.Eof() || delta.UpdateStatus() != StatusAtualizacao::Modificado)
                    continue;
                QStringList atribuicoes;
                Instrucao instrucao;
                for (TCampo* campo : escritos) {
                    // Atribuido is false for fields the change left as they were, so only changed
                    // columns appear in the SET. A field changed to NULL is Atribuido and is set
                    // to NULL.
                    if (!campo->ProviderFlags().testFlag(TProviderFlag::InUpdate) ||
                        !campo->Atribuido())
                        continue;
                    atribuicoes << identificador(campo->FieldName()) + QStringLiteral(" = ?");
                    instrucao.valores << campo->Value();
                }
                // When no InUpdate field changed, no statement runs for this record, and its row
                // count is not checked.
                if (!atribuicoes.isEmpty()) {
                    instrucao.sql =
                        QStringLiteral("update %1 set %2%3")
                            .arg(tabelaSql, atribuicoes.join(QStringLiteral(", ")), condicao.sql);
                    // The SET values come before the WHERE values, matching the order of the ?
                    // markers in "update … set … where …".
                    instrucao.valores << condicao.valores;
                    executar(banco, instrucao, true, tabela);
                }
            }
            // Moves past the row just handled; for a modified record this is past its new version.
            delta.Next();
        }
    } catch (const std::exception& erro) {
        // Rolling back to the savepoint undoes only this set and leaves the caller's earlier work
        // alone. If that rollback fails too, its error is dropped so the original error is the one
        // raised.
        if (transacaoDoChamador) {
            try {
                executarSimples(banco, QStringLiteral("rollback to savepoint ") + kPontoSalvamento);
            } catch (const EDatabaseError&) {
                // The caller's transaction is in an unknown state; its owner must end it.
            }
        } else {
            banco.rollback();
        }
        // Every failure, whatever its exception type, reaches the caller as EDatabaseError.
        throw EDatabaseError(mensagemDeErro(erro));
    }
    if (transacaoDoChamador) {
        // ONLY releases just this savepoint, and the caller's transaction stays open for its owner
        // to commit.
        executarSimples(banco, QStringLiteral("release savepoint ") + kPontoSalvamento +
                                   QStringLiteral(" only"));
    } else if (!banco.commit()) {
        // The message is taken before the rollback, which could replace lastError.
        const QString mensagem = textoErro(banco.lastError());
        banco.rollback();
        throw EDatabaseError(mensagem);
    }
    return 0;
}

} // namespace zelt
