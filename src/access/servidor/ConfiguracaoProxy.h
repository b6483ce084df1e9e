#pragma once

#include <QString>

namespace zelt {

// HTTP proxy of the access-server client; an empty server means a direct connection.
struct ConfiguracaoProxy
{
    QString Servidor;
    int Porta = 0;
    QString Usuario;
    QString Senha;
    bool AutenticacaoBasica = false;

    bool operator==(const ConfiguracaoProxy&) const = default;
};

} // namespace zelt
