#pragma once

#include <QString>

class QWidget;

namespace zelt {

// The picture of a window of the program (not of the whole screen) as the tickets send it:
// program folder + "/IMG_TELA/ImgForm.jpg", JPEG quality 80, at most 900 pixels wide (taller
// pictures keep their proportion). The path, or empty when the folder or the file cannot be
// written or there is no window.
QString CapturarJanela(QWidget* janela);

} // namespace zelt
