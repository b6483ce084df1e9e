/*
 * Builds the two windows the access-server code needs and installs them as callbacks.
 * TfrmSelecionarBanco is a modal combo box for picking a database entry. PainelDescobertaServidor
 * puts a panel into a TNvPanelForm that shows a waiting text until DescobertaZeltServer signals
 * its server list, then lets the operator record a server or end the process.
 * registrarDialogosServidor hands both to the connection and discovery code, and each callback
 * builds a fresh window on every call.
 */
#include "access/login/DialogosServidor.h"

#include "access/login/SaidaProcesso.h"
#include "access/servidor/DescobertaZeltServer.h"
#include "access/servidor/TZeltConnection.h"
#include "framework/Erros.h"
#include "widgets/TNvPanelForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace zelt {

namespace {

// Draws the dialog's 280 by 85 header in code: a rounded box with a blue gradient, the title and a
// prompt.
QPixmap figuraSelecao()
{
    QPixmap figura(280, 85);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 85);
    g.setColorAt(0, QColor(65, 131, 251).lighter(120));
    g.setColorAt(1, QColor(8, 92, 246));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 280, 85), 8, 8);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    p.drawText(QRect(0, 10, 280, 40), Qt::AlignCenter, QStringLiteral("Zelt Backup"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    p.drawText(QRect(0, 48, 280, 24), Qt::AlignCenter,
               QStringLiteral("Escolha o banco de dados da empresa"));
    return figura;
}

} // namespace

TfrmSelecionarBanco::TfrmSelecionarBanco(QWidget* dono)
    : QDialog(dono, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_lista(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmSelecionarBanco"));
    setWindowTitle(QStringLiteral("Selecionar empresa"));
    // Fixed size, because every child below is placed by absolute coordinates and not by a layout.
    setFixedSize(297, 177);
    auto* imagem = new QLabel(this);
    imagem->setObjectName(QStringLiteral("Image1"));
    imagem->setGeometry(8, 8, 280, 85);
    imagem->setPixmap(figuraSelecao());
    auto* rotulo = new QLabel(QStringLiteral("Selecione uma empresa"), this);
    rotulo->setObjectName(QStringLiteral("Label1"));
    rotulo->move(8, 98);
    m_lista->setObjectName(QStringLiteral("cbSelecionarEmpresa"));
    m_lista->setGeometry(8, 116, 281, 24);
    auto* entrar = new QPushButton(QStringLiteral("Entrar"), this);
    entrar->setObjectName(QStringLiteral("BitBtn1"));
    entrar->setGeometry(63, 145, 75, 25);
    // The default button, so Enter accepts the dialog.
    entrar->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("BitBtn2"));
    cancelar->setGeometry(151, 145, 75, 25);
    connect(entrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the modal result and the combo's index together. The index is read even after Cancel, so
// callers must check the result first.
EscolhaSelecao TfrmSelecionarBanco::escolher(const QStringList& itens, int preselecionado)
{
    m_lista->clear();
    m_lista->addItems(itens);
    m_lista->setCurrentIndex(preselecionado);
    const int resultado = exec();
    return {resultado == QDialog::Accepted ? ResultadoModal::OK : ResultadoModal::Cancel,
            m_lista->currentIndex()};
}

PainelDescobertaServidor::PainelDescobertaServidor(DescobertaZeltServer& descoberta, QObject* dono)
    : QObject(dono), m_descoberta(descoberta), m_panelForm(new TNvPanelForm(this)),
      m_painel(new QWidget)
{
    m_painel->resize(210, 93);
    auto* carregando = new QLabel(QStringLiteral("Aguarde, procurando o ZeltServer"), m_painel);
    carregando->setObjectName(QStringLiteral("lblCarregando"));
    carregando->setGeometry(0, 0, 210, 93);
    carregando->setAlignment(Qt::AlignCenter);
    carregando->setWordWrap(true);
    // The waiting label and the servers panel cover the same 210 by 93 area. OnShow and listar
    // make sure only one of them is visible.
    auto* servidores = new QWidget(m_painel);
    servidores->setObjectName(QStringLiteral("panelServidores"));
    servidores->setGeometry(0, 0, 210, 93);
    servidores->hide();
    auto* titulo = new QLabel(QStringLiteral("Servidores encontrados"), servidores);
    titulo->setObjectName(QStringLiteral("Label3"));
    titulo->move(16, 8);
    auto* lista = new QComboBox(servidores);
    lista->setObjectName(QStringLiteral("cbServidores"));
    lista->setGeometry(16, 28, 185, 26);
    auto* gravar = new QPushButton(QStringLiteral("Gravar"), servidores);
    gravar->setObjectName(QStringLiteral("Button1"));
    gravar->setGeometry(27, 62, 75, 25);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), servidores);
    fechar->setObjectName(QStringLiteral("btFechar"));
    fechar->setGeometry(107, 62, 75, 25);
    connect(gravar, &QPushButton::clicked, this, &PainelDescobertaServidor::Button1Click);
    connect(fechar, &QPushButton::clicked, this, &PainelDescobertaServidor::btFecharClick);

    m_panelForm->SetName(QStringLiteral("pnfZeltServer"));
    m_panelForm->SetPanel(m_painel);
    m_panelForm->FormConfig.Caption = QStringLiteral("ZeltServer");
    m_panelForm->FormConfig.BorderIcons = 0;
    m_panelForm->FormConfig.BorderStyle = TFormConfig::Borda::Single;
    m_panelForm->FormConfig.Position = TFormConfig::Posicao::ScreenCenter;
    // Every time the form is shown it goes back to the waiting state, so an earlier list is not
    // shown before the next announcement.
    m_panelForm->OnShow = [carregando, servidores] {
        carregando->show();
        servidores->hide();
    };
    // The panel's only ways out are "Gravar" and "Fechar": Escape and the window manager's close
    // would let the sign-in go on without a server.
    m_panelForm->OnCloseQuery = [] { return false; };
    // The filter sits on the form itself, so that eventFilter sees its key presses.
    m_panelForm->Form()->installEventFilter(this);
    // The list is filled only when the search reports servers. The panel never asks for the list
    // itself.
    connect(&m_descoberta, &DescobertaZeltServer::servidoresListados, this,
            &PainelDescobertaServidor::listar);
}

