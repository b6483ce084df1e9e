/*
 * Hosts a panel inside a private QDialog that the component creates and deletes, and shows it
 * modally on request. SetPanel moves the panel into the dialog and sizes the dialog. Executar
 * applies FormConfig as window flags, opacity, size limits and position right before exec(), so a
 * change to the settings takes effect on the next show. An event filter on the dialog passes close
 * requests and key presses to the callbacks, and the finished signal triggers OnClose.
 */
#include "widgets/TNvPanelForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace zelt {

TFormConfig TFormConfig::dialogoCentralizado(const QString& titulo)
{
    TFormConfig config;
    config.Caption = titulo;
    config.Position = Posicao::ScreenCenter;
    config.BorderStyle = Borda::Single;
    config.BorderIcons = SystemMenu;
    // An opacity of zero takes effect only when AlphaBlend is turned on, and this preset leaves it
    // off.
    config.AlphaBlendValue = 0;
    return config;
}

TNvPanelForm::TNvPanelForm(QObject* dono) : QObject(dono), m_form(new QDialog)
{
    // The dialog belongs to the application, not to the window that carries the panel.
    m_form->setObjectName(QStringLiteral("NvPanelForm_Form"));
    m_form->setLayout(new QVBoxLayout);
    m_form->layout()->setContentsMargins(0, 0, 0, 0);
    m_form->installEventFilter(this);
    // However the dialog ends (its buttons, the close box, Escape), the close handler runs once.
    connect(m_form, &QDialog::finished, this, [this] {
        if (OnClose)
            OnClose();
    });
}

TNvPanelForm::~TNvPanelForm()
{
    delete m_form;
}

void TNvPanelForm::SetPanel(QWidget* painel)
{
    m_panel = painel;
    if (!painel)
        return;
    painel->setObjectName(objectName() + QStringLiteral("_Panel"));
    // The dialog takes the panel's current size, or FormWidth x FormHeight when the panel has no
    // width yet.
    ajustarTamanho();
    // The panel never shows inside the window that carries it: it lives in the dialog.
    painel->setParent(m_form);
    m_form->layout()->addWidget(painel);
    // A widget that is reparented becomes hidden, so the panel is shown again explicitly.
    painel->show();
    // A panel destroyed before the component takes the component with it.
    connect(painel, &QObject::destroyed, this, [this] { deleteLater(); });
}

void TNvPanelForm::SetName(const QString& nome)
{
    setObjectName(nome);
    if (m_panel)
        m_panel->setObjectName(nome + QStringLiteral("_Panel"));
}

void TNvPanelForm::ajustarTamanho()
{
    if (!m_panel)
        return;
    // A panel narrower than 1 pixel falls back to FormWidth x FormHeight, which are 0 x 0 unless
    // set.
    const QSize tamanho = m_panel->width() < 1 ? QSize(FormWidth, FormHeight) : m_panel->size();
    m_form->resize(tamanho);
}

int TNvPanelForm::Executar()
{
    const TFormConfig& c = FormConfig;
    m_form->setWindowTitle(c.Caption);
    // CustomizeWindowHint turns off the default decorations, so only the hints added below appear.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (c.BorderIcons & TFormConfig::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (c.BorderIcons & TFormConfig::Minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    // Maximize is offered only with a sizeable border.
    if (c.BorderIcons & TFormConfig::Maximize && c.BorderStyle == TFormConfig::Borda::Sizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    // No border replaces every earlier flag, icons included; StayOnTop can still be added after
    // it.
    if (c.BorderStyle == TFormConfig::Borda::None)
        flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (c.FormStyle == TFormConfig::Estilo::StayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    m_form->setWindowFlags(flags);
    // AlphaBlendValue runs from 0 to 255 and maps onto opacity; for example, 128 gives about 0.5.
    m_form->setWindowOpacity(c.AlphaBlend ? c.AlphaBlendValue / 255.0 : 1.0);
    if (c.BorderStyle == TFormConfig::Borda::Sizeable) {
        m_form->setMinimumSize(0, 0);
        m_form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // A border that is not sizeable freezes the dialog at its current size.
        m_form->setFixedSize(m_form->size());
    }
    if (c.Position != TFormConfig::Posicao::DefaultPosOnly) {
        // OwnerFormCenter centres on the component's parent only when that parent is a widget;
        // otherwise, as with ScreenCenter, the dialog is centred on the primary screen's available
        // area.
        QWidget* referencia = c.Position == TFormConfig::Posicao::OwnerFormCenter
                                  ? qobject_cast<QWidget*>(parent())
                                  : nullptr;
        const QRect area = referencia ? referencia->frameGeometry()
                                      : QGuiApplication::primaryScreen()->availableGeometry();
        // Moving by the offset between the two centres puts the dialog's centre on the centre of
        // the area.
        m_form->move(area.center() - m_form->rect().center());
    }
    if (OnShow)
        OnShow();
    // exec() runs a local event loop and returns the code passed to done().
    return m_form->exec();
}

void TNvPanelForm::Fechar(int resultado)
{
    m_form->done(resultado);
}

bool TNvPanelForm::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_form) {
        if (evento->type() == QEvent::Close) {
            // When OnCloseQuery returns false, the close event is ignored and consumed, so the
            // dialog stays open.
            if (OnCloseQuery && !OnCloseQuery()) {
                evento->ignore();
                return true;
            }
        } else if (evento->type() == QEvent::KeyPress && OnKeyDown) {
            // The filter does not consume key presses, so after OnKeyDown sees them they still
            // reach the dialog.
            OnKeyDown(static_cast<QKeyEvent*>(evento));
        }
    }
    return QObject::eventFilter(objeto, evento);
}

} // namespace zelt
