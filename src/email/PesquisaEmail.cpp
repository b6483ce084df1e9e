/*
 * Offers address searches for the mail composer over clients, suppliers and representatives. Each
 * is described by a DefinicaoPesquisa holding a fixed query, its columns and the column that holds
 * the address. PesquisaEmail runs the query once when built and copies the rows into a standard
 * item model. A filter proxy then matches typed text against every column. escolher shows the
 * dialog modally and returns the address of the current row of the filtered view.
 */
#include "email/PesquisaEmail.h"

#include "data/TNvSQLQuery.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zelt {

DefinicaoPesquisa DefinicaoPesquisa::clientes()
{
    // Width 10 is in characters; 0 keeps the view's own width. Field names are looked up with
    // QSqlRecord::indexOf, which ignores case.
    return {QStringLiteral("Procura por Clientes"),
            QStringLiteral("SELECT COD_CL, NOME_CL, FANTASIA_CL, EMAIL_CL FROM CLIENTE "
                           "ORDER BY NOME_CL"),
            {{QStringLiteral("COD_CL"), QStringLiteral("Código"), 10},
             {QStringLiteral("NOME_CL"), QStringLiteral("Nome"), 0},
             {QStringLiteral("FANTASIA_CL"), QStringLiteral("Fantasia"), 0},
             {QStringLiteral("EMAIL_CL"), QStringLiteral("Email"), 0}},
            QStringLiteral("EMAIL_CL")};
}

DefinicaoPesquisa DefinicaoPesquisa::fornecedores()
{
    // Column definition "Código[codigo:INT]=Fornecedor[nome:STR]=Email[E_MAIL:STR]=".
    return {QStringLiteral("Procura por Fornecedor"),
            QStringLiteral("SELECT Codigo, NOME, E_MAIL\nFROM Fornecedor"),
            {{QStringLiteral("CODIGO"), QStringLiteral("Código"), 10},
             {QStringLiteral("NOME"), QStringLiteral("Fornecedor"), 0},
             {QStringLiteral("E_MAIL"), QStringLiteral("Email"), 0}},
            QStringLiteral("E_MAIL")};
}

DefinicaoPesquisa DefinicaoPesquisa::representantes()
{
    return {QStringLiteral("Pesquisa por Representante"),
            QStringLiteral("SELECT distinct nome_RE, FANTASIA_RE, EMAIL_RE, cod_RE\n"
                           "FROM Representante\norder by NOME_RE"),
            {{QStringLiteral("NOME_RE"), QStringLiteral("Nome"), 0},
             {QStringLiteral("FANTASIA_RE"), QStringLiteral("Fantasia"), 0},
             {QStringLiteral("EMAIL_RE"), QStringLiteral("EMAIL"), 0},
             {QStringLiteral("COD_RE"), QStringLiteral("Código"), 10}},
            QStringLiteral("EMAIL_RE")};
}

PesquisaEmail::PesquisaEmail(const DefinicaoPesquisa& definicao, TCRSQLConnection* conexao,
                             QWidget* pai)
    : QDialog(pai), m_definicao(definicao), m_filtro(new QLineEdit(this)),
      m_grade(new QTableView(this)), m_modelo(new QStandardItemModel(this)),
      m_filtrado(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("PesquisaEmail"));
    setWindowTitle(definicao.titulo);
    resize(640, 420);

    TNvSQLQuery consulta;
    consulta.SetSQLConnection(conexao);
    consulta.SetSQL(definicao.sql);
    consulta.Open(true);
    QSqlQuery& q = consulta.Consulta();
    const QSqlRecord registro = q.record();
    QList<int> posicoes;
    for (const ColunaPesquisa& c : definicao.colunas) {
        // A field missing from the result gives -1, and that column shows empty cells.
        // m_colunaEmail is the definition's index, which is also the model column.
        posicoes << registro.indexOf(c.campo);
        if (c.campo.compare(definicao.campoEmail, Qt::CaseInsensitive) == 0)
            m_colunaEmail = int(posicoes.size()) - 1;
    }
    m_modelo->setColumnCount(int(definicao.colunas.size()));
    for (int i = 0; i < definicao.colunas.size(); ++i)
        m_modelo->setHeaderData(i, Qt::Horizontal, definicao.colunas.at(i).titulo);
    // All rows are read here; filtering later works on these copies and never reruns the query.
    while (q.next()) {
        QList<QStandardItem*> linha;
        for (int posicao : posicoes)
            linha << new QStandardItem(posicao >= 0 ? q.value(posicao).toString().trimmed()
                                                    : QString());
        for (QStandardItem* item : linha)
            item->setEditable(false);
        m_modelo->appendRow(linha);
    }
    consulta.Close();

    m_filtrado->setSourceModel(m_modelo);
    m_filtrado->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Key column -1 makes the filter match any column; fixed-string matching takes the typed text
    // literally, not as a pattern.
    m_filtrado->setFilterKeyColumn(-1);
    m_grade->setObjectName(QStringLiteral("dbgPesquisa"));
    m_grade->setModel(m_filtrado);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    m_grade->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < definicao.colunas.size(); ++i)
        if (definicao.colunas.at(i).largura > 0)
            m_grade->setColumnWidth(
                i, definicao.colunas.at(i).largura * m_grade->fontMetrics().averageCharWidth() + 8);
    // Selecting the first row lets OK return an address without a click.
    if (m_filtrado->rowCount() > 0)
        m_grade->selectRow(0);

    m_filtro->setObjectName(QStringLiteral("edFiltro"));
    m_filtro->setPlaceholderText(QStringLiteral("Digite parte do texto para filtrar"));
    connect(m_filtro, &QLineEdit::textChanged, this, [this](const QString& texto) {
        m_filtrado->setFilterFixedString(texto);
        // After each filter change the first visible row is selected again, so OK picks a row that
        // is shown.
        if (m_filtrado->rowCount() > 0)
            m_grade->selectRow(0);
    });
    connect(m_grade, &QTableView::doubleClicked, this, &QDialog::accept);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Procurar:"), this));
    layout->addWidget(m_filtro);
    layout->addWidget(m_grade, 1);
    layout->addWidget(botoes);
}

QString PesquisaEmail::emailAtual() const
{
    const QModelIndex atual = m_grade->currentIndex();
    if (!atual.isValid() || m_colunaEmail < 0)
        return {};
    // The current index belongs to the proxy, so the row is read through m_filtrado and matches
    // what the user sees filtered.
    return m_filtrado->index(atual.row(), m_colunaEmail).data().toString();
}

std::optional<QString> PesquisaEmail::escolher()
{
    // Cancel or no current row gives nullopt; an accepted row with no address column gives an
    // empty string instead.
    if (exec() != QDialog::Accepted || !m_grade->currentIndex().isValid())
        return std::nullopt;
    return emailAtual();
}

} // namespace zelt
