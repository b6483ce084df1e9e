#pragma once

#include "reportengine/Definicao.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QWidget;

namespace zelt {

// Shows a dialog page of a definition. Each control is a widget whose objectName is the
// control's name; the page's controls stay the live state: a widget's change is written into
// its control before the program's handler runs, and the handler's changes are shown after it.
// Events: "clique" (buttons, speed buttons, check boxes), "duploClique" (lists), "alteracao"
// (combos). A button with resultado "ok" accepts, "cancelar" rejects.
class JanelaDialogoRelatorio : public QDialog
{
    Q_OBJECT

public:
    using Tratador = std::function<void(const QString& controle, const QString& evento)>;

    JanelaDialogoRelatorio(PaginaDialogo& pagina, Tratador tratador, QWidget* pai = nullptr);

    // Shows the state of the page's controls again.
    void atualizarDoModelo();

private:
    void lerDoWidget(const QString& nome);
    void disparar(const QString& nome, const QString& evento);

    PaginaDialogo& m_pagina;
    Tratador m_tratador;
    QHash<QString, QWidget*> m_widgets;
    bool m_atualizando = false;
};

} // namespace zelt
