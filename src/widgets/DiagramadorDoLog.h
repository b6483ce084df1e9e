#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace zelt {

// One line of the log as drawn at one width: the rows it wraps into, each as the glyphs of the
// view's font and where they go, relative to the row's top left corner.
struct LinhaDisposta
{
    struct Fileira
    {
        QList<quint32> glifos;
        QList<QPointF> posicoes;
        // The row needs a glyph of another font (the view's font lacks a character): it is drawn
        // from its text, on the window's thread, instead of from these glyphs.
        bool outraFonte = false;
        int inicio = 0; // the row's part of the line's text
        int tamanho = 0;
    };
    QList<Fileira> fileiras; // never empty: an empty line is one empty row
};

// Lays out the log's lines on a thread of its own. On a machine kept busy by the tools, laying
// out one line of text on the window's thread now and then took tens of milliseconds; here it
// costs the window's thread nothing. A request names its generation: once the view moves on (a
// new width, a new font, a cleared log), the rest of an older request is skipped.
class DiagramadorDoLog : public QObject
{
    Q_OBJECT
public:
    explicit DiagramadorDoLog(std::shared_ptr<const std::atomic<quint64>> geracaoAtual)
        : m_geracaoAtual(std::move(geracaoAtual))
    {
    }

    // Lays out textos, lines primeira, primeira + 1, ... of the view, each wrapping at word
    // boundaries (anywhere in a word wider than a row) at most largura wide, and emits disposto.
    // The font comes as its description: a QFont shared with the window's thread would have its
    // cached engine replaced by this thread's.
    void dispor(quint64 geracao, const QString& fonte, qreal largura, int primeira,
                const QStringList& textos);

signals:
    // The layouts of lines primeira, primeira + 1, ... of the request.
    void disposto(quint64 geracao, int primeira, const QList<zelt::LinhaDisposta>& linhas);

private:
    std::shared_ptr<const std::atomic<quint64>> m_geracaoAtual;
    // The font of the last request, made once: a burst of the tool's lines is a request.
    QString m_descricaoFonte;
    QFont m_fonte;
    QRawFont m_daVisao;
};

} // namespace zelt

Q_DECLARE_METATYPE(zelt::LinhaDisposta)
