#pragma once

// Result of one statement of a FirebirdDriver connection; created by the driver for QSqlQuery.
// See FirebirdDriver.h for the value and metadata mapping and for the two ways rows are read
// (all at once, or streamed from the open cursor when the query is forward-only).

#include <QList>
#include <QPointer>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

#include <memory>

namespace zelt {

class FirebirdDriver;
class FirebirdSqlda;
class FirebirdStatus;

class FirebirdResult : public QSqlResult
{
public:
    explicit FirebirdResult(const FirebirdDriver* driver);
    ~FirebirdResult() override;

    // The statement handle (isc_stmt_handle) as an unsigned int; 0 when none is allocated.
    QVariant handle() const override;

protected:
    bool prepare(const QString& query) override;
    bool exec() override;
    bool reset(const QString& query) override;
    bool fetch(int indice) override;
    bool fetchNext() override;
    bool fetchPrevious() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    void detachFromResultSet() override;
    QVariant data(int campo) override;
    bool isNull(int campo) override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    friend class FirebirdDriver;

    // Called by the driver before it detaches: the statement dies with the attachment.
    void liberarInstrucao();
    // Called by the driver before it ends its explicit transaction, which closes the cursors
    // opened in it.
    void encerrarFluxoNaTransacaoExplicita();
    // Closes a streamed cursor and commits the transaction it opened for itself; false (with
    // lastError set) when that commit failed.
    bool encerrarFluxo();
    bool lerProximaLinhaFluxo();
    unsigned int* transacaoDoCursor();
    // The value of column campo in the current row, or null when there is none.
    const QVariant* valorAtual(int campo) const;
    bool conexaoDisponivel();
    void limparLinhas();
    void falhar(const QString& textoDriver, const QString& detalhe = QString());
    // Reports a Firebird error of the running statement and notes an update conflict.
    void falharFirebird(const FirebirdStatus& status, const QString& textoDriver);
    bool executarUmaVez(unsigned int* transacao, bool fluxo);
    void montarRegistro();

    bool vincularParametros(unsigned int* transacao);
    bool vincularParametro(int indice, const QVariant& valor, unsigned int* transacao);
    bool enviarTexto(int indice, const QByteArray& bytes, short charset);
    bool escreverBlob(unsigned int* transacao, const QByteArray& bytes, void* idBlob);

    bool lerLinhas(unsigned int* transacao);
    bool lerLinhaAtual(unsigned int* transacao);
    bool lerValor(int coluna, unsigned int* transacao, QVariant& valor);
    bool lerBlob(unsigned int* transacao, const void* idBlob, QByteArray& bytes);
    int lerLinhasAfetadas();

    QPointer<FirebirdDriver> m_driver;
    unsigned int m_instrucao = 0;
    std::unique_ptr<FirebirdSqlda> m_entrada;
    std::unique_ptr<FirebirdSqlda> m_saida;
    int m_tipoInstrucao = 0;
    bool m_preparada = false;
    QSqlRecord m_registro;
    // Which columns are NUMERIC/DECIMAL kept as exact text (converted per precision policy).
    QList<bool> m_colunaDecimal;
    // Rows one after the other, m_registro.count() values each; when streaming, only the
    // current row.
    QList<QVariant> m_valores;
    int m_quantidadeLinhas = 0;
    // Streaming: the result of a forward-only SELECT reads its rows from the cursor as they
    // are asked for.
    bool m_fluxo = false;
    bool m_cursorAberto = false;
    // The transaction a streamed cursor opened for itself (0 when it runs in the driver's
    // explicit transaction); committed when the cursor ends.
    unsigned int m_transacaoFluxo = 0;
    // Index of the row held in m_valores while streaming (-1 before the first).
    int m_linhaFluxo = -1;
    int m_linhasAfetadas = -1;
    // The last attempt failed with "update conflicts with concurrent update".
    bool m_conflito = false;
};

} // namespace zelt
