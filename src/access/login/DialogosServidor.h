#pragma once

#include "access/servidor/SelecaoBanco.h"

#include <QDialog>

class QComboBox;

namespace zelt {

class DescobertaZeltServer;
class TNvPanelForm;

// "Selecionar empresa": the operator picks one of the access server's database entries.
class TfrmSelecionarBanco : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelecionarBanco(QWidget* dono = nullptr);
    QComboBox* cbSelecionarEmpresa() const { return m_lista; }
    EscolhaSelecao escolher(const QStringList& itens, int preselecionado);

private:
    QComboBox* m_lista;
};

// The waiting panel of the access-server search: "Aguarde, procurando o ZeltServer" until an
// announcement arrives, then the servers found, "Gravar" and "Fechar".
class PainelDescobertaServidor : public QObject
{
    Q_OBJECT
public:
    explicit PainelDescobertaServidor(DescobertaZeltServer& descoberta, QObject* dono = nullptr);
    ~PainelDescobertaServidor() override;
    TNvPanelForm* pnfZeltServer() const { return m_panelForm; }
    QWidget* painel() const { return m_painel; }
    void Button1Click();  // Gravar
    void btFecharClick(); // Fechar: ends the process
    int Executar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void listar();

    DescobertaZeltServer& m_descoberta;
    TNvPanelForm* m_panelForm;
    QWidget* m_painel;
};

// Installs the two dialogs behind the access-server client and the login's search.
void registrarDialogosServidor();

} // namespace zelt
