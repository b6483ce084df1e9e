#include "access/servidor/AnuncioZeltServer.h"

#include "framework/Cp1252.h"

namespace zelt {

namespace {

// Lines as the suite's string lists read them: CR, LF or CR LF end a line, and a break at the
// very end makes no empty last line.
QStringList linhas(const QString& texto)
{
    QStringList resultado;
    qsizetype inicio = 0;
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        resultado << texto.mid(inicio, i - inicio);
        i += (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') ? 2 : 1;
        inicio = i;
    }
    if (inicio < texto.size())
        resultado << texto.mid(inicio);
    return resultado;
}

} // namespace

std::optional<QStringList> LerAnuncioZeltServer(QByteArrayView datagrama)
{
    if (!datagrama.startsWith(QByteArrayView("ZELTSERVER")))
        return std::nullopt;
    const QString texto = deCp1252(datagrama.toByteArray());
    const qsizetype aspa1 = texto.indexOf(u'"');
    const qsizetype aspa2 = aspa1 < 0 ? -1 : texto.indexOf(u'"', aspa1 + 1);
    if (aspa2 < 0)
        return QStringList();
    QString lista = texto.mid(aspa1 + 1, aspa2 - aspa1 - 1);
    const QString sufixo = texto.mid(aspa2 + 1);
    lista.replace(u'|', sufixo + QStringLiteral("\r\n"));
    return linhas(lista);
}

} // namespace zelt
