#pragma once

#include <QString>

namespace zelt {

// Today's code of the maker's support user: the installation's fixed key text (Segredos.ini)
// with the workstation's date, through CodigoDiarioPara.
QString CodigoDiario();

} // namespace zelt
