#pragma once

#include <QString>

namespace zelt {

// The suite's message boxes. All of them go through ServicoDialogos.
void Informacao(const QString& texto);
bool Confirmacao(const QString& texto, bool padraoNao = false);
void Alerta(const QString& texto);
void Erro(const QString& texto);

} // namespace zelt
