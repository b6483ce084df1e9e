#pragma once

#include <QColor>
#include <QWidget>

namespace zelt {

// A round indicator lamp: lime green when on, red when off.
class Lampada : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ligada READ ligada WRITE setLigada)
public:
    explicit Lampada(QWidget* pai = nullptr);

    bool ligada() const { return m_ligada; }
    void setLigada(bool ligada);
    // The colour of the present state.
    QColor cor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    bool m_ligada = false;
};

} // namespace zelt
