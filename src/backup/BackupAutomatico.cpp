/*
 * Runs an unattended backup from the command line. It parses --destino and --bancos, takes an
 * installation-wide file lock, connects, checks the client and server versions, and picks the
 * databases. It then backs each one up with gbak and may verify a restore of it; after an item
 * that asks for it, it archives the LOG table, and at the end it applies retention.
 * BackupAutomatico keeps each outcome in m_resumo and each output line in m_memo. The summary
 * decides the exit code, and on failure both go into an email warning. executarBackupAutomatico
 * builds the QCoreApplication, sends the lines to stdout with timestamps, and discards the system
 * afterwards.
 */
#include "backup/BackupAutomatico.h"

#include "backup/ArquivamentoLog.h"
#include "backup/ArquivoTabelaLog.h"
#include "backup/BancoEmbutido.h"
#include "backup/EstimativaProgresso.h"
#include "backup/GbakRunner.h"
#include "backup/LocalizadorGbak.h"
#include "backup/NomesBackup.h"
#include "backup/PlanoBackup.h"
#include "backup/RetencaoBackups.h"
#include "backup/VerificacaoRestauracao.h"
#include "backup/VerificacaoVersao.h"
#include "config/ArquivoIni.h"
#include "config/Segredos.h"
#include "config/TSistema.h"
#include "config/UsuarioSuporte.h"
#include "data/TCRSQLConnection.h"
#include "email/EnvioSmtp.h"
#include "email/MensagemMime.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace zelt {

namespace {

// Maps one spelling accepted by --bancos to its BancoBackup. Acesso has two spellings.
struct NomeBanco
{
    const char* nome;
    BancoBackup banco;
};

// The names --bancos takes ("acesso" as the file names call it, "usuarios" as the box does).
constexpr NomeBanco kNomes[] = {
    {"principal", BancoBackup::Principal},
    {"usuarios", BancoBackup::Acesso},
    {"acesso", BancoBackup::Acesso},
    {"catalogo", BancoBackup::Catalogo},
    {"xml", BancoBackup::Xml},
    {"agenda", BancoBackup::Agenda},
};

// Compares without regard to case; callers pass a trimmed name. An unknown name gives nullopt.
std::optional<BancoBackup> bancoDoNome(const QString& nome)
{
    for (const NomeBanco& n : kNomes)
        if (nome.compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0)
            return n.banco;
    return std::nullopt;
}

// Holds the installation's lock while it lives; a second run finds it taken.
class TravaInstalacao
{
public:
    // O_CREAT makes the first run create the file, readable only by its owner. O_CLOEXEC keeps the
    // descriptor out of programs started with exec, so they cannot keep the lock held.
    explicit TravaInstalacao(const QString& arquivo)
    {
        m_fd = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_erro = motivoErrno(errno);
            return;
        }
        // A non-blocking exclusive flock. EWOULDBLOCK leaves m_erro empty, which executar reads as
        // another run holding the lock; any other errno becomes a message.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            m_erro = errno == EWOULDBLOCK ? QString() : motivoErrno(errno);
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TravaInstalacao()
    {
        // The lock belongs to the open descriptor, so closing it, or the process ending, releases
        // the lock.
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    bool obtida() const { return m_fd >= 0; }
    const QString& erro() const { return m_erro; }

private:
    static QString motivoErrno(int codigo) { return QString::fromLocal8Bit(std::strerror(codigo)); }
    int m_fd = -1;
    QString m_erro;
};

} // namespace

// Stops at the first problem with erro set, and the callers act on erro alone. --backup-automatico
// is skipped wherever it appears. When --destino repeats, the last value wins, while names from
// repeated --bancos accumulate, duplicates included.
ArgumentosAutomatico ArgumentosAutomatico::ler(const QStringList& argumentos)
{
    ArgumentosAutomatico a;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& arg = argumentos[i];
        if (arg == QLatin1String("--backup-automatico"))
            continue;
        const bool destino = arg == QLatin1String("--destino");
        const bool bancos = arg == QLatin1String("--bancos");
        if (!destino && !bancos) {
            a.erro = QStringLiteral("argumento desconhecido: %1").arg(arg);
            return a;
        }
        // Example: "--destino --bancos principal" stops at "--destino precisa de um valor", since
        // the next token starts with "--".
        if (i + 1 >= argumentos.size() || argumentos[i + 1].startsWith(QLatin1String("--"))) {
            a.erro = QStringLiteral("%1 precisa de um valor").arg(arg);
            return a;
        }
        const QString valor = argumentos[++i];
        if (destino) {
            a.destino = valor;
            continue;
        }
        // Example: "principal, XML" gives "principal" and "xml". ",," yields no names at all and
        // is rejected below.
        for (const QString& nome : valor.split(u',', Qt::SkipEmptyParts)) {
            if (!bancoDoNome(nome.trimmed())) {
                a.erro = QStringLiteral("banco de dados desconhecido em --bancos: %1 (use "
                                        "principal, usuarios, catalogo, xml, agenda)")
                             .arg(nome);
                return a;
            }
            // Kept trimmed and lowercased, so the later bancoDoNome lookup in executarTravado
            // finds it.
            a.bancos << nome.trimmed().toLower();
        }
        if (a.bancos.isEmpty()) {
            a.erro = QStringLiteral("--bancos não nomeia nenhum banco de dados");
            return a;
        }
    }
    return a;
}

