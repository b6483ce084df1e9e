#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace zelt {

// Runs a window's requests on a pool thread and their end on the window's thread, so that the
// window keeps repainting while the tracker answers. One piece of work at a time; the work must
// not touch widgets (it gets copies of what it needs). Going away waits for the work under way
// (its requests have time-outs), and its end is then dropped.
class TrabalhoFundo : public QObject
{
    Q_OBJECT
public:
    explicit TrabalhoFundo(QObject* dono);
    ~TrabalhoFundo() override;

    bool ocupado() const { return m_ocupado; }

    // `trabalho` on a worker; then `concluido` on this object's thread with the error's text
    // (empty on success).
    void executar(std::function<void()> trabalho,
                  std::function<void(const QString& erro)> concluido);

    // Runs `acao` on this object's thread (progress from the worker).
    void naJanela(std::function<void()> acao);

signals:
    void ocupadoMudou(bool ocupado);
    void terminou();

private:
    bool m_ocupado = false;
    QFuture<QString> m_futuro;
};

} // namespace zelt
