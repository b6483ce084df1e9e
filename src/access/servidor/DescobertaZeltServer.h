#pragma once

#include "access/servidor/OuvinteUdp.h"

#include <QObject>
#include <QStringList>

namespace zelt {

// Data side of the search for the access server on the local network: listens for
// announcements and keeps the addresses of the first one that lists any. The waiting panel
// shows its label until servidoresListados(), then its list of servidores() with
// indicePreselecionado() selected; "Gravar" calls Gravar with the selected text.
class DescobertaZeltServer : public QObject
{
    Q_OBJECT
public:
    // True when [ZELTSERVER] HOST asks for the search ("?" with any blanks around it).
    static bool HostPedeDescoberta(const QString& host);

    explicit DescobertaZeltServer(quint16 porta = OuvinteUdp::kPortaPadrao,
                                  QObject* parent = nullptr);

    // Starts listening; false with mensagemErro() when the port cannot be bound.
    bool iniciar();
    const QString& mensagemErro() const { return m_ouvinte.mensagemErro(); }
    quint16 porta() const { return m_ouvinte.porta(); }

    // An announcement has arrived: show the list instead of the waiting text.
    bool listado() const { return m_listado; }
    const QStringList& servidores() const { return m_servidores; }
    int indicePreselecionado() const { return m_servidores.isEmpty() ? -1 : 0; }

    // Writes the chosen address (empty when none is selected) as [ZELTSERVER] HOST of
    // Parametros.ini. Raises EArquivoError when the file cannot be written.
    static void Gravar(const QString& servidorEscolhido);

    // What the listener hands over; public so that a datagram can be fed without a network.
    void tratarDatagrama(const QByteArray& datagrama);

signals:
    // Emitted for every announcement taken while the list was still empty.
    void servidoresListados();

private:
    OuvinteUdp m_ouvinte;
    bool m_listado = false;
    QStringList m_servidores;
};

} // namespace zelt
