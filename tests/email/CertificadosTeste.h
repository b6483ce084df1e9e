/*
 * rodar runs a program in a folder and reports whether it finished cleanly; CertificadosTeste
 * chains four openssl runs in its temporary folder to produce the test CA, an unrelated second CA,
 * and a server key and certificate signed by the first; PontaPython runs a Python script as a
 * child process with a temporary folder of its own, takes the port it prints, and reads back the
 * .eml files it leaves there. Paths and processes live only as long as the owning object.
 */
#pragma once

// What the e-mail tests share: a CA of their own, and the loopback peers (Python scripts) that
// store what they receive in a folder of their own.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zelt::teste {

inline bool rodar(const QString& programa, const QStringList& argumentos, const QString& pasta)
{
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(programa, argumentos);
    // True only when the program finished within 60 seconds, exited normally and returned 0; a
    // timeout or a program that cannot start gives false.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A CA of the test's own and a certificate for 127.0.0.1 signed by it.
struct CertificadosTeste
{
    // Removed with the object, so every path below is valid only while it lives.
    QTemporaryDir dir;
    QString ca, certificado, chave, outraCa;
    // Stays false when any openssl step fails; the && chain stops at the first failure, and the
    // tests assert ok before use.
    bool ok = false;

    CertificadosTeste()
    {
        const QString p = dir.path();
        ca = QDir(p).filePath(QStringLiteral("ca.pem"));
        certificado = QDir(p).filePath(QStringLiteral("servidor.pem"));
        chave = QDir(p).filePath(QStringLiteral("servidor.key"));
        outraCa = QDir(p).filePath(QStringLiteral("outra.pem"));
        QFile extensoes(QDir(p).filePath(QStringLiteral("ext.cnf")));
        extensoes.open(QIODevice::WriteOnly);
        extensoes.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        extensoes.close();
        const QString openssl = QStringLiteral("openssl");
        // ca.key, outra.key and servidor.csr are relative names resolved in p, the working
        // directory rodar sets; the signing step needs the request and ca.key from the earlier
        // steps, so the order is fixed. Certificates are valid for two days.
        ok = rodar(openssl,
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    QStringLiteral("ca.key"), QStringLiteral("-out"), ca, QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Zelt Teste CA")},
                   p) &&
             rodar(openssl,
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    QStringLiteral("outra.key"), QStringLiteral("-out"), outraCa,
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Outra CA")},
                   p) &&
             rodar(openssl,
                   {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave,
                    QStringLiteral("-out"), QStringLiteral("servidor.csr"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1")},
                   p) &&
             rodar(openssl,
                   {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("servidor.csr"), QStringLiteral("-CA"), ca,
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), certificado,
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    QStringLiteral("ext.cnf")},
                   p);
    }
};

// A peer script started with its folder first, then args; it prints its port once listening.
// Stopped with the object.
class PontaPython
{
public:
    PontaPython(const QString& script, const QStringList& argumentos)
    {
        // Only stdout is read; the script's stderr passes through to the test's, so the first line
        // read is the port.
        m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter: the one its python3-aiosmtpd package serves.
        m_processo.start(QStringLiteral("/usr/bin/python3"),
                         QStringList{script, m_pasta.path()} + argumentos);
        // If nothing is printed within 30 seconds porta stays 0, which the tests check before
        // using the peer.
        if (m_processo.waitForReadyRead(30000))
            porta = m_processo.readLine().trimmed().toInt();
    }
    ~PontaPython()
    {
        // The process is killed and reaped in the destructor body, before the members, including
        // the folder it writes to, are destroyed.
        m_processo.kill();
        m_processo.waitForFinished(10000);
    }
    // Not copyable: each object owns one running process and one folder.
    PontaPython(const PontaPython&) = delete;
    PontaPython& operator=(const PontaPython&) = delete;

    int porta = 0;
    QString pasta() const { return m_pasta.path(); }
    // The messages stored, in arrival order.
    QStringList mensagens() const
    {
        return QDir(m_pasta.path()).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    }
    QByteArray conteudo(const QString& nome) const
    {
        QFile f(QDir(m_pasta.path()).filePath(nome));
        // A missing file fails to open and readAll gives an empty array.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
};

} // namespace zelt::teste
