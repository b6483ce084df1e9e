/*
 * Keeps a ticket's attachment list and its two-column grid in step. Every change edits the
 * referenced list, which the owning window holds, and then mostrar rebuilds the rows from it. Rows
 * stay in list order, so a grid row number indexes the list directly.
 */
#include "tickets/GradeAnexos.h"

#include "framework/Mensagens.h"
#include "framework/ServicoDialogos.h"

#include <QTableWidget>

namespace zelt {

void GradeAnexos::mostrar()
{
    // The row count trims or extends the grid, and setItem replaces each cell, so no row from an
    // earlier list remains.
    m_grade->setRowCount(int(m_anexos.size()));
    for (int i = 0; i < m_anexos.size(); ++i) {
        m_grade->setItem(i, 0, new QTableWidgetItem(m_anexos.at(i).caminho));
        m_grade->setItem(i, 1, new QTableWidgetItem(m_anexos.at(i).nome));
    }
    // Row 0 is selected only when no row is current; an existing current row is left as it is.
    if (!m_anexos.isEmpty() && m_grade->currentRow() < 0)
        m_grade->selectRow(0);
}

void GradeAnexos::adicionar(const QString& caminho)
{
    // Duplicates are judged by exact, case-sensitive path text; a new entry starts with an empty
    // token.
    for (const AnexoEnvio& a : std::as_const(m_anexos))
        if (a.caminho == caminho)
            return;
    m_anexos.append({caminho, NomeAnexo(caminho), {}});
    mostrar();
}

void GradeAnexos::escolherEAdicionar()
{
    PedidoArquivo pedido;
    pedido.titulo = QStringLiteral("Adicionar Arquivo");
    const QString caminho = ServicoDialogos::atual().escolherArquivo(pedido);
    // An empty path adds nothing.
    if (!caminho.isEmpty())
        adicionar(caminho);
}

void GradeAnexos::excluirSelecionado()
{
    const int linha = m_grade->currentRow();
    // Guards against no current row (-1) and against a grid row past the end of the list.
    if (linha < 0 || linha >= m_anexos.size())
        return;
    if (!Confirmacao(QStringLiteral("Confirma a Exclusão do Arquivo selecionado?"), true))
        return;
    m_anexos.removeAt(linha);
    mostrar();
}

} // namespace zelt
