/*
 * Runs a report preview dialog: a PreparacaoAssincrona fills a shared PaginasPreparadas in the
 * background while the window draws the current page into an image at the chosen zoom. The toolbar
 * drives navigation, zoom, text search, page setup, saving and loading prepared pages, printing
 * and export. Printing and export run as one QThread job at a time that reads the same shared
 * pages and stops when m_cancelarTrabalho is set. ocupado() refuses other actions while
 * preparation or a job is running.
 */
#include "reportengine/JanelaPrevia.h"

#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"
#include "reportengine/DesenhoPagina.h"
#include "reportengine/ErroRelatorio.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelt {

// The page in view, drawn once per page and zoom into a picture.
class VisaoPagina : public QWidget
{
public:
    explicit VisaoPagina(QWidget* pai) : QWidget(pai)
    {
        setObjectName(QStringLiteral("visaoPagina"));
    }

    void mostrar(const QImage& imagem)
    {
        m_imagem = imagem;
        // The widget takes the image's logical size (pixel size divided by device pixel ratio), so
        // the scroll area's bars match the page as shown.
        setFixedSize(imagem.size() / imagem.devicePixelRatio());
        update();
    }
    const QImage& imagem() const { return m_imagem; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), m_imagem);
    }

private:
    QImage m_imagem;
};

JanelaPrevia::JanelaPrevia(Relatorio::Instantaneo relatorio, Opcoes opcoes, QWidget* pai)
    : QDialog(pai), m_relatorio(std::move(relatorio)), m_opcoes(std::move(opcoes))
{
    setObjectName(QStringLiteral("frmPrevia"));
    setWindowTitle(m_opcoes.titulo.isEmpty() ? QStringLiteral("Visualização") : m_opcoes.titulo);
    setModal(true);
    resize(900, 700);
    // Order matters: montarBarra and m_estado create the labels and page box that atualizarEstado
    // writes. m_visao must also exist before iniciarPreparacao, whose handlers draw into it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    montarBarra();
    layout->addWidget(m_barra);
    m_rolagem = new QScrollArea(this);
    m_rolagem->setAlignment(Qt::AlignHCenter);
    m_rolagem->setBackgroundRole(QPalette::Dark);
    m_visao = new VisaoPagina(m_rolagem);
    m_rolagem->setWidget(m_visao);
    layout->addWidget(m_rolagem, 1);
    m_estado = new QLabel(this);
    m_estado->setObjectName(QStringLiteral("lbEstado"));
    layout->addWidget(m_estado);
    iniciarPreparacao();
}

JanelaPrevia::~JanelaPrevia()
{
    // The job's body reads m_cancelarTrabalho and other members of this window, so the thread is
    // asked to stop and waited for before those members go away.
    m_cancelarTrabalho = true;
    if (m_trabalho) {
        m_trabalho->wait();
        delete m_trabalho;
    }
}

