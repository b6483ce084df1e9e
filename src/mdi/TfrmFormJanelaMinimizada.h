#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;
class QMdiSubWindow;

namespace zelt {

class TfMdiChild;

// The tile that stands in for a minimised working window, in a column at the top-left corner
// of the main window. Clicking it brings the window back as it was.
class TfrmFormJanelaMinimizada : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmFormJanelaMinimizada(TfMdiChild* janela);
    ~TfrmFormJanelaMinimizada() override;

    QPointer<TfMdiChild> JanelaOriginal;
    QRect PosicaoOriginal;

    const QString& Legenda() const { return m_legenda; }
    void DefinirLegenda(const QString& texto);
    bool Realcado() const { return m_realcado; }

    void Mostrar();
    void RestaurarJanela();
    // Closes without the F4 check (the window it stands for is going away).
    void fecharSemPerguntar();

    // The legend colours of the two looks.
    static QColor corNormal() { return QColor(65, 131, 251); }
    static QColor corRealcada() { return QColor(8, 92, 246); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;

private:
    void realcar(bool ligar);
    bool FormCloseQuery();

    QString m_legenda;
    bool m_realcado = false;
    bool m_restaurando = false;
    QPixmap m_figuraNormal;
    QPixmap m_figuraRealcada;
    QLabel* m_imgFundo;
    QLabel* m_lbLegenda;
    QLabel* m_nvImage1;
    QLabel* m_imgTrigger;
    QMdiSubWindow* m_sub = nullptr;
};

// Whether F4 is held down right now (tracked from the key events the application sees).
bool teclaF4Pressionada();

} // namespace zelt
