#pragma once

#include "tickets/DocumentoTicket.h"

#include <QList>
#include <QString>

class QTableWidget;

namespace zelt {

// The attachments of a ticket being written, and the grid that shows them (path, name): the
// entry window and the internal task window keep their list the same way.
class GradeAnexos
{
public:
    GradeAnexos(QTableWidget* grade, QList<AnexoEnvio>& anexos) : m_grade(grade), m_anexos(anexos)
    {
    }

    // Adds the file once (a path already listed adds nothing).
    void adicionar(const QString& caminho);
    // Asks for a file ("Adicionar Arquivo") and adds it.
    void escolherEAdicionar();
    // Removes the selected file after "Confirma a Exclusão do Arquivo selecionado?".
    void excluirSelecionado();
    // Shows the list again (the first row selected when none is).
    void mostrar();

private:
    QTableWidget* m_grade;
    QList<AnexoEnvio>& m_anexos;
};

} // namespace zelt
