#pragma once

#include <QString>

namespace zelt {

class TCRSQLConnection;

// How a column is declared in the database, read from its system tables. The suite's databases
// were made by several programs over the years, so the same column may be declared differently
// from one installation to the next.
struct DeclaracaoColuna
{
    bool existe = false;
    QString conjunto;   // character set name; "NONE" when the column declares none
    int caracteres = 0; // declared length in characters (0 for a column that is not text)
    int bytes = 0;      // declared length in bytes

    // The value cut to the declared length, so that a long host name cannot fail an insert.
    QString cortar(const QString& valor) const
    {
        return caracteres > 0 ? valor.left(caracteres) : valor;
    }
};

DeclaracaoColuna lerDeclaracaoColuna(TCRSQLConnection& conexao, const QString& tabela,
                                     const QString& coluna);

} // namespace zelt
