#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QKeyEvent;
class QWidget;
#include <QWidget>

namespace zelt {

// Settings applied to the dialog of a TNvPanelForm each time it is shown.
struct TFormConfig
{
    enum class Estilo
    {
        Normal,
        StayOnTop
    };
    enum class Posicao
    {
        DefaultPosOnly,
        ScreenCenter,
        OwnerFormCenter
    };
    enum class Borda
    {
        Sizeable,
        Single,
        Dialog,
        None
    };
    enum Icone
    {
        SystemMenu = 1,
        Minimize = 2,
        Maximize = 4
    };

    QString Caption = QStringLiteral("NvPanelForm");
    bool AlphaBlend = false;
    int AlphaBlendValue = 255;
    int BorderIcons = SystemMenu | Minimize | Maximize;
    bool TransparentColor = false;
    QColor TransparentColorValue; // the system's button-face colour when invalid
    bool Ctl3D = true;
    Estilo FormStyle = Estilo::Normal;
    Posicao Position = Posicao::DefaultPosOnly;
    Borda BorderStyle = Borda::Sizeable;

    // The settings the ticket windows use for their small dialogs.
    static TFormConfig dialogoCentralizado(const QString& titulo);
};

// Shows a panel of a window as a modal dialog, so that a window can carry its small dialogs as
// hidden panels of its own. The panel moves into the component's own (hidden) dialog.
class TNvPanelForm : public QObject
{
    Q_OBJECT
public:
    explicit TNvPanelForm(QObject* dono = nullptr);
    ~TNvPanelForm() override;

    int FormWidth = 0;
    int FormHeight = 0;
    TFormConfig FormConfig;
    bool KeyPreview = false;

    QWidget* Panel() const { return m_panel; }
    void SetPanel(QWidget* painel);
    // Renames the component and its panel (name + "_Panel").
    void SetName(const QString& nome);

    // Shows the panel as a modal dialog; returns when the dialog closes.
    int Executar();
    // Closes the dialog (the panel's own buttons call this).
    void Fechar(int resultado = 0);

    QDialog* Form() const { return m_form; }

    std::function<void()> OnShow;
    std::function<void()> OnClose;
    std::function<bool()> OnCloseQuery; // false keeps the dialog open
    std::function<void(QKeyEvent*)> OnKeyDown;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ajustarTamanho();

    QPointer<QWidget> m_panel;
    QDialog* m_form;
};

} // namespace zelt
