/*
 * Builds a session on a fresh main database. The members create the program folder and the
 * database. The constructor then writes both ini files, with the DB entry naming the new
 * database's path, and creates and configures the connections.
 */
#include "support/SessaoTeste.h"

#include "config/TSistema.h"

namespace zelt::teste {

SessaoTeste::SessaoTeste(bool dadosDemo, const QString& usuario)
    : m_bancoPrincipal(m_bancos.criarPrincipal(QStringLiteral("PRINCIPAL.FDB"), dadosDemo))
{
    m_instalacao.escreverSegredosPadrao();
    m_instalacao.escreverParametros("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=" +
                                    m_bancoPrincipal.toUtf8() + "\n");
    m_sistema = &SistemaAtual();
    m_sistema->Usuario = usuario;
    m_sistema->CriarConexoes();
    m_sistema->ConfigurarConexoes();
}

SessaoTeste::~SessaoTeste()
{
    // Connections close here, before the members are destroyed and the database folder is removed.
    m_sistema->FecharConexoes();
}

} // namespace zelt::teste
