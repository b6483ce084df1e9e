/*
 * Runs one job on a pool thread through QtConcurrent and reports its end on this object's thread:
 * executar sets the busy flag, starts the job and a watcher whose finished handler clears the
 * flag, calls concluido with the error text and emits terminou.
 */
#include "tickets/TrabalhoFundo.h"

#include "framework/Erros.h"

#include <QFutureWatcher>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace zelt {

TrabalhoFundo::TrabalhoFundo(QObject* dono) : QObject(dono) {}

TrabalhoFundo::~TrabalhoFundo()
{
    m_futuro.waitForFinished();
}

void TrabalhoFundo::executar(std::function<void()> trabalho,
                             std::function<void(const QString&)> concluido)
{
    m_ocupado = true;
    emit ocupadoMudou(true);
    auto* vigia = new QFutureWatcher<QString>(this);
    connect(vigia, &QFutureWatcher<QString>::finished, this, [this, vigia, concluido] {
        const QString erro = vigia->result();
        vigia->deleteLater();
        m_ocupado = false;
        emit ocupadoMudou(false);
        if (concluido)
            concluido(erro);
        emit terminou();
    });
    // A std::exception becomes its message, so the handler only sees a string, empty meaning
    // success.
    m_futuro = QtConcurrent::run([trabalho = std::move(trabalho)]() -> QString {
        try {
            trabalho();
            return {};
        } catch (const std::exception& e) {
            const QString texto = mensagemDeErro(e);
            return texto.isEmpty() ? QStringLiteral("Erro desconhecido.") : texto;
        }
    });
    // The future is attached after the connection so a quick finish is not missed.
    vigia->setFuture(m_futuro);
}

void TrabalhoFundo::naJanela(std::function<void()> acao)
{
    // A call still queued when this object goes is dropped with it.
    QMetaObject::invokeMethod(this, std::move(acao), Qt::QueuedConnection);
}

} // namespace zelt
