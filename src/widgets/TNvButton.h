#pragma once

#include "widgets/TNvImageList.h"

#include "widgets/LayoutBotao.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QString>

namespace zelt {

class TNvImageList;

// Push button that names the action it performs ("GRAVAR", "FECHAR", ...) and shows the picture
// of that action from a shared image list; when disabled the picture is greyed. Without an image
// list it shows its own Icon, and without either it is a plain QPushButton (whose icon() stands
// in for the bitmap button's glyph).
class TNvButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TNvButton(QWidget* pai = nullptr);
    TNvButton(const QString& caption, TNvImageList* lista, const QString& acao,
              QWidget* pai = nullptr);
    ~TNvButton() override;

    // Upper-cased when the list has an item of that name; otherwise kept as given, without
    // picture.
    const QString& Action() const { return m_action; }
    void SetAction(const QString& acao);

    TNvImageList* ImageList() const { return m_imageList; }
    void SetImageList(TNvImageList* lista);

    // Picture by position, used only when no action name resolves. An index whose item has an
    // action name turns into that Action (and ImageIndex goes back to -1).
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int indice);

    // Own picture, used when no image list is set.
    const QImage& Icon() const { return m_icon; }
    void SetIcon(const QImage& imagem);

    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    int Margin() const { return m_margin; }
    void SetMargin(int margem);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int espacamento);

    // The picture the button shows in its present state (greyed when disabled); null when none.
    QImage ImagemAtual() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    bool desenhoProprio() const;
    QSize areaImagem() const;
    QSize tamanhoTexto() const;
    void alterado();

    QString m_action;
    QPointer<TNvImageList> m_imageList;
    int m_imageIndex = -1;
    QImage m_icon;
    int m_indiceResolvido = -1;
    TButtonLayout m_layout = TButtonLayout::blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
};

} // namespace zelt
