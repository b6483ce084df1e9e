#pragma once

// The small controls every ticket window places the same way: a caption, a one-line edit, a
// button and a read-only grid whose selected row is white on (0, 128, 255).

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace zelt {

QLabel* rotuloTicket(const QString& texto, QWidget* pai, int x, int y);
QLineEdit* edicaoTicket(const char* nome, QWidget* pai, int x, int y, int largura,
                        bool somenteLeitura = false);
QPushButton* botaoTicket(const char* nome, const QString& texto, QWidget* pai, int x, int y,
                         int largura);
QTableWidget* gradeTicket(const char* nome, QWidget* pai, const QStringList& colunas,
                          const QList<int>& larguras);
// The application's error report for a failure that came back from a worker.
void relatarErroTicket(const QString& texto);

} // namespace zelt