void JanelaPrevia::montarBarra()
{
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("barraPrevia"));
    auto acao = [this](const QString& nome, const QString& texto, auto funcao) {
        QAction* a = m_barra->addAction(texto, this, funcao);
        a->setObjectName(nome);
        return a;
    };
    acao(QStringLiteral("acImprimir"), QStringLiteral("Imprimir"), [this] { imprimir(); });
    acao(QStringLiteral("acAbrir"), QStringLiteral("Abrir"), [this] {
        const QString c = ServicoDialogos::atual().escolherArquivo(
            PedidoArquivo{QStringLiteral("Abrir relatório preparado"), QString(),
                          QStringLiteral("Relatório preparado (*.zrp)"), false});
        if (!c.isEmpty())
            abrirPreparado(c);
    });
    acao(QStringLiteral("acSalvar"), QStringLiteral("Salvar"), [this] {
        const QString c = ServicoDialogos::atual().escolherArquivo(
            PedidoArquivo{QStringLiteral("Salvar relatório preparado"), QString(),
                          QStringLiteral("Relatório preparado (*.zrp)"), true});
        if (!c.isEmpty())
            salvarPreparado(c);
    });
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuExportar"));
    const struct
    {
        const char* nome;
        const char* texto;
        Formato formato;
    } formatos[] = {
        {"acExportarPdf", "Arquivo PDF", Formato::Pdf},
        {"acExportarHtml", "Página HTML", Formato::Html},
        {"acExportarCsv", "Arquivo CSV", Formato::Csv},
        {"acExportarTexto", "Texto simples", Formato::Texto},
        {"acExportarXlsx", "Planilha Excel (.xlsx)", Formato::Xlsx},
    };
    for (const auto& f : formatos) {
        QAction* a = menu->addAction(QString::fromUtf8(f.texto));
        a->setObjectName(QString::fromLatin1(f.nome));
        const Formato formato = f.formato;
        connect(a, &QAction::triggered, this, [this, formato] { escolherExportacao(formato); });
    }
    // The e-mail item exists only when the program gave an enviarEmail callback. The callback
    // receives the prepared pages, and any std::exception it throws is shown as an error.
    if (m_opcoes.enviarEmail) {
        QAction* a = menu->addAction(QStringLiteral("E-mail"));
        a->setObjectName(QStringLiteral("acExportarEmail"));
        connect(a, &QAction::triggered, this, [this] {
            if (ocupado())
                return;
            try {
                m_opcoes.enviarEmail(*m_paginas);
            } catch (const std::exception& e) {
                Erro(mensagemDeErro(e));
            }
        });
    }
    auto* exportar = new QToolButton(m_barra);
    exportar->setObjectName(QStringLiteral("btExportar"));
    exportar->setText(QStringLiteral("Exportar"));
    exportar->setMenu(menu);
    exportar->setPopupMode(QToolButton::InstantPopup);
    m_barra->addWidget(exportar);
    m_barra->addSeparator();
    // Each step divides or multiplies by 1.25: from 100% one click up gives 125% and a second
    // gives 156%. definirZoom keeps the result within 25% to 400%.
    acao(QStringLiteral("acZoomMenos"), QStringLiteral("-"),
         [this] { definirZoom(m_zoom / 1.25); });
    m_rotuloZoom = new QLabel(m_barra);
    m_rotuloZoom->setObjectName(QStringLiteral("lbZoom"));
    m_barra->addWidget(m_rotuloZoom);
    acao(QStringLiteral("acZoomMais"), QStringLiteral("+"), [this] { definirZoom(m_zoom * 1.25); });
    m_barra->addSeparator();
    m_textoBusca = new QLineEdit(m_barra);
    m_textoBusca->setObjectName(QStringLiteral("edLocalizar"));
    m_textoBusca->setPlaceholderText(QStringLiteral("Localizar"));
    m_textoBusca->setMaximumWidth(160);
    m_barra->addWidget(m_textoBusca);
    // Empty text does nothing and a failed search tells the user. Repeating a search for the same
    // text moves on to the next match.
    auto buscar = [this] {
        if (!m_textoBusca->text().isEmpty() && !localizar(m_textoBusca->text()))
            Informacao(QStringLiteral("Texto \"%1\" não encontrado.").arg(m_textoBusca->text()));
    };
    connect(m_textoBusca, &QLineEdit::returnPressed, this, buscar);
    acao(QStringLiteral("acLocalizar"), QStringLiteral("Localizar"), buscar);
    m_barra->addSeparator();
    acao(QStringLiteral("acPrimeira"), QStringLiteral("|<"), [this] { irParaPagina(0); });
    acao(QStringLiteral("acAnterior"), QStringLiteral("<"), [this] { irParaPagina(m_pagina - 1); });
    m_numeroPagina = new QSpinBox(m_barra);
    m_numeroPagina->setObjectName(QStringLiteral("edPagina"));
    m_numeroPagina->setRange(1, 1);
    // The box is 1-based and m_pagina 0-based, so typing 3 shows index 2. atualizarEstado sets
    // values with signals blocked, so only user input gets here.
    connect(m_numeroPagina, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_pagina)
            irParaPagina(v - 1);
    });
    m_barra->addWidget(m_numeroPagina);
    acao(QStringLiteral("acProxima"), QStringLiteral(">"), [this] { irParaPagina(m_pagina + 1); });
    acao(QStringLiteral("acUltima"), QStringLiteral(">|"),
         [this] { irParaPagina(quantidadePaginas() - 1); });
    m_barra->addSeparator();
    acao(QStringLiteral("acConfigurarPagina"), QStringLiteral("Configurar página"), [this] {
        // The dialog starts from the first page's size and margins in millimetres; aplicarLayout
        // applies an accepted layout to every page.
        if (ocupado() || !m_relatorio.definicao || m_relatorio.definicao->paginas.empty())
            return;
        const PaginaRelatorio& p = m_relatorio.definicao->paginas.front();
        QPrinter impressora;
        impressora.setPageLayout(QPageLayout(
            QPageSize(QSizeF(p.largura, p.altura), QPageSize::Millimeter), QPageLayout::Portrait,
            QMarginsF(p.margemEsquerda, p.margemSuperior, p.margemDireita, p.margemInferior),
            QPageLayout::Millimeter));
        QPageSetupDialog dialogo(&impressora, this);
        if (dialogo.exec() == QDialog::Accepted)
            aplicarLayout(impressora.pageLayout());
    });
}

