#pragma once

#include <QString>

namespace zelt {

// The folder that holds Parametros.ini, Segredos.ini, bdados/ and the other installation files:
// the program's own folder, unless ZELT_HOME names another one (installs under /usr/bin, tests).
QString pastaPrograma();

// Full path of a file inside the program folder.
QString arquivoNaPastaPrograma(const QString& nome);

} // namespace zelt
