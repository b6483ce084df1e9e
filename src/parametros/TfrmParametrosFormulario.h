#pragma once

#include "mdi/TfMdiChild.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelt {

class TParamItem;
class TParametro;

// Per-window parameter editor: one panel per parameter of the window, in ascending name order;
// "&Gravar" saves every panel (logging the changed ones), "Fechar" saves nothing.
class TfrmParametrosFormulario : public TfMdiChild
{
    Q_OBJECT
public:
    TfrmParametrosFormulario(QWidget* dono, const QString& nomeFormulario);
    ~TfrmParametrosFormulario() override;

    const QString& NomeFormulario() const { return m_nomeFormulario; }
    bool Filtrado() const { return m_filtrado; }
    const QList<TParamItem*>& ListaItens() const { return m_listaItens; }
    // The panels as the operator sees them, top to bottom.
    QList<TParamItem*> itensVisiveisNaOrdem() const;

    void MontarItens();
    void btnGravarClick();
    void NvButton1Click();
    void btPesquisarClick();

    QComboBox* cbTipoPesq() const { return m_cbTipoPesq; }
    QLineEdit* edPesq() const { return m_edPesq; }

    void FormShow() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QString m_nomeFormulario;
    bool m_filtrado = false;
    bool m_listaMontada = false;
    QList<TParametro*> m_listaParametros;
    QList<TParamItem*> m_listaItens;
    QScrollArea* m_scParametros;
    QWidget* m_conteudo;
    QVBoxLayout* m_pilha;
    QComboBox* m_cbTipoPesq;
    QLineEdit* m_edPesq;
};

} // namespace zelt
