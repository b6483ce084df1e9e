#pragma once

#include "support/BancoTeste.h"
#include "support/PastaInstalacaoTeste.h"

#include <QString>

namespace zelt {
class TSistema;
}

namespace zelt::teste {

// A signed-in session on a fresh embedded main database: a temporary program folder with
// Parametros.ini and Segredos.ini, the session context created and its connections configured.
class SessaoTeste
{
public:
    explicit SessaoTeste(bool dadosDemo = false, const QString& usuario = QStringLiteral("TESTE"));
    ~SessaoTeste();

    TSistema& sistema() { return *m_sistema; }
    const QString& bancoPrincipal() const { return m_bancoPrincipal; }
    PastaInstalacaoTeste& instalacao() { return m_instalacao; }
    BancoTeste& bancos() { return m_bancos; }

private:
    PastaInstalacaoTeste m_instalacao;
    BancoTeste m_bancos;
    QString m_bancoPrincipal;
    TSistema* m_sistema = nullptr;
};

} // namespace zelt::teste
