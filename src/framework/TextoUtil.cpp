#include "framework/TextoUtil.h"

#include "framework/Cp1252.h"

#include <QByteArray>
#include <QtGlobal>

namespace zelt {

namespace {

struct Troca
{
    char16_t m_de;
    const char* m_para;
};

// Applied in this order, the order the suite's other programs use, so both give the same text.
constexpr Troca kTrocas[] = {
    {u'\u00B0', "o"}, {u'\u00E1', "a"}, {u'\u00C1', "A"}, {u'\u00E2', "a"}, {u'\u00C2', "A"},
    {u'\u00E3', "a"}, {u'\u00C3', "A"}, {u'\u00E0', "a"}, {u'\u00C0', "A"}, {u'\u00E9', "e"},
    {u'\u00C9', "E"}, {u'\u00EA', "e"}, {u'\u00CA', "E"}, {u'\u00ED', "i"}, {u'\u00CD', "I"},
    {u'\u00F3', "o"}, {u'\u00D3', "O"}, {u'\u00F5', "o"}, {u'\u00D5', "O"}, {u'\u00F4', "o"},
    {u'\u00D4', "O"}, {u'\u00FA', "u"}, {u'\u00DA', "U"}, {u'\u00FC', "u"}, {u'\u00DC', "U"},
    {u'\u00E7', "c"}, {u'\u00C7', "C"}, {u'\u00BA', "o"}, {u'\u00AA', "a"}, {u'\u00A7', "Par."},
    {u'\u00B4', ""},
};

enum class Sentido
{
    Embaralhar,
    Desembaralhar
};

QString converter(const QString& texto, int chaveInicial, int multiplicador, int soma,
                  Sentido sentido)
{
    QByteArray bytes = paraCp1252(texto);
    // The suite counts the characters in 8 bits; see the header.
    const qsizetype tratados = bytes.size() & 0xFF;
    // Unsigned so that the 32-bit wrap-around is defined; only bits 8-15 reach the output.
    auto chave = static_cast<quint32>(chaveInicial);
    const auto mult = static_cast<quint32>(multiplicador);
    const auto add = static_cast<quint32>(soma);
    for (qsizetype i = 0; i < tratados; ++i) {
        const auto entrada = static_cast<quint8>(bytes[i]);
        const auto saida = static_cast<quint8>(entrada ^ ((chave >> 8) & 0xFFu));
        bytes[i] = static_cast<char>(saida);
        // The scrambled character drives the key in both directions.
        const quint32 embaralhado = sentido == Sentido::Desembaralhar ? entrada : saida;
        chave = (embaralhado + chave) * mult + add;
    }
    return deCp1252(bytes);
}

} // namespace

QString RemoverAcentos(const QString& texto)
{
    QString resultado = texto;
    for (const Troca& troca : kTrocas) {
        resultado.replace(QChar(troca.m_de), QLatin1String(troca.m_para));
    }
    return resultado;
}

QString DesembaralharTexto(const QString& texto, int chaveInicial, int multiplicador, int soma)
{
    return converter(texto, chaveInicial, multiplicador, soma, Sentido::Desembaralhar);
}

QString EmbaralharTexto(const QString& texto, int chaveInicial, int multiplicador, int soma)
{
    return converter(texto, chaveInicial, multiplicador, soma, Sentido::Embaralhar);
}

} // namespace zelt
