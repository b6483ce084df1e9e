/*
 * Lets the operator edit the parameters one window uses. The constructor builds a scroll area
 * whose QVBoxLayout stacks TParamItem panels, plus a bottom bar with save, search and close
 * buttons. MontarItens fetches the window's parameters from the catalogue once and creates a fresh
 * panel for each, and each panel reads its stored value. A search hides the panels lacking the
 * text, first rebuilding every panel when a filter is already applied. Saving calls Gravar for the
 * parameter of every current panel.
 */
#include "parametros/TfrmParametrosFormulario.h"

#include "parametros/TParamItem.h"
#include "parametros/TParametrosSistema.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvImageList.h"
#include "widgets/ValidadorMaiusculas.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelt {

TfrmParametrosFormulario::TfrmParametrosFormulario(QWidget* dono, const QString& nomeFormulario)
    : TfMdiChild(dono, QStringLiteral("/Parametros")), m_nomeFormulario(nomeFormulario),
      m_scParametros(new QScrollArea(this)), m_conteudo(new QWidget),
      m_pilha(new QVBoxLayout(m_conteudo))
{
    setObjectName(QStringLiteral("frmParametrosFormulario"));
    setWindowTitle(QStringLiteral("Parametros do Fomulário"));
    resize(760, 560);

    m_scParametros->setObjectName(QStringLiteral("scParametros"));
    // The content follows the viewport's width, while its height grows with the fixed-height
    // panels, so the vertical scroll bar appears when they overflow.
    m_scParametros->setWidgetResizable(true);
    m_conteudo->setAutoFillBackground(true);
    QPalette paleta = m_conteudo->palette();
    paleta.setColor(QPalette::Window, QColor(255, 255, 223));
    m_conteudo->setPalette(paleta);
    m_pilha->setContentsMargins(0, 0, 0, 0);
    m_pilha->setSpacing(0);
    // The stretch starts as the only item. Panels are inserted at index 0, so the stretch always
    // stays last and keeps the panels at the top when they do not fill the view.
    m_pilha->addStretch(1);
    // m_conteudo was created without a parent; from here on the scroll area owns it.
    m_scParametros->setWidget(m_conteudo);

    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    auto* linha = new QHBoxLayout(painel);
    auto* btnGravar =
        new TNvButton(QStringLiteral("&Gravar"), &imPadrao(), QStringLiteral("GRAVAR"), painel);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    m_cbTipoPesq = new QComboBox(painel);
    m_cbTipoPesq->setObjectName(QStringLiteral("cbTipoPesq"));
    m_cbTipoPesq->addItems({QStringLiteral("Nome / Descrição Parâmetro"),
                            QStringLiteral("Nome Parâmetro"),
                            QStringLiteral("Descrição Parâmetro")});
    m_cbTipoPesq->setCurrentIndex(0);
    m_edPesq = new QLineEdit(painel);
    m_edPesq->setObjectName(QStringLiteral("edPesq"));
    m_edPesq->setValidator(new ValidadorMaiusculas(m_edPesq));
    // The form watches this box's keys so that Enter starts a search; see eventFilter.
    m_edPesq->installEventFilter(this);
    auto* btPesquisar = new TNvButton(QStringLiteral("Pesquisar"), &imPadrao(),
                                      QStringLiteral("PESQUISAR"), painel);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    auto* fechar =
        new TNvButton(QStringLiteral("Fechar"), &imPadrao(), QStringLiteral("FECHAR"), painel);
    fechar->setObjectName(QStringLiteral("NvButton1"));
    linha->addWidget(btnGravar);
    linha->addStretch(1);
    linha->addWidget(m_cbTipoPesq);
    linha->addWidget(m_edPesq, 1);
    linha->addWidget(btPesquisar);
    linha->addWidget(fechar);
    connect(btnGravar, &QPushButton::clicked, this, &TfrmParametrosFormulario::btnGravarClick);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmParametrosFormulario::btPesquisarClick);
    connect(fechar, &QPushButton::clicked, this, &TfrmParametrosFormulario::NvButton1Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scParametros, 1);
    layout->addWidget(painel);
    MontarItens();
}

TfrmParametrosFormulario::~TfrmParametrosFormulario() = default;

