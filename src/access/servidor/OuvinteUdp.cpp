/*
 * Receives UDP announcements on a thread of its own and hands them to the owner's thread. iniciar
 * creates the thread, moves a ReceptorUdp onto it and binds the socket there while waiting; each
 * datagram read raises the shared pending count and is queued to entregar, which lowers it and
 * emits. parar deletes the receiver on its thread before stopping and joining that thread.
 */
#include "access/servidor/OuvinteUdp.h"

#include <QThread>
#include <QUdpSocket>
#include <algorithm>
#include <functional>

namespace zelt {

// Owns the socket on the listener's thread.
class ReceptorUdp : public QObject
{
public:
    using Entrega = std::function<void(const QByteArray&)>;

    ReceptorUdp(std::shared_ptr<std::atomic<int>> pendentes, Entrega entrega)
        : m_pendentes(std::move(pendentes)), m_entrega(std::move(entrega))
    {
    }

    bool abrir(quint16 porta, quint16& portaLigada, QString& erro)
    {
        m_socket = new QUdpSocket(this);
        // ShareAddress with ReuseAddressHint lets other local listeners bind the same port.
        if (!m_socket->bind(QHostAddress::Any, porta,
                            QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            erro = m_socket->errorString();
            delete m_socket;
            m_socket = nullptr;
            return false;
        }
        // With port 0 this is the port the system chose.
        portaLigada = m_socket->localPort();
        QObject::connect(m_socket, &QUdpSocket::readyRead, this, [this] { ler(); });
        return true;
    }

private:
    void ler()
    {
        while (m_socket->hasPendingDatagrams()) {
            const qint64 tamanho = m_socket->pendingDatagramSize();
            // A datagram larger than the buffer is cut to 65536 bytes when read.
            QByteArray dados(qsizetype(std::clamp<qint64>(tamanho, 0, 65536)), Qt::Uninitialized);
            const qint64 lidos = m_socket->readDatagram(dados.data(), dados.size());
            if (lidos < 0)
                continue;
            dados.resize(lidos);
            // The datagram has already been read, so it leaves the socket's queue even when
            // dropped; the count is undone so that the check stays exact.
            if (m_pendentes->fetch_add(1) >= OuvinteUdp::kMaximoPendentes) {
                m_pendentes->fetch_sub(1);
                continue;
            }
            m_entrega(dados);
        }
    }

    // Shared with the listener so the count outlives either side while deliveries are queued.
    std::shared_ptr<std::atomic<int>> m_pendentes;
    Entrega m_entrega;
    QUdpSocket* m_socket = nullptr;
};

OuvinteUdp::OuvinteUdp(quint16 porta, QObject* parent)
    : QObject(parent), m_porta(porta), m_pendentes(std::make_shared<std::atomic<int>>(0))
{
}

OuvinteUdp::~OuvinteUdp()
{
    parar();
}

bool OuvinteUdp::iniciar()
{
    if (m_ativo)
        return true;
    m_erro.clear();
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("OuvinteUdp"));
    // Queued onto this object's thread; Qt drops the call if this object is gone by then.
    m_receptor = new ReceptorUdp(m_pendentes, [this](const QByteArray& dados) {
        QMetaObject::invokeMethod(
            this, [this, dados] { entregar(dados); }, Qt::QueuedConnection);
    });
    m_receptor->moveToThread(m_thread.get());
    m_thread->start();

    bool ligado = false;
    quint16 portaLigada = 0;
    QString erro;
    ReceptorUdp* receptor = m_receptor;
    const quint16 porta = m_porta;
    // Blocks until the bind has run on the listener's thread, so ligado, portaLigada and erro,
    // captured by reference, are filled before they are read.
    QMetaObject::invokeMethod(
        receptor, [&] { ligado = receptor->abrir(porta, portaLigada, erro); },
        Qt::BlockingQueuedConnection);
    if (!ligado) {
        m_erro = QStringLiteral("Não foi possível escutar a porta UDP %1: %2").arg(porta).arg(erro);
        // Also removes the thread and receiver left by the failed attempt, so iniciar can be tried
        // again.
        parar();
        return false;
    }
    m_porta = portaLigada;
    m_ativo = true;
    return true;
}

void OuvinteUdp::parar()
{
    if (!m_thread)
        return;
    ReceptorUdp* receptor = m_receptor;
    // The socket belongs to the listener's thread, so the receiver is deleted there, and the call
    // waits for that before the thread is told to quit.
    QMetaObject::invokeMethod(
        receptor, [receptor] { delete receptor; }, Qt::BlockingQueuedConnection);
    m_receptor = nullptr;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_ativo = false;
}

void OuvinteUdp::entregar(const QByteArray& dados)
{
    // Lowered before emitting, so the slot is free again even if a handler takes long.
    m_pendentes->fetch_sub(1);
    emit datagramaRecebido(dados);
}

} // namespace zelt
