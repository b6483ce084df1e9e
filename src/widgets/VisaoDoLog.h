#pragma once

#include "widgets/DiagramadorDoLog.h"

#include <QAbstractScrollArea>
#include <QRawFont>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace zelt {

// A read-only log whose text is laid out off the window's thread. The window's thread only keeps
// the lines, hands them to a DiagramadorDoLog and draws the rows in sight from the glyphs it
// gets back, so adding lines costs it the same whatever they hold and however busy the machine
// is, and a repaint costs at most a screenful of rows. Long lines wrap at the width of the view.
// Lines not laid out yet are not shown; after a change of width a line shows its former layout
// until its new one comes.
//
// Selection is by whole lines (click, shift-click or drag, Ctrl+A), copied with Ctrl+C or the
// context menu.
class VisaoDoLog : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit VisaoDoLog(QWidget* dono = nullptr);
    ~VisaoDoLog() override;

    // The text as new lines at the end: each line break starts another.
    void appendPlainText(const QString& texto);
    // What a tool writes: whole lines, each ended by a line break; a last line without one is
    // taken as it is.
    void acrescentarLinhas(const QString& texto);
    void setPlainText(const QString& texto);
    void clear();

    QString toPlainText() const;
    int quantidadeLinhas() const { return int(m_linhas.size()); }
    QString ultimaLinha() const;
    // Every line is shown, laid out at the view's present width and font.
    bool emDia() const;

    QString textoSelecionado() const;
    void selectAll();
    void copy() const;

signals:
    // Lines were added at the end (before they are laid out).
    void linhasAcrescentadas();
    // Laid-out lines came back and are shown.
    void linhasDispostas();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    struct Linha
    {
        QString texto;
        LinhaDisposta disposta; // of the present width and font, or of a former one
    };

    // The font's raw form, its description for the laying-out thread and its row height.
    void tomarFonte();
    void adicionar(QStringList linhas);
    void pedirDisposicao(int primeira);
    void redisporTudo();
    void receber(quint64 geracao, int primeira, const QList<zelt::LinhaDisposta>& linhas);
    void recontar(int desde);
    void ajustarBarra(bool seguirFim);
    qreal larguraTexto() const;
    int fileirasVisiveis() const;
    int linhaEm(int y) const;
    int linhaDaFileira(int fileira) const;
    bool selecionada(int linha) const;

    static constexpr int kMargem = 4;           // as a plain text view's document margin
    static constexpr int kLinhasPorPedido = 64; // lines come back in parts of this size

    std::vector<Linha> m_linhas;
    // Layouts come back in the order they were asked for, so both sets of lines are prefixes.
    int m_exibidas = 0;              // lines [0, m_exibidas) have a layout and are shown
    int m_emDiaAte = 0;              // lines [0, m_emDiaAte) are laid out at this width and font
    std::vector<int> m_acumulado{0}; // rows before each shown line, and in all at the end
    int m_pedidas = 0;               // lines [0, m_pedidas) were sent to be laid out
    int m_alturaFileira = 1;
    QRawFont m_fonteCrua;
    QString m_descricaoFonte;
    qreal m_largura = -1;
    int m_ancora = -1, m_ponta = -1; // the selection: lines between these, both ends in

    std::shared_ptr<std::atomic<quint64>> m_geracao;
    QThread m_threadDiagramacao;
    DiagramadorDoLog* m_diagramador;
};

} // namespace zelt