QString ArgumentosAutomatico::uso()
{
    return QStringLiteral("Uso: zelt_backup --backup-automatico [--destino PASTA] "
                          "[--bancos principal,usuarios,catalogo,xml,agenda]");
}

BackupAutomatico::BackupAutomatico(std::function<void(const QString&)> saida)
    : m_saida(std::move(saida))
{
}

// Every line is kept in m_memo as well as sent out, because avisarFalha mails the last lines of
// the run.
void BackupAutomatico::linha(const QString& texto)
{
    m_memo << texto;
    m_saida(texto);
}

// Clears the summary and the memo first, so one object can run more than once. ErroDeUso marks bad
// input or configuration; Falha marks a lock that could not be taken or a run that failed.
int BackupAutomatico::executar(const ArgumentosAutomatico& argumentos)
{
    m_resumo.clear();
    m_memo.clear();
    if (!argumentos.erro.isEmpty()) {
        linha(QStringLiteral("ERRO: ") + argumentos.erro);
        linha(ArgumentosAutomatico::uso());
        return ErroDeUso;
    }
    const QString ini = TSistema::caminhoParametrosIni();
    if (!QFileInfo::exists(ini)) {
        linha(QStringLiteral("ERRO: Parametros.ini não encontrado em %1. Rode o programa na pasta "
                             "da instalação ou indique-a em ZELT_HOME.")
                  .arg(QDir::toNativeSeparators(QFileInfo(ini).absolutePath())));
        return ErroDeUso;
    }
    // trava lives until executarTravado returns, so the lock covers the whole run.
    TravaInstalacao trava(arquivoNaPastaPrograma(kArquivoTrava));
    if (!trava.obtida()) {
        linha(trava.erro().isEmpty()
                  ? QStringLiteral("ERRO: outra cópia de segurança automática já está em "
                                   "andamento nesta instalação; esta não foi executada.")
                  : QStringLiteral("ERRO: não foi possível criar a trava %1 (%2).")
                        .arg(arquivoNaPastaPrograma(kArquivoTrava), trava.erro()));
        return Falha;
    }
    return executarTravado(argumentos);
}

