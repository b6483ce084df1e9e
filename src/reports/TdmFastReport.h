#pragma once

#include "reportengine/Relatorio.h"
#include "reports/EmailRelatorio.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace zelt {

class JanelaDialogoRelatorio;
class JanelaPrevia;
class PaginasPreparadas;
class TNvClientDataSet;

// A row of REPORTS as the selection window lists it.
struct LinhaRelatorio
{
    int codigo = 0;
    QString descricao;
    QVariant padrao;
    QString ordem;
    QString usuario;
};

// A stored sort order of a report's dataset (REPORTS_ORDENACAO) with what the dataset had before.
struct LinhaOrdenacao
{
    int id = 0;
    int codigoRelatorio = 0;
    QString nomeDataset;    // FRX_USER_NAME_RO
    QString ordenacao;      // ORDENACAO_RO
    QString ordemOriginal;  // ORDEM_ORIG
    QString indiceOriginal; // INDEX_NAME_ORIG
};

// A data source detached during a report.
struct DataSourceDesligado
{
    QString nomeDataSource;
    QString nomeClientDataSet;
    QString nomeDono;
};

// The steps the module shows to a person; tests put stand-ins in their place.
struct AmbienteRelatorios
{
    // The selection window on these rows: the chosen code, 0 when closed.
    std::function<int(const QList<LinhaRelatorio>&)> selecionar;
    // A dialog page of the report: true to go on.
    std::function<bool(JanelaDialogoRelatorio&)> mostrarDialogo;
    // The preview (modal).
    std::function<void(JanelaPrevia&)> mostrarPrevia;
    // The desktop's mail program.
    IniciarPrograma iniciarPrograma;
};

// The report module of a window that prints: it lists the reports stored for the window's form
// name, loads the chosen one, sets its variables, arranges its datasets' order (and the sort
// dialog of the report), shows the preview and afterwards puts the datasets back.
class TdmFastReport : public QObject
{
    Q_OBJECT

public:
    // The owner is the calling window: its data sources and report datasets are found among its
    // children. Reads the CONFIG_RELATORIOS parameters of the main database.
    explicit TdmFastReport(QWidget* dono, AmbienteRelatorios ambiente = {});
    ~TdmFastReport() override;

    TNvClientDataSet* DataSet = nullptr;
    QString Titulo;
    QString Formulario;

    // Lists, runs the chosen report and lists again until the list is closed.
    void ExecutarRelatorio();
    bool SelecionarRelatorio();
    // By code when codigo >= 1, else by the file-name part of arquivo. Raises ErroRelatorio when
    // there is no such row (the report object is left as it was).
    void CarregarRelatorio(Relatorio& relatorio, int codigo, const QString& arquivo);
    void DefinirVariaveis();
    void PrepararOrdenacao();
    void RestaurarOrdenacao();
    void AplicarOrdem(TNvClientDataSet* dataSet, const QString& ordem);
    void PreencherListasDialogo(const QString& nomeDataset);
    void DesligarDataSources();
    void ReligarDataSources();
    // Exports the prepared pages to export.pdf and export.html in a fresh folder; returns it.
    QString ExportarParaEmail(const PaginasPreparadas& paginas);
    // The e-mail export of the preview: the files, then the composer or the desktop's mail.
    void EmailExportSendMail(const PaginasPreparadas& paginas);
    // Any template name gives RELATORIO_BASE's row (empty: none).
    QByteArray frxReportLoadTemplate(const QString& nome);
    static QString cdsRepFormPADRAO_RPGetText(const QVariant& valor);

    // --- state ---
    Relatorio& relatorio() { return m_relatorio; }
    int CodigoSelecionado() const { return m_codigo; }
    const QString& ModoOrdenacao() const { return m_modo; }
    const QString& OrdemAtual() const { return m_ordemAtual; }
    const QString& OrdemSalva() const { return m_ordemSalva; }
    const QList<LinhaOrdenacao>& TabelaOrdenacao() const { return m_ordenacao; }
    const QList<DataSourceDesligado>& DataSourcesDesligados() const { return m_desligados; }
    const QStringList& NomesMestres() const { return m_mestres; }
    const QString& NomeEmpresaRelatorio() const { return m_nomeEmpresa; }
    const QString& RelatorioBase() const { return m_relatorioBase; }
    bool EmailProprio() const { return m_emailProprio; }
    bool EmbutirFontesPdf() const { return m_embutirFontes; }
    // The dataset a report knows by this name: frxDBDataset1 is DataSet.
    TNvClientDataSet* DataSetDoRelatorio(const QString& nome) const;

private:
    bool ehClientDataSet(const TNvClientDataSet* ds) const;
    void executarUm();
    bool mostrarDialogos();
    void tratarEventoOrdenacao(const QString& controle, const QString& evento);
    void gravarEscolhaDoDialogo();
    QObject* acharDono(const QString& nome) const;

    QPointer<QWidget> m_dono;
    AmbienteRelatorios m_ambiente;
    Relatorio m_relatorio;
    QString m_nomeEmpresa;
    QString m_relatorioBase;
    bool m_emailProprio = false;
    bool m_embutirFontes = false;

    int m_codigo = 0;
    QList<LinhaRelatorio> m_linhas;
    QString m_ordemAtual;
    QString m_ordemSalva;
    QString m_modo = QStringLiteral("SO");
    QStringList m_mestres;
    QList<LinhaOrdenacao> m_ordenacao;
    QList<DataSourceDesligado> m_desligados;
    QString m_datasetNoDialogo; // the dataset the sort dialog's lists show
};

} // namespace zelt
