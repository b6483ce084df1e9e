#pragma once

#include "access/servidor/TCompanyInfo.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

namespace zelt {

using ListaEmpresas = std::vector<std::unique_ptr<TCompanyInfo>>;

// The companies of a ListDatabases answer (JSON text in UTF-8): an array of objects with
// "codigo", "nome" and "bancos", each entry of "bancos" an object with "id", "host", "password",
// "type", "description" and "parent". Other members are ignored. Nothing when the text is not
// such an array or any of these members is missing or of another type (numbers must be whole
// and fit an int).
std::optional<ListaEmpresas> LerListaEmpresas(const QByteArray& json);

} // namespace zelt
