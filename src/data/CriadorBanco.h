#pragma once

#include <QString>
#include <QStringList>

namespace zelt {

// Creates a Firebird database and runs the schema scripts of db/ on it with the server's isql
// tool. Used by the installation set-up and by the tests, so that both build the same schema.
struct OpcoesCriacaoBanco
{
    QString usuario = QStringLiteral("SYSDBA");
    QString senha; // empty: embedded engine, no check
    QString conjuntoCaracteres = QStringLiteral("WIN1252");
    int tamanhoPagina = 8192;
};

// Path of isql-fb (Debian's name) or isql; empty when neither is on PATH.
QString localizarIsql();

// Creates the database at caminho (a file path, or host:path for a server) and runs each script
// in order. An existing file is never overwritten: that is an error. Raises EDatabaseError with
// the tool's message on any failure.
void criarBancoDeScripts(const QString& caminho, const QStringList& scripts,
                         const OpcoesCriacaoBanco& opcoes = {});

} // namespace zelt
