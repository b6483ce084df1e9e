/*
 * Restores a backup into a scratch database with gbak -c, validates that copy with gfix -v -full,
 * and meanwhile hashes the backup file on a worker thread. iniciar resets the state, makes a
 * private folder, starts the hash thread and the restore process. aoTerminarProcesso moves
 * Restaurando to Validando and then to concluir, or to falhar on the first fault. concluir waits
 * until aoHash reports the hash, then a second worker removes the folder and writes the record,
 * and aoConcluir emits terminado and returns to Parada. executarEAguardar wraps the whole run in a
 * local event loop for a synchronous caller.
 */
#include "backup/VerificacaoRestauracao.h"

#include "backup/ProcessoFerramenta.h"
#include "framework/Erros.h"
#include "platform/ArquivoSeguro.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace zelt {

namespace {

// Cap, in characters or bytes, on each piece of tool output kept for the result, so a verbose tool
// cannot grow the message without bound.
constexpr qsizetype kLimiteTexto = 8192;

// Trims, then cuts to kLimiteTexto with a marker: 10000 characters become the first 8192 plus "
// [...]"; shorter text comes back trimmed only.
QString textoLimitado(const QString& texto)
{
    const QString limpo = texto.trimmed();
    return limpo.size() > kLimiteTexto ? limpo.left(kLimiteTexto) + QStringLiteral(" [...]")
                                       : limpo;
}

} // namespace

