#pragma once

#include "access/servidor/DecodeResponse.h"

#include <QString>
#include <optional>

namespace zelt {

// What the access-server client shares with the server and must not carry in its source: the
// basic-authentication user and password of the suite's systems and the key table of the packed
// answers. Read from Segredos.ini, section [ServidorAcesso]: USUARIO, SENHA and TABELA_CHAVES
// (the 4096 bytes in Base64).
struct SegredosServidorAcesso
{
    QString usuario;
    QString senha;
    std::optional<TabelaChaves> tabela;
    // Why the values are unusable, naming the keys (never their values); empty when complete.
    QString problemaCredenciais;
    QString problemaTabela;

    // Never raises: an unreadable file is reported through the two problem texts.
    static SegredosServidorAcesso carregar();
};

} // namespace zelt
