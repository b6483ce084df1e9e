/*
 * Reads tracker and service answers defensively and writes single JSON string literals.
 * lerObjetoJson is the one function here that throws. The value readers turn any unexpected type
 * into empty text, an empty container or 0, so callers can chain objetoJson and value() without
 * checks. errosDoServidor builds the operator-facing error text from whichever error members the
 * body holds.
 */
#include "tickets/JsonTicket.h"

#include <climits>

#include "tickets/ErroTicket.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <cmath>

namespace zelt {

QJsonObject lerObjetoJson(const QByteArray& corpo, const QString& legenda)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    // An empty body, a top-level array or a parse error all fail here.
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw ErroTicket(QStringLiteral("Resposta inválida do servidor - %1.").arg(legenda));
    return doc.object();
}

QString textoJson(const QJsonValue& valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble()) {
        const double d = valor.toDouble();
        // Whole numbers below 9e15 are within a double's exact integer range and print without an
        // exponent: 12345678.0 gives "12345678", where QString::number(double) would give
        // "1.23457e+07".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d);
    }
    // Booleans, null, arrays and objects read as empty text.
    return {};
}

int idJson(const QJsonValue& valor)
{
    const qint64 n = inteiroJson(valor);
    // Zero, negatives and values above INT_MAX read as 0, e.g. "17" gives 17 and -3 gives 0.
    return n > 0 && n <= INT_MAX ? int(n) : 0;
}

qint64 inteiroJson(const QJsonValue& valor)
{
    if (valor.isDouble()) {
        const double d = valor.toDouble();
        // Fractional, infinite or very large numbers give 0, e.g. 2.5 reads as 0.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return qint64(d);
        return 0;
    }
    if (valor.isString()) {
        bool ok = false;
        // Text is trimmed first, so " 42 " reads as 42, while "42a" fails to convert and reads as
        // 0.
        const qint64 n = valor.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

QJsonObject objetoJson(const QJsonValue& valor)
{
    return valor.isObject() ? valor.toObject() : QJsonObject();
}

QJsonArray listaJson(const QJsonValue& valor)
{
    return valor.isArray() ? valor.toArray() : QJsonArray();
}

QString errosDoServidor(const QByteArray& corpo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    if (!doc.isObject())
        return {};
    const QJsonObject raiz = doc.object();
    QStringList linhas;
    const QJsonValue erros = raiz.value(QStringLiteral("errors"));
    if (erros.isArray()) {
        for (const QJsonValue& e : erros.toArray()) {
            // Redmine sends texts; some versions send [field, text] pairs.
            if (e.isArray()) {
                QStringList partes;
                for (const QJsonValue& p : e.toArray())
                    partes << textoJson(p);
                // A pair such as ["subject", "cannot be blank"] becomes the single line "subject
                // cannot be blank".
                linhas << partes.join(QLatin1Char(' '));
            } else if (!textoJson(e).isEmpty()) {
                linhas << textoJson(e);
            }
        }
    } else if (!textoJson(erros).isEmpty()) {
        linhas << textoJson(erros);
    }
    // The fallbacks are tried in this order only while no line has been found, so at most one is
    // used, and only when errors gave nothing.
    for (const char* membro : {"error_description", "error", "message"}) {
        if (!linhas.isEmpty())
            break;
        const QString t = textoJson(raiz.value(QLatin1String(membro)));
        if (!t.isEmpty())
            linhas << t;
    }
    // Lines are separated by a lone CR, as in the rest of the ticket texts.
    return linhas.join(QLatin1Char('\r'));
}

QByteArray literalJson(const QString& texto)
{
    // Serialising a one-element array lets Qt do the escaping; the compact output is ["..."], and
    // dropping its first and last bytes leaves just the quoted literal.
    QByteArray lista = QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact);
    return lista.mid(1, lista.size() - 2);
}

} // namespace zelt