void JanelaPrevia::iniciarPreparacao()
{
    m_erro.clear();
    // m_paginas is the same object the background fills, so early pages can be shown while later
    // ones are still being made.
    m_preparacao = std::make_unique<PreparacaoAssincrona>(m_relatorio, this);
    m_paginas = m_preparacao->paginas();
    m_ultimoEstado.invalidate();
    connect(m_preparacao.get(), &PreparacaoAssincrona::paginasProntas, this, [this](int n) {
        // The first ready page, or any batch arriving while no image is drawn, is drawn at once.
        if (n == 1 || m_visao->imagem().isNull()) {
            mostrarPagina();
        } else if (!m_ultimoEstado.isValid() || m_ultimoEstado.elapsed() > 100) {
            // Thousands of pages arrive: the count is shown ten times a second, not each time.
            atualizarEstado();
        } else {
            return;
        }
        m_ultimoEstado.start();
    });
    connect(m_preparacao.get(), &PreparacaoAssincrona::concluida, this, [this] {
        mostrarPagina(); // the page count is known now
        atualizarEstado();
        emit preparacaoConcluida();
    });
    // On failure the message goes into m_erro, which ends preparando() and puts the error in the
    // status line. preparacaoConcluida fires here too, as on success.
    connect(m_preparacao.get(), &PreparacaoAssincrona::falhou, this, [this](const QString& m) {
        m_erro = m;
        atualizarEstado();
        Erro(m);
        emit preparacaoConcluida();
    });
    // Starts at the first page; the connections are in place before iniciar() runs.
    m_pagina = 0;
    m_preparacao->iniciar();
    atualizarEstado();
}

bool JanelaPrevia::preparando() const
{
    // An error or a complete page set counts as finished even if the preparation object still
    // reports it is running.
    return m_preparacao && m_preparacao->emAndamento() && !m_paginas->concluida() &&
           m_erro.isEmpty();
}

bool JanelaPrevia::ocupado() const
{
    // Besides answering, this tells the user why the action is refused, so callers just return on
    // true.
    if (preparando()) {
        Informacao(QStringLiteral("Aguarde: o relatório ainda está sendo preparado."));
        return true;
    }
    if (m_trabalho && m_trabalho->isRunning()) {
        Informacao(
            QStringLiteral("Aguarde: a exportação ou impressão anterior ainda não terminou."));
        return true;
    }
    return false;
}

int JanelaPrevia::quantidadePaginas() const
{
    return m_paginas ? m_paginas->quantidade() : 0;
}

void JanelaPrevia::atualizarEstado()
{
    const int n = quantidadePaginas();
    // Signals are blocked so that setting the range and value does not reach the valueChanged
    // handler.
    m_numeroPagina->blockSignals(true);
    // The range never drops below 1, so with no pages the box still shows 1.
    m_numeroPagina->setRange(1, std::max(1, n));
    m_numeroPagina->setValue(m_pagina + 1);
    m_numeroPagina->blockSignals(false);
    m_rotuloZoom->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    // An error takes precedence over progress; with no pages the finished text reads "Página 0 de
    // 0".
    if (!m_erro.isEmpty())
        m_estado->setText(QStringLiteral("Erro: %1").arg(m_erro));
    else if (m_paginas && !m_paginas->concluida())
        m_estado->setText(QStringLiteral("Preparando... %1 página(s)").arg(n));
    else
        m_estado->setText(QStringLiteral("Página %1 de %2").arg(n ? m_pagina + 1 : 0).arg(n));
}

