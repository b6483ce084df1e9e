#pragma once

#include <QPixmap>
#include <QRect>

namespace zelt {

// Where the sign-in window's fields and captions sit. The background draws a rounded box around
// each field and the window places its edits and captions here, so the two cannot drift apart.
struct LayoutAcesso
{
    static constexpr QRect kUsuario{68, 214, 192, 28};
    static constexpr QRect kSenha{68, 278, 192, 28};
    static constexpr QRect kRotuloUsuario{24, 190, 250, 18};
    static constexpr QRect kRotuloSenha{24, 254, 250, 18};
    static constexpr QRect kRotuloEmpresa{24, 318, 250, 18};
    static constexpr int kRaioCantos = 10;

    // The drawn box around a field: room for its icon on the left, 4 pixels above and below.
    static QRect caixa(const QRect& campo) { return campo.adjusted(-46, -4, 15, 4); }
};

// The sign-in window's pictures, drawn by the program: the background of the standard and of the
// access-server layout (the latter with room for the company list), the button and the close mark.
QPixmap figuraFundoAcesso(bool servidor);
QPixmap figuraBotaoEntrar();
QPixmap figuraFecharAcesso();

} // namespace zelt
