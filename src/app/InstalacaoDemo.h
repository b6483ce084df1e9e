#pragma once

#include <QString>

namespace zelt {

struct OpcoesInstalacao
{
    QString pasta;        // installation folder to create
    QString pastaScripts; // the project's db/ folder
    QString usuario = QStringLiteral("ADMIN");
    QString empresa = QStringLiteral("ACME Calçados Ltda");
    bool dadosDemo = true; // demo rows (company, audit log samples)
};

struct ResultadoInstalacao
{
    QString usuario;
    QString senha; // shown once to whoever ran the set-up; stored nowhere in clear
    QString bancoPrincipal;
    QString bancoAcesso;
};

// Creates an installation folder that runs on the embedded Firebird engine: bdados/ with the main
// and access databases made from db/, Parametros.ini pointing at them, Segredos.ini (owner-only)
// and a first user of group MASTER with a random password. Refuses a folder that already holds
// an installation, so nothing is ever overwritten. Raises ErroZelt on any failure.
ResultadoInstalacao criarInstalacao(const OpcoesInstalacao& opcoes);

} // namespace zelt
