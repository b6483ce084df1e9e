#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace zelt {

class ReceptorUdp;

// Listens for the access server's announcements: binds a UDP port on all local addresses,
// receives on a thread of its own and hands every datagram to the thread that owns this object
// (the user-interface thread) through the queued signal datagramaRecebido. It never sends.
// At most kMaximoPendentes datagrams wait for the owner's thread at a time; more are dropped, so
// a flood cannot fill memory while the window is busy.
class OuvinteUdp : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPortaPadrao = 9733;
    static constexpr int kMaximoPendentes = 64;

    // Port 0 lets the system choose one (tests); porta() tells which after iniciar().
    explicit OuvinteUdp(quint16 porta = kPortaPadrao, QObject* parent = nullptr);
    ~OuvinteUdp() override;

    // Binds and starts receiving; false with mensagemErro() when the port cannot be bound.
    bool iniciar();
    void parar();
    bool ativo() const { return m_ativo; }
    quint16 porta() const { return m_porta; }
    const QString& mensagemErro() const { return m_erro; }

signals:
    void datagramaRecebido(const QByteArray& dados);

private:
    void entregar(const QByteArray& dados);

    quint16 m_porta;
    bool m_ativo = false;
    QString m_erro;
    std::unique_ptr<QThread> m_thread;
    ReceptorUdp* m_receptor = nullptr; // lives on m_thread
    std::shared_ptr<std::atomic<int>> m_pendentes;
};

} // namespace zelt
