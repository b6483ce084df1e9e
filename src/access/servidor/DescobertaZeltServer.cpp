/*
 * Searches for the access server by forwarding each datagram of its UDP listener to
 * tratarDatagrama, which keeps the first decodable announcement and signals it; Gravar stores the
 * operator's choice in the parameters file.
 */
#include "access/servidor/DescobertaZeltServer.h"

#include "access/servidor/AnuncioZeltServer.h"
#include "config/ArquivoIni.h"
#include "config/TSistema.h"

namespace zelt {

bool DescobertaZeltServer::HostPedeDescoberta(const QString& host)
{
    return host.trimmed() == QStringLiteral("?");
}

DescobertaZeltServer::DescobertaZeltServer(quint16 porta, QObject* parent)
    : QObject(parent), m_ouvinte(porta)
{
    connect(&m_ouvinte, &OuvinteUdp::datagramaRecebido, this,
            &DescobertaZeltServer::tratarDatagrama);
}

bool DescobertaZeltServer::iniciar()
{
    return m_ouvinte.iniciar();
}

void DescobertaZeltServer::Gravar(const QString& servidorEscolhido)
{
    ArquivoIni ini(TSistema::caminhoParametrosIni());
    ini.gravarTexto(QStringLiteral("ZELTSERVER"), QStringLiteral("HOST"), servidorEscolhido);
}

void DescobertaZeltServer::tratarDatagrama(const QByteArray& datagrama)
{
    // Once one server is listed the operator is choosing: later announcements would only move
    // the list under the mouse.
    if (!m_servidores.isEmpty())
        return;
    std::optional<QStringList> servidores = LerAnuncioZeltServer(datagrama);
    if (!servidores)
        return;
    // An announcement that parses to an empty list still sets listado and emits, but leaves
    // m_servidores empty, so a later one can still fill it.
    m_listado = true;
    m_servidores = std::move(*servidores);
    emit servidoresListados();
}

} // namespace zelt
