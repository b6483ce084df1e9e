#pragma once

#include <QImage>
#include <QString>

namespace zelt {

// One picture of a TNvImageList, keyed by the name of the action it illustrates. Copying an item
// copies its action, caption, contrast and picture.
class TNvImageItem
{
public:
    TNvImageItem() = default;
    TNvImageItem(const QString& acao, const QImage& imagem, const QString& caption = {},
                 int disableContrast = 0);

    const QString& Action() const { return m_action; }
    // Stored upper-cased, so that buttons find it whatever case they name it in.
    void SetAction(const QString& acao);
    QString DisplayName() const { return m_action; }

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }

    const QImage& Image() const { return m_image; }
    void SetImage(const QImage& imagem) { m_image = imagem; }

    // Percent by which a disabled button lightens the greyed picture; 0 leaves it grey.
    int DisableContrast() const { return m_disableContrast; }
    void SetDisableContrast(int percentual) { m_disableContrast = percentual; }

    // The form in which action names are stored and compared (locale-aware upper case).
    static QString NormalizarAcao(const QString& acao);

private:
    QString m_action;
    QString m_caption;
    QImage m_image;
    int m_disableContrast = 0;
};

} // namespace zelt
