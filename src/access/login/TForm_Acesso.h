#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zelt {

class TdmIbAcesso;
struct TDatabaseInfo;

// The sign-in window "Acesso": user, password and, with an access server, the company database.
// It authenticates the operator, sets the session up and leaves three outcome items for
// start-up: ResultadoLogin, the typed user name and BancoAlternativo.
class TForm_Acesso : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Acesso(QWidget* dono = nullptr);
    ~TForm_Acesso() override;

    int ResultadoLogin() const { return m_resultadoLogin; }
    const QString& BancoAlternativo() const { return m_bancoAlternativo; }
    bool AcessoAlternativo() const { return m_acessoAlternativo; }
    void SetAcessoAlternativo(bool alternativo) { m_acessoAlternativo = alternativo; }
    bool TeclaAlternativa() const { return m_teclaAlternativa; }
    bool EnterAlternativo() const { return m_enterAlternativo; }
    // A message asked the program to end once the sign-in is over.
    bool TerminarAplicacao() const { return m_terminar; }

    QLineEdit* Ed_Usuario() const { return m_edUsuario; }
    QLineEdit* Ed_Senha() const { return m_edSenha; }
    QComboBox* cbEmpresa() const { return m_cbEmpresa; }
    QLabel* imgLogin() const { return m_imgLogin; }
    QLabel* btLogin() const { return m_btLogin; }
    QLabel* imgFechar() const { return m_imgFechar; }

    void MigrarDriverBanco();
    void CopiarArquivosLauncher();
    void EfetuarLogin();
    void FecharSemLogin();
    bool PrepararSessao();
    void AplicarLayout(bool servidor);
    // Key handling of the window (before the focused control); true when the key was used.
    bool FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores);
    // The workstation description sent with the access report.
    static QByteArray DescricaoComputador();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ConfigurarServidor();
    void preencherEmpresas();
    void falhar(const QString& texto, QWidget* foco);
    void liberarModulo();

    int m_resultadoLogin = 0;
    QString m_bancoAlternativo;
    bool m_acessoAlternativo = false;
    bool m_teclaAlternativa = true;
    bool m_enterAlternativo = false;
    bool m_terminar = false;
    QLabel* m_imgLogin;
    QLabel* m_btLogin;
    QLabel* m_imgFechar;
    QLineEdit* m_edUsuario;
    QLineEdit* m_edSenha;
    QComboBox* m_cbEmpresa;
    QLabel* m_lblEmpresa = nullptr;
    QPixmap m_fundoPadrao;
    QPixmap m_fundoServidor;
};

// The login window's access data module (created by the window when none exists).
TdmIbAcesso* dmIbAcesso();

} // namespace zelt