int BackupAutomatico::executarTravado(const ArgumentosAutomatico& argumentos)
{
    TSistema* sistema = nullptr;
    try {
        // Getting the system can throw; that is reported as a usage error, before any connection
        // exists.
        sistema = &SistemaAtual();
    } catch (const std::exception& erro) {
        linha(QStringLiteral("ERRO: ") + mensagemDeErro(erro));
        return ErroDeUso;
    }
    // From here on, every return, early or not, closes the connections.
    const auto fecharConexoes = qScopeGuard([sistema] { sistema->FecharConexoes(); });
    QString prefixo;
    QString carimbo;
    QString destino;
    EscolhasBackup escolhas;
    try {
        sistema->CriarConexoes();
        sistema->ConfigurarConexoes();
        sistema->CarregarNomeEmpresa();
        sistema->Usuario = kUsuario;
        const QString local = sistema->VersaoArquivo(QStringLiteral("fbclient.dll"));
        const QString servidor = sistema->VersaoBancoServidor();
        // Versions are checked before any path or database is chosen; a mismatch is a usage error.
        if (!VerificacaoVersao::compativel(local, servidor)) {
            linha(QStringLiteral("ERRO: ") + VerificacaoVersao::mensagem(local, servidor));
            return ErroDeUso;
        }
        // --destino takes precedence over [BACKUP] DIR of Parametros.ini.
        destino = argumentos.destino.isEmpty()
                      ? ArquivoIni(TSistema::caminhoParametrosIni())
                            .lerTexto(QStringLiteral("BACKUP"), QStringLiteral("DIR"), QString())
                      : argumentos.destino;
        if (destino.isEmpty()) {
            linha(QStringLiteral("ERRO: nenhuma pasta de destino: use --destino PASTA ou grave "
                                 "a pasta pela janela de backup ([BACKUP] DIR do "
                                 "Parametros.ini)."));
            return ErroDeUso;
        }
        if (!QFileInfo(destino).isDir()) {
            linha(QStringLiteral("ERRO: a pasta de destino não existe: %1").arg(destino));
            return ErroDeUso;
        }

        // What the window shows as configured, read the same way.
        const QString acesso =
            ArquivoIni(TSistema::caminhoParametrosIni())
                .lerTexto(QStringLiteral("PATHS"), QStringLiteral("ACESSO"), QString());
        QString agenda;
        const QString arquivoAgenda = arquivoNaPastaPrograma(QStringLiteral("Agenda.ini"));
        if (QFileInfo::exists(arquivoAgenda))
            agenda =
                ArquivoIni(arquivoAgenda)
                    .lerTexto(QStringLiteral("BDADOS"), QStringLiteral("CONNECTION"), QString());
        // A main path of "PATHERROR" counts as not configured.
        escolhas[size_t(BancoBackup::Principal)].caminho =
            sistema->BancoPrincipal != QStringLiteral("PATHERROR") ? sistema->BancoPrincipal
                                                                   : QString();
        escolhas[size_t(BancoBackup::Acesso)].caminho = acesso;
        escolhas[size_t(BancoBackup::Catalogo)].caminho =
            sistema->CatalogoConfigurado() ? sistema->BancoCatalogo : QString();
        escolhas[size_t(BancoBackup::Xml)].caminho =
            sistema->XmlConfigurado() ? sistema->BancoXml : QString();
        escolhas[size_t(BancoBackup::Agenda)].caminho = agenda;
        if (argumentos.bancos.isEmpty()) {
            // As the window opens: every box checked, but the maker's own installation leaves
            // Catálogo, Agenda and Xml NFe out.
            const bool norvik = ehInstalacaoNorvik(sistema->NomeEmpresa);
            for (size_t i = 0; i < escolhas.size(); ++i)
                escolhas[i].marcado = !norvik || (i == size_t(BancoBackup::Principal) ||
                                                  i == size_t(BancoBackup::Acesso));
        } else {
            for (const QString& nome : argumentos.bancos) {
                // ler already rejected unknown names, so the optional always holds a value here.
                const BancoBackup banco = *bancoDoNome(nome);
                // Naming a database that is not configured is a usage error, not a skipped item.
                if (escolhas[size_t(banco)].caminho.isEmpty()) {
                    linha(QStringLiteral("ERRO: o banco de dados %1 não está configurado nesta "
                                         "instalação.")
                              .arg(QString::fromUtf8(descricaoBanco(banco).rotulo)));
                    return ErroDeUso;
                }
                escolhas[size_t(banco)].marcado = true;
            }
        }
        prefixo = prefixoArquivo(sistema->NomeEmpresa);
        // One stamp from the server's time is shared by every file name of this run.
        carimbo = carimboArquivo(sistema->DataHoraServidor());
    } catch (const std::exception& erro) {
        // The database cannot be reached: that is a failed run, not a usage error.
        linha(QStringLiteral("ERRO: ") + mensagemDeErro(erro));
        // Recorded under "Principal" so that the summary and the email show a failure. prefixo is
        // usually still empty here, and avisarFalha then falls back to NomeEmpresa.
        m_resumo.append({QStringLiteral("Principal"), Desfecho::Falhou, mensagemDeErro(erro)});
        for (const QString& l : linhasResumo(m_resumo))
            linha(l);
        avisarFalha(prefixo);
        return Falha;
    }

    linha(QStringLiteral("Cópia de segurança automática de %1 em %2")
              .arg(sistema->NomeEmpresa, QDir::toNativeSeparators(destino)));
    // Verification is on unless the parameter reads "N" after trimming and upper-casing; an empty
    // value verifies.
    const bool verificar =
        sistema->LerParametro(QStringLiteral("BACKUP"), QStringLiteral("VERIFICAR_BACKUP"))
            .trimmed()
            .toUpper() != QStringLiteral("N");
    // Partial files of interrupted runs are removed before new files are written beside them.
    for (const QString& nome : GbakRunner::removerParciaisAbandonados(destino))
        linha(QStringLiteral("Removido o arquivo parcial de uma cópia interrompida: %1").arg(nome));

    try {
        for (const ItemPlanoBackup& item : planoBackup(escolhas, destino, prefixo, carimbo)) {
            if (item.decisao == DecisaoBanco::Desmarcado) {
                m_resumo.append(
                    {item.rotulo, Desfecho::NaoExecutado, QStringLiteral("desmarcado")});
                continue;
            }
            if (item.decisao == DecisaoBanco::NaoConfigurado) {
                m_resumo.append(
                    {item.rotulo, Desfecho::NaoExecutado, QStringLiteral("não configurado")});
                continue;
            }
            // executado is false only when gbak could not be found or started (see backupBanco).
            const bool executado = backupBanco(item, verificar);
            if (item.arquivaLog && executado)
                arquivarLog(destino, prefixo, carimbo);
        }
        // Retention runs once, after every item, and only when MANTER_BACKUPS is above zero. Files
        // it could not remove are reported but do not throw.
        const int manter = sistema->LerParametroInteiro(QStringLiteral("BACKUP"),
                                                        QStringLiteral("MANTER_BACKUPS"));
        if (manter > 0) {
            QStringList falhas;
            for (const QString& nome : RetencaoBackups::aplicar(destino, prefixo, manter, &falhas))
                linha(QStringLiteral("Retenção (MANTER_BACKUPS = %1): removido %2")
                          .arg(manter)
                          .arg(nome));
            for (const QString& nome : falhas)
                linha(QStringLiteral("ERRO: a retenção não conseguiu remover %1").arg(nome));
        }
    } catch (const std::exception& erro) {
        // As the window's error report: the run ends here, the summary says what was done.
        linha(QStringLiteral("ERRO: ") + mensagemDeErro(erro));
        // An exception here skips the items not yet done. The summary then lists only those
        // handled before it.
        m_resumo.append({QStringLiteral("Execução"), Desfecho::Falhou, mensagemDeErro(erro)});
    }

    linha(QString());
    for (const QString& l : linhasResumo(m_resumo))
        linha(l);
    // The outcome of the whole run comes from the summary alone, through execucaoBemSucedida.
    if (execucaoBemSucedida(m_resumo))
        return Sucesso;
    avisarFalha(prefixo);
    return Falha;
}