// Deletes scratch folders left by dead processes of this host and returns their names.
QStringList VerificacaoRestauracao::removerCopiasAbandonadas(const QString& base)
{
    static const QRegularExpression padrao(QStringLiteral(
        "^zelt-verificacao\\.(?<host>[A-Za-z0-9_-]+)\\.(?<pid>\\d+)\\.[A-Za-z0-9]{6}$"));
    // Everything in marcaProcesso(0) before its last dot; folders whose host field differs are
    // skipped, since their pids mean nothing here.
    const QString meuHost = marcaProcesso(0).section(u'.', 0, -2);
    QStringList removidas;
    const QDir dir(base);
    for (const QString& nome : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch achado = padrao.match(nome);
        if (!achado.hasMatch() || achado.captured(QStringLiteral("host")) != meuHost)
            continue;
        const qint64 pid = achado.captured(QStringLiteral("pid")).toLongLong();
        // kill with signal 0 only probes. Success means the process lives, and an errno other than
        // ESRCH (such as EPERM) means it exists under another user. Only ESRCH marks the owner as
        // gone. A pid of 0 or below would address process groups, so it is skipped.
        if (pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // alive, or not ours to judge
        if (QDir(dir.filePath(nome)).removeRecursively())
            removidas << nome;
    }
    return removidas;
}

VerificacaoRestauracao::VerificacaoRestauracao(QObject* dono) : QObject(dono) {}

// The process is disconnected before it is killed, so its finished signal cannot re-enter the
// state machine mid-destruction. Both threads capture this, so they are joined before the folder
// goes and before the object does.
VerificacaoRestauracao::~VerificacaoRestauracao()
{
    m_cancelarHash = true;
    if (m_processo) {
        m_processo->disconnect(this);
        m_processo->kill();
        m_processo->waitForFinished(-1);
        delete m_processo;
    }
    if (m_hash.joinable())
        m_hash.join();
    if (m_conclusao.joinable())
        m_conclusao.join();
    if (!m_pasta.isEmpty())
        QDir(m_pasta).removeRecursively();
}

void VerificacaoRestauracao::iniciar(const OpcoesVerificacao& opcoes)
{
    // One run at a time: a second call while any stage but Parada is active throws.
    if (m_etapa != Etapa::Parada)
        throw ErroZelt(QStringLiteral("Já existe uma verificação em andamento."));
    // Leftover threads from an earlier run are joined before new ones are assigned, because
    // assigning to a joinable std::thread terminates the program.
    if (m_hash.joinable())
        m_hash.join();
    if (m_conclusao.joinable())
        m_conclusao.join();
    m_opcoes = opcoes;
    m_resultado = {};
    m_contagem = {};
    m_avisosRestauracao.clear();
    m_cancelando = false;
    m_cancelarHash = false;
    m_hashPronto = false;
    m_esperandoHash = false;
    m_sha256.clear();
    m_falhaHash.clear();
    m_falhaConclusao.clear();
    // The size is taken before the restore starts, for the record.
    m_resultado.registro.tamanho = QFileInfo(opcoes.arquivoBackup).size();
    m_resultado.registro.versaoServidor = opcoes.versaoServidor;
    m_resultado.registro.inicio = QDateTime::currentDateTime();
    m_etapa = Etapa::Restaurando;

    // A private folder: the copy holds the same password hashes as the backup.
    const QString base =
        opcoes.pastaTemporaria.isEmpty() ? QDir::tempPath() : opcoes.pastaTemporaria;
    QByteArray modelo =
        QFile::encodeName(base + QStringLiteral("/zelt-verificacao.%1.XXXXXX")
                                     .arg(marcaProcesso(QCoreApplication::applicationPid())));
    // mkdtemp fills in the XXXXXX in place and creates the folder for the owner alone. On failure
    // no hash thread runs, so m_hashPronto is set by hand and concluir will not wait. The queued
    // call makes terminado arrive after iniciar returns, once executarEAguardar is listening.
    // Because falha is set, concluida ends false and no record is written.
    if (!::mkdtemp(modelo.data())) {
        m_pasta.clear();
        m_resultado.falha = QStringLiteral("não foi possível criar a pasta temporária da "
                                           "verificação em %1 (%2).")
                                .arg(base, motivoFalhaArquivo(errno));
        m_etapa = Etapa::Concluindo;
        m_hashPronto = true;
        QMetaObject::invokeMethod(this, &VerificacaoRestauracao::concluir, Qt::QueuedConnection);
        return;
    }
    m_pasta = QFile::decodeName(modelo);

    // base and the file path are captured by value. m_cancelarHash is passed so a cancel can stop
    // the read midway.
    m_hash = std::thread([this, base, arquivo = opcoes.arquivoBackup] {
        // Never urgent: it has the whole restore to end in, and the window comes first.
        reduzirPrioridadeDestaThread();
        // Copies left by a program that died hold password hashes and take room: they go, off
        // the caller's thread.
        removerCopiasAbandonadas(base);
        try {
            m_sha256 = sha256Arquivo(arquivo, &m_cancelarHash);
        } catch (const std::exception& erro) {
            m_falhaHash = mensagemDeErro(erro);
        }
        // Queued back to the object's thread, where aoHash joins this thread.
        QMetaObject::invokeMethod(this, &VerificacaoRestauracao::aoHash, Qt::QueuedConnection);
    });

    // Times the restore; aoTerminarProcesso restarts it for the validation.
    m_relogio.start();
    // -z puts the tool's version on the first line, for the record.
    iniciarProcesso(opcoes.gbak, {QStringLiteral("-c"), QStringLiteral("-v"), QStringLiteral("-z"),
                                  opcoes.arquivoBackup, m_pasta + u'/' + kNomeCopia});
}

void VerificacaoRestauracao::iniciarProcesso(const QString& programa, const QStringList& argumentos)
{
    // A fresh decoder for each process, so a partial multibyte sequence from gbak cannot leak into
    // gfix's text.
    m_decodificador = QStringDecoder(QStringDecoder::System);
    m_linhaIncompleta.clear();
    m_saidaProcesso.clear();
    m_erroProcesso.clear();
    m_processo = new QProcess(this);
    m_processo->setProgram(programa);
    m_processo->setArguments(argumentos);
    // The copy is a plain file opened by the tool's embedded engine: a user name is all it needs,
    // and no password of the server reaches the tool.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    ambiente.remove(QStringLiteral("ISC_PASSWORD"));
    m_processo->setProcessEnvironment(ambiente);
    prepararProcessoFerramenta(*m_processo);
    connect(m_processo, &QProcess::readyReadStandardOutput, this,
            &VerificacaoRestauracao::lerSaida);
    // stderr is capped in bytes: with 8000 held and 500 arriving, only 192 are taken.
    connect(m_processo, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray bytes = m_processo->readAllStandardError();
        if (m_erroProcesso.size() < kLimiteTexto)
            m_erroProcesso += bytes.left(kLimiteTexto - m_erroProcesso.size());
    });
    connect(m_processo, &QProcess::finished, this, &VerificacaoRestauracao::aoTerminarProcesso);
    connect(m_processo, &QProcess::errorOccurred, this, &VerificacaoRestauracao::aoErroProcesso);
    // ReadOnly: the tool gets no standard input.
    m_processo->start(QIODevice::ReadOnly);
}

