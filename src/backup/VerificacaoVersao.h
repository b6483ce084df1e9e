#pragma once

#include <QString>

namespace zelt {

// The Firebird client library in use must be of the server's version: only the first three
// characters of each ("3.0") are compared.
class VerificacaoVersao
{
public:
    static QString curta(const QString& versao) { return versao.left(3); }
    static bool compativel(const QString& local, const QString& servidor);
    // The text of the error dialog that stops a run when they differ.
    static QString mensagem(const QString& local, const QString& servidor);
};

} // namespace zelt
