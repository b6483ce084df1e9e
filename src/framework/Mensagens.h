#pragma once

#include "framework/ServicoDialogos.h"

#include <QString>

namespace zelt {

// The suite's message boxes. All of them go through ServicoDialogos.
void Informacao(const QString& texto);
bool Confirmacao(const QString& texto, bool padraoNao = false);
void Alerta(const QString& texto);
void Erro(const QString& texto);

// The standard message dialog: the given kind and title, one OK button. Message boxes that need
// a title of their own use it instead of building the request by hand.
void DialogoPadrao(TipoMensagem tipo, const QString& titulo, const QString& texto);

} // namespace zelt