void JanelaPrevia::mostrarPagina()
{
    const int n = quantidadePaginas();
    if (n == 0)
        return;
    // The index may point past the pages available so far; clamping keeps it on a page that
    // exists.
    m_pagina = std::clamp(m_pagina, 0, n - 1);
    PaginaPreparada p;
    try {
        p = m_paginas->pagina(m_pagina);
    } catch (const std::exception& e) {
        Erro(mensagemDeErro(e));
        return;
    }
    // k is logical pixels per millimetre at this zoom. At 96 dpi and 100%, k is about 3.78, so a
    // 210 mm page is about 794 logical pixels wide; with a device pixel ratio of 2 the image holds
    // 1587 pixels across.
    const double dpi = logicalDpiX() * m_zoom;
    const double k = dpi / 25.4;
    const qreal razao = devicePixelRatioF();
    QImage img(QSize(int(p.largura * k * razao), int(p.altura * k * razao)), QImage::Format_RGB32);
    img.setDevicePixelRatio(razao);
    // The recorded resolution is dpi times the ratio, converted to dots per metre at 0.0254 m per
    // inch.
    img.setDotsPerMeterX(int(dpi * razao / 0.0254));
    img.setDotsPerMeterY(int(dpi * razao / 0.0254));
    img.fill(Qt::white);
    {
        QPainter pintor(&img);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setRenderHint(QPainter::TextAntialiasing);
        // Drawing uses device pixels per millimetre, k times the ratio; the image's pixel ratio
        // then shows it at logical size.
        desenharPagina(pintor, p, *m_paginas, k * razao);
        // The search match is highlighted only on the page where it was found.
        if (m_paginaBusca == m_pagina && !m_achado.isNull()) {
            pintor.setPen(QPen(QColor(255, 140, 0), 2));
            pintor.setBrush(QColor(255, 200, 0, 60));
            pintor.drawRect(QRectF(m_achado.x() * k * razao, m_achado.y() * k * razao,
                                   m_achado.width() * k * razao, m_achado.height() * k * razao));
        }
    }
    m_visao->mostrar(img);
    atualizarEstado();
    emit paginaMostrada(m_pagina);
}

void JanelaPrevia::irParaPagina(int indice)
{
    const int n = quantidadePaginas();
    if (n == 0)
        return;
    indice = std::clamp(indice, 0, n - 1);
    // A null image means nothing has been drawn yet, so the first call draws even when the index
    // is unchanged.
    if (indice == m_pagina && !m_visao->imagem().isNull())
        return;
    m_pagina = indice;
    mostrarPagina();
}

void JanelaPrevia::definirZoom(double zoom)
{
    // mostrarPagina returns early with no pages, so atualizarEstado is still needed to refresh the
    // zoom label.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    mostrarPagina();
    atualizarEstado();
}

bool JanelaPrevia::localizar(const QString& texto)
{
    const int n = quantidadePaginas();
    if (texto.isEmpty() || n == 0)
        return false;
    // A new text starts from the current page; the same text continues after the last match.
    if (texto != m_busca) {
        m_busca = texto;
        m_paginaBusca = -1;
        m_achado = QRectF();
    }
    // From the item after the last match, through the pages in order, wrapping once.
    const int inicio = m_paginaBusca < 0 ? m_pagina : m_paginaBusca;
    // volta runs from 0 to n, n+1 passes, so the start page is visited twice: first after the
    // previous match, last from its top. With 3 pages starting on page 1, the order is 1, 2, 0, 1.
    for (int volta = 0; volta <= n; ++volta) {
        const int pg = (inicio + volta) % n;
        const PaginaPreparada p = m_paginas->pagina(pg);
        // On the first pass after a match, items are skipped up to and including the one whose
        // rectangle equals the previous match.
        bool depoisDoAnterior = volta > 0 || m_paginaBusca < 0;
        for (const ItemPreparado& i : p.itens) {
            if (i.tipo != ItemPreparado::Tipo::Texto)
                continue;
            if (!depoisDoAnterior) {
                if (i.retangulo == m_achado)
                    depoisDoAnterior = true;
                continue;
            }
            // The item's text, after textoFinal, is searched ignoring case.
            if (m_paginas->textoFinal(i.texto).contains(texto, Qt::CaseInsensitive)) {
                m_paginaBusca = pg;
                m_achado = i.retangulo;
                m_pagina = pg;
                mostrarPagina();
                // Scroll the match into view.
                const double k = logicalDpiX() * m_zoom / 25.4;
                m_rolagem->ensureVisible(int(m_achado.center().x() * k),
                                         int(m_achado.center().y() * k));
                return true;
            }
        }
    }
    // Nothing found: the highlight is cleared and the page is redrawn without it.
    m_paginaBusca = -1;
    m_achado = QRectF();
    mostrarPagina();
    return false;
}

