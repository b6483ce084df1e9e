#pragma once

// The small controls every ticket window places the same way: a caption, a one-line edit, a
// button, a button with one of the standard pictures, a read-only grid whose selected row is
// white on (0, 128, 255), and a panel shown as a centred dialog.

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QObject;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace zelt {

class TNvButton;
class TNvPanelForm;

QLabel* rotuloTicket(const QString& texto, QWidget* pai, int x, int y);
QLineEdit* edicaoTicket(const char* nome, QWidget* pai, int x, int y, int largura,
                        bool somenteLeitura = false);
QPushButton* botaoTicket(const char* nome, const QString& texto, QWidget* pai, int x, int y,
                         int largura);
// A TNvButton of the window's bottom row with picture imagem of the standard list.
TNvButton* botaoImagemTicket(const char* nome, const QString& texto, const QString& imagem,
                             QWidget* pai, int x, int y, int largura);
// painel (already at its size) shown as a centred dialog captioned titulo, owned by dono.
TNvPanelForm* dialogoTicket(const char* nome, QWidget* painel, const QString& titulo,
                            QObject* dono);
QTableWidget* gradeTicket(const char* nome, QWidget* pai, const QStringList& colunas,
                          const QList<int>& larguras);
// The application's error report for a failure that came back from a worker.
void relatarErroTicket(const QString& texto);

} // namespace zelt
