/*
 * Writes single LOG entries on a connection and user name the caller supplies. The constructor
 * prepares a server-time query and the GRAVALOG call and hands the connection to each child
 * component that accepts one; each GravarLog reads the server's current timestamp, then fills the
 * call's parameters and runs it.
 */
#include "changelog/TdmLog.h"

#include "changelog/CortesLog.h"
#include "data/ComponenteLigavel.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"

#include <QDateTime>

namespace zelt {

TdmLog::TdmLog(QObject* dono, const QString& usuario, TCRSQLConnection* conexao)
    : QObject(dono), m_usuario(usuario), m_conexao(conexao),
      m_sqlDataServidor(new TNvSQLQuery(this)), m_stpGravarLog(new TNvSQLQuery(this))
{
    m_sqlDataServidor->setObjectName(QStringLiteral("sqlDataServidor"));
    m_sqlDataServidor->SetSQL(QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE"));
    m_stpGravarLog->setObjectName(QStringLiteral("stpGravarLog"));
    m_stpGravarLog->SetSQL(instrucaoGravaLog());
    // Must run after both queries exist: they are created in the initialiser list as children, so
    // this loop is what binds them to the given connection.
    for (QObject* filho : findChildren<QObject*>())
        if (auto* ligavel = dynamic_cast<ComponenteLigavel*>(filho))
            ligavel->ligarConexao(m_conexao);
}

TdmLog::~TdmLog() = default;

void TdmLog::GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                       const QString& valorAntes, const QString& valorDepois)
{
    m_sqlDataServidor->Open();
    // With no row nothing is written and the caller gets an EDatabaseError.
    if (!m_sqlDataServidor->Consulta().next())
        throw EDatabaseError(QStringLiteral("O servidor não informou a data e a hora."));
    const QDateTime agora = m_sqlDataServidor->Consulta().value(0).toDateTime();
    // Closed before the call runs, so the next GravarLog opens it afresh and reads a new
    // timestamp.
    m_sqlDataServidor->Close();

    TParams& p = m_stpGravarLog->Params();
    p.ParamByName(QStringLiteral("CHAVE")).Value = cortarLog(chave, kTamanhoChaveLog);
    // Table and field names are not cut here, unlike the texts cut by TDmGlobal::GravarLog.
    p.ParamByName(QStringLiteral("ARQ")).Value = tabela;
    p.ParamByName(QStringLiteral("CAMPO")).Value = campo;
    p.ParamByName(QStringLiteral("USUARIO")).Value = cortarLog(m_usuario, kTamanhoUsuarioLog);
    p.ParamByName(QStringLiteral("DATA")).Value = agora;
    p.ParamByName(QStringLiteral("VRANT")).Value = cortarLog(valorAntes, kTamanhoValorLog);
    p.ParamByName(QStringLiteral("VRATU")).Value = cortarLog(valorDepois, kTamanhoValorLog);
    m_stpGravarLog->ExecSQL();
}

} // namespace zelt
