#pragma once

// The e-mail peers the tests and the benchmark start: the SMTP server (aiosmtpd) and Python's own
// message reader. They need ZELT_SERVIDOR_SMTP and ZELT_EMAIL_TESTES from the build.

#include "CertificadosTeste.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zelt::teste {

// What Python's own e-mail parser makes of a message (ler_mensagem.py), as JSON.
inline QJsonObject lerMensagemComPython(const QByteArray& bruto)
{
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("mensagem.eml"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(bruto);
    f.close();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(ZELT_EMAIL_TESTES "/ler_mensagem.py"), arquivo});
    python.waitForFinished(60000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The SMTP server (aiosmtpd), started for one test and stopped with it: user "vendas", password
// "s3nha-do-smtp". modo: "starttls", "implicito" or "mudo"; derrubar: a recipient whose message
// has its connection cut after the data.
class ServidorSmtp : public PontaPython
{
public:
    ServidorSmtp(const CertificadosTeste& certificados, const QString& modo,
                 const QString& derrubar = {})
        : PontaPython(QStringLiteral(ZELT_SERVIDOR_SMTP),
                      QStringList{certificados.certificado, certificados.chave, modo,
                                  QStringLiteral("vendas"), arquivoSenha()} +
                          (derrubar.isEmpty() ? QStringList{} : QStringList{derrubar}))
    {
    }

    QJsonObject envelope(const QString& nome) const
    {
        return QJsonDocument::fromJson(
                   conteudo(QString(nome).replace(QStringLiteral(".eml"), QStringLiteral(".json"))))
            .object();
    }
    int conexoes() const { return conteudo(QStringLiteral("conexoes")).count('\n'); }

private:
    // The server reads its password from a file, never its command line.
    static QString arquivoSenha()
    {
        static QTemporaryDir pasta;
        const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("senha"));
        QFile senha(caminho);
        senha.open(QIODevice::WriteOnly);
        senha.write("s3nha-do-smtp");
        return caminho;
    }
};

// msmtp as the system's sendmail, pointed at the test server on porta with the test CA: a
// stand-in program in pasta (its settings file owner-only beside it). Returns its path.
inline QString sendmailDeTeste(const QString& pasta, const CertificadosTeste& certificados,
                               int porta)
{
    const auto gravar = [&](const QString& nome, const QByteArray& conteudo,
                            QFile::Permissions permissoes) {
        const QString caminho = QDir(pasta).filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(conteudo);
        f.close();
        QFile::setPermissions(caminho, permissoes);
        return caminho;
    };
    const QString configuracao =
        gravar(QStringLiteral("msmtprc"),
               QStringLiteral("defaults\ntls on\ntls_starttls on\ntls_trust_file %1\n"
                              "account teste\nhost 127.0.0.1\nport %2\nauth on\nuser vendas\n"
                              "password s3nha-do-smtp\nfrom vendas@acme.example.com\n"
                              "account default : teste\n")
                   .arg(certificados.ca)
                   .arg(porta)
                   .toUtf8(),
               QFile::ReadOwner | QFile::WriteOwner);
    return gravar(
        QStringLiteral("sendmail"),
        QStringLiteral("#!/bin/sh\nexec msmtp -C '%1' \"$@\"\n").arg(configuracao).toUtf8(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace zelt::teste
