#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QLineEdit;
class QStandardItemModel;
class QSortFilterProxyModel;
class QTableView;

namespace zelt {

class TCRSQLConnection;

struct ColunaPesquisa
{
    QString campo;
    QString titulo;
    int largura = 0; // characters; 0: the column's own
};

// One search of the composer's address buttons: what it shows and which column is the address.
struct DefinicaoPesquisa
{
    QString titulo;
    QString sql; // a fixed statement: nothing typed reaches it (the filter works on the rows read)
    QList<ColunaPesquisa> colunas;
    QString campoEmail;

    static DefinicaoPesquisa clientes();
    static DefinicaoPesquisa fornecedores();
    static DefinicaoPesquisa representantes();
};

// A modal list of a table's rows with a filter box; OK gives the chosen row's address.
class PesquisaEmail : public QDialog
{
    Q_OBJECT
public:
    PesquisaEmail(const DefinicaoPesquisa& definicao, TCRSQLConnection* conexao,
                  QWidget* pai = nullptr);

    // Shows the window; the chosen row's address when it closed with OK and a row chosen.
    std::optional<QString> escolher();

    QLineEdit* filtro() const { return m_filtro; }
    QTableView* grade() const { return m_grade; }
    // The address of the row under the cursor (empty when none).
    QString emailAtual() const;

private:
    DefinicaoPesquisa m_definicao;
    QLineEdit* m_filtro;
    QTableView* m_grade;
    QStandardItemModel* m_modelo;
    QSortFilterProxyModel* m_filtrado;
    int m_colunaEmail = -1;
};

} // namespace zelt
