/*
 * Builds one parameter's editing panel: a fixed-size frame with a bold name, a wrapped description
 * and, on the right, either a QLineEdit or a QComboBox, chosen by whether the parameter has
 * allowed values. Building the panel reads the stored value once. After that, each edit goes
 * straight into the parameter's Valor. A double click on the name copies a text describing the
 * parameter to the clipboard.
 */
#include "parametros/TParamItem.h"

#include "parametros/TParametro.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

namespace zelt {

TParamItem::TParamItem(TParametro& parametro, QWidget* pai)
    : QFrame(pai), m_parametro(parametro), m_nome(new QLabel(this)), m_descricao(new QLabel(this))
{
    setObjectName(QStringLiteral("TParamItem_") + parametro.Nome);
    setFixedHeight(85);
    setMinimumWidth(720);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);

    m_nome->setObjectName(QStringLiteral("lbNome"));
    m_nome->move(10, 5);
    QFont negrito = m_nome->font();
    negrito.setBold(true);
    negrito.setPointSize(16);
    m_nome->setFont(negrito);
    m_nome->setText(parametro.Nome);
    // The tooltip text is reused by textoCopia, so changing it also changes the copied text.
    m_nome->setToolTip(QStringLiteral("Grupo: ") + parametro.Grupo);
    m_nome->adjustSize();
    // The frame sees the label's events first; see eventFilter.
    m_nome->installEventFilter(this);

    m_descricao->setObjectName(QStringLiteral("lbDescricao"));
    // Positions are absolute: the description spans x 10–480 and the editor x 500–700, so both fit
    // the 720 minimum width without overlapping, and the 48-pixel description fits below the name
    // inside the fixed height of 85.
    m_descricao->setGeometry(10, 32, 470, 48);
    m_descricao->setWordWrap(true);
    m_descricao->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_descricao->setText(parametro.Descricao);

    // Must run before the editor is filled, because the editor shows Valor. ValorCarregado keeps
    // the value read here as the baseline that Gravar compares against to decide whether to write
    // a change-log entry.
    parametro.ValorCarregado = parametro.CarregarValor();

    QFont grande = font();
    grande.setPointSize(16);
    if (parametro.Valores.isEmpty()) {
        m_edicao = new QLineEdit(this);
        m_edicao->setObjectName(QStringLiteral("edValor"));
        m_edicao->setGeometry(500, 12, 200, 36);
        m_edicao->setFont(grande);
        m_edicao->setText(parametro.Valor);
        // Connected only after setText, so filling the box does not count as an edit.
        connect(m_edicao, &QLineEdit::textChanged, this,
                [this](const QString& texto) { m_parametro.Valor = texto; });
    } else {
        m_lista = new QComboBox(this);
        m_lista->setObjectName(QStringLiteral("cbValor"));
        m_lista->setGeometry(500, 12, 200, 36);
        m_lista->setFont(grande);
        m_lista->addItems(parametro.Valores);
        // The last allowed value equal to the stored one, without regard to case; none when no
        // value matches (saving untouched then writes the stored value back).
        int escolhido = -1;
        // With Valores {"S","N"} and a stored "s", index 0 is chosen.
        for (int i = 0; i < parametro.Valores.size(); ++i)
            if (parametro.Valores[i].compare(parametro.Valor, Qt::CaseInsensitive) == 0)
                escolhido = i;
        m_lista->setCurrentIndex(escolhido);
        // Connected after addItems and setCurrentIndex. Their signals would otherwise overwrite
        // Valor while the panel is built, first with the first item and then with an empty text.
        connect(m_lista, &QComboBox::currentTextChanged, this,
                [this](const QString& texto) { m_parametro.Valor = texto; });
    }
}

QString TParamItem::textoCopia() const
{
    // With Grupo "G", Nome "X" and Descricao "D" this gives "Parâmetro Grupo: G Param: X que D",
    // since the tooltip already starts with "Grupo: ".
    return QStringLiteral("Parâmetro ") + m_nome->toolTip() + QStringLiteral(" Param: ") +
           m_parametro.Nome + QStringLiteral(" que ") + m_parametro.Descricao;
}

bool TParamItem::eventFilter(QObject* objeto, QEvent* evento)
{
    // The name turns blue and nothing shown resets it, so it marks panels already copied.
    // Returning true keeps the label from handling the double click itself.
    if (objeto == m_nome && evento->type() == QEvent::MouseButtonDblClick) {
        QGuiApplication::clipboard()->setText(textoCopia());
        QPalette paleta = m_nome->palette();
        paleta.setColor(QPalette::WindowText, Qt::blue);
        m_nome->setPalette(paleta);
        return true;
    }
    return QFrame::eventFilter(objeto, evento);
}

} // namespace zelt
