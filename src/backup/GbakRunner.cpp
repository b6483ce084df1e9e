#include "backup/GbakRunner.h"

#include "backup/ProcessoFerramenta.h"

#include "framework/Erros.h"
#include "platform/ArquivoSeguro.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

namespace {

// Makes the tool's file the backup file once it is what the tool said it wrote: its bytes reach
// the disk before the name does, so a power cut leaves either the old file or the complete new
// one. Empty text when done.
QString tornarDefinitivo(const QString& parcial, const QString& definitivo, qint64 informados)
{
    const QByteArray origem = QFile::encodeName(parcial);
    const int fd = ::open(origem.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("o utilitário não gerou o arquivo de backup (%1).")
            .arg(motivoFalhaArquivo(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int erro = errno;
        ::close(fd);
        return QStringLiteral("não foi possível verificar o arquivo de backup (%1).")
            .arg(motivoFalhaArquivo(erro));
    }
    if (informados < 0) {
        ::close(fd);
        return QStringLiteral("o utilitário terminou sem confirmar a conclusão do backup (falta "
                              "a linha final \"bytes written\"); o arquivo de %1 bytes foi "
                              "descartado.")
            .arg(qint64(info.st_size));
    }
    if (informados == 0 || qint64(info.st_size) != informados) {
        ::close(fd);
        return QStringLiteral("o arquivo de backup tem %1 bytes, mas o utilitário informou %2 "
                              "bytes gravados; o arquivo foi descartado.")
            .arg(qint64(info.st_size))
            .arg(informados);
    }
    const bool gravado = ::fsync(fd) == 0;
    const int erroSync = errno;
    ::close(fd);
    if (!gravado)
        return QStringLiteral("não foi possível gravar o arquivo de backup no disco (%1).")
            .arg(motivoFalhaArquivo(erroSync));
    if (std::rename(origem.constData(), QFile::encodeName(definitivo).constData()) != 0)
        return QStringLiteral("não foi possível dar o nome %1 ao arquivo de backup (%2).")
            .arg(definitivo, motivoFalhaArquivo(errno));
    const QByteArray pasta = QFile::encodeName(QFileInfo(definitivo).absolutePath());
    const int fdPasta = ::open(pasta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdPasta >= 0) {
        ::fsync(fdPasta); // the new name itself; a folder that refuses keeps the rename anyway
        ::close(fdPasta);
    }
    return {};
}

} // namespace

QStringList GbakRunner::argumentos(const QString& banco, const QString& arquivoEscrito)
{
    // No operation switch: the tool backs up the first name into the second.
    return {QStringLiteral("-v"), banco, arquivoEscrito};
}

QProcessEnvironment GbakRunner::ambiente(const OpcoesGbak& opcoes, QProcessEnvironment base)
{
    base.insert(QStringLiteral("ISC_USER"), opcoes.usuario);
    if (opcoes.senha.isEmpty())
        base.remove(QStringLiteral("ISC_PASSWORD")); // never someone else's password
    else
        base.insert(QStringLiteral("ISC_PASSWORD"), opcoes.senha);
    return base;
}

QString GbakRunner::arquivoParcial(const QString& arquivoBackup, qint64 pid)
{
    return arquivoBackup + u'.' + marcaProcesso(pid) + QStringLiteral(".parcial");
}

QStringList GbakRunner::removerParciaisAbandonados(const QString& pasta)
{
    static const QRegularExpression parcial(
        QStringLiteral("^.+\\.(?<host>[A-Za-z0-9_-]+)\\.(?<pid>\\d+)\\.parcial$"));
    // The LOG archive's temporary files come from the same run: they go the same way.
    return removerDeProcessosMortos(pasta, parcial) +
           removerDeProcessosMortos(pasta, padraoTemporario());
}

qint64 GbakRunner::bytesDaLinhaFinal(const QString& saida)
{
    static const QRegularExpression linhaFinal(
        QStringLiteral("closing file, committing, and finishing\\.\\s+(\\d+)\\s+bytes written"));
    qint64 bytes = -1;
    auto encontrados = linhaFinal.globalMatch(saida);
    while (encontrados.hasNext())
        bytes = encontrados.next().captured(1).toLongLong();
    return bytes;
}

GbakRunner::GbakRunner(QObject* dono) : QObject(dono)
{
    m_prazo.setSingleShot(true);
    connect(&m_prazo, &QTimer::timeout, this, [this] {
        if (m_processo)
            m_processo->kill();
    });
}

GbakRunner::~GbakRunner()
{
    if (m_definitivo.joinable())
        m_definitivo.join();
    if (!m_processo)
        return;
    m_processo->disconnect(this);
    m_processo->kill();
    m_processo->waitForFinished(-1);
    delete m_processo;
    QFile::remove(m_parcial);
}

qint64 GbakRunner::pidFerramenta() const
{
    return m_processo ? m_processo->processId() : 0;
}

void GbakRunner::iniciar(const OpcoesGbak& opcoes)
{
    if (m_processo)
        throw ErroZelt(QStringLiteral("Já existe uma cópia de segurança em andamento."));
    m_opcoes = opcoes;
    m_resultado = {};
    m_inicioErro.clear();
    m_decodificadorSaida = QStringDecoder(QStringDecoder::System);
    m_linhaIncompleta.clear();
    m_cancelando = false;
    m_parcial = arquivoParcial(opcoes.arquivoBackup, QCoreApplication::applicationPid());
    QFile::remove(m_parcial);

    m_processo = new QProcess(this);
    m_processo->setProgram(opcoes.programa);
    m_processo->setArguments(argumentos(opcoes.banco, m_parcial));
    m_processo->setProcessEnvironment(ambiente(opcoes, QProcessEnvironment::systemEnvironment()));
    prepararProcessoFerramenta(*m_processo);
    connect(m_processo, &QProcess::readyReadStandardOutput, this, &GbakRunner::lerSaida);
    connect(m_processo, &QProcess::readyReadStandardError, this, &GbakRunner::lerErro);
    connect(m_processo, &QProcess::finished, this, &GbakRunner::aoTerminar);
    connect(m_processo, &QProcess::errorOccurred, this, &GbakRunner::aoErro);
    connect(m_processo, &QProcess::started, this, [this] {
        if (m_cancelando) // cancelled while it was being started
            m_processo->terminate();
    });
    m_processo->start(QIODevice::ReadOnly);
}

const ResultadoGbak&
GbakRunner::executarEAguardar(const OpcoesGbak& opcoes,
                              const std::function<void(const QString&)>& aoReceber)
{
    bool terminou = false;
    QEventLoop laco;
    // Both connections go with the loop.
    if (aoReceber)
        connect(this, &GbakRunner::saida, &laco, aoReceber);
    connect(this, &GbakRunner::terminado, &laco, [&terminou, &laco] {
        terminou = true;
        laco.quit();
    });
    iniciar(opcoes);
    while (!terminou) {
        laco.exec();
        // Only the tool's end leaves the loop, unless the application is quitting: then no
        // event loop runs any more and the tool is stopped here.
        if (!terminou)
            encerrarAgora();
    }
    return m_resultado;
}

void GbakRunner::cancelar()
{
    // Once the tool has ended well its backup is kept: there is nothing left to stop.
    if (!m_processo || m_cancelando || m_tornandoDefinitivo)
        return;
    m_cancelando = true;
    m_processo->terminate();
    m_prazo.start(kPrazoEncerramentoMs);
}

void GbakRunner::encerrarAgora()
{
    if (!m_processo)
        return;
    if (m_tornandoDefinitivo) { // the tool is done: its backup is good, let it be kept
        m_definitivo.join();
        aoTornarDefinitivo();
        return;
    }
    m_cancelando = true;
    m_processo->kill();
    // Reaping a killed process takes no time worth showing; finished arrives from in here.
    if (!m_processo->waitForFinished(-1) && m_processo) {
        m_resultado.cancelado = true;
        QFile::remove(m_parcial);
        concluir();
    }
}

void GbakRunner::lerSaida()
{
    if (!m_processo)
        return;
    const QByteArray bytes = m_processo->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    m_linhaIncompleta += m_decodificadorSaida.decode(bytes);
    const qsizetype fim = m_linhaIncompleta.lastIndexOf(u'\n');
    if (fim < 0)
        return;
    const QString linhas = m_linhaIncompleta.left(fim + 1);
    m_linhaIncompleta.remove(0, fim + 1);
    entregar(linhas);
}

void GbakRunner::entregar(QString texto)
{
    // The operator knows the file by the name it will have.
    texto.replace(m_parcial, m_opcoes.arquivoBackup);
    // The closing line is the last one the tool writes: look only at what just came.
    if (const qint64 bytes = bytesDaLinhaFinal(texto); bytes >= 0)
        m_resultado.bytesInformados = bytes;
    if (m_opcoes.guardarSaida)
        m_resultado.saida += texto;
    if (!texto.isEmpty())
        emit saida(texto);
}

void GbakRunner::lerErro()
{
    if (!m_processo)
        return;
    // Read all of it so that the tool never waits on a full pipe; keep only the start.
    const QByteArray bytes = m_processo->readAllStandardError();
    m_resultado.bytesErro += bytes.size();
    if (m_inicioErro.size() < kLimiteErro)
        m_inicioErro += bytes.left(kLimiteErro - m_inicioErro.size());
}

void GbakRunner::aoTerminar(int exitCode, QProcess::ExitStatus status)
{
    lerSaida();
    lerErro();
    if (!m_linhaIncompleta.isEmpty()) {
        entregar(m_linhaIncompleta + u'\n');
        m_linhaIncompleta.clear();
    }
    m_resultado.iniciado = true;
    m_resultado.exitCode = exitCode;
    m_resultado.exitStatus = status;
    m_resultado.erro = QString::fromLocal8Bit(m_inicioErro);
    if (m_cancelando) {
        m_resultado.cancelado = true;
    } else if (m_resultado.bytesErro > 0) {
        // the error text says it all
    } else if (status == QProcess::CrashExit) {
        m_resultado.falha = QStringLiteral("o utilitário terminou de forma anormal.");
    } else if (exitCode != 0) {
        m_resultado.falha = QStringLiteral("o utilitário terminou com o código %1.").arg(exitCode);
    } else {
        m_tornandoDefinitivo = true;
        m_definitivo = std::thread([this, parcial = m_parcial, final = m_opcoes.arquivoBackup,
                                    informados = m_resultado.bytesInformados] {
            m_falhaDefinitivo = tornarDefinitivo(parcial, final, informados);
            QMetaObject::invokeMethod(this, &GbakRunner::aoTornarDefinitivo, Qt::QueuedConnection);
        });
        return;
    }
    QFile::remove(m_parcial);
    concluir();
}

void GbakRunner::aoTornarDefinitivo()
{
    if (!m_tornandoDefinitivo) // already finished by encerrarAgora
        return;
    m_tornandoDefinitivo = false;
    if (m_definitivo.joinable())
        m_definitivo.join();
    m_resultado.falha = m_falhaDefinitivo;
    m_resultado.sucesso = m_resultado.falha.isEmpty();
    if (!m_resultado.sucesso)
        QFile::remove(m_parcial);
    concluir();
}

void GbakRunner::aoErro(QProcess::ProcessError erro)
{
    // A crash or a pipe error still ends in finished; only a failed start does not.
    if (erro != QProcess::FailedToStart || !m_processo)
        return;
    m_resultado.iniciado = false;
    m_resultado.cancelado = m_cancelando;
    m_resultado.falha = m_processo->errorString();
    QFile::remove(m_parcial);
    concluir();
}

void GbakRunner::concluir()
{
    m_prazo.stop();
    QProcess* processo = m_processo;
    m_processo = nullptr;
    processo->disconnect(this);
    processo->deleteLater();
    emit terminado(m_resultado);
}

} // namespace zelt
