#pragma once

#include <QString>

namespace zelt {

// The longest texts a LOG entry keeps; longer ones are cut, keeping their first characters.
inline constexpr int kTamanhoChaveLog = 30;
inline constexpr int kTamanhoTabelaLog = 25;
inline constexpr int kTamanhoCampoLog = 30;
inline constexpr int kTamanhoUsuarioLog = 20;
inline constexpr int kTamanhoValorLog = 100;

inline QString cortarLog(const QString& texto, int tamanho)
{
    return texto.left(tamanho);
}

// The statement both writers run.
inline QString instrucaoGravaLog()
{
    return QStringLiteral(
        "execute procedure GRAVALOG (:CHAVE, :ARQ, :CAMPO, :USUARIO, :DATA, :VRANT, :VRATU)");
}

} // namespace zelt
