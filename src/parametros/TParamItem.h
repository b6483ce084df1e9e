#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zelt {

class TParametro;

// One editing row of the parameter editor: the parameter's name, its description and a value
// editor (a free edit box, or a pick-only list of the allowed values). Reads the stored value
// when it is built; every change of the editor goes into the parameter's Valor.
class TParamItem : public QFrame
{
    Q_OBJECT
public:
    TParamItem(TParametro& parametro, QWidget* pai);

    TParametro& parametro() const { return m_parametro; }
    QLabel* rotuloNome() const { return m_nome; }
    QLabel* rotuloDescricao() const { return m_descricao; }
    QLineEdit* edicao() const { return m_edicao; }   // null when the value is picked from a list
    QComboBox* lista() const { return m_lista; }     // null for a free value

    // The text the name's double click copies to the clipboard.
    QString textoCopia() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    TParametro& m_parametro;
    QLabel* m_nome;
    QLabel* m_descricao;
    QLineEdit* m_edicao = nullptr;
    QComboBox* m_lista = nullptr;
};

} // namespace zelt
