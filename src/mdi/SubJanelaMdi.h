#pragma once

#include <QMdiSubWindow>

namespace zelt {

class TfMdiChild;

// The frame of a working window inside the main window. Minimising it does not shrink it to an
// icon: the window hands itself over to its tile instead.
class SubJanelaMdi : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit SubJanelaMdi(TfMdiChild* janela);

protected:
    void changeEvent(QEvent* evento) override;

private:
    TfMdiChild* m_janela;
};

} // namespace zelt