void TfrmParametrosFormulario::MontarItens()
{
    // The catalogue lookup is cached per window. A rebuild after a search reuses the same list and
    // only recreates the panels, which reads each stored value again.
    if (!m_listaMontada) {
        m_listaParametros = ParametrosSistema().ParametrosFormulario(m_nomeFormulario);
        m_listaMontada = true;
    }
    // Clearing only forgets the pointers. btPesquisarClick hides and schedules the old panels for
    // deletion before it calls this again.
    m_listaItens.clear();
    for (TParametro* parametro : m_listaParametros) {
        auto* item = new TParamItem(*parametro, m_conteudo);
        // Each new panel goes on top of the ones before it.
        m_pilha->insertWidget(0, item);
        m_listaItens << item;
    }
    m_scParametros->verticalScrollBar()->setValue(0);
}

QList<TParamItem*> TfrmParametrosFormulario::itensVisiveisNaOrdem() const
{
    QList<TParamItem*> ordem;
    // Walks the layout from top to bottom. The stretch has no widget, and panels from an earlier
    // build may still await deletion, so only non-hidden widgets listed in m_listaItens are kept.
    for (int i = 0; i < m_pilha->count(); ++i)
        if (auto* item = qobject_cast<TParamItem*>(m_pilha->itemAt(i)->widget()))
            if (m_listaItens.contains(item) && !item->isHidden())
                ordem << item;
    return ordem;
}

void TfrmParametrosFormulario::FormShow()
{
    // The list starts scrolled to the top every time the window is shown.
    TfMdiChild::FormShow();
    m_scParametros->verticalScrollBar()->setValue(0);
}

void TfrmParametrosFormulario::btnGravarClick()
{
    // Hidden panels are saved too; an error stops here and keeps the window open.
    for (TParamItem* item : m_listaItens)
        item->parametro().Gravar();
    // Result 1 marks a save; NvButton1Click closes with 2 without saving.
    FecharComResultado(1);
}

void TfrmParametrosFormulario::NvButton1Click()
{
    FecharComResultado(2);
}

void TfrmParametrosFormulario::btPesquisarClick()
{
    // Reading PARAM may fail halfway; painting must come back whichever way this ends.
    struct PinturaSuspensa
    {
        QWidget* janela;
        // The destructor runs on a normal return and when an exception leaves the method, so
        // painting is switched back on either way.
        ~PinturaSuspensa() { janela->setUpdatesEnabled(true); }
    } suspensa{this};
    // Painting stays off while many panels are hidden, deleted and created, so the list redraws
    // once at the end.
    setUpdatesEnabled(false);
    if (m_filtrado) {
        for (TParamItem* item : m_listaItens) {
            // hide takes the old panel off screen at once; deleteLater frees it only after control
            // returns to the event loop, not while this click is still being handled.
            item->hide();
            item->deleteLater();
        }
        MontarItens(); // values read again; unsaved edits of the hidden panels are dropped
        // Reset before filtering, so an empty search ends with every panel visible and no filter
        // in place.
        m_filtrado = false;
    }
    // The search text and each target are both upper-cased, so the match ignores case.
    const QString procurado = m_edPesq->text().toUpper();
    if (!procurado.isEmpty()) {
        m_filtrado = true;
        for (TParamItem* item : m_listaItens) {
            const TParametro& p = item->parametro();
            QString alvo;
            switch (m_cbTipoPesq->currentIndex()) {
            case 1:
                alvo = p.Nome;
                break;
            case 2:
                alvo = p.Descricao;
                break;
            default:
                // Name and description are joined without a separator: with Nome "ABC" and
                // Descricao "DEF", a search for "CD" matches.
                alvo = p.Nome + p.Descricao;
                break;
            }
            item->setVisible(alvo.toUpper().contains(procurado));
        }
        m_scParametros->verticalScrollBar()->setValue(0);
    }
}

bool TfrmParametrosFormulario::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_edPesq && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Return and Enter in the search box run the search; returning true keeps the key from
        // reaching the box or the window's other handlers.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            btPesquisarClick();
            return true; // swallowed
        }
    }
    return TfMdiChild::eventFilter(objeto, evento);
}

} // namespace zelt
