/*
 * Reads one column's character set and declared lengths from Firebird's system tables through a
 * query with bound names. When the table or column is not found, it returns a default
 * DeclaracaoColuna with existe false and zero lengths.
 */
#include "access/login/DeclaracaoColuna.h"

#include "data/TCRSQLConnection.h"

#include <QSqlQuery>
#include <QVariant>

namespace zelt {

DeclaracaoColuna lerDeclaracaoColuna(TCRSQLConnection& conexao, const QString& tabela,
                                     const QString& coluna)
{
    QSqlQuery q = conexao.executar(
        QStringLiteral(
            "select coalesce(cs.RDB$CHARACTER_SET_NAME, 'NONE'), f.RDB$CHARACTER_LENGTH, "
            "f.RDB$FIELD_LENGTH, cs.RDB$BYTES_PER_CHARACTER\n"
            "from RDB$RELATION_FIELDS rf\n"
            "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE\n"
            "left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID\n"
            "where rf.RDB$RELATION_NAME = :TABELA and rf.RDB$FIELD_NAME = :COLUNA"),
        {{QStringLiteral("TABELA"), tabela.toUpper()},
         {QStringLiteral("COLUNA"), coluna.toUpper()}});
    DeclaracaoColuna declaracao;
    if (!q.next())
        return declaracao;
    declaracao.existe = true;
    // Trimmed and upper-cased so that callers can compare it directly with names such as "OCTETS".
    declaracao.conjunto = q.value(0).toString().trimmed().toUpper();
    declaracao.bytes = q.value(2).toInt();
    // Databases from old servers may leave the length in characters empty.
    const int porCaractere = qMax(1, q.value(3).toInt());
    // Example: a 40-byte UTF8 column with 4 bytes per character and an empty character length
    // gives 40 / 4 = 10. A missing character set gives 0 bytes per character, which counts as 1.
    declaracao.caracteres =
        q.value(1).isNull() ? declaracao.bytes / porCaractere : q.value(1).toInt();
    return declaracao;
}

} // namespace zelt
