#pragma once

#include <QPixmap>

namespace zelt {

// The sign-in window's pictures, drawn by the program: the background of the standard and of the
// access-server layout (the latter with room for the company list), the button and the close mark.
QPixmap figuraFundoAcesso(bool servidor);
QPixmap figuraBotaoEntrar();
QPixmap figuraFecharAcesso();

} // namespace zelt