// Handles complete lines only. With "a\nb" buffered, "a\n" is handled and "b" waits for more.
void VerificacaoRestauracao::lerSaida()
{
    if (!m_processo)
        return;
    m_linhaIncompleta += m_decodificador.decode(m_processo->readAllStandardOutput());
    const qsizetype fim = m_linhaIncompleta.lastIndexOf(u'\n');
    if (fim < 0)
        return;
    const QString linhas = m_linhaIncompleta.left(fim + 1);
    m_linhaIncompleta.remove(0, fim + 1);
    for (const QString& linha : linhas.split(u'\n', Qt::SkipEmptyParts)) {
        // Counting, warnings (at most 20 kept) and the gbak version are gathered only during the
        // restore; gfix output is only kept and forwarded.
        if (m_etapa == Etapa::Restaurando) {
            m_contagem.linha(linha);
            // A damaged backup can restore in part: gbak skips what it cannot read, says so and
            // ends well ("do not recognize table attribute 0 -- continuing").
            static const QRegularExpression aviso(
                QStringLiteral("do not recognize|-- continuing|ERROR|warning"),
                QRegularExpression::CaseInsensitiveOption);
            if (aviso.match(linha).hasMatch() && m_avisosRestauracao.size() < 20)
                m_avisosRestauracao << linha.trimmed();
            if (m_resultado.registro.versaoGbak.isEmpty() &&
                linha.contains(QLatin1String(" version ")))
                m_resultado.registro.versaoGbak =
                    linha.section(QLatin1String(" version "), 1).trimmed();
        }
    }
    // The size is checked before appending, so the kept output can pass kLimiteTexto by one chunk;
    // textoLimitado cuts it later.
    if (m_saidaProcesso.size() < kLimiteTexto)
        m_saidaProcesso += linhas;
    emit saida(linhas);
}

