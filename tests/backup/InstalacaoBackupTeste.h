#pragma once

#include "support/BancoTeste.h"
#include "support/PastaInstalacaoTeste.h"

#include <QString>
#include <QTemporaryDir>

namespace zelt {
class TSistema;
class TCRSQLConnection;
} // namespace zelt

namespace zelt::teste {

// Folder of the stand-ins for the backup tool (tests/backup/ferramentas).
QString pastaFerramentas();

// Copies a stand-in into a folder under the tool's name, ready to run; returns its path.
QString instalarFerramenta(const QString& script, const QString& pasta);

// An installation the backup window works on: a program folder with Parametros.ini and
// Segredos.ini, a demo main database (embedded, or on the loopback server when servidor is
// given), the other databases on demand, a destination folder whose name has blanks, and the
// signed-in session.
class InstalacaoBackupTeste
{
public:
    struct Opcoes
    {
        bool acesso = false;
        bool catalogo = false;
        bool xml = false;
        bool agenda = false;
        bool destinoNoIni = true;
        // BACKUP / VERIFICAR_BACKUP: most tests run stand-ins of the tool, which no restore
        // verification could pass; the tests of the verification turn it on.
        bool verificar = false;
        QString usuario = QStringLiteral("OPERADOR");
        QString empresa = QStringLiteral("Acme Ltda");
        const ServidorFirebirdTeste* servidor = nullptr;
    };

    explicit InstalacaoBackupTeste(const Opcoes& opcoes);
    InstalacaoBackupTeste() : InstalacaoBackupTeste(Opcoes{}) {}
    ~InstalacaoBackupTeste();

    TSistema& sistema() { return *m_sistema; }
    TCRSQLConnection& principal();
    PastaInstalacaoTeste& instalacao() { return m_instalacao; }
    const QString& destino() const { return m_destino; }
    // Paths of the databases as files (the main one without its host).
    const QString& arquivoPrincipal() const { return m_principal; }
    const QString& arquivoAcesso() const { return m_acesso; }
    const QString& arquivoCatalogo() const { return m_catalogo; }
    const QString& arquivoXml() const { return m_xml; }
    const QString& arquivoAgenda() const { return m_agenda; }
    QString pastaBancos() const { return m_bancos.pasta(); }

    // Rows of LOG_BACKUP as "TIPO/USUARIO", in key order.
    QStringList linhasLogBackup();
    void gravarParametro(const QString& nome, const QString& valor);

private:
    PastaInstalacaoTeste m_instalacao;
    BancoTeste m_bancos;
    QTemporaryDir m_pastaDestino;
    QString m_destino;
    QString m_principal;
    QString m_acesso;
    QString m_catalogo;
    QString m_xml;
    QString m_agenda;
    TSistema* m_sistema = nullptr;
};

// gbak -c of a backup into a new database: the tool's exit code (0 when it restored).
// The real gbak in a process of its own: "-b banco backup"; its exit code, -1 if it did not end.
int copiarComGbak(const QString& banco, const QString& backup);
int restaurarComGbak(const QString& backup, const QString& bancoNovo);

} // namespace zelt::teste
