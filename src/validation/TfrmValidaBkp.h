#pragma once

#include "mdi/TfMdiChild.h"
#include "platform/TipoUnidade.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace zelt {

class Lampada;
struct ItemValidado;
class TNvButton;
class TNvImageList;
class TNvSQLQuery;

// What the window learns from outside the program, replaceable so that tests need neither a CD
// drive nor a server clock standing at a given moment. Empty members use the real sources: the
// mount table, and the server time of the main database.
struct AmbienteValidacao
{
    // The folder whose gbak and gfix verify a restore (the program folder when empty).
    QString pastaFerramentas;
    std::function<TipoUnidade(const QString& arquivo)> tipoUnidade;
    std::function<QDateTime()> dataHoraServidor;
};

// "Validação de Cópia de Segurança (Backup)": checks that a backup file of the main database
// lies on suitable media, belongs to this company, is a main-database ".fbk" and is newer than
// the last validated one; records the validation or lists the problems; counts the working days
// since the last validated backup. The rules live in ItensValidacao and DiasSemBackup.
class TfrmValidaBkp : public TfMdiChild
{
    Q_OBJECT
public:
    explicit TfrmValidaBkp(QWidget* dono = nullptr, const QString& caminhoTela = {},
                           AmbienteValidacao ambiente = {});
    ~TfrmValidaBkp() override;

    // --- components (object names as the suite names them) ---
    QGroupBox* grpArq;
    QLineEdit* edtArq;
    QAction* edtArqBotao; // the file edit's browse button
    QGroupBox* grpValida;
    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;
    QLabel* lbl4;
    Lampada* chkMidia;
    Lampada* chkEmpresa;
    Lampada* chkTipo;
    Lampada* chkBkpAtu;
    // Beside the four items: the file against its verification record (".verificacao"), and a
    // restore verification for a file that has none.
    QLabel* lbl5;
    Lampada* chkIntegridade;
    QLabel* lblIntegridade;
    TNvButton* btnVerificarRestauracao;
    TNvButton* btnValida;
    TNvButton* btRelatorios;
    TNvButton* btnFechar;
    QGroupBox* grpDias;
    QLabel* lblDias;
    QFrame* Panel1;
    QLabel* Image1;
    TNvImageList* iml1;
    TNvSQLQuery* sqlValida;
    TNvSQLQuery* sqlGrava;

    // The server time read by the last refresh of the counter.
    const QDateTime& DataServidorAtual() const { return m_dataServidorAtual; }

    // --- events ---
    void btnValidaClick();
    void btnFecharClick();
    void edtArqButtonClick();
    void btnVerificarRestauracaoClick();

    // --- operations ---
    QString TipoDrive(const QString& arquivo) const;
    void AtualizarDiasSemBackup();
    // The "Integridade" item: the file's size and SHA-256 against its record, and the record's
    // own result. A file without a record leaves the lamp dark and adds no problem; the text
    // beside it says how to verify the file.
    void VerificarIntegridade(const QString& arquivo, QStringList& problemas);

private:
    void montarTela();
    void ligarEventos();
    void decidir(Lampada* lampada, const ItemValidado& item, QStringList& problemas);
    QDateTime ultimoBackupValidado();
    QDateTime dataHoraServidor() const;
    void gravarValidacao(const QString& arquivo, const QDateTime& dataArquivo);

    AmbienteValidacao m_ambiente;
    QDateTime m_dataServidorAtual;
};

} // namespace zelt