// Drains the last output, including a final line with no newline, before the process is released.
// deleteLater is used because this runs inside the process's own signal.
void VerificacaoRestauracao::aoTerminarProcesso(int exitCode, QProcess::ExitStatus status)
{
    lerSaida();
    if (!m_linhaIncompleta.isEmpty()) {
        m_linhaIncompleta += u'\n';
        const QString resto = m_linhaIncompleta;
        m_linhaIncompleta.clear();
        if (m_etapa == Etapa::Restaurando)
            m_contagem.linha(resto);
        m_saidaProcesso += resto;
        emit saida(resto);
    }
    m_erroProcesso += m_processo->readAllStandardError().left(kLimiteTexto);
    m_processo->disconnect(this);
    m_processo->deleteLater();
    m_processo = nullptr;

    RegistroVerificacao& registro = m_resultado.registro;
    const QString erro = textoLimitado(QString::fromLocal8Bit(m_erroProcesso));
    // A cancelled run records no failure reason, only the cancel.
    if (m_cancelando) {
        m_resultado.cancelado = true;
        concluir();
        return;
    }
    // Precedence of the fault: stderr text first, then a crash, then a nonzero exit code.
    QString motivo;
    if (!erro.isEmpty())
        motivo = erro;
    else if (status == QProcess::CrashExit)
        motivo = QStringLiteral("o utilitário terminou de forma anormal.");
    else if (exitCode != 0)
        motivo = QStringLiteral("o utilitário terminou com o código %1.").arg(exitCode);

    // restart returns the restore time and starts the clock again for the validation.
    if (m_etapa == Etapa::Restaurando) {
        registro.msRestauracao = m_relogio.restart();
        registro.tabelas = m_contagem.tabelas;
        registro.registros = m_contagem.total();
        if (!motivo.isEmpty()) {
            falhar(QStringLiteral("A restauração (gbak -c) falhou: ") + motivo);
            return;
        }
        if (!m_avisosRestauracao.isEmpty()) {
            falhar(QStringLiteral("A restauração (gbak -c) não leu o backup inteiro: ") +
                   m_avisosRestauracao.join(u'\n'));
            return;
        }
        // registrosEsperados of -1 skips the count check. Otherwise a count of 1200 against 1250
        // expected fails.
        if (m_opcoes.registrosEsperados >= 0 && registro.registros != m_opcoes.registrosEsperados) {
            falhar(QStringLiteral("A restauração (gbak -c) trouxe %1 registros, mas o backup "
                                  "gravou %2.")
                       .arg(registro.registros)
                       .arg(m_opcoes.registrosEsperados));
            return;
        }
        m_etapa = Etapa::Validando;
        emit validando();
        iniciarProcesso(m_opcoes.gfix, {QStringLiteral("-v"), QStringLiteral("-full"),
                                        m_pasta + u'/' + kNomeCopia});
        return;
    }
    registro.msValidacao = m_relogio.elapsed();
    // A clean validation says nothing; any report (even with exit code 0) is a fault found.
    const QString relatorio = textoLimitado(m_saidaProcesso + u'\n' + erro);
    // relatorio is trimmed, so the lone joining newline of two empty outputs leaves it empty and
    // passes.
    if (!relatorio.isEmpty() || !motivo.isEmpty()) {
        falhar(QStringLiteral("A validação da cópia restaurada (gfix -v -full) encontrou "
                              "problemas: ") +
               (relatorio.isEmpty() ? motivo : relatorio));
        return;
    }
    registro.verificado = true;
    concluir();
}

// Only a start failure is handled here; a process that started ends through finished and
// aoTerminarProcesso.
void VerificacaoRestauracao::aoErroProcesso(QProcess::ProcessError erro)
{
    if (erro != QProcess::FailedToStart || !m_processo)
        return;
    const QString programa = m_processo->program();
    const QString texto = m_processo->errorString();
    m_processo->disconnect(this);
    m_processo->deleteLater();
    m_processo = nullptr;
    if (m_cancelando) {
        m_resultado.cancelado = true;
        concluir();
        return;
    }
    falhar(QStringLiteral("Não foi possível executar %1: %2").arg(programa, texto));
}

// Sets registro.motivo, not m_resultado.falha. The run still counts as concluded, with verificado
// false, and the record can still be written.
void VerificacaoRestauracao::falhar(const QString& motivo)
{
    m_resultado.registro.verificado = false;
    m_resultado.registro.motivo = motivo;
    concluir();
}

// Ignored when idle, finishing or already cancelling. With no process running, only the flags are
// set and the current stage ends on its own.
void VerificacaoRestauracao::cancelar()
{
    if (m_cancelando || m_etapa == Etapa::Parada || m_etapa == Etapa::Concluindo)
        return;
    m_cancelando = true;
    m_cancelarHash = true;
    if (!m_processo)
        return;
    m_processo->terminate();
    // A polite terminate first, then kill after kPrazoEncerramentoMs. The QPointer skips the kill
    // if the process was already deleted.
    QTimer::singleShot(kPrazoEncerramentoMs, this,
                       [this, processo = QPointer<QProcess>(m_processo)] {
                           if (processo)
                               processo->kill();
                       });
}