void JanelaPrevia::escolherExportacao(Formato formato)
{
    if (ocupado())
        return;
    // filtros and extensoes are indexed by int(formato), so their order must follow the numeric
    // values of Formato.
    static const char* filtros[] = {"Arquivo PDF (*.pdf)", "Página HTML (*.html)",
                                    "Arquivo CSV (*.csv)", "Texto (*.txt)",
                                    "Planilha Excel (*.xlsx)"};
    static const char* extensoes[] = {".pdf", ".html", ".csv", ".txt", ".xlsx"};
    QString caminho = ServicoDialogos::atual().escolherArquivo(PedidoArquivo{
        QStringLiteral("Exportar"), QString(), QString::fromUtf8(filtros[int(formato)]), true});
    if (caminho.isEmpty())
        return;
    // A name without a suffix gets the format's extension: "relatorio" becomes "relatorio.pdf".
    if (QFileInfo(caminho).suffix().isEmpty())
        caminho += QLatin1String(extensoes[int(formato)]);
    exportar(formato, caminho, [caminho](const QString& erro) {
        if (!erro.isEmpty())
            Erro(erro);
    });
}

void JanelaPrevia::exportar(Formato formato, const QString& caminho,
                            std::function<void(const QString&)> aoTerminar)
{
    if (ocupado())
        return;
    // The worker holds its own copy of this shared pointer, so the pages it exports stay alive
    // even if m_paginas is later replaced.
    auto paginas = m_paginas;
    const OpcoesPdf pdf{m_opcoes.embutirFontesPdf, m_opcoes.titulo};
    // The body runs in the worker thread and polls m_cancelarTrabalho; the finishing handler runs
    // in the window's thread.
    iniciarTrabalho(
        [=, this] {
            switch (formato) {
            case Formato::Pdf:
                exportarPdf(*paginas, caminho, pdf, &m_cancelarTrabalho);
                break;
            case Formato::Html:
                exportarHtml(*paginas, caminho, &m_cancelarTrabalho);
                break;
            case Formato::Csv:
                exportarCsv(*paginas, caminho, &m_cancelarTrabalho);
                break;
            case Formato::Texto:
                exportarTexto(*paginas, caminho, &m_cancelarTrabalho);
                break;
            case Formato::Xlsx:
                exportarXlsx(*paginas, caminho, &m_cancelarTrabalho);
                break;
            }
        },
        QStringLiteral("Exportando para %1...").arg(caminho),
        [this, caminho, aoTerminar](const QString& erro) {
            trabalhoTerminado(erro, QStringLiteral("Exportado para %1").arg(caminho));
            if (aoTerminar)
                aoTerminar(erro);
            emit exportacaoConcluida(erro);
        });
}

void JanelaPrevia::iniciarTrabalho(std::function<void()> corpo, const QString& andamento,
                                   std::function<void(const QString& erro)> aoTerminar)
{
    // A finished thread is deleted only here or in the destructor; waiting first makes sure it has
    // really ended.
    if (m_trabalho) {
        m_trabalho->wait();
        delete m_trabalho;
        m_trabalho = nullptr;
    }
    // The worker writes this shared error text, and the finished handler reads it after the thread
    // ends.
    auto erro = std::make_shared<QString>();
    m_cancelarTrabalho = false;
    m_trabalho = QThread::create([corpo = std::move(corpo), erro] {
        try {
            corpo();
        } catch (const std::exception& e) {
            *erro = mensagemDeErro(e);
        }
    });
    // The toolbar stays disabled until trabalhoTerminado re-enables it.
    m_barra->setEnabled(false);
    m_estado->setText(andamento);
    connect(m_trabalho, &QThread::finished, this,
            [erro, aoTerminar = std::move(aoTerminar)] { aoTerminar(*erro); });
    m_trabalho->start();
}

void JanelaPrevia::trabalhoTerminado(const QString& erro, const QString& descricao)
{
    m_barra->setEnabled(true);
    atualizarEstado();
    // On error the status keeps the text atualizarEstado set, and the caller's handler shows the
    // message.
    if (erro.isEmpty())
        m_estado->setText(descricao);
}

