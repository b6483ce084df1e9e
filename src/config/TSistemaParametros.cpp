// The PARAM store of the session context.
#include "config/TSistema.h"

#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "framework/Mensagens.h"

#include <QSqlQuery>

namespace zelt {

namespace {

// Reads one row by group and parameter name; GravarParametro also uses it to tell an update from
// an insert.
const QString kSelecionar = QStringLiteral("select VALOR_PA from PARAM\n"
                                           "where GRUPO_PA=:GRUPO\n"
                                           "and PARAM_PA=:PARAM");

// Turns a main connection that was never created into an EDatabaseError, so LerParametro shows its
// PARAM error box for that case too.
TCRSQLConnection& conexaoPrincipal(TCRSQLConnection* conexao)
{
    if (!conexao)
        throw EDatabaseError(QStringLiteral("As conexões com o banco de dados não foram criadas."));
    return *conexao;
}

} // namespace

QString TSistema::LerParametro(const QString& grupo, const QString& parametro)
{
    try {
        QSqlQuery consulta = conexaoPrincipal(ConexaoPrincipal)
                                 .executar(kSelecionar, {{QStringLiteral("GRUPO"), grupo},
                                                         {QStringLiteral("PARAM"), parametro}});
        // A missing row and a NULL value both give empty text.
        if (consulta.next() && !consulta.value(0).isNull())
            return consulta.value(0).toString();
        return {};
    } catch (const EDatabaseError&) {
        // The box is shown here and the error raised again, so callers still see the failure.
        zelt::Erro(QStringLiteral("Erro ao abrir a tabela PARAM\n"
                                  "Verifique a Conexão com o Banco de Dados."));
        throw;
    }
}

void TSistema::GravarParametro(const QString& grupo, const QString& parametro, const QString& valor)
{
    // Errors here, including missing connections, propagate without the PARAM error box.
    TCRSQLConnection& conexao = conexaoPrincipal(ConexaoPrincipal);
    const QVariantMap chave{{QStringLiteral("GRUPO"), grupo}, {QStringLiteral("PARAM"), parametro}};
    // Only whether a row exists matters: a row with a NULL value counts as existing and is
    // updated.
    const bool existe = conexao.executar(kSelecionar, chave).next();
    QVariantMap valores = chave;
    valores.insert(QStringLiteral("VALOR"), valor);
    if (existe)
        conexao.executar(QStringLiteral("update PARAM set VALOR_PA=:VALOR\n"
                                        "where GRUPO_PA=:GRUPO\n"
                                        "and PARAM_PA=:PARAM"),
                         valores);
    else
        conexao.executar(QStringLiteral("insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA)\n"
                                        "values (:GRUPO, :PARAM, :VALOR)"),
                         valores);
}

int TSistema::LerParametroInteiro(const QString& grupo, const QString& parametro)
{
    // Blank text gives 0 without parsing; other text goes to lerInteiroOuPadrao with 0 as its
    // fallback.
    const QString valor = LerParametro(grupo, parametro).trimmed();
    if (valor.isEmpty())
        return 0;
    return lerInteiroOuPadrao(valor, 0);
}

} // namespace zelt
