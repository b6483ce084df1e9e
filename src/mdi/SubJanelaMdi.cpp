#include "mdi/SubJanelaMdi.h"

#include "mdi/TfMdiChild.h"
#include "mdi/TfrmFormJanelaMinimizada.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace zelt {

SubJanelaMdi::SubJanelaMdi(TfMdiChild* janela) : m_janela(janela) {}

void SubJanelaMdi::changeEvent(QEvent* evento)
{
    QMdiSubWindow::changeEvent(evento);
    if (evento->type() == QEvent::WindowStateChange && isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        QPointer<TfMdiChild> janela = m_janela;
        // Outside the state change itself, so that hiding the frame does not re-enter it.
        QTimer::singleShot(0, this, [janela] {
            if (janela)
                janela->Minimizar();
        });
    }
}

} // namespace zelt
