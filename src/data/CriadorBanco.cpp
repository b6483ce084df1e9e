/*
 * Builds a Firebird database by feeding one script to the isql tool on stdin: a create database
 * statement built from OpcoesCriacaoBanco, then each schema file followed by a commit.
 * localizarIsql finds the tool, and entreAspas quotes the values placed in the statement. Every
 * failure, from a missing tool to text on isql's stderr, ends as EDatabaseError.
 */
#include "data/CriadorBanco.h"

#include "framework/Erros.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace zelt {

namespace {
// Doubles every single quote inside SQL string quotes, so a'b becomes 'a''b'.
QString entreAspas(QString texto)
{
    return u'\'' + texto.replace(u'\'', QStringLiteral("''")) + u'\'';
}
} // namespace

QString localizarIsql()
{
    // The isql-fb name is tried first, so it wins when both are on PATH; the fixed path is only a
    // last resort when PATH has neither.
    for (const char* nome : {"isql-fb", "isql"}) {
        const QString achado = QStandardPaths::findExecutable(QString::fromLatin1(nome));
        if (!achado.isEmpty())
            return achado;
    }
    const QString debian = QStringLiteral("/usr/bin/isql-fb");
    return QFile::exists(debian) ? debian : QString();
}

void criarBancoDeScripts(const QString& caminho, const QStringList& scripts,
                         const OpcoesCriacaoBanco& opcoes)
{
    const QString isql = localizarIsql();
    if (isql.isEmpty())
        throw EDatabaseError(QStringLiteral(
            "A ferramenta isql do Firebird não foi encontrada (pacote firebird3.0-utils)."));
    // A path with a colon is taken as host:path and gets no local existence check; a clash then
    // surfaces through isql's own error.
    if (!caminho.contains(u':') && QFile::exists(caminho))
        throw EDatabaseError(QStringLiteral("O banco de dados %1 já existe.").arg(caminho));

    QByteArray entrada;
    QString criar = QStringLiteral("create database %1 user %2")
                        .arg(entreAspas(caminho), entreAspas(opcoes.usuario));
    if (!opcoes.senha.isEmpty())
        criar += QStringLiteral(" password ") + entreAspas(opcoes.senha);
    // With the default options this reads " page_size 8192 default character set WIN1252;".
    criar += QStringLiteral(" page_size %1 default character set %2;\n")
                 .arg(opcoes.tamanhoPagina)
                 .arg(opcoes.conjuntoCaracteres);
    entrada += criar.toUtf8();
    for (const QString& script : scripts) {
        QFile arquivo(script);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Não foi possível ler o script %1: %2")
                                     .arg(script, arquivo.errorString()));
        entrada += arquivo.readAll();
        // Each script ends in its own commit, so its work is committed before the next one runs;
        // with -bail, isql stops at the first failing statement.
        entrada += "\ncommit;\n";
    }

    QProcess isqlProcesso;
    // The password travels on stdin, never on the command line.
    isqlProcesso.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                              QStringLiteral("UTF8")});
    if (!isqlProcesso.waitForStarted(30000))
        throw EDatabaseError(QStringLiteral("Não foi possível executar %1: %2")
                                 .arg(isql, isqlProcesso.errorString()));
    isqlProcesso.write(entrada);
    isqlProcesso.closeWriteChannel();
    // Waits up to five minutes. On timeout the process is killed and waited for before raising, so
    // no isql is left running.
    if (!isqlProcesso.waitForFinished(300000)) {
        isqlProcesso.kill();
        isqlProcesso.waitForFinished();
        throw EDatabaseError(QStringLiteral("A criação do banco %1 não terminou.").arg(caminho));
    }
    const QString erros = QString::fromUtf8(isqlProcesso.readAllStandardError()).trimmed();
    // Any text on stderr fails the creation, even when the exit code is zero.
    if (isqlProcesso.exitStatus() != QProcess::NormalExit || isqlProcesso.exitCode() != 0 ||
        !erros.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Falha ao criar o banco de dados %1:\n%2").arg(caminho, erros));
}

} // namespace zelt
