#pragma once

#include "backup/EstimativaProgresso.h"
#include "backup/PlanoBackup.h"
#include "backup/ResumoBackup.h"
#include "backup/VerificacaoRestauracao.h"
#include "mdi/TfMdiChild.h"
#include "widgets/BarraProgresso.h"
#include "widgets/RotuloCrescente.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class QAction;

namespace zelt {

class ArquivamentoLog;
class ArquivoTabelaLog;
class GbakRunner;
class VisaoDoLog;
class TNvButton;

// What the backup window asks of the outside world besides the session, given at construction
// so that tests can answer for it (empty members take the real source).
struct AmbienteBackup
{
    // The version of the Firebird client library in use, and the server's engine version.
    std::function<QString()> versaoClienteLocal;
    std::function<QString()> versaoServidor;

    // The real sources: the session's client library and its main connection.
    static AmbienteBackup padrao();
};

// "Cópia de Segurança (Backup)": backs up the installation's databases with the server's backup
// tool, then archives and purges the oldest change-log rows. The work itself is done by
// GbakRunner (the tool) and ArquivoTabelaLog (the LOG archive); this window collects the
// choices, shows the progress and tells the outcome.
//
// A run is synchronous for its caller: btBackupClick backs the databases up one after the
// other, and EfetuarBackup returns the outcome of one of them. While the tool runs,
// EfetuarBackup waits in a local event loop that only the tool's end leaves, so the window
// repaints, shows the output as it comes and takes the cancel click; the LOG archive and purge
// run on a worker thread with a connection of their own, waited for the same way. Closing the
// window during a run asks first; a yes cancels the current tool, stops the run and closes the
// window once the run has returned. The run ends with a summary line per database in the log.
class TfrmBackup : public TfMdiChild
{
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget* dono = nullptr, const QString& caminhoTela = {},
                        AmbienteBackup ambiente = {});
    ~TfrmBackup() override;

    // --- components (object names as the suite names them) ---
    QLabel* Label1;
    VisaoDoLog* mmBkp;
    TNvButton* btBackup;
    TNvButton* btRelatorios;
    TNvButton* btCanc;
    TNvButton* btFechar;
    QGroupBox* GroupBox1;
    QLineEdit* dedDestino;
    QAction* dedDestinoBotao; // the folder edit's browse button
    QGroupBox* GroupBox2;
    QCheckBox* chkPrincipal;
    QCheckBox* chkAcesso;
    QCheckBox* chkCatalogo;
    QCheckBox* chkAgenda;
    QCheckBox* chkXml;
    // How far the tool has come: a bar and "Tempo decorrido / restante", estimated from the
    // previous run of the same database (the first run shows the elapsed time and records only).
    BarraProgresso* pbProgresso;
    RotuloCrescente* lblTempo;
    ArquivoTabelaLog* arquivoLog() const { return m_arquivoLog; }

    // --- state ---
    // The database each box backs up, as the tool opens it; empty: not configured.
    QString CaminhoPrincipal;
    QString CaminhoAcesso;
    QString CaminhoCatalogo;
    QString CaminhoXml;
    QString CaminhoAgenda;
    QString AcessoIni;     // Parametros.ini [PATHS] ACESSO as last read
    QString ConexaoAgenda; // Agenda.ini [BDADOS] CONNECTION as last read
    bool BackupCancelado = false;
    int DiasRegistrosLog = 0;
    int QtdeRegistrosLog = 0;

    static constexpr int kDiasRegistrosLogPadrao = 180;
    static constexpr int kQtdeRegistrosLogPadrao = 250000;

    // --- events ---
    void btBackupClick();
    void btCancClick();
    void btFecharClick();
    void dedDestinoButtonClick();
    void chkPrincipalClick();
    void chkAcessoClick();
    void chkCatalogoMouseUp();
    void chkAgendaMouseUp();
    void chkXmlMouseUp();
    void FormShow() override;
    void FormClose() override;

    // --- the run ---
    // Backs one database up: true when the tool ran to its end and the outcome was reported
    // (success or failure), false when the tool was not found or the backup was cancelled.
    bool EfetuarBackup(const QString& arquivoBackup, const QString& banco, const QString& rotulo);
    QString LocalizarGbak() const;
    // The session's connection, let go for the previous tool run, opens again with the engine's
    // start and the first reads done on a worker (BancoEmbutido::abrirSemTravarAJanela).
    void reabrirConexaoPrincipal();
    bool ValidarDestino();
    void AvisarNaoConfigurados();
    bool PrincipalConfigurado() const;
    bool AcessoConfigurado();
    bool AgendaConfigurada();

    // --- LOG archive and purge, LOG_BACKUP ---
    // Archive and purge on a worker (ArquivamentoLog), waited for here; a failure is reported
    // and the run goes on with the next database.
    void ProcessarTabelaLog(const QString& prefixo, const QString& carimbo);
    void GravarLogBackup(const QString& tipo);

    // --- verification and retention ---
    // BACKUP / VERIFICAR_BACKUP: anything but "N" verifies (the default is to verify).
    bool VerificarBackupAtivo();
    // Restores the backup into a scratch database and validates it (VerificacaoRestauracao),
    // with the progress shown here; writes the record beside the file.
    // registrosEsperados: the records the backup wrote (-1: unknown).
    ResultadoVerificacao VerificarRestauracao(const QString& arquivoBackup, const QString& banco,
                                              qint64 registrosEsperados = -1);
    // BACKUP / MANTER_BACKUPS verified backups of each database are kept (0: all).
    void AplicarRetencao(const QString& prefixo);

    // A run is on the stack (btBackupClick has not returned).
    bool emExecucao() const { return m_emExecucao; }

    // How each database fared in the last run, for its summary.
    using Desfecho = zelt::Desfecho;
    using DesfechoBanco = zelt::DesfechoBanco;
    const QList<DesfechoBanco>& resumo() const { return m_resumo; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarTela();
    void ligarEventos();
    void estadoExecutando(bool executando);
    void registrarDesfecho(const QString& rotulo, Desfecho desfecho, const QString& motivo = {});
    void mostrarResumo();
    void reagirCaixa(QCheckBox* caixa, const std::function<bool()>& configurado);
    bool CatalogoConfigurado();
    bool XmlConfigurado();
    struct CamposBanco
    {
        QCheckBox* caixa;
        QString* caminho;
    };
    EscolhasBackup escolhasAtuais() const;
    QString destinoAtual() const;
    void fecharJanela();
    void fecharSePedido();

    AmbienteBackup m_ambiente;
    // The box and the path field of each database, by int(BancoBackup).
    std::array<CamposBanco, 5> m_campos{};
    ArquivoTabelaLog* m_arquivoLog;
    QPointer<GbakRunner> m_runner;
    QPointer<ArquivamentoLog> m_arquivamento;
    QPointer<VerificacaoRestauracao> m_verificacao;
    QString m_versaoServidorExecucao; // read before the tool runs, for the verification's record
    // The progress of the tool running now.
    void iniciarProgresso(const QString& chave);
    void progressoLinhas(const QString& texto);
    void atualizarProgresso();
    void mostrarTempo(const QString& texto);
    void terminarProgresso(bool gravarCurva);
    EstimativaProgresso m_estimativa;
    QString m_chaveProgresso;
    QElapsedTimer m_relogioProgresso;
    QTimer* m_timerProgresso;
    QList<DesfechoBanco> m_resumo;
    bool m_emExecucao = false;
    bool m_fecharAoTerminar = false;
    bool m_repassandoSoltura = false;
    QString m_destinoExecucao;
};

} // namespace zelt