// Returns false only when gbak cannot be found or started. After gbak has run it returns true
// whatever the result, having appended the item's outcome to m_resumo.
bool BackupAutomatico::backupBanco(const ItemPlanoBackup& item, bool verificar)
{
    TSistema& sistema = SistemaAtual();
    const QString programa = LocalizadorGbak::localizar(pastaPrograma());
    if (programa.isEmpty()) {
        m_resumo.append({item.rotulo, Desfecho::Falhou, QStringLiteral("gbak não localizado")});
        linha(QStringLiteral("ERRO: o utilitário gbak do Firebird não foi localizado. Pastas "
                             "procuradas: ") +
              LocalizadorGbak::pastasProcuradas(pastaPrograma()).join(QStringLiteral(", ")));
        return false;
    }
    BancoEmbutido::liberarParaFerramenta(item.caminho);
    GbakRunner runner;
    // Counts records from gbak's output lines. The total becomes registrosEsperados for the
    // restore check.
    ContagemRegistros contagem;
    // The password of the session: an unattended run has no access server sign-in.
    runner.executarEAguardar(
        {programa, item.caminho, item.arquivo, QStringLiteral("SYSDBA"), sistema.SenhaBanco},
        [this, &contagem](const QString& trecho) {
            // One output chunk can hold several lines or end mid-line. Each line is counted and
            // echoed on its own.
            for (const QString& l : trecho.split(u'\n', Qt::SkipEmptyParts)) {
                contagem.linha(l);
                linha(l);
            }
        });
    const ResultadoGbak& resultado = runner.resultado();
    if (!resultado.iniciado) {
        m_resumo.append({item.rotulo, Desfecho::Falhou, resultado.falha});
        linha(QStringLiteral("ERRO: não foi possível executar %1: %2")
                  .arg(programa, resultado.falha));
        return false;
    }
    if (!resultado.sucesso) {
        const QString motivo = resultado.motivo();
        // The summary keeps only the first line of the reason; the full text goes to the output.
        m_resumo.append({item.rotulo, Desfecho::Falhou, motivo.section(u'\n', 0, 0)});
        linha(QStringLiteral("ERRO: ") + motivo);
        linha(QStringLiteral("Falha ao efetuar o Backup em ") + item.rotulo + u'.');
        return true;
    }
    // The LOG_BACKUP row is written on the main connection after gbak succeeds and before
    // verification. The support user's runs leave no row.
    if (!ehUsuarioSuporte(sistema.Usuario)) {
        ArquivoTabelaLog log;
        sistema.LigarComponentesModulo(&log);
        log.GravarLogBackup(tipoDoRotulo(item.rotulo), sistema.Usuario, sistema.DataHoraServidor());
    }
    const QString nome = QFileInfo(item.arquivo).fileName();
    if (!verificar) {
        m_resumo.append({item.rotulo, Desfecho::Concluido, nome});
        linha(QStringLiteral("Backup ") + item.rotulo + QStringLiteral(" Finalizado."));
        return true;
    }
    OpcoesVerificacao opcoes;
    opcoes.gbak = programa;
    opcoes.gfix = LocalizadorGbak::localizar(pastaPrograma(), QStringLiteral("gfix"));
    opcoes.arquivoBackup = item.arquivo;
    opcoes.versaoServidor = sistema.VersaoBancoServidor();
    opcoes.registrosEsperados = contagem.total();
    ResultadoVerificacao verificacao;
    // Without gfix, verification is recorded as failed without being attempted.
    if (opcoes.gfix.isEmpty()) {
        verificacao.falha = QStringLiteral("o utilitário gfix do Firebird não foi localizado.");
    } else {
        linha(QStringLiteral("Verificando restauração..."));
        VerificacaoRestauracao verificador;
        QObject::connect(&verificador, &VerificacaoRestauracao::validando, [this] {
            linha(QStringLiteral("Validando a cópia restaurada (gfix -v -full)..."));
        });
        verificacao = verificador.executarEAguardar(opcoes);
    }
    // A problem keeping the verification record is only a warning and does not fail the item.
    if (!verificacao.falhaRegistro.isEmpty())
        linha(QStringLiteral("Aviso: ") + verificacao.falhaRegistro);
    if (!verificacao.verificado()) {
        const QString motivo = verificacao.motivo();
        m_resumo.append({item.rotulo, Desfecho::FalhouVerificacao,
                         nome + QStringLiteral(": ") + motivo.section(u'\n', 0, 0)});
        linha(QStringLiteral("ERRO NA VERIFICAÇÃO: ") + motivo);
        return true;
    }
    const RegistroVerificacao& r = verificacao.registro;
    // Milliseconds become seconds with one decimal: 12345 ms prints as 12.3.
    linha(QStringLiteral("Verificação concluída: restaurado e validado (%1 tabelas, %2 registros; "
                         "restauração %3 s, validação %4 s). SHA-256 %5.")
              .arg(r.tabelas)
              .arg(r.registros)
              .arg(double(r.msRestauracao) / 1000.0, 0, 'f', 1)
              .arg(double(r.msValidacao) / 1000.0, 0, 'f', 1)
              .arg(r.sha256));
    m_resumo.append({item.rotulo, Desfecho::Concluido, nome + QStringLiteral(", verificado")});
    linha(QStringLiteral("Backup ") + item.rotulo + QStringLiteral(" Finalizado."));
    return true;
}

