/*
 * Grabs one widget's own rendering, shrinks it to at most 900 pixels wide and writes it as a JPEG
 * under the program folder's IMG_TELA. Returns the path, or empty on any failure.
 */
#include "tickets/CapturaTela.h"

#include "platform/PastaPrograma.h"
#include "tickets/DocumentoTicket.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace zelt {

QString CapturarJanela(QWidget* janela)
{
    if (!janela)
        return {};
    const QString pasta = QDir(pastaPrograma()).filePath(QStringLiteral("IMG_TELA"));
    if (!QDir().mkpath(pasta))
        return {};
    QImage imagem = janela->grab().toImage();
    if (imagem.isNull())
        return {};
    // The height scales by the same ratio, so 1800x1000 becomes 900x500; narrower images are kept
    // as they are.
    if (imagem.width() > 900)
        imagem = imagem.scaled(900, int(double(imagem.height()) / imagem.width() * 900),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString caminho = QDir(pasta).filePath(QLatin1String(kImagemTela));
    return imagem.save(caminho, "JPEG", 80) ? caminho : QString();
}

} // namespace zelt
