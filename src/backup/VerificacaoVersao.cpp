/*
 * Compares the local client library's version with the server's by their first three characters
 * and builds the dialog text that shows both shortened versions: "3.0.10" and "3.0.7" are
 * compatible.
 */
#include "backup/VerificacaoVersao.h"

namespace zelt {

bool VerificacaoVersao::compativel(const QString& local, const QString& servidor)
{
    return curta(local) == curta(servidor);
}

QString VerificacaoVersao::mensagem(const QString& local, const QString& servidor)
{
    return QStringLiteral("Problema com a versão das DLLs.\n\nFBClient Servidor: ") +
           curta(servidor) + QStringLiteral("\nFBClient Local: ") + curta(local) +
           QStringLiteral("\n\nEntre em contato com o suporte técnico para atualização");
}

} // namespace zelt