// Only an exact "N" turns archiving off, with no trimming or upper-casing. Zero means unset for
// both counts: 0 days becomes 180 and 0 rows becomes 250000.
void BackupAutomatico::arquivarLog(const QString& destino, const QString& prefixo,
                                   const QString& carimbo)
{
    TSistema& sistema = SistemaAtual();
    const QString rotulo = QStringLiteral("Tabela LOG");
    if (sistema.LerParametro(QStringLiteral("BACKUP"), QStringLiteral("APAGAR_REGISTROS_LOG")) ==
        QStringLiteral("N"))
        return;
    int dias =
        sistema.LerParametroInteiro(QStringLiteral("BACKUP"), QStringLiteral("QTDE_DIAS_REG_LOG"));
    if (dias == 0)
        dias = 180;
    int qtde = sistema.LerParametroInteiro(QStringLiteral("BACKUP"),
                                           QStringLiteral("QTDE_REG_LOG_EXCLUSAO"));
    if (qtde == 0)
        qtde = 250000;
    // The archiving gets the main connection's settings rather than the connection itself, and
    // runs through ArquivamentoLog.
    OpcoesArquivamentoLog opcoes = OpcoesArquivamentoLog::daConexao(*sistema.ConexaoPrincipal);
    opcoes.arquivo = nomeArquivoLog(destino, prefixo, carimbo);
    opcoes.qtde = qtde;
    opcoes.dataLimite = ArquivoTabelaLog::dataLimite(sistema.DataServidor(), dias);

    ArquivamentoLog arquivamento;
    FimArquivamentoLog fim;
    // A local event loop keeps delivering ArquivamentoLog's signals until terminado arrives. The
    // while enters the loop again if exec returns before that.
    QEventLoop laco;
    bool terminou = false;
    // With &laco as context, both connections end when the loop goes out of scope.
    QObject::connect(&arquivamento, &ArquivamentoLog::linha, &laco,
                     [this](const QString& texto) { linha(texto); });
    QObject::connect(&arquivamento, &ArquivamentoLog::terminado, &laco,
                     [&](const FimArquivamentoLog& recebido) {
                         fim = recebido;
                         terminou = true;
                         laco.quit();
                     });
    arquivamento.iniciar(opcoes);
    while (!terminou)
        laco.exec();
    // A failed archive is recorded and reported but does not throw, so the remaining items still
    // run.
    if (!fim.sucesso) {
        m_resumo.append({rotulo, Desfecho::Falhou, fim.erro});
        linha(QStringLiteral("ERRO: ") + fim.erro);
        linha(QStringLiteral("Falha ao arquivar os registros da Tabela LOG; nenhum registro foi "
                             "removido. A cópia de segurança continua com os demais bancos de "
                             "dados."));
        return;
    }
    m_resumo.append({rotulo, Desfecho::Concluido,
                     QStringLiteral("%1 registros arquivados em %2, %3 removidos")
                         .arg(fim.resultado.arquivo.quantidade)
                         .arg(QFileInfo(fim.resultado.arquivo.caminho).fileName())
                         .arg(fim.resultado.removidos)});
}

