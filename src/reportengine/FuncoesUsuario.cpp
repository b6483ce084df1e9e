/*
 * Keeps the functions a program declares for the report script, accepting a declaration only when
 * a script name can be read from it.
 */
#include "reportengine/FuncoesUsuario.h"

#include "reportengine/ErroRelatorio.h"

#include <QRegularExpression>

namespace zelt {

QString FuncoesUsuario::nomeDe(const QString& declaracao)
{
    // Matches optional spaces, "function" in any case, an identifier and "("; anything else yields
    // an empty name, which registrar rejects.
    static const QRegularExpression padrao(
        QStringLiteral("^\\s*function\\s+([A-Za-z_]\\w*)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = padrao.match(declaracao);
    return m.hasMatch() ? m.captured(1) : QString();
}

void FuncoesUsuario::registrar(const QString& declaracao, const QString& descricao,
                               const QString& categoria)
{
    if (nomeDe(declaracao).isEmpty())
        throw ErroRelatorio(QStringLiteral("Declaração de função inválida: %1").arg(declaracao));
    m_funcoes.append(FuncaoUsuario{categoria, declaracao, descricao});
}

} // namespace zelt
