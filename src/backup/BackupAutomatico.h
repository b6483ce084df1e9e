#pragma once

#include "backup/ResumoBackup.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zelt {

// What `zelt_backup --backup-automatico [--destino PASTA] [--bancos principal,usuarios,...]`
// asked for.
struct ArgumentosAutomatico
{
    QString destino;    // empty: Parametros.ini [BACKUP] DIR
    QStringList bancos; // principal, usuarios, catalogo, xml, agenda; empty: the window's choice
    QString erro;       // a usage error, in Portuguese
    static ArgumentosAutomatico ler(const QStringList& argumentos);
    static QString uso();
};

// The backup of the window run with nobody at the screen (a timer, cron): the same plan, file
// names, LOG archive and purge, LOG_BACKUP rows (user "AUTOMATICO"), verification, retention
// and summary; no widget is created. Each line of the log goes to saida; the run ends with the
// summary. One run at a time per installation (a lock file beside Parametros.ini). A failed or
// unverified run sends the failure notice to BACKUP / EMAIL_FALHA_BACKUP.
class BackupAutomatico
{
public:
    enum Codigo
    {
        Sucesso = 0,   // every selected database backed up (and verified when asked)
        Falha = 1,     // any database failed, or another run holds the lock
        ErroDeUso = 2, // arguments or configuration: nothing was run
    };
    static inline const QString kUsuario = QStringLiteral("AUTOMATICO");
    static inline const QString kArquivoTrava = QStringLiteral("BackupAutomatico.trava");

    explicit BackupAutomatico(std::function<void(const QString&)> saida);

    // Needs a QCoreApplication (the tools run on its event loop).
    int executar(const ArgumentosAutomatico& argumentos);
    const QList<DesfechoBanco>& resumo() const { return m_resumo; }

private:
    void linha(const QString& texto);
    int executarTravado(const ArgumentosAutomatico& argumentos);
    bool backupBanco(const struct ItemPlanoBackup& item, bool verificar);
    void arquivarLog(const QString& destino, const QString& prefixo, const QString& carimbo);
    void avisarFalha(const QString& prefixo);

    std::function<void(const QString&)> m_saida;
    QList<DesfechoBanco> m_resumo;
    QStringList m_memo; // the whole log, for the failure notice
};

// The program's entry for --backup-automatico: a QCoreApplication, timestamped lines on standard
// output, the exit code.
int executarBackupAutomatico(int argc, char** argv);

} // namespace zelt
