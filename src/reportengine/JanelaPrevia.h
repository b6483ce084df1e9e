#pragma once

#include "reportengine/Exportacao.h"
#include "reportengine/PaginasPreparadas.h"
#include "reportengine/PreparacaoAssincrona.h"
#include "reportengine/Relatorio.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPageLayout>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QThread;

namespace zelt {

class VisaoPagina;

// The modal preview. It prepares the report on a thread of its own and shows each page as soon
// as it exists, drawing only the page in view (pages live on disk, see PaginasPreparadas). It
// starts at zoom 1.0 and offers print (to the system's default printer), page set-up (the report
// is prepared again on the new paper), open and save of prepared reports, export (PDF, HTML,
// CSV, text, Excel, and e-mail when the program gives a handler), zoom, find and navigation.
// Pages cannot be edited. Exports and printing also run off the window's thread.
class JanelaPrevia : public QDialog
{
    Q_OBJECT

public:
    struct Opcoes
    {
        QString titulo;
        bool embutirFontesPdf = false;
        // The e-mail export: receives the prepared pages; absent, the menu has no e-mail entry.
        std::function<void(const PaginasPreparadas&)> enviarEmail;
    };

    JanelaPrevia(Relatorio::Instantaneo relatorio, Opcoes opcoes, QWidget* pai = nullptr);
    ~JanelaPrevia() override;

    int paginaAtual() const { return m_pagina; }
    int quantidadePaginas() const;
    double zoom() const { return m_zoom; }
    bool preparando() const;
    std::shared_ptr<PaginasPreparadas> paginas() const { return m_paginas; }
    QString erroPreparacao() const { return m_erro; }

    void irParaPagina(int indice);
    void definirZoom(double zoom);
    // Finds the text from the page after the last match on; false when it is nowhere.
    bool localizar(const QString& texto);
    // Exports on a worker thread; aoTerminar (optional) hears the error text, empty on success.
    enum class Formato
    {
        Pdf,
        Html,
        Csv,
        Texto,
        Xlsx,
    };
    void exportar(Formato formato, const QString& caminho,
                  std::function<void(const QString&)> aoTerminar = {});
    // Prints every page on the given printer (the default one when null).
    void imprimir();
    void salvarPreparado(const QString& caminho);
    void abrirPreparado(const QString& caminho);
    // Prepares again on new paper.
    void aplicarLayout(const QPageLayout& layout);
    // Closing cancels a preparation, export or print still running.
    void reject() override;

signals:
    void paginaMostrada(int indice);
    void preparacaoConcluida();
    void exportacaoConcluida(const QString& erro);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void montarBarra();
    void iniciarPreparacao();
    void atualizarEstado();
    void mostrarPagina();
    void escolherExportacao(Formato formato);
    // Runs corpo on a thread of its own (after the previous one ended), with the tool bar off and
    // andamento in the status line; aoTerminar gets the error text (empty on success) back on
    // the window's thread.
    void iniciarTrabalho(std::function<void()> corpo, const QString& andamento,
                         std::function<void(const QString& erro)> aoTerminar);
    void trabalhoTerminado(const QString& erro, const QString& descricao);
    bool ocupado() const;

    Relatorio::Instantaneo m_relatorio;
    Opcoes m_opcoes;
    std::unique_ptr<PreparacaoAssincrona> m_preparacao;
    std::shared_ptr<PaginasPreparadas> m_paginas;
    QString m_erro;
    int m_pagina = 0;
    double m_zoom = 1.0;
    QString m_busca;
    int m_paginaBusca = -1;
    QRectF m_achado;

    QToolBar* m_barra = nullptr;
    QScrollArea* m_rolagem = nullptr;
    VisaoPagina* m_visao = nullptr;
    QSpinBox* m_numeroPagina = nullptr;
    QLabel* m_estado = nullptr;
    QLabel* m_rotuloZoom = nullptr;
    QLineEdit* m_textoBusca = nullptr;
    QThread* m_trabalho = nullptr;
    std::atomic<bool> m_cancelarTrabalho{false};
    QElapsedTimer m_ultimoEstado;
};

} // namespace zelt