void JanelaPrevia::imprimir()
{
    if (ocupado())
        return;
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    // Printing goes only to the system's default printer; without one, nothing starts.
    if (padrao.isNull()) {
        Alerta(QStringLiteral("Nenhuma impressora padrão configurada no sistema."));
        return;
    }
    auto paginas = m_paginas;
    const QString titulo = m_opcoes.titulo;
    iniciarTrabalho(
        [=, this] {
            // Full-page mode uses the first prepared page's size for every printed page.
            QPrinter impressora(padrao, QPrinter::HighResolution);
            impressora.setDocName(titulo);
            impressora.setFullPage(true);
            const PaginaPreparada primeira = paginas->pagina(0);
            impressora.setPageSize(
                QPageSize(QSizeF(primeira.largura, primeira.altura), QPageSize::Millimeter));
            QPainter pintor;
            if (!pintor.begin(&impressora))
                throw ErroRelatorio(QStringLiteral("A impressora \"%1\" não aceitou o trabalho")
                                        .arg(padrao.printerName()));
            // k is printer dots per millimetre: at 1200 dpi about 47.2.
            const double k = impressora.resolution() / 25.4;
            // Setting m_cancelarTrabalho stops printing before the next page is drawn.
            for (int i = 0; i < paginas->quantidade() && !m_cancelarTrabalho; ++i) {
                if (i > 0)
                    impressora.newPage();
                desenharPagina(pintor, paginas->pagina(i), *paginas, k);
            }
            pintor.end();
        },
        QStringLiteral("Imprimindo em %1...").arg(padrao.printerName()),
        [this, padrao](const QString& erro) {
            trabalhoTerminado(erro, QStringLiteral("Enviado para %1").arg(padrao.printerName()));
            if (!erro.isEmpty())
                Erro(erro);
        });
}

void JanelaPrevia::salvarPreparado(const QString& caminho)
{
    if (ocupado())
        return;
    try {
        m_paginas->salvar(caminho);
        m_estado->setText(QStringLiteral("Salvo em %1").arg(caminho));
    } catch (const std::exception& e) {
        Erro(mensagemDeErro(e));
    }
}

void JanelaPrevia::abrirPreparado(const QString& caminho)
{
    if (ocupado())
        return;
    try {
        // The file is read before any state changes, so a failed load keeps the current pages and
        // view.
        std::shared_ptr<PaginasPreparadas> lidas = PaginasPreparadas::carregar(caminho);
        // With the preparation dropped, the loaded pages are the only source and preparando() is
        // false.
        m_preparacao.reset();
        m_paginas = std::move(lidas);
        m_erro.clear();
        m_pagina = 0;
        m_paginaBusca = -1;
        mostrarPagina();
        atualizarEstado();
    } catch (const std::exception& e) {
        Erro(mensagemDeErro(e));
    }
}

void JanelaPrevia::aplicarLayout(const QPageLayout& layout)
{
    if (ocupado() || !m_relatorio.definicao)
        return;
    // The copy is edited instead of the definition, so the object shared with the previous
    // preparation is left unchanged.
    auto definicao = std::make_shared<DefinicaoRelatorio>(*m_relatorio.definicao);
    // Every page gets the chosen paper size, taken from the full rectangle in millimetres, and the
    // chosen margins.
    const QSizeF tamanho = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margens = layout.margins(QPageLayout::Millimeter);
    for (PaginaRelatorio& p : definicao->paginas) {
        p.largura = tamanho.width();
        p.altura = tamanho.height();
        p.margemEsquerda = margens.left();
        p.margemDireita = margens.right();
        p.margemSuperior = margens.top();
        p.margemInferior = margens.bottom();
    }
    m_relatorio.definicao = definicao;
    m_preparacao.reset();
    // Clearing the picture makes the first ready page of the new preparation draw at once, through
    // the null-image check in iniciarPreparacao.
    m_visao->mostrar(QImage());
    iniciarPreparacao();
}

void JanelaPrevia::closeEvent(QCloseEvent* evento)
{
    // Closing the window stops both the background preparation and any running print or export
    // job.
    if (m_preparacao)
        m_preparacao->cancelar();
    m_cancelarTrabalho = true;
    QDialog::closeEvent(evento);
}

void JanelaPrevia::reject()
{
    // Esc reaches reject without a close event, so preparation and jobs are stopped here as well.
    if (m_preparacao)
        m_preparacao->cancelar();
    m_cancelarTrabalho = true;
    QDialog::reject();
}

} // namespace zelt
