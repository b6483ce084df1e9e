/*
 * Holds the session's configuration, read from Parametros.ini, and the six database connections
 * built from it. SistemaAtual creates the single instance on first use through ler. ler fills the
 * paths, the ERP key values and sections, and hands control to the installed access-server branch
 * when [ZELTSERVER] HOST is set. ConfigurarConexoes creates the connections if needed and sets
 * them up for the driver named by TipoBanco; the queries below need ConexaoPrincipal to exist
 * first. The data-module, branch and access-server hooks are process-wide and must be installed
 * before the calls that use them.
 */
#include "config/TSistema.h"

#include "config/ArquivoIni.h"
#include "config/ChavesErp.h"
#include "config/Segredos.h"
#include "data/ComponenteLigavel.h"
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "data/firebird/FirebirdDriver.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "framework/Mensagens.h"
#include "framework/ValorPorExtenso.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSqlQuery>

namespace zelt {

namespace {

// The single session: empty until SistemaAtual succeeds, and empty again after descartarAtual.
std::unique_ptr<TSistema>& instancia()
{
    static std::unique_ptr<TSistema> sistema;
    return sistema;
}

// Installed by the access-server client; while it is empty, ler refuses a Parametros.ini that
// names a host.
TSistema::RamoServidorAcesso& ramoServidorAcesso()
{
    static TSistema::RamoServidorAcesso ramo;
    return ramo;
}

// Paths that start with MONO:, in any letter case, point into the bdados folder of the program
// folder, so "mono:loja.fdb" becomes <program folder>/bdados/loja.fdb; other paths come back
// unchanged.
QString expandirMono(const QString& caminho)
{
    if (caminho.left(5).toUpper() != QStringLiteral("MONO:"))
        return caminho;
    return QDir(pastaPrograma()).filePath(QStringLiteral("bdados/")) + caminho.mid(5);
}

// The key tables hold plain char literals; this turns their names into QString.
QString l1(const char* texto)
{
    return QString::fromLatin1(texto);
}

} // namespace

QString TSistema::caminhoParametrosIni()
{
    return arquivoNaPastaPrograma(QStringLiteral("Parametros.ini"));
}

TSistema::TSistema() = default;
TSistema::~TSistema() = default;

TSistema& SistemaAtual()
{
    auto& sistema = instancia();
    if (!sistema) {
        std::unique_ptr<TSistema> novo(new TSistema);
        novo->ler(); // may throw: then nothing is kept and the next call tries again
        sistema = std::move(novo);
    }
    return *sistema;
}

// Unlike SistemaAtual, this never reads the file: it gives null while no session exists.
TSistema* TSistema::atualSeExistir()
{
    return instancia().get();
}

// The next SistemaAtual reads Parametros.ini again.
void TSistema::descartarAtual()
{
    instancia().reset();
}

namespace {
TSistema::FonteFiliais& fonteFiliais()
{
    static TSistema::FonteFiliais fonte;
    return fonte;
}
} // namespace

// Run by CriarDataModules; while nothing is installed, that call does nothing.
std::function<void(TSistema&)>& criacaoDataModules()
{
    static std::function<void(TSistema&)> criar;
    return criar;
}

void TSistema::definirCriacaoDataModules(std::function<void(TSistema&)> criar)
{
    criacaoDataModules() = std::move(criar);
}

void TSistema::CriarDataModules()
{
    if (criacaoDataModules())
        criacaoDataModules()(*this);
}

void TSistema::definirFonteFiliais(FonteFiliais fonte)
{
    fonteFiliais() = std::move(fonte);
}

// Asks the installed source for the branches of Usuario; gives an empty list when no source is
// installed.
QStringList TSistema::FiliaisUsuario()
{
    return fonteFiliais() ? fonteFiliais()(Usuario) : QStringList();
}

void TSistema::definirRamoServidorAcesso(RamoServidorAcesso ramo)
{
    ramoServidorAcesso() = std::move(ramo);
}

// The order of steps matters. ERP keys are read before the paths. InteiroSeInformado values are
// converted only after the paths and sections. The missing-database check comes last, so an
// invalid strict integer is reported before an unconfigured [Banco] Banco.
void TSistema::ler()
{
    ModoConsulta = false;
    const ArquivoIni ini(caminhoParametrosIni());
    const auto texto = [&ini](const char* secao, const char* chave, const QString& padrao) {
        return ini.lerTexto(l1(secao), l1(chave), padrao);
    };

    TipoBanco = texto("Banco", "Banco", QStringLiteral("ERRO"));
    VersaoFirebird = texto("Banco", "VersaoFirebird", QStringLiteral("2.5"));

    // Every ERP key, stored as its kind says; the two strict [OBS] integers fail here already.
    const auto& chaves = chavesErp();
    // m_valoresErp keeps the index of chavesErp, one value per key; valorErp depends on that
    // pairing.
    m_valoresErp.clear();
    m_valoresErp.reserve(chaves.size());
    for (const ChaveErp& chave : chaves) {
        const QString padrao = QString::fromUtf8(chave.padrao);
        const QString valor = texto(chave.secao, chave.chave, padrao);
        switch (chave.tipo) {
        case TipoChaveErp::Texto:
        case TipoChaveErp::InteiroSeInformado: // converted after the paths, below
            m_valoresErp << valor;
            break;
        case TipoChaveErp::InteiroEstrito:
            // A text that is not an integer ends the session's creation here, and SistemaAtual
            // then keeps no instance.
            m_valoresErp << lerInteiro(valor);
            break;
        case TipoChaveErp::Inteiro:
            m_valoresErp << ini.lerInteiro(l1(chave.secao), l1(chave.chave), padrao.toInt());
            break;
        case TipoChaveErp::Byte:
            // Only the low byte is kept: 300 becomes 44 and -1 becomes 255.
            m_valoresErp << int(
                quint8(ini.lerInteiro(l1(chave.secao), l1(chave.chave), padrao.toInt())));
            break;
        case TipoChaveErp::Numero:
            m_valoresErp << ini.lerNumero(l1(chave.secao), l1(chave.chave), padrao.toDouble());
            break;
        case TipoChaveErp::Marca:
            // Only exactly "S" counts: "s" or "Sim" give false.
            m_valoresErp << (valor == QStringLiteral("S"));
            break;
        }
    }

    BancoPrincipal = texto("Paths", "DB", QStringLiteral("PATHERROR"));
    // Keeps the DB path as written, before the MONO: expansion below.
    BancoPrincipalIni = BancoPrincipal;
    BancoFabrica = texto("Paths", "DB_FABRICA", QStringLiteral("PATHERROR"));
    BancoCep = texto("Paths", "DBCEP", QStringLiteral("PATHERROR"));
    BancoCatalogo = texto("Paths", "DB_CATALOGO", QStringLiteral("PATHERROR"));
    BancoXml = texto("Paths", "DB_XML", QStringLiteral("PATHERROR"));
    BancoConsulta = texto("Paths", "DBCons", QStringLiteral("PATHCONSERROR"));
    NomeEmpresa = texto("CodigoDaEmpresa", "CodEmpresa", QStringLiteral(" "));
    HostServidorAcesso = texto("ZELTSERVER", "HOST", QString());

    // When a host is set, the installed branch takes over. CHAVE, the database password and the
    // MONO: expansion in the other branch are not read.
    if (!HostServidorAcesso.isEmpty()) {
        if (!ramoServidorAcesso())
            throw ESistemaError(
                QStringLiteral("Parametros.ini indica um servidor de acesso ([ZELTSERVER] HOST = "
                               "%1), mas este "
                               "programa foi iniciado sem o cliente do servidor de acesso.")
                    .arg(HostServidorAcesso));
        ramoServidorAcesso()(*this);
    } else {
        ChaveSenha = texto("Banco", "CHAVE", QStringLiteral("1"));
        // A CHAVE outside "1" to "8" gives an empty password.
        SenhaBanco = Segredos::senhaBanco(ChaveSenha);
        BancoPrincipal = expandirMono(BancoPrincipal);
        BancoCatalogo = expandirMono(BancoCatalogo);
        BancoCep = expandirMono(BancoCep);
        BancoXml = expandirMono(BancoXml);
    }

    m_secoesErp.clear();
    // Same index as secoesErp, which secaoErp depends on.
    for (const char* secao : secoesErp())
        m_secoesErp << ini.lerSecao(l1(secao));
    FormatoContaContabil.clear();

    // A value still equal to "INTERRO" stays text; any other value must be an integer, or creation
    // ends here.
    for (int i = 0; i < chaves.size(); ++i)
        if (chaves[i].tipo == TipoChaveErp::InteiroSeInformado &&
            m_valoresErp[i].toString() != QStringLiteral("INTERRO"))
            m_valoresErp[i] = lerInteiro(m_valoresErp[i].toString());

    if (TipoBanco == QStringLiteral("ERRO"))
        throw ESistemaError(QStringLiteral("Banco de dados não configurado no arquivo INI"));
    SiglaRepresentante = QStringLiteral("vazio");
}

// Looks up the section and key without regard to case. A key that is not in chavesErp gives an
// invalid QVariant.
QVariant TSistema::valorErp(const QString& secao, const QString& chave) const
{
    const auto& chaves = chavesErp();
    for (int i = 0; i < chaves.size(); ++i)
        if (secao.compare(l1(chaves[i].secao), Qt::CaseInsensitive) == 0 &&
            chave.compare(l1(chaves[i].chave), Qt::CaseInsensitive) == 0)
            return m_valoresErp.value(i);
    return {};
}

// An unknown section gives an empty list.
QStringList TSistema::secaoErp(const QString& secao) const
{
    const auto& secoes = secoesErp();
    for (int i = 0; i < secoes.size(); ++i)
        if (secao.compare(l1(secoes[i]), Qt::CaseInsensitive) == 0)
            return m_secoesErp.value(i);
    return {};
}

void TSistema::CriarConexoes()
{
    // Earlier connections stay alive: windows may still hold them; they go at process end.
    auto criar = [this](const char* nome) {
        // The vector owns each connection. The public members are plain pointers into it and are
        // replaced on every call.
        m_conexoes.push_back(std::make_unique<TCRSQLConnection>());
        m_conexoes.back()->setObjectName(l1(nome));
        return m_conexoes.back().get();
    };
    ConexaoPrincipal = criar("ConexaoPrincipal");
    ConexaoConsulta = criar("ConexaoConsulta");
    ConexaoCep = criar("ConexaoCep");
    ConexaoFabrica = criar("ConexaoFabrica");
    ConexaoCatalogo = criar("ConexaoCatalogo");
    ConexaoXml = criar("ConexaoXml");
}

void TSistema::ConfigurarConexaoDevart(TCRSQLConnection& conexao, const QString& caminho,
                                       const QString& senha) const
{
    // Adds the Firebird 3 choice taken from VersaoFirebird.
    zelt::ConfigurarConexaoDevart(conexao, caminho, senha, UsaFirebird3());
}

void TSistema::ConfigurarConexoes()
{
    // Creates the connections on first use, so this can be called on its own.
    if (!ConexaoPrincipal)
        CriarConexoes();
    // Nenhum leaves the connections as they are. The InterBase and FireBird drivers show the
    // outdated-driver warning before they configure anything.
    switch (tipoDriver(TipoBanco)) {
    case TipoDriver::Devart:
        ConfigurarConexaoDevart(*ConexaoPrincipal, BancoPrincipal, SenhaBanco);
        ConfigurarConexaoDevart(*ConexaoConsulta, BancoConsulta, SenhaBanco);
        ConfigurarConexaoDevart(*ConexaoCep, BancoCep, SenhaBanco);
        ConfigurarConexaoDevart(*ConexaoFabrica, BancoFabrica, SenhaBanco);
        ConfigurarConexaoDevart(*ConexaoCatalogo, BancoCatalogo, SenhaBanco);
        ConfigurarConexaoDevart(*ConexaoXml, BancoXml, SenhaBanco);
        break;
    case TipoDriver::InterBase:
        DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Aviso"), avisoDriverDesatualizado());
        ConfigurarConexaoInterBase(*ConexaoPrincipal, PapelConexao::Principal, BancoPrincipal,
                                   SenhaBanco);
        ConfigurarConexaoInterBase(*ConexaoFabrica, PapelConexao::Fabrica, BancoFabrica,
                                   SenhaBanco);
        ConfigurarConexaoInterBase(*ConexaoConsulta, PapelConexao::Consulta, BancoConsulta,
                                   SenhaBanco);
        ConfigurarConexaoInterBase(*ConexaoCep, PapelConexao::Cep, BancoCep, SenhaBanco);
        ConfigurarConexaoInterBase(*ConexaoCatalogo, PapelConexao::Catalogo, BancoCatalogo,
                                   SenhaBanco);
        break;
    case TipoDriver::FireBird:
        DialogoPadrao(TipoMensagem::Aviso, QStringLiteral("Aviso"), avisoDriverDesatualizado());
        ConfigurarConexaoFireBird(*ConexaoPrincipal, PapelConexao::Principal, BancoPrincipal,
                                  SenhaBanco);
        ConfigurarConexaoFireBird(*ConexaoConsulta, PapelConexao::Consulta, BancoConsulta,
                                  SenhaBanco);
        ConfigurarConexaoFireBird(*ConexaoCep, PapelConexao::Cep, BancoCep, SenhaBanco);
        ConfigurarConexaoFireBird(*ConexaoCatalogo, PapelConexao::Catalogo, BancoCatalogo,
                                  SenhaBanco);
        break;
    case TipoDriver::Nenhum:
        break;
    }
}

void TSistema::FecharConexoes()
{
    // Connections not yet created are skipped, so this also works before CriarConexoes.
    for (TCRSQLConnection* conexao : {ConexaoPrincipal, ConexaoConsulta, ConexaoCep, ConexaoFabrica,
                                      ConexaoCatalogo, ConexaoXml})
        if (conexao)
            conexao->Close();
}

bool TSistema::UsaFirebird3() const
{
    // Only the exact text "3" selects Firebird 3; the default "2.5" and also "3.0" do not.
    return VersaoFirebird == QStringLiteral("3");
}

namespace {
TCRSQLConnection& exigirConexao(TCRSQLConnection* conexao)
{
    // Called before CriarConexoes, the queries get EDatabaseError here instead of a null
    // dereference.
    if (!conexao)
        throw EDatabaseError(QStringLiteral("As conexões com o banco de dados não foram criadas."));
    return *conexao;
}
} // namespace

void TSistema::CarregarNomeEmpresa()
{
    // Cleared first, so an empty CONFIG table leaves NomeEmpresa empty instead of the INI value.
    NomeEmpresa.clear();
    QSqlQuery consulta =
        exigirConexao(ConexaoPrincipal).executar(QStringLiteral("SELECT NOME_EMPRESA FROM CONFIG"));
    if (consulta.next())
        NomeEmpresa = consulta.value(0).toString();
}

QDateTime TSistema::DataHoraServidor()
{
    QSqlQuery consulta = exigirConexao(ConexaoPrincipal)
                             .executar(QStringLiteral(
                                 "select cast('now' as timestamp) as DATA_SERVIDOR from CONFIG"));
    if (consulta.next() && !consulta.value(0).isNull())
        return consulta.value(0).toDateTime();
    // No row or a null time gives dataHoraZero.
    return dataHoraZero();
}

QDate TSistema::DataServidor()
{
    // The date goes through the regional format and back, so the result is whatever lerData makes
    // of the formatted text.
    return lerData(formatarData(DataHoraServidor().date()));
}

QString TSistema::VersaoBancoServidor()
{
    QSqlQuery consulta =
        exigirConexao(ConexaoPrincipal)
            .executar(QStringLiteral(
                "SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') as version from rdb$database"));
    if (consulta.next())
        return consulta.value(0).toString();
    return {};
}

QString TSistema::VersaoArquivo(const QString& nomeArquivo, const QString& atual) const
{
    // Only the lower-case file name is compared, so the folder and the letter case do not matter.
    const QString nome = QFileInfo(nomeArquivo).fileName().toLower();
    QString completa;
    if (nome.contains(QStringLiteral("fbclient")) || nome.contains(QStringLiteral("gds32"))) {
        // The loaded Firebird client library answers for the client DLL of the old installs. It
        // reports "LI-V6.3.11.33637 Firebird 3.0": an InterBase-style number whose release and
        // build are Firebird's, followed by the product version.
        static const QRegularExpression formato(
            QStringLiteral("V\\d+\\.\\d+\\.(\\d+)\\.(\\d+)\\s+Firebird\\s+(\\d+)\\.(\\d+)"));
        const auto achado = formato.match(versaoClienteFirebird());
        // With the reply above, the captures 11, 33637, 3 and 0 give "3.0.11.33637". A reply that
        // does not match leaves completa empty.
        if (achado.hasMatch())
            completa = QStringList{achado.captured(3), achado.captured(4), achado.captured(1),
                                   achado.captured(2)}
                           .join(u'.');
    } else {
        const QString programa =
            QCoreApplication::instance()
                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower()
                : QString();
        // The running program's own name, or the backup program's name with or without .exe, gets
        // this build's version.
        if (nome == programa || nome == QStringLiteral("zelt_backup") ||
            nome == QStringLiteral("zelt_backup.exe"))
            completa = QStringLiteral(ZELT_VERSAO);
    }
    // Any other file, or a version that could not be read, keeps the caller's value.
    if (completa.isEmpty() || completa == QStringLiteral("0.0.0.0"))
        return atual;
    return completa;
}

QString TSistema::LerIni(const QString& secao, const QString& chave) const
{
    // Opens the file afresh, so edits made since start-up are seen; a missing key gives "ERRO".
    return ArquivoIni(caminhoParametrosIni()).lerTexto(secao, chave, QStringLiteral("ERRO"));
}

void TSistema::LigarComponentesForm(QObject* janela)
{
    if (!janela)
        return;
    // findChildren searches all descendants, not only direct children.
    for (QObject* componente : janela->findChildren<QObject*>())
        if (auto* ligavel = dynamic_cast<ComponenteLigavel*>(componente))
            ligavel->ligarConexao(ConexaoPrincipal);
}

void TSistema::LigarComponentesModulo(QObject* modulo)
{
    if (!modulo)
        return;
    for (QObject* componente : modulo->findChildren<QObject*>())
        if (auto* ligavel = dynamic_cast<ComponenteLigavel*>(componente)) {
            const TipoComponenteDados tipo = ligavel->tipoComponenteDados();
            // Only queries, stored procedures and client datasets are bound; other linkable
            // components keep their current connection.
            if (tipo == TipoComponenteDados::Consulta ||
                tipo == TipoComponenteDados::ProcedimentoArmazenado ||
                tipo == TipoComponenteDados::ClientDataSet)
                ligavel->ligarConexao(ConexaoPrincipal);
        }
}

bool TSistema::CatalogoConfigurado() const
{
    // PATHERROR is ler's default for a missing DB_CATALOGO. The catalog also counts as configured
    // when its connection does not exist yet.
    return !ConexaoCatalogo ||
           !ConexaoCatalogo->Params.contains(QStringLiteral("Database=PATHERROR"));
}

bool TSistema::XmlConfigurado() const
{
    return !ConexaoXml || !ConexaoXml->Params.contains(QStringLiteral("Database=PATHERROR"));
}

bool TSistema::EmpresaEspecial() const
{
    // Reads Segredos.ini on every call. The comparison is exact, letter case included.
    return Segredos::empresasEspeciais().contains(NomeEmpresa);
}

void TSistema::Alerta(const QString& texto) const
{
    zelt::Alerta(texto);
}

void TSistema::Erro(const QString& texto) const
{
    zelt::Erro(texto);
}

QString TSistema::ValorPorExtenso(const QString& modo, double valor) const
{
    return zelt::ValorPorExtenso(modo, valor);
}

} // namespace zelt
