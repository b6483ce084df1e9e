/*
 * Builds a fresh installation folder from SQL scripts. criarInstalacao creates bdados/ and
 * backups/, then makes the main and access databases and fills Segredos.ini from its model. It
 * then adds the first MASTER user with a random password, optionally names the demo company, and
 * writes Parametros.ini last. Each database connection is opened, used and closed in its own scope
 * before the next step starts. Every generated value comes from aleatorio or the system generator,
 * and any failing step throws, which stops the sequence and leaves the files made so far in place.
 */
#include "app/InstalacaoDemo.h"

#include "access/SenhaUsuario.h"
#include "config/ArquivoIni.h"
#include "data/ConfiguracaoConexao.h"
#include "data/CriadorBanco.h"
#include "data/TCRSQLConnection.h"
#include "framework/Erros.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace zelt {

namespace {

// Draws each of the tamanho characters uniformly from alfabeto with the system generator; a
// tamanho of zero or less gives an empty string.
QString aleatorio(int tamanho, const QString& alfabeto)
{
    QString texto;
    auto* gerador = QRandomGenerator::system();
    for (int i = 0; i < tamanho; ++i)
        texto += alfabeto.at(int(gerador->bounded(quint32(alfabeto.size()))));
    return texto;
}

// Used for the printed password and the database secrets; it contains no I, O, l, 0 or 1.
const QString kLetrasDigitos =
    QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");

void gravarSegredos(const QString& pasta, const QString& pastaScripts)
{
    const QString destino = QDir(pasta).filePath(QStringLiteral("Segredos.ini"));
    const QString modelo = QDir(pastaScripts).filePath(QStringLiteral("Segredos.modelo.ini"));
    // QFile::copy does not overwrite, so an existing Segredos.ini makes this throw rather than be
    // replaced.
    if (!QFile::copy(modelo, destino))
        throw EArquivoError(
            QStringLiteral("Não foi possível copiar %1 para %2.").arg(modelo, destino));
    // Restricted to the owner before any generated value is written into it.
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
    ArquivoIni segredos(destino);
    // Each installation gets its own values for what the model leaves open.
    for (int i = 2; i <= 8; ++i)
        if (segredos.lerTexto(QStringLiteral("Banco"), QStringLiteral("SENHA%1").arg(i), {})
                .isEmpty())
            segredos.gravarTexto(QStringLiteral("Banco"), QStringLiteral("SENHA%1").arg(i),
                                 aleatorio(8, kLetrasDigitos));
    // The daily-code key has its own alphabet of capitals and symbols and is eight characters
    // long, like the SENHA2..SENHA8 values above.
    if (segredos.lerTexto(QStringLiteral("Suporte"), QStringLiteral("CHAVE_CODIGO_DIARIO"), {})
            .isEmpty())
        segredos.gravarTexto(QStringLiteral("Suporte"), QStringLiteral("CHAVE_CODIGO_DIARIO"),
                             aleatorio(8, QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ#$%&*+-=?@")));
    const QString emb = QStringLiteral("Embaralhamento");
    // The three scrambling numbers are generated together, and only when CHAVE_INICIAL is empty.
    // Each comes from bounded(1000, 60000), so it lies in 1000..59999.
    if (segredos.lerTexto(emb, QStringLiteral("CHAVE_INICIAL"), {}).isEmpty()) {
        auto* gerador = QRandomGenerator::system();
        segredos.gravarTexto(emb, QStringLiteral("CHAVE_INICIAL"),
                             QString::number(gerador->bounded(1000, 60000)));
        segredos.gravarTexto(emb, QStringLiteral("MULTIPLICADOR"),
                             QString::number(gerador->bounded(1000, 60000)));
        segredos.gravarTexto(emb, QStringLiteral("SOMA"),
                             QString::number(gerador->bounded(1000, 60000)));
    }
}

void gravarParametros(const QString& pasta, const QString& bancoAcesso, const QString& empresa)
{
    // DB is written as a fixed value, while ACESSO receives the absolute path of the new access
    // database.
    ArquivoIni ini(QDir(pasta).filePath(QStringLiteral("Parametros.ini")));
    ini.gravarTexto(QStringLiteral("Banco"), QStringLiteral("Banco"),
                    QStringLiteral("DevartFireBird"));
    ini.gravarTexto(QStringLiteral("Banco"), QStringLiteral("VersaoFirebird"), QStringLiteral("3"));
    ini.gravarTexto(QStringLiteral("Banco"), QStringLiteral("CHAVE"), QStringLiteral("1"));
    ini.gravarTexto(QStringLiteral("Paths"), QStringLiteral("DB"),
                    QStringLiteral("MONO:PRINCIPAL.FDB"));
    ini.gravarTexto(QStringLiteral("Paths"), QStringLiteral("ACESSO"), bancoAcesso);
    ini.gravarTexto(QStringLiteral("CodigoDaEmpresa"), QStringLiteral("CodEmpresa"), empresa);
    ini.gravarTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"),
                    QDir(pasta).filePath(QStringLiteral("backups")));
}

} // namespace

ResultadoInstalacao criarInstalacao(const OpcoesInstalacao& opcoes)
{
    QDir pasta(opcoes.pasta);
    // Parametros.ini is written last, so this refusal applies only to a folder where every earlier
    // step succeeded.
    if (pasta.exists(QStringLiteral("Parametros.ini")))
        throw ErroZelt(QStringLiteral("Já existe uma instalação em %1; nada foi alterado.")
                           .arg(pasta.absolutePath()));
    // mkpath also creates the installation folder itself and succeeds when a folder already
    // exists.
    if (!QDir().mkpath(pasta.filePath(QStringLiteral("bdados"))) ||
        !QDir().mkpath(pasta.filePath(QStringLiteral("backups"))))
        throw EArquivoError(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta.absolutePath()));