bool PainelDescobertaServidor::eventFilter(QObject* objeto, QEvent* evento)
{
    // Only Escape key presses on the form are consumed. Every other event passes on unchanged.
    if (objeto == m_panelForm->Form() && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape)
        return true;
    return QObject::eventFilter(objeto, evento);
}

PainelDescobertaServidor::~PainelDescobertaServidor() = default;

void PainelDescobertaServidor::listar()
{
    // The children are found by the object names set in the constructor, not kept as members. A
    // renamed child makes these lookups return null.
    auto* carregando = m_painel->findChild<QLabel*>(QStringLiteral("lblCarregando"));
    auto* servidores = m_painel->findChild<QWidget*>(QStringLiteral("panelServidores"));
    auto* lista = m_painel->findChild<QComboBox*>(QStringLiteral("cbServidores"));
    servidores->show();
    carregando->hide();
    lista->clear();
    lista->addItems(m_descoberta.servidores());
    lista->setCurrentIndex(m_descoberta.indicePreselecionado());
}

void PainelDescobertaServidor::Button1Click()
{
    auto* lista = m_painel->findChild<QComboBox*>(QStringLiteral("cbServidores"));
    // A file that cannot be written raises; the error report shows it and the panel stays.
    DescobertaZeltServer::Gravar(lista->currentIndex() >= 0 ? lista->currentText() : QString());
    // Fechar runs only after Gravar returns, so a write that throws leaves the panel open.
    m_panelForm->Fechar(QDialog::Accepted);
}

void PainelDescobertaServidor::btFecharClick()
{
    // Ends the whole process with code 0 instead of closing the panel, because the sign-in cannot
    // go on without a server.
    encerrarProcesso(0);
}

int PainelDescobertaServidor::Executar()
{
    return m_panelForm->Executar();
}

void registrarDialogosServidor()
{
    // Each selection builds a fresh dialog without a parent, which is destroyed when the lambda
    // returns.
    TZeltConnection::definirDialogoSelecao([](const QStringList& itens, int preselecionado) {
        TfrmSelecionarBanco dialogo;
        return dialogo.escolher(itens, preselecionado);
    });
    definirDescobertaServidor([] {
        DescobertaZeltServer descoberta;
        // A search that cannot start throws ErroZelt with the discovery's own message, and no
        // panel is shown.
        if (!descoberta.iniciar())
            throw ErroZelt(descoberta.mensagemErro());
        PainelDescobertaServidor painel(descoberta);
        // The panel's result is not used. Blocks until the panel closes; Fechar never returns here
        // because it ends the process.
        painel.Executar();
    });
}

} // namespace zelt
