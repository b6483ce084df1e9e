#pragma once

#include <QString>

namespace zelt {

class TCRSQLConnection;

// Driver kinds of [Banco] Banco in Parametros.ini.
enum class TipoDriver
{
    Devart,
    InterBase,
    FireBird,
    Nenhum
};

TipoDriver tipoDriver(const QString& tipoBanco);

// The connections a driver kind configures, in the order it configures them. Names are those of
// the session's fields without the "Conexao" prefix.
enum class PapelConexao
{
    Principal,
    Consulta,
    Cep,
    Fabrica,
    Catalogo,
    Xml
};

// Current driver: clears the parameter list and writes the fifteen lines of this kind.
void ConfigurarConexaoDevart(TCRSQLConnection& conexao, const QString& caminho,
                             const QString& senha, bool usaFirebird3);

// Outdated kinds: add their eleven lines to whatever the list already holds.
void ConfigurarConexaoFireBird(TCRSQLConnection& conexao, PapelConexao papel,
                               const QString& caminho, const QString& senha);
void ConfigurarConexaoInterBase(TCRSQLConnection& conexao, PapelConexao papel,
                                const QString& caminho, const QString& senha);

// Text of the warning shown for the outdated kinds.
QString avisoDriverDesatualizado();

} // namespace zelt