// Resumes concluir if it reached the hash wait first.
void VerificacaoRestauracao::aoHash()
{
    if (m_hash.joinable())
        m_hash.join();
    m_hashPronto = true;
    if (m_esperandoHash)
        concluir();
}

// Can be entered twice: first from the process's end, which may stop at the hash wait, then again
// from aoHash.
void VerificacaoRestauracao::concluir()
{
    m_etapa = Etapa::Concluindo;
    if (m_resultado.cancelado)
        m_cancelarHash = true;
    if (!m_hashPronto) {
        m_esperandoHash = true; // the hash is still being read; aoHash comes back here
        return;
    }
    m_esperandoHash = false;
    RegistroVerificacao& registro = m_resultado.registro;
    registro.sha256 = m_sha256;
    if (!m_resultado.cancelado && !m_falhaHash.isEmpty()) {
        registro.verificado = false;
        if (registro.motivo.isEmpty())
            registro.motivo = m_falhaHash;
    }
    // The record is written only for a run that was not cancelled, had no setup failure and has a
    // hash.
    const bool gravar = m_opcoes.gravarRegistro && !m_resultado.cancelado &&
                        m_resultado.falha.isEmpty() && !registro.sha256.isEmpty();
    // Removing a copy of hundreds of megabytes and flushing the record take their time: not on
    // the caller's thread.
    m_conclusao = std::thread([this, gravar, registro, pasta = m_pasta,
                               backup = m_opcoes.arquivoBackup] {
        if (!pasta.isEmpty())
            QDir(pasta).removeRecursively();
        if (gravar) {
            try {
                registro.gravar(backup);
            } catch (const std::exception& erro) {
                m_falhaConclusao = mensagemDeErro(erro);
            }
        }
        QMetaObject::invokeMethod(this, &VerificacaoRestauracao::aoConcluir, Qt::QueuedConnection);
    });
}

void VerificacaoRestauracao::aoConcluir()
{
    if (m_conclusao.joinable())
        m_conclusao.join();
    m_pasta.clear();
    m_resultado.falhaRegistro = m_falhaConclusao;
    // concluida means the run reached its end, whatever the verification found. The verdict itself
    // is in registro.verificado.
    m_resultado.concluida = !m_resultado.cancelado && m_resultado.falha.isEmpty();
    m_etapa = Etapa::Parada;
    emit terminado(m_resultado);
}

// Returns a reference to m_resultado, valid while this object lives. The connections hang off
// laco, so they drop when this returns.
const ResultadoVerificacao&
VerificacaoRestauracao::executarEAguardar(const OpcoesVerificacao& opcoes,
                                          const std::function<void(const QString&)>& aoReceber)
{
    bool terminou = false;
    QEventLoop laco;
    if (aoReceber)
        connect(this, &VerificacaoRestauracao::saida, &laco, aoReceber);
    connect(this, &VerificacaoRestauracao::terminado, &laco, [&terminou, &laco] {
        terminou = true;
        laco.quit();
    });
    iniciar(opcoes);
    while (!terminou) {
        laco.exec();
        // exec left without terminado when the application is quitting. The process is killed
        // synchronously, and any threads still running are joined by iniciar or the destructor.
        if (!terminou) {
            // The application is quitting: no event loop will run again. Stop here; the
            // destructor removes the copy.
            m_cancelando = true;
            m_cancelarHash = true;
            if (m_processo) {
                m_processo->disconnect(this);
                m_processo->kill();
                m_processo->waitForFinished(-1);
                delete m_processo;
                m_processo = nullptr;
            }
            m_resultado.cancelado = true;
            m_etapa = Etapa::Parada;
            return m_resultado;
        }
    }
    return m_resultado;
}

} // namespace zelt
