/*
 * Builds a fixed-size dialog from a dialog page, with one widget per control, and keeps the
 * widgets and the page's controls in step. User changes reach the model through lerDoWidget.
 * Events go through disparar, which reads every widget, calls the handler, then redraws all
 * widgets from the model with atualizarDoModelo. The m_atualizando flag marks those redraws, so
 * signals raised while filling widgets neither write back nor fire events.
 */
#include "reportengine/JanelaDialogoRelatorio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace zelt {

JanelaDialogoRelatorio::JanelaDialogoRelatorio(PaginaDialogo& pagina, Tratador tratador,
                                               QWidget* pai)
    : QDialog(pai), m_pagina(pagina), m_tratador(std::move(tratador))
{
    setObjectName(pagina.nome);
    setWindowTitle(pagina.titulo.isEmpty() ? pagina.nome : pagina.titulo);
    setFixedSize(int(pagina.largura), int(pagina.altura));
    // Controls with an empty name get a widget but are not kept in m_widgets, so they are never
    // refreshed or read. A repeated name keeps only the last widget.
    for (ControleDialogo& c : m_pagina.controles) {
        QWidget* w = nullptr;
        const QString nome = c.nome;
        switch (c.tipo) {
        case TipoControle::Rotulo:
            w = new QLabel(c.texto, this);
            break;
        case TipoControle::Lista: {
            auto* l = new QListWidget(this);
            // A row change only updates the model; a list fires an event only on double click.
            connect(l, &QListWidget::currentRowChanged, this, [this, nome] { lerDoWidget(nome); });
            connect(l, &QListWidget::itemDoubleClicked, this,
                    [this, nome] { disparar(nome, QStringLiteral("duploClique")); });
            w = l;
            break;
        }
        case TipoControle::Combo: {
            auto* cb = new QComboBox(this);
            // Combos do not read themselves here: disparar reads every widget before calling the
            // handler.
            connect(cb, &QComboBox::currentIndexChanged, this, [this, nome] {
                if (!m_atualizando)
                    disparar(nome, QStringLiteral("alteracao"));
            });
            w = cb;
            break;
        }
        case TipoControle::Caixa: {
            auto* cx = new QCheckBox(c.texto, this);
            connect(cx, &QCheckBox::toggled, this, [this, nome] {
                if (!m_atualizando)
                    disparar(nome, QStringLiteral("clique"));
            });
            w = cx;
            break;
        }
        case TipoControle::Edicao: {
            auto* e = new QLineEdit(this);
            // textEdited comes only from user typing, not from the setText in atualizarDoModelo.
            connect(e, &QLineEdit::textEdited, this, [this, nome] { lerDoWidget(nome); });
            w = e;
            break;
        }
        case TipoControle::BotaoRapido: {
            auto* b = new QToolButton(this);
            b->setText(c.texto);
            connect(b, &QToolButton::clicked, this,
                    [this, nome] { disparar(nome, QStringLiteral("clique")); });
            w = b;
            break;
        }
        case TipoControle::Botao: {
            auto* b = new QPushButton(c.texto, this);
            // Any resultado other than "ok" closes the dialog by rejecting it.
            const bool ok = c.resultado == u"ok";
            b->setDefault(ok);
            connect(b, &QPushButton::clicked, this, [this, nome, ok] {
                // The handler runs first, on the state read from the widgets, and only then does
                // the dialog close.
                disparar(nome, QStringLiteral("clique"));
                if (ok)
                    accept();
                else
                    reject();
            });
            w = b;
            break;
        }
        }
        w->setObjectName(nome);
        w->setGeometry(int(c.x), int(c.y), int(c.largura), int(c.altura));
        if (!nome.isEmpty())
            m_widgets.insert(nome, w);
    }
    atualizarDoModelo();
}

void JanelaDialogoRelatorio::atualizarDoModelo()
{
    m_atualizando = true;
    // Only lists, combos, check boxes and line edits are refreshed; labels and buttons keep their
    // construction text.
    for (const ControleDialogo& c : m_pagina.controles) {
        QWidget* w = m_widgets.value(c.nome);
        if (!w)
            continue;
        if (auto* l = qobject_cast<QListWidget*>(w)) {
            l->clear();
            l->addItems(c.itens);
            // These setters emit change signals, and m_atualizando keeps them from being taken as
            // user input.
            l->setCurrentRow(c.indice);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            cb->clear();
            cb->addItems(c.itens);
            cb->setCurrentIndex(c.indice);
        } else if (auto* cx = qobject_cast<QCheckBox*>(w)) {
            cx->setChecked(c.marcado);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(c.texto);
        }
    }
    m_atualizando = false;
}

void JanelaDialogoRelatorio::lerDoWidget(const QString& nome)
{
    if (m_atualizando)
        return;
    ControleDialogo* c = m_pagina.controle(nome);
    QWidget* w = m_widgets.value(nome);
    if (!c || !w)
        return;
    // A combo stores both its index and its shown text; a list stores only its index.
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        c->indice = l->currentRow();
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        c->indice = cb->currentIndex();
        c->texto = cb->currentText();
    } else if (auto* cx = qobject_cast<QCheckBox*>(w)) {
        c->marcado = cx->isChecked();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        c->texto = e->text();
    }
}

void JanelaDialogoRelatorio::disparar(const QString& nome, const QString& evento)
{
    // Reading every control first gives the handler the current state of all widgets, not only the
    // one that fired.
    for (const ControleDialogo& c : m_pagina.controles)
        lerDoWidget(c.nome);
    if (m_tratador)
        m_tratador(nome, evento);
    // Redraws after the handler so that its changes to items, indices or texts appear.
    atualizarDoModelo();
}

} // namespace zelt
