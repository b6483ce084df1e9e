/*
 * Small builders for the ticket windows' widgets. Each creates a child of the given parent at a
 * fixed position, with fixed heights: 23 for edits, 25 for plain buttons and 27 for image buttons.
 * There is also a dialog wrapper around a panel and an error reporter. Ownership follows Qt
 * parenting, so the parent deletes what these return.
 */
#include "tickets/ControlesTicket.h"

#include "tickets/ErroTicket.h"
#include "widgets/AplicacaoZelt.h"
#include "widgets/ImagensPadrao.h"
#include "widgets/TNvButton.h"
#include "widgets/TNvPanelForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace zelt {

QLabel* rotuloTicket(const QString& texto, QWidget* pai, int x, int y)
{
    auto* l = new QLabel(texto, pai);
    l->move(x, y);
    return l;
}

QLineEdit* edicaoTicket(const char* nome, QWidget* pai, int x, int y, int largura,
                        bool somenteLeitura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setGeometry(x, y, largura, 23);
    e->setReadOnly(somenteLeitura);
    return e;
}

QPushButton* botaoTicket(const char* nome, const QString& texto, QWidget* pai, int x, int y,
                         int largura)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(x, y, largura, 25);
    return b;
}

TNvButton* botaoImagemTicket(const char* nome, const QString& texto, const QString& imagem,
                             QWidget* pai, int x, int y, int largura)
{
    auto* b = new TNvButton(texto, &imPadrao(), imagem, pai);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(x, y, largura, 27);
    return b;
}

TNvPanelForm* dialogoTicket(const char* nome, QWidget* painel, const QString& titulo, QObject* dono)
{
    auto* f = new TNvPanelForm(dono);
    f->SetName(QLatin1String(nome));
    f->SetPanel(painel);
    // The dialog size is read from the panel at this moment, so the panel must already have its
    // final size.
    f->FormWidth = painel->width();
    f->FormHeight = painel->height();
    f->FormConfig = TFormConfig::dialogoCentralizado(titulo);
    return f;
}

QTableWidget* gradeTicket(const char* nome, QWidget* pai, const QStringList& colunas,
                          const QList<int>& larguras)
{
    auto* g = new QTableWidget(0, int(colunas.size()), pai);
    g->setObjectName(QLatin1String(nome));
    g->setHorizontalHeaderLabels(colunas);
    // Columns beyond the given widths keep their default width.
    for (int i = 0; i < larguras.size(); ++i)
        g->setColumnWidth(i, larguras.at(i));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    // Selected rows get a fixed blue with white text, whatever highlight the style would use.
    QPalette p = g->palette();
    p.setColor(QPalette::Highlight, QColor(0, 128, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    g->setPalette(p);
    return g;
}

void relatarErroTicket(const QString& texto)
{
    // Wraps the text in ErroTicket so it is reported through the same relatarErro path as raised
    // errors.
    relatarErro(ErroTicket(texto));
}

} // namespace zelt
