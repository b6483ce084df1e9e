/*
 * Maps the [Banco] driver text to a TipoDriver and fills a TCRSQLConnection's driver, library and
 * parameter fields for each kind. ConfigurarConexaoDevart replaces the parameter list outright.
 * The FireBird and InterBase variants set their own library fields and then append the shared
 * lines of adicionarParametrosAntigos, so a second call on one connection leaves two copies of
 * each of those lines.
 */
#include "data/ConfiguracaoConexao.h"

#include "data/TCRSQLConnection.h"

namespace zelt {

TipoDriver tipoDriver(const QString& tipoBanco)
{
    // Only the first 14 characters are compared, upper-cased, so "DevartFirebird",
    // "DEVARTFIREBIRD3" and "devartfirebird_x" all give Devart. The other two kinds must match
    // exactly, case included, so "interbase" gives Nenhum.
    if (tipoBanco.left(14).toUpper() == QStringLiteral("DEVARTFIREBIRD"))
        return TipoDriver::Devart;
    if (tipoBanco == QStringLiteral("InterBase"))
        return TipoDriver::InterBase;
    if (tipoBanco == QStringLiteral("FireBird"))
        return TipoDriver::FireBird;
    return TipoDriver::Nenhum;
}

void ConfigurarConexaoDevart(TCRSQLConnection& conexao, const QString& caminho,
                             const QString& senha, bool usaFirebird3)
{
    // usaFirebird3 chooses only between the two sets of names and libraries; LoginPrompt and the
    // parameter lines below are the same for both.
    if (usaFirebird3) {
        conexao.ConnectionName = QStringLiteral("DevartFirebird");
        conexao.DriverName = QStringLiteral("DevartFirebird");
        conexao.GetDriverFunc = QStringLiteral("getSQLDriverFirebird");
        conexao.LibraryName = QStringLiteral("dbexpida_V5.dll");
        conexao.VendorLib = QStringLiteral("fbclient_V3.dll");
    } else {
        conexao.ConnectionName = QStringLiteral("Devart InterBase");
        conexao.DriverName = QStringLiteral("DevartInterBase");
        conexao.GetDriverFunc = QStringLiteral("getSQLDriverInterBase");
        conexao.LibraryName = QStringLiteral("dbexpida.dll");
        conexao.VendorLib = QStringLiteral("fbclient.dll");
    }
    conexao.LoginPrompt = false;
    // Assigning a new list discards any lines already present, so repeated calls always leave the
    // same fifteen lines; caminho and senha are inserted as given.
    conexao.Params = {
        QStringLiteral("DriverName=DevartInterBase"),
        QStringLiteral("Database=") + caminho,
        QStringLiteral("User_Name=SYSDBA"),
        QStringLiteral("Password=") + senha,
        QStringLiteral("SQLDialect=3"),
        QStringLiteral("BlobSize=-1"),
        QStringLiteral("LocaleCode=0000"),
        QStringLiteral("DevartInterBase TransIsolation=ReadCommited"),
        QStringLiteral("WaitOnLocks=True"),
        QStringLiteral("OptimizedNumerics=False"),
        QStringLiteral("CharLength=0"),
        QStringLiteral("EnableBCD=True"),
        QStringLiteral("LongStrings=True"),
        QStringLiteral("UseQuoteChar=False"),
        QStringLiteral("FetchAll=False"),
    };
}

namespace {

// Appends rather than replaces. Only the DriverName line depends on papel: Consulta gets
// "Interbase", and every other role gets "interbase".
void adicionarParametrosAntigos(TCRSQLConnection& conexao, PapelConexao papel,
                                const QString& caminho, const QString& senha)
{
    conexao.LoginPrompt = false;
    conexao.Params << QStringLiteral("BlobSize=-1") << QStringLiteral("CommitRetain= False")
                   << QStringLiteral("Database=") + caminho
                   << (papel == PapelConexao::Consulta ? QStringLiteral("DriverName=Interbase")
                                                       : QStringLiteral("DriverName=interbase"))
                   << QStringLiteral("LocaleCode=0000") << QStringLiteral("Password=") + senha
                   << QStringLiteral("RoleName=RoleName") << QStringLiteral("SQLDialect=3")
                   << QStringLiteral("Interbase TransIsolation=ReadCommited")
                   << QStringLiteral("User_Name=sysdba") << QStringLiteral("WaitOnLocks=True");
}

} // namespace

void ConfigurarConexaoFireBird(TCRSQLConnection& conexao, PapelConexao papel,
                               const QString& caminho, const QString& senha)
{
    // This kind uses the same names for every role; papel only reaches the parameter lines.
    conexao.ConnectionName = QStringLiteral("FBLocal");
    conexao.DriverName = QStringLiteral("firebird");
    conexao.GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    conexao.LibraryName = QStringLiteral("dbexpuibfire15.dll");
    conexao.VendorLib = QStringLiteral("fbclient.dll");
    adicionarParametrosAntigos(conexao, papel, caminho, senha);
}

void ConfigurarConexaoInterBase(TCRSQLConnection& conexao, PapelConexao papel,
                                const QString& caminho, const QString& senha)
{
    // Consulta differs from the other roles only in the capitalisation of the driver name,
    // matching the DriverName line that adicionarParametrosAntigos adds later.
    conexao.DriverName =
        papel == PapelConexao::Consulta ? QStringLiteral("Interbase") : QStringLiteral("interbase");
    conexao.GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    conexao.LibraryName = QStringLiteral("dbexpint.dll");
    // Fabrica gets its own ConnectionName and client library. Consulta and the default branch
    // (Principal, Cep, Catalogo, Xml) share "IBLocal" and differ only in the letter case of the
    // library file name.
    switch (papel) {
    case PapelConexao::Fabrica:
        conexao.ConnectionName = QStringLiteral("IBRemoto");
        conexao.VendorLib = QStringLiteral("firebirdclient.dll");
        break;
    case PapelConexao::Consulta:
        conexao.ConnectionName = QStringLiteral("IBLocal");
        conexao.VendorLib = QStringLiteral("gds32.dll");
        break;
    default:
        conexao.ConnectionName = QStringLiteral("IBLocal");
        conexao.VendorLib = QStringLiteral("GDS32.dll");
        break;
    }
    adicionarParametrosAntigos(conexao, papel, caminho, senha);
}

// Fixed text with a line break between its two sentences; it is the same for every driver kind.
QString avisoDriverDesatualizado()
{
    return QStringLiteral("A versão da biblioteca de acesso ao banco de dados está desatualizada.\n"
                          "Solicite ao suporte a atualização de seu sistema para versão DEVART.");
}

} // namespace zelt