// When the parameter cannot be read, or is empty, no email is attempted; a read failure is only
// logged.
void BackupAutomatico::avisarFalha(const QString& prefixo)
{
    QString enderecos;
    try {
        enderecos =
            SistemaAtual()
                .LerParametro(QStringLiteral("BACKUP"), QStringLiteral("EMAIL_FALHA_BACKUP"))
                .trimmed();
    } catch (const std::exception& erro) {
        linha(QStringLiteral("Aviso: o parâmetro EMAIL_FALHA_BACKUP não pôde ser lido (%1).")
                  .arg(mensagemDeErro(erro)));
        return;
    }
    if (enderecos.isEmpty())
        return;
    try {
        TSistema& sistema = SistemaAtual();
        // Nobody types the SMTP password of an unattended run: the one kept in Segredos.ini
        // for the send dialog. The certificates to trust come with the SMTP settings.
        const ConfiguracaoSmtp smtp = ConfigurarSmtp(
            sistema, Segredos::valor(QStringLiteral("Email"), QStringLiteral("SENHA_SMTP")));
        // Missing SMTP settings throw into the catch below, so they end up as a logged error,
        // never as a failed run.
        if (smtp.host.trimmed().isEmpty() || smtp.emailRemetente.trimmed().isEmpty())
            throw ErroZelt(QStringLiteral("o servidor SMTP (SMTP / HOST) ou o remetente (SMTP / "
                                          "EMAIL_REMETENTE) não está configurado"));
        // Commas, semicolons and whitespace all separate addresses: three addresses joined by "; "
        // and a space give three entries.
        const QStringList lista =
            enderecos.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
        MensagemEmail mensagem;
        mensagem.nomeRemetente = smtp.nomeRemetente;
        mensagem.emailRemetente = smtp.emailRemetente;
        mensagem.para = lista.join(QStringLiteral(", "));
        mensagem.assunto = QStringLiteral("Falha na cópia de segurança automática de %1")
                               .arg(prefixo.isEmpty() ? sistema.NomeEmpresa : prefixo);
        // Summary and log lines are HTML-escaped before going inside pre blocks.
        const auto html = [](const QStringList& linhas) {
            return linhas.join(u'\n').toHtmlEscaped();
        };
        // The last 60 memo lines. With 45 lines, max(0, 45 - 60) = 0, so all of them go.
        const QStringList cauda = m_memo.mid(std::max<qsizetype>(0, m_memo.size() - 60));
        mensagem.html = QStringLiteral("<p>A cópia de segurança automática não terminou bem.</p>"
                                       "<pre>") +
                        html(linhasResumo(m_resumo)) +
                        QStringLiteral("</pre><p>Final do registro:</p><pre>") + html(cauda) +
                        QStringLiteral("</pre>");
        const QByteArray mime = MontarMensagemMime(mensagem);
        EnvioSmtp envio(smtp);
        // The same MIME message is sent once to each recipient, and any failure stops the
        // remaining sends.
        for (const QString& destinatario : lista)
            envio.enviar(smtp.emailRemetente, destinatario, mime);
        linha(QStringLiteral("Aviso de falha enviado para %1.")
                  .arg(lista.join(QStringLiteral(", "))));
    } catch (const std::exception& erro) {
        linha(QStringLiteral("ERRO: o aviso de falha por e-mail não foi enviado: ") +
              mensagemDeErro(erro));
    }
}

int executarBackupAutomatico(int argc, char** argv)
{
    aplicarFormatosRegionais();
    QCoreApplication aplicacao(argc, argv);
    QStringList argumentos = QCoreApplication::arguments();
    // Drops the program's own name, so ler sees only the options.
    argumentos.removeFirst();
    BackupAutomatico execucao([](const QString& texto) {
        // One line each, stamped, flushed at once: the journal shows them as they come.
        const QByteArray carimbo =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")).toUtf8();
        // Each line of a multi-line text gets the same stamp and is written on its own line.
        for (const QString& l : texto.split(u'\n')) {
            const QByteArray linha = carimbo + l.toUtf8() + '\n';
            std::fwrite(linha.constData(), 1, size_t(linha.size()), stdout);
        }
        std::fflush(stdout);
    });
    const int codigo = execucao.executar(ArgumentosAutomatico::ler(argumentos));
    // Runs while aplicacao still exists, since aplicacao is destroyed only on return.
    TSistema::descartarAtual();
    return codigo;
}

} // namespace zelt