    const QDir scripts(opcoes.pastaScripts);
    ResultadoInstalacao resultado;
    resultado.bancoPrincipal = pasta.absoluteFilePath(QStringLiteral("bdados/PRINCIPAL.FDB"));
    resultado.bancoAcesso = pasta.absoluteFilePath(QStringLiteral("bdados/ACESSO.FDB"));

    // The schema script always comes first in each list; the demo script, when requested, is
    // applied after it to the same database.
    QStringList principal{scripts.filePath(QStringLiteral("principal.sql"))};
    QStringList acesso{scripts.filePath(QStringLiteral("acesso.sql"))};
    if (opcoes.dadosDemo) {
        principal << scripts.filePath(QStringLiteral("demo_principal.sql"));
        acesso << scripts.filePath(QStringLiteral("demo_acesso.sql"));
    }
    criarBancoDeScripts(resultado.bancoPrincipal, principal);
    criarBancoDeScripts(resultado.bancoAcesso, acesso);

    gravarSegredos(pasta.absolutePath(), opcoes.pastaScripts);

    // Stored in upper case, so a user given as "admin" is created as ADMIN.
    resultado.usuario = opcoes.usuario.toUpper();
    // Ten characters from kLetrasDigitos; only the FormatarSenha encoding, made together with the
    // user name, reaches the database.
    resultado.senha = aleatorio(10, kLetrasDigitos);
    {
        TCRSQLConnection conexao;
        ConfigurarConexaoDevart(conexao, resultado.bancoAcesso, QString(), true);
        conexao.executar(
            QStringLiteral("insert into USUARIOS (NOME_US, SENHA_US, GRUPOS_US, NOME_COMPLETO_US) "
                           "values (:NOME, :SENHA, 'MASTER', :NOME_COMPLETO)"),
            {{QStringLiteral("NOME"), resultado.usuario},
             {QStringLiteral("SENHA"), FormatarSenha(resultado.usuario, resultado.senha)},
             {QStringLiteral("NOME_COMPLETO"), QStringLiteral("Administrador")}});
        conexao.Close();
    }
    // CONFIG gets the company name only with demo data and a non-empty name; Parametros.ini below
    // receives empresa either way.
    if (!opcoes.empresa.isEmpty() && opcoes.dadosDemo) {
        TCRSQLConnection conexao;
        ConfigurarConexaoDevart(conexao, resultado.bancoPrincipal, QString(), true);
        conexao.executar(QStringLiteral("update CONFIG set NOME_EMPRESA = :NOME"),
                         {{QStringLiteral("NOME"), opcoes.empresa}});
        conexao.Close();
    }
    gravarParametros(pasta.absolutePath(), resultado.bancoAcesso, opcoes.empresa);
    return resultado;
}

} // namespace zelt
