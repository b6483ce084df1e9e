/*
 * Implements a QSqlResult on Firebird's ISC DSQL client API, sharing the driver's attachment
 * (m_banco) and its explicit transaction (m_transacao) when one is open. prepare() allocates or
 * reuses the statement handle, describes the output and input SQLDAs, reads the statement type and
 * builds the QSqlRecord. exec() binds the bound values (writing blobs first), runs the statement
 * in the driver's transaction or a short one of its own, and runs it again after an update
 * conflict. A SELECT is either read in full into m_valores, row by row, or, when forward-only,
 * streamed one row at a time while its cursor and its own transaction stay open. The stream ends,
 * and that transaction is committed, at end of rows, on error, on finish(), on the next prepare or
 * exec, or when the statement is freed.
 */
#include "FirebirdResult.h"

#include "FirebirdConversao.h"
#include "FirebirdDriver.h"
#include "FirebirdSqlda.h"
#include "FirebirdStatus.h"
#include "FirebirdTransacao.h"
#include "TiposQt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QSqlField>

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace zelt {

// The isc_ calls take FB_API_HANDLE pointers, and this code passes the addresses of its handles to
// them; the build stops if that type is not unsigned int.
static_assert(std::is_same_v<unsigned int, FB_API_HANDLE>,
              "FirebirdResult keeps handles as unsigned int");

namespace {

// Largest text a VARCHAR parameter can carry.
constexpr qsizetype kMaximoTexto = 32765;
// Times a statement of its own transaction is run again after an update conflict (Firebird 4
// restarts up to 10 times).
constexpr int kMaximoReinicios = 10;
// Blob segments are written in pieces below the 64 KiB segment limit.
constexpr qsizetype kTamanhoSegmento = 32768;

// Uses "FirebirdResult" as the translation context, so every message of this file is translated
// under that one context.
QString traduzir(const char* texto)
{
    return QCoreApplication::translate("FirebirdResult", texto);
}

// Expects the type with its nullable bit already masked off, as every caller does with & ~1.
bool ehTipoTexto(short tipo)
{
    return tipo == SQL_TEXT || tipo == SQL_VARYING;
}

bool ehTipoFlutuante(int tipoMeta)
{
    return tipoMeta == QMetaType::Double || tipoMeta == QMetaType::Float;
}

// Shortest decimal text of a double; Firebird converts it to the parameter's scale rounding
// half away from zero, which a multiplication by a power of ten would not do exactly.
QByteArray textoDouble(double valor)
{
    // Example: 0.1 becomes "0.1" rather than the longer exact expansion of the binary double.
    return QByteArray::number(valor, 'g', QLocale::FloatingPointShortest);
}

// memcpy avoids unaligned or aliasing reads from the raw sqldata buffer; T must be trivially
// copyable.
template <typename T> T lerBytes(const char* dados)
{
    T valor;
    std::memcpy(&valor, dados, sizeof(T));
    return valor;
}

// The low bit of sqltype is Firebird's nullable flag and is masked off before the switch. Text
// with the OCTETS character set (low byte of sqlsubtype) maps to QByteArray. Integers with a
// negative scale (NUMERIC/DECIMAL) report Double, matching what data() returns under the default
// precision policy.
QMetaType::Type tipoMeta(const XSQLVAR& var)
{
    const short escala = var.sqlscale;
    switch (var.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
        return (var.sqlsubtype & 0xFF) == firebird::kCharsetOctets ? QMetaType::QByteArray
                                                                   : QMetaType::QString;
    case SQL_SHORT:
    case SQL_LONG:
        return escala < 0 ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64:
        return escala < 0 ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::Double;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    case SQL_BLOB:
        return var.sqlsubtype == isc_blob_text ? QMetaType::QString : QMetaType::QByteArray;
    default:
        return QMetaType::UnknownType;
    }
}

// Field name is the column alias and table name the relation, both UTF-8 with explicit lengths
// because Firebird's name buffers are not NUL terminated. The nullable bit decides Optional or
// Required.
QSqlField campoDe(const XSQLVAR& var)
{
    const QString nome = QString::fromUtf8(var.aliasname, var.aliasname_length);
    const QString tabela = QString::fromUtf8(var.relname, var.relname_length);
    QSqlField campo(nome, QMetaType(tipoMeta(var)), tabela);
    const short tipo = var.sqltype & ~1;
    campo.setSqlType(tipo);
    campo.setRequiredStatus((var.sqltype & 1) ? QSqlField::Optional : QSqlField::Required);
    int tamanho = -1;
    int precisao = -1;
    switch (tipo) {
    case SQL_TEXT:
    case SQL_VARYING:
        // Length in characters, not bytes: for example a UTF8 column with sqllen 40 and
        // bytesPorCaractere returning 4 reports length 10.
        tamanho = var.sqllen / firebird::bytesPorCaractere(var.sqlsubtype & 0xFF);
        break;
    case SQL_SHORT:
        // Precision is the negated scale: a SMALLINT-based NUMERIC with scale -2 gets precision 2;
        // unscaled columns get precision 0. A negative scale also gives a length one smaller than
        // an unscaled column.
        tamanho = var.sqlscale < 0 ? 4 : 5;
        precisao = -var.sqlscale;
        break;
    case SQL_LONG:
        tamanho = var.sqlscale < 0 ? 9 : 10;
        precisao = -var.sqlscale;
        break;
    case SQL_INT64:
        tamanho = var.sqlscale < 0 ? 18 : 19;
        precisao = -var.sqlscale;
        break;
    case SQL_FLOAT:
        tamanho = 7;
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        tamanho = 15;
        break;
    case SQL_BLOB:
        // Documented in FirebirdDriver.h: the sub type travels in defaultValue.
        campo.setDefaultValue(static_cast<int>(var.sqlsubtype));
        break;
    default:
        break;
    }
    campo.setLength(tamanho);
    campo.setPrecision(precisao);
    return campo;
}

// The info reply is laid out as the item byte, a 2-byte little-endian length, then the value;
// isc_vax_integer decodes both. Any failure or a length outside 1..4 yields 0, which matches
// neither SELECT type, so exec then treats the statement as one without a cursor.
int lerTipoInstrucao(isc_stmt_handle* instrucao, FirebirdStatus& status)
{
    const char item = isc_info_sql_stmt_type;
    char resposta[16] = {};
    isc_dsql_sql_info(status.vetor(), instrucao, 1, &item, sizeof(resposta), resposta);
    if (status.falhou() || resposta[0] != isc_info_sql_stmt_type)
        return 0;
    const short tamanho = static_cast<short>(isc_vax_integer(resposta + 1, 2));
    if (tamanho <= 0 || tamanho > 4)
        return 0;
    return static_cast<int>(isc_vax_integer(resposta + 3, tamanho));
}

} // namespace

// Registers with the driver; the destructor unregisters, so the driver only knows live results.
FirebirdResult::FirebirdResult(const FirebirdDriver* driver)
    : QSqlResult(driver),
      // createResult() is const in QSqlDriver's API, yet the result shares (and may end, via a
      // COMMIT statement) the driver's attachment and transaction.
      m_driver(const_cast<FirebirdDriver*>(driver)), m_entrada(std::make_unique<FirebirdSqlda>()),
      m_saida(std::make_unique<FirebirdSqlda>())
{
    if (m_driver)
        m_driver->registrarResultado(this);
}

// The statement is freed (and any stream committed) while m_driver is still known, before
// unregistering.
FirebirdResult::~FirebirdResult()
{
    liberarInstrucao();
    if (m_driver)
        m_driver->esquecerResultado(this);
}

// The raw statement handle, 0 when none is allocated.
QVariant FirebirdResult::handle() const
{
    return QVariant::fromValue(m_instrucao);
}

// The stream is ended first so its cursor is closed and its transaction committed before the drop.
// If the attachment is already gone only the handle is zeroed, since the server side went with it.
void FirebirdResult::liberarInstrucao()
{
    encerrarFluxo();
    if (m_instrucao && m_driver && m_driver->m_banco) {
        FirebirdStatus status;
        isc_dsql_free_statement(status.vetor(), &m_instrucao, DSQL_drop);
    }
    m_instrucao = 0;
    m_preparada = false;
}

// Fails with a ConnectionError when the driver is missing, closed or has no attachment; prepare
// and exec both check this first.
bool FirebirdResult::conexaoDisponivel()
{
    if (m_driver && m_driver->isOpen() && m_driver->m_banco)
        return true;
    setLastError(QSqlError(traduzir("Não foi possível executar a instrução"),
                           traduzir("A conexão com o banco de dados não está aberta"),
                           QSqlError::ConnectionError));
    return false;
}

// Called at the start of prepare and exec and after every failed attempt, so rows of an earlier
// run never survive into the next one; m_linhasAfetadas goes back to -1 and the result becomes
// inactive.
void FirebirdResult::limparLinhas()
{
    encerrarFluxo();
    m_fluxo = false;
    m_linhaFluxo = -1;
    m_valores.clear();
    m_quantidadeLinhas = 0;
    m_linhasAfetadas = -1;
    setAt(QSql::BeforeFirstRow);
    setActive(false);
}

void FirebirdResult::falhar(const QString& textoDriver, const QString& detalhe)
{
    setLastError(QSqlError(textoDriver, detalhe, QSqlError::StatementError));
}

// m_colunaDecimal runs parallel to m_registro and marks scaled integer columns, whose values
// lerValor stores as exact decimal text and data() may turn into doubles.
void FirebirdResult::montarRegistro()
{
    m_registro.clear();
    m_colunaDecimal.clear();
    for (int i = 0; i < m_saida->quantidade(); ++i) {
        const XSQLVAR& var = m_saida->original(i);
        m_registro.append(campoDe(var));
        const short tipo = var.sqltype & ~1;
        m_colunaDecimal.append((tipo == SQL_SHORT || tipo == SQL_LONG || tipo == SQL_INT64) &&
                               var.sqlscale < 0);
    }
}

// The record, decimal flags and select flag are cleared up front so a failed prepare leaves
// nothing from the previous statement.
bool FirebirdResult::prepare(const QString& query)
{
    limparLinhas();
    m_preparada = false;
    m_registro.clear();
    m_colunaDecimal.clear();
    setSelect(false);
    if (!conexaoDisponivel())
        return false;

    const QString textoErro = traduzir("Não foi possível preparar a instrução");
    FirebirdStatus status;
    isc_db_handle* banco = &m_driver->m_banco;
    // An allocated handle is kept across prepares; only the first prepare, or one after
    // liberarInstrucao, allocates.
    if (!m_instrucao) {
        isc_dsql_allocate_statement(status.vetor(), banco, &m_instrucao);
        if (status.falhou()) {
            m_instrucao = 0;
            setLastError(status.erro(textoErro, QSqlError::StatementError));
            return false;
        }
    }

    // Preparing needs a transaction; outside an explicit one a short one is used and ended
    // here, so a prepared but never executed query holds nothing open.
    FirebirdTransacao avulsa;
    // Uses the driver's explicit transaction when it is open, otherwise the short one started
    // here.
    isc_tr_handle* transacao = &m_driver->m_transacao;
    if (!*transacao) {
        if (!avulsa.iniciar(banco, status)) {
            setLastError(status.erro(textoErro, QSqlError::TransactionError));
            return false;
        }
        transacao = avulsa.handle();
    }

    // Both SQLDAs are reset before the prepare fills the output description.
    m_saida->limpar();
    m_entrada->limpar();
    const QByteArray texto = query.toUtf8();
    // Length 0: the text is NUL terminated, which also lifts the 64 KiB limit of the length.
    isc_dsql_prepare(status.vetor(), transacao, &m_instrucao, 0, texto.constData(), SQL_DIALECT_V6,
                     m_saida->sqlda());
    // When the output SQLDA has fewer slots than the described columns, it is enlarged and
    // described again so every column gets a slot.
    if (!status.falhou() && m_saida->precisaCrescer()) {
        m_saida->crescer();
        isc_dsql_describe(status.vetor(), &m_instrucao, SQLDA_VERSION1, m_saida->sqlda());
    }
    if (!status.falhou())
        isc_dsql_describe_bind(status.vetor(), &m_instrucao, SQLDA_VERSION1, m_entrada->sqlda());
    if (!status.falhou() && m_entrada->precisaCrescer()) {
        m_entrada->crescer();
        isc_dsql_describe_bind(status.vetor(), &m_instrucao, SQLDA_VERSION1, m_entrada->sqlda());
    }
    if (!status.falhou())
        m_tipoInstrucao = lerTipoInstrucao(&m_instrucao, status);
    if (!status.falhou())
        avulsa.confirmar(status);
    // On any failure both SQLDAs are emptied and m_preparada stays false; the statement handle
    // itself is kept for the next prepare.
    if (status.falhou()) {
        m_saida->limpar();
        m_entrada->limpar();
        setLastError(status.erro(textoErro, QSqlError::StatementError));
        return false;
    }

    // Buffers are set up only after a complete description of both sides.
    m_saida->prepararSaida();
    m_entrada->prepararEntrada();
    montarRegistro();
    // Any statement with outputs counts as a select, including EXECUTE PROCEDURE with outputs and
    // ... RETURNING, so their single row can be fetched.
    setSelect(m_saida->quantidade() > 0);
    m_preparada = true;
    return true;
}

// exec() runs only if prepare() succeeded.
bool FirebirdResult::reset(const QString& query)
{
    return prepare(query) && exec();
}

// exec never prepares on its own: a failed or missing prepare is reported as a StatementError.
bool FirebirdResult::exec()
{
    limparLinhas();
    if (!conexaoDisponivel())
        return false;
    const QString textoErro = traduzir("Não foi possível executar a instrução");
    if (!m_preparada || !m_instrucao) {
        falhar(textoErro, traduzir("A instrução não foi preparada"));
        return false;
    }
    // The count must match exactly: a statement with two ? markers and one bound value fails with
    // "espera 2 ... recebeu 1".
    const qsizetype recebidos = boundValues().size();
    if (recebidos != m_entrada->quantidade()) {
        falhar(textoErro, traduzir("A instrução espera %1 parâmetro(s), mas recebeu %2")
                              .arg(m_entrada->quantidade())
                              .arg(recebidos));
        return false;
    }

    // Firebird 3 ends a READ COMMITTED update that waited for a row lock with "update
    // conflicts with concurrent update" when the other transaction commits. The statement was
    // undone by its own savepoint, so running it again sees the committed row and goes on, as
    // Firebird 4 does with its statement restart. Inside an explicit transaction only once: the
    // same error also reports a real deadlock, where our earlier locks keep the other side
    // waiting and every new try would cost another deadlock timeout.
    const int maximoReinicios = m_driver->m_transacao ? 1 : kMaximoReinicios;
    // A forward-only SELECT is read as the caller asks for rows: only the current row is held.
    const bool fluxo = isForwardOnly() && (m_tipoInstrucao == isc_info_sql_stmt_select ||
                                           m_tipoInstrucao == isc_info_sql_stmt_select_for_upd);
    // Each attempt gets a fresh status vector and, outside an explicit transaction, a fresh
    // transaction of its own.
    for (int reinicio = 0;; ++reinicio) {
        FirebirdStatus status;
        FirebirdTransacao avulsa;
        isc_tr_handle* transacao = &m_driver->m_transacao;
        if (!*transacao) {
            if (!avulsa.iniciar(&m_driver->m_banco, status)) {
                setLastError(status.erro(textoErro, QSqlError::TransactionError));
                return false;
            }
            transacao = avulsa.handle();
        }
        // Cleared before each attempt; falharFirebird sets it when the failure carries
        // isc_update_conflict.
        m_conflito = false;
        if (executarUmaVez(transacao, fluxo)) {
            if (fluxo) {
                // The cursor reads from this transaction until it ends (see encerrarFluxo).
                m_transacaoFluxo = avulsa.soltar();
                m_fluxo = true;
                m_cursorAberto = true;
                m_linhaFluxo = -1;
                setLastError(QSqlError());
                setActive(true);
                return true;
            }
            // A non-streamed statement of its own transaction is committed right after its rows
            // are read; a commit failure drops the rows already read.
            if (!avulsa.confirmar(status)) {
                limparLinhas();
                setLastError(status.erro(traduzir("Não foi possível confirmar a transação"),
                                         QSqlError::TransactionError));
                return false;
            }
            // A restarted statement must not keep reporting the conflict it overcame.
            setLastError(QSqlError());
            setActive(true);
            return true;
        }
        // The statement's own transaction is rolled back by ~FirebirdTransacao; an explicit one
        // stays open with the statement already undone by Firebird.
        limparLinhas();
        if (!m_conflito || reinicio >= maximoReinicios)
            return false;
    }
}

// Binds first, since blob parameters must be written in the same transaction before execution.
// Statements without parameters pass a null input SQLDA. A cursor either stays open for streaming
// or is read in full; a singleton with outputs reads its one row; affected rows are read only for
// non-cursor statements.
bool FirebirdResult::executarUmaVez(isc_tr_handle* transacao, bool fluxo)
{
    if (!vincularParametros(transacao))
        return false;

    const QString textoErro = traduzir("Não foi possível executar a instrução");
    FirebirdStatus status;
    XSQLDA* entrada = m_entrada->quantidade() > 0 ? m_entrada->sqlda() : nullptr;
    const bool cursor = m_tipoInstrucao == isc_info_sql_stmt_select ||
                        m_tipoInstrucao == isc_info_sql_stmt_select_for_upd;
    if (cursor) {
        isc_dsql_execute(status.vetor(), transacao, &m_instrucao, SQLDA_VERSION1, entrada);
        if (status.falhou()) {
            falharFirebird(status, textoErro);
            return false;
        }
        // In the buffered path lerLinhas reads every row and closes the cursor itself.
        return fluxo || lerLinhas(transacao);
    }
    if (m_saida->quantidade() > 0) {
        // EXECUTE PROCEDURE with outputs, EXECUTE BLOCK, ... RETURNING: exactly one row.
        isc_dsql_execute2(status.vetor(), transacao, &m_instrucao, SQLDA_VERSION1, entrada,
                          m_saida->sqlda());
        if (status.falhou()) {
            falharFirebird(status, textoErro);
            return false;
        }
        if (!lerLinhaAtual(transacao))
            return false;
    } else {
        isc_dsql_execute(status.vetor(), transacao, &m_instrucao, SQLDA_VERSION1, entrada);
        if (status.falhou()) {
            falharFirebird(status, textoErro);
            return false;
        }
    }
    m_linhasAfetadas = lerLinhasAfetadas();
    return true;
}

// m_conflito is only ever raised here, never cleared, so a conflict reported by any step of an
// attempt (blob write, execute, fetch) makes exec retry.
void FirebirdResult::falharFirebird(const FirebirdStatus& status, const QString& textoDriver)
{
    m_conflito = m_conflito || status.contem(isc_update_conflict);
    setLastError(status.erro(textoDriver, QSqlError::StatementError));
}

// definirValor and definirTexto set the type each slot is sent as, which can differ from what
// Firebird described; restaurarEntrada runs first on every attempt, before any slot is set again.
// valores.at(i) is in range because exec checked the count.
bool FirebirdResult::vincularParametros(isc_tr_handle* transacao)
{
    m_entrada->restaurarEntrada();
    const QList<QVariant>& valores = boundValues();
    for (int i = 0; i < m_entrada->quantidade(); ++i) {
        if (!vincularParametro(i, valores.at(i), transacao))
            return false;
    }
    return true;
}

// Example: a 40000-byte value for the first parameter fails with "parâmetro 1 tem 40000 bytes";
// exactly 32765 bytes is accepted.
bool FirebirdResult::enviarTexto(int indice, const QByteArray& bytes, short charset)
{
    if (bytes.size() > kMaximoTexto) {
        falhar(traduzir("Não foi possível executar a instrução"),
               traduzir("O parâmetro %1 tem %2 bytes; o limite de um texto é %3 bytes")
                   .arg(indice + 1)
                   .arg(bytes.size())
                   .arg(kMaximoTexto));
        return false;
    }
    m_entrada->definirTexto(indice, bytes, charset);
    return true;
}

// The order of the checks matters: null values, blob, ARRAY and untyped "?" slots are handled by
// column type before any look at the value's type, and a QString reaches a non-text column as text
// before the type switch.
bool FirebirdResult::vincularParametro(int indice, const QVariant& valor, isc_tr_handle* transacao)
{
    if (valor.isNull()) {
        m_entrada->definirNulo(indice);
        return true;
    }
    const XSQLVAR& original = m_entrada->original(indice);
    const short tipo = original.sqltype & ~1;
    const int tipoValor = valor.typeId();
    // A bool goes to a number column as 0 or 1.
    const bool inteiro = ehTipoInteiro(tipoValor) || tipoValor == QMetaType::Bool;

    if (tipo == SQL_BLOB) {
        const QByteArray bytes =
            tipoValor == QMetaType::QByteArray ? valor.toByteArray() : valor.toString().toUtf8();
        ISC_QUAD id{};
        if (!escreverBlob(transacao, bytes, &id))
            return false;
        // The slot carries only the blob id written above, with the column's own sub type.
        m_entrada->definirValor(indice, SQL_BLOB, 0, original.sqlsubtype, &id, sizeof(id));
        return true;
    }
    if (tipo == SQL_ARRAY) {
        falhar(traduzir("Não foi possível executar a instrução"),
               traduzir("Parâmetros do tipo ARRAY não são suportados"));
        return false;
    }
    if (tipo == SQL_NULL) {
        // "? IS NULL": only the null indicator matters.
        m_entrada->definirValor(indice, SQL_NULL, 0, 0, nullptr, 0);
        return true;
    }
    if (ehTipoTexto(tipo)) {
        // Bytes go as they are (OCTETS columns); everything else as UTF-8, the connection's
        // character set, keeping the charset Firebird described.
        const QByteArray bytes =
            tipoValor == QMetaType::QByteArray ? valor.toByteArray() : valor.toString().toUtf8();
        return enviarTexto(indice, bytes, original.sqlsubtype);
    }
    if (tipoValor == QMetaType::QString) {
        // Firebird converts the text itself: "12/31/2026 23:59:58" for a TIMESTAMP, an exact
        // decimal for a NUMERIC (rounded half away from zero), with its own errors.
        return enviarTexto(indice, valor.toString().toUtf8(), firebird::kCharsetUtf8);
    }

    switch (tipo) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // ULongLong and ULong values can exceed the signed 64-bit range that toLongLong returns,
        // so they skip this branch and reach the text fallback.
        if (inteiro && tipoValor != QMetaType::ULongLong && tipoValor != QMetaType::ULong) {
            // Sent as BIGINT; Firebird scales it and checks the range of the parameter.
            const ISC_INT64 inteiro = valor.toLongLong();
            m_entrada->definirValor(indice, SQL_INT64, 0, 0, &inteiro, sizeof(inteiro));
            return true;
        }
        // Example: 2.675 goes as the text "2.675", which a NUMERIC(9,2) parameter stores as 2.68.
        if (ehTipoFlutuante(tipoValor))
            return enviarTexto(indice, textoDouble(valor.toDouble()), firebird::kCharsetUtf8);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Integers, bools and floats all go as SQL_DOUBLE, even to a FLOAT column; Firebird
        // converts to the column's type.
        if (inteiro || ehTipoFlutuante(tipoValor)) {
            const double real = valor.toDouble();
            m_entrada->definirValor(indice, SQL_DOUBLE, 0, 0, &real, sizeof(real));
            return true;
        }
        break;
    case SQL_TYPE_DATE:
        if (tipoValor == QMetaType::QDate || tipoValor == QMetaType::QDateTime) {
            const QDate data = valor.toDate();
            // An invalid date leaves the switch and goes through the text fallback, leaving the
            // conversion error to Firebird.
            if (!data.isValid())
                break;
            const ISC_DATE bruto = firebird::paraDataFirebird(data);
            m_entrada->definirValor(indice, SQL_TYPE_DATE, 0, 0, &bruto, sizeof(bruto));
            return true;
        }
        break;
    case SQL_TYPE_TIME:
        if (tipoValor == QMetaType::QTime || tipoValor == QMetaType::QDateTime) {
            const QTime hora =
                tipoValor == QMetaType::QTime ? valor.toTime() : valor.toDateTime().time();
            if (!hora.isValid())
                break;
            const ISC_TIME bruto = firebird::paraHoraFirebird(hora);
            m_entrada->definirValor(indice, SQL_TYPE_TIME, 0, 0, &bruto, sizeof(bruto));
            return true;
        }
        break;
    case SQL_TIMESTAMP:
        if (tipoValor == QMetaType::QDateTime || tipoValor == QMetaType::QDate) {
            const QDateTime dataHora = tipoValor == QMetaType::QDateTime
                                           ? valor.toDateTime()
                                           : valor.toDate().startOfDay();
            if (!dataHora.isValid())
                break;
            const ISC_TIMESTAMP bruto = firebird::paraDataHoraFirebird(dataHora);
            m_entrada->definirValor(indice, SQL_TIMESTAMP, 0, 0, &bruto, sizeof(bruto));
            return true;
        }
        break;
    case SQL_BOOLEAN:
        if (inteiro || ehTipoFlutuante(tipoValor)) {
            // Any nonzero number is TRUE: 2 and 0.5 both give FB_TRUE, 0 gives FB_FALSE.
            const FB_BOOLEAN logico = valor.toBool() ? FB_TRUE : FB_FALSE;
            m_entrada->definirValor(indice, SQL_BOOLEAN, 0, 0, &logico, sizeof(logico));
            return true;
        }
        break;
    default:
        break;
    }
    // Anything else goes as text and Firebird either converts it or reports why not.
    return enviarTexto(indice, valor.toString().toUtf8(), firebird::kCharsetUtf8);
}

// Creates the blob in the given transaction, writes it in pieces of at most kTamanhoSegmento
// bytes, then closes it; Firebird fills the id written through idBlob. Example: 70000 bytes go as
// 32768, 32768 and 4464. Empty input writes no segment and stores an empty blob. On a failed write
// or close the blob is cancelled with a separate status vector so the error reported stays the
// original one.
bool FirebirdResult::escreverBlob(isc_tr_handle* transacao, const QByteArray& bytes, void* idBlob)
{
    // No BPB: Firebird takes the bytes of a text blob as the connection's character set (UTF8)
    // and transliterates them into the column's when the blob is stored.
    const QString textoErro = traduzir("Não foi possível gravar o BLOB");
    FirebirdStatus status;
    isc_blob_handle blob = 0;
    auto* id = static_cast<ISC_QUAD*>(idBlob);
    isc_create_blob2(status.vetor(), &m_driver->m_banco, transacao, &blob, id, 0, nullptr);
    if (status.falhou()) {
        falharFirebird(status, textoErro);
        return false;
    }
    for (qsizetype inicio = 0; inicio < bytes.size(); inicio += kTamanhoSegmento) {
        const qsizetype tamanho = std::min(kTamanhoSegmento, bytes.size() - inicio);
        // The cast cannot truncate: a piece is at most 32768 bytes, below the 65535 an unsigned
        // short holds.
        isc_put_segment(status.vetor(), &blob, static_cast<unsigned short>(tamanho),
                        bytes.constData() + inicio);
        if (status.falhou()) {
            falharFirebird(status, textoErro);
            FirebirdStatus cancelamento;
            isc_cancel_blob(cancelamento.vetor(), &blob);
            return false;
        }
    }
    isc_close_blob(status.vetor(), &blob);
    if (status.falhou()) {
        falharFirebird(status, textoErro);
        FirebirdStatus cancelamento;
        isc_cancel_blob(cancelamento.vetor(), &blob);
        return false;
    }
    return true;
}

// Fetches until isc_dsql_fetch returns 100, its end-of-cursor code. The cursor is closed with
// DSQL_close, which keeps the statement prepared for the next exec. On a failed fetch or value
// read every row read so far is dropped.
bool FirebirdResult::lerLinhas(isc_tr_handle* transacao)
{
    FirebirdStatus status;
    bool ok = true;
    for (;;) {
        const ISC_STATUS retorno =
            isc_dsql_fetch(status.vetor(), &m_instrucao, SQLDA_VERSION1, m_saida->sqlda());
        if (retorno == 100)
            break;
        if (status.falhou() || retorno != 0) {
            falharFirebird(status, traduzir("Não foi possível ler o resultado"));
            ok = false;
            break;
        }
        if (!lerLinhaAtual(transacao)) {
            ok = false;
            break;
        }
    }
    FirebirdStatus fechamento;
    isc_dsql_free_statement(fechamento.vetor(), &m_instrucao, DSQL_close);
    if (!ok) {
        m_valores.clear();
        m_quantidadeLinhas = 0;
    }
    return ok;
}

// Appends one row's values to the flat, row-major m_valores and counts it. A failure leaves a
// partial row; the callers discard the rows after that.
bool FirebirdResult::lerLinhaAtual(isc_tr_handle* transacao)
{
    const int colunas = m_saida->quantidade();
    m_valores.reserve(m_valores.size() + colunas);
    for (int i = 0; i < colunas; ++i) {
        QVariant valor;
        if (!lerValor(i, transacao, valor))
            return false;
        m_valores.append(std::move(valor));
    }
    ++m_quantidadeLinhas;
    return true;
}

// The nullable indicator is checked first; a null becomes a null QVariant of the column's meta
// type, so field types stay consistent. The type is taken from the described original, the bytes
// from the slot's sqldata.
bool FirebirdResult::lerValor(int coluna, isc_tr_handle* transacao, QVariant& valor)
{
    const XSQLVAR& var = m_saida->var(coluna);
    const XSQLVAR& original = m_saida->original(coluna);
    if (m_saida->indicador(coluna) < 0) {
        valor = QVariant(QMetaType(tipoMeta(original)));
        return true;
    }
    const char* dados = var.sqldata;
    const short escala = original.sqlscale;
    switch (original.sqltype & ~1) {
    case SQL_TEXT: {
        const short charset = original.sqlsubtype & 0xFF;
        if (charset == firebird::kCharsetOctets) {
            // OCTETS CHAR values keep all sqllen bytes, padding included.
            valor = QByteArray(dados, original.sqllen);
        } else {
            // Other CHAR values are decoded in the column's charset and passed to ajustarChar with
            // the declared length in characters.
            valor =
                firebird::ajustarChar(firebird::decodificarTexto(dados, original.sqllen, charset),
                                      original.sqllen / firebird::bytesPorCaractere(charset));
        }
        return true;
    }
    case SQL_VARYING: {
        const short charset = original.sqlsubtype & 0xFF;
        // A VARCHAR slot starts with its 2-byte length; clamping it to sqllen keeps the copy
        // within the slot's buffer.
        const qsizetype tamanho = std::min<qsizetype>(lerBytes<ISC_USHORT>(dados), original.sqllen);
        const char* texto = dados + sizeof(ISC_USHORT);
        if (charset == firebird::kCharsetOctets)
            valor = QByteArray(texto, tamanho);
        else
            valor = firebird::decodificarTexto(texto, tamanho, charset);
        return true;
    }
    case SQL_SHORT: {
        const auto inteiro = lerBytes<ISC_SHORT>(dados);
        // Scaled integers are kept as exact decimal text from textoDecimal; data() turns them into
        // doubles unless the policy is HighPrecision.
        valor = escala < 0 ? QVariant(firebird::textoDecimal(inteiro, escala))
                           : QVariant(static_cast<int>(inteiro));
        return true;
    }
    case SQL_LONG: {
        const auto inteiro = lerBytes<ISC_LONG>(dados);
        valor = escala < 0 ? QVariant(firebird::textoDecimal(inteiro, escala))
                           : QVariant(static_cast<int>(inteiro));
        return true;
    }
    case SQL_INT64: {
        const auto inteiro = lerBytes<ISC_INT64>(dados);
        valor = escala < 0 ? QVariant(firebird::textoDecimal(inteiro, escala))
                           : QVariant(static_cast<qlonglong>(inteiro));
        return true;
    }
    case SQL_FLOAT:
        valor = firebird::floatParaDouble(lerBytes<float>(dados));
        return true;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        valor = lerBytes<double>(dados);
        return true;
    case SQL_TIMESTAMP:
        valor = firebird::dataHoraFirebird(lerBytes<ISC_TIMESTAMP>(dados));
        return true;
    case SQL_TYPE_DATE:
        valor = firebird::dataFirebird(lerBytes<ISC_DATE>(dados));
        return true;
    case SQL_TYPE_TIME:
        valor = firebird::horaFirebird(lerBytes<ISC_TIME>(dados));
        return true;
    case SQL_BOOLEAN:
        // Any byte other than FB_FALSE reads as true.
        valor = lerBytes<FB_BOOLEAN>(dados) != FB_FALSE;
        return true;
    case SQL_BLOB: {
        // The slot holds only the blob id; its content is read with the transaction the row was
        // fetched in.
        const auto id = lerBytes<ISC_QUAD>(dados);
        QByteArray bytes;
        if (!lerBlob(transacao, &id, bytes))
            return false;
        // For text blobs sqlscale holds the character set they are delivered in.
        if (original.sqlsubtype == isc_blob_text)
            valor = firebird::decodificarTexto(bytes.constData(), bytes.size(),
                                               original.sqlscale & 0xFF);
        else
            valor = bytes;
        return true;
    }
    default:
        // ARRAY and other types the driver does not read.
        valor = QVariant();
        return true;
    }
}

// Opens the blob, appends every segment to bytes and closes it. isc_get_segment returns 0 for a
// whole segment, isc_segment for a partial one and isc_segstr_eof at the end; any other result is
// an error, after which the blob is closed with a separate status so the reported error stays.
// bytes is appended to, not cleared, so callers pass an empty array.
bool FirebirdResult::lerBlob(isc_tr_handle* transacao, const void* idBlob, QByteArray& bytes)
{
    const QString textoErro = traduzir("Não foi possível ler o BLOB");
    FirebirdStatus status;
    isc_blob_handle blob = 0;
    ISC_QUAD id;
    std::memcpy(&id, idBlob, sizeof(id));
    // No BPB: Firebird already delivers text blobs in the connection's character set (UTF8).
    isc_open_blob2(status.vetor(), &m_driver->m_banco, transacao, &blob, &id, 0, nullptr);
    if (status.falhou()) {
        falharFirebird(status, textoErro);
        return false;
    }
    // A 32 KiB buffer on the stack; larger segments arrive in several isc_segment pieces.
    char segmento[kTamanhoSegmento];
    for (;;) {
        unsigned short lidos = 0;
        const ISC_STATUS retorno =
            isc_get_segment(status.vetor(), &blob, &lidos, sizeof(segmento), segmento);
        // isc_segment: the segment did not fit and continues in the next call.
        if (retorno == 0 || retorno == isc_segment) {
            bytes.append(segmento, lidos);
            continue;
        }
        if (retorno == isc_segstr_eof)
            break;
        falharFirebird(status, textoErro);
        FirebirdStatus fechamento;
        isc_close_blob(fechamento.vetor(), &blob);
        return false;
    }
    isc_close_blob(status.vetor(), &blob);
    return true;
}

// The reply is the item byte and a 2-byte length, then clusters of a counter byte, a 2-byte length
// and the count, ending at isc_info_end; parsing starts past the 3-byte header. Only insert,
// update and delete counts are summed: a MERGE inserting 1 row and updating 2 gives 3. Returns -1
// when the item is not answered; a cluster running past the buffer stops the sum.
int FirebirdResult::lerLinhasAfetadas()
{
    const char item = isc_info_sql_records;
    char resposta[64] = {};
    FirebirdStatus status;
    isc_dsql_sql_info(status.vetor(), &m_instrucao, 1, &item, sizeof(resposta), resposta);
    if (status.falhou() || resposta[0] != isc_info_sql_records)
        return -1;
    int total = 0;
    const char* cursor = resposta + 3;
    const char* fim = resposta + sizeof(resposta);
    while (cursor + 3 <= fim && *cursor != isc_info_end) {
        const char contador = *cursor;
        const short tamanho = static_cast<short>(isc_vax_integer(cursor + 1, 2));
        cursor += 3;
        if (tamanho < 0 || cursor + tamanho > fim)
            break;
        const int quantidade = static_cast<int>(isc_vax_integer(cursor, tamanho));
        cursor += tamanho;
        // Rows read by a SELECT inside the statement are not rows affected.
        if (contador == isc_info_req_insert_count || contador == isc_info_req_update_count ||
            contador == isc_info_req_delete_count)
            total += quantidade;
    }
    return total;
}

// A stream in its own transaction reads blobs with that one; otherwise the driver's transaction is
// used.
isc_tr_handle* FirebirdResult::transacaoDoCursor()
{
    return m_transacaoFluxo ? &m_transacaoFluxo : &m_driver->m_transacao;
}

// Safe to call repeatedly: it closes an open cursor once and commits a stream transaction once,
// and returns true when there is nothing to do. Returns false only when that commit fails; the
// transaction is then rolled back and the error is kept in lastError.
bool FirebirdResult::encerrarFluxo()
{
    const bool conectado = m_driver && m_driver->m_banco;
    if (m_cursorAberto) {
        m_cursorAberto = false;
        if (conectado) {
            FirebirdStatus fechamento;
            isc_dsql_free_statement(fechamento.vetor(), &m_instrucao, DSQL_close);
        }
    }
    if (!m_transacaoFluxo)
        return true;
    if (!conectado) {
        // The attachment is gone and took the transaction with it.
        m_transacaoFluxo = 0;
        return true;
    }
    // Committed, as a statement of its own transaction is once its rows are read: a
    // selectable procedure may have written before the caller stopped reading.
    FirebirdStatus status;
    isc_commit_transaction(status.vetor(), &m_transacaoFluxo);
    if (!status.falhou()) {
        m_transacaoFluxo = 0;
        return true;
    }
    setLastError(status.erro(traduzir("Não foi possível confirmar a transação"),
                             QSqlError::TransactionError));
    FirebirdStatus desfazer;
    isc_rollback_transaction(desfazer.vetor(), &m_transacaoFluxo);
    m_transacaoFluxo = 0;
    return false;
}

// A stream running in its own transaction is left alone; only a cursor reading in the driver's
// transaction is closed.
void FirebirdResult::encerrarFluxoNaTransacaoExplicita()
{
    if (m_cursorAberto && !m_transacaoFluxo)
        encerrarFluxo();
}

// Ends the stream and commits its transaction; buffered rows stay readable.
void FirebirdResult::detachFromResultSet()
{
    // QSqlQuery::finish(): the caller is done with the rows.
    encerrarFluxo();
}

// Holds only the current row: m_valores is emptied before each fetch. Reaching the end or any
// failure ends the stream, so later calls return false at once through the m_cursorAberto check.
bool FirebirdResult::lerProximaLinhaFluxo()
{
    if (!m_cursorAberto || !m_driver || !m_driver->m_banco)
        return false;
    FirebirdStatus status;
    const ISC_STATUS retorno =
        isc_dsql_fetch(status.vetor(), &m_instrucao, SQLDA_VERSION1, m_saida->sqlda());
    if (retorno == 100) {
        encerrarFluxo();
        return false;
    }
    if (status.falhou() || retorno != 0) {
        falharFirebird(status, traduzir("Não foi possível ler o resultado"));
        encerrarFluxo();
        return false;
    }
    m_valores.clear();
    m_quantidadeLinhas = 0;
    if (!lerLinhaAtual(transacaoDoCursor())) {
        m_valores.clear();
        encerrarFluxo();
        return false;
    }
    ++m_linhaFluxo;
    setAt(m_linhaFluxo);
    return true;
}

// A stream only moves forward: from row 3, fetch(5) reads rows 4 and 5 and keeps only 5; fetch(2)
// fails. Asking again for the current row succeeds only if at() still points at it. Buffered rows
// allow any index below the row count.
bool FirebirdResult::fetch(int indice)
{
    if (!isActive() || !isSelect() || indice < 0)
        return false;
    if (m_fluxo) {
        if (indice < m_linhaFluxo || (indice == m_linhaFluxo && at() != m_linhaFluxo))
            return false;
        while (m_linhaFluxo < indice)
            if (!lerProximaLinhaFluxo())
                return false;
        return true;
    }
    if (indice >= m_quantidadeLinhas)
        return false;
    setAt(indice);
    return true;
}

bool FirebirdResult::fetchNext()
{
    if (m_fluxo)
        return isActive() && isSelect() && lerProximaLinhaFluxo();
    // From BeforeFirstRow (-1) this asks for row 0.
    return fetch(at() + 1);
}

bool FirebirdResult::fetchPrevious()
{
    // Rows already passed in a stream are gone.
    if (m_fluxo)
        return false;
    return fetch(at() - 1);
}

bool FirebirdResult::fetchFirst()
{
    // Before any row this reads the first one; afterwards it succeeds only while still on row 0.
    if (m_fluxo)
        return m_linhaFluxo < 0 ? fetchNext() : (m_linhaFluxo == 0 && at() == 0);
    return fetch(0);
}

bool FirebirdResult::fetchLast()
{
    // With no buffered rows this asks for -1, which fetch rejects.
    if (!m_fluxo)
        return fetch(m_quantidadeLinhas - 1);
    if (!isActive() || !isSelect())
        return false;
    // Reads to the end and keeps the last row read.
    QList<QVariant> ultima;
    int indiceUltima = -1;
    // Keeps the current row as a candidate, so a stream already on its last row still ends
    // positioned there.
    if (at() == m_linhaFluxo && m_linhaFluxo >= 0) {
        ultima = m_valores;
        indiceUltima = m_linhaFluxo;
    }
    // Each row replaces the previous one until the end or an error, at which point the stream has
    // already been ended.
    while (lerProximaLinhaFluxo()) {
        ultima = m_valores;
        indiceUltima = m_linhaFluxo;
    }
    // Fails on an error while reading or when the stream had no row at all.
    if (lastError().isValid() || indiceUltima < 0)
        return false;
    m_valores = ultima;
    m_linhaFluxo = indiceUltima;
    setAt(indiceUltima);
    return true;
}

// A buffered row is indexed row-major: with 3 columns, row 2, field 1 is at 2 * 3 + 1 = 7. A
// stream only answers for the row it holds. Returns null for an out-of-range field or row.
const QVariant* FirebirdResult::valorAtual(int campo) const
{
    const int colunas = static_cast<int>(m_registro.count());
    if (campo < 0 || campo >= colunas || at() < 0)
        return nullptr;
    if (m_fluxo) {
        if (at() != m_linhaFluxo || m_valores.size() != colunas)
            return nullptr;
        return &m_valores.at(campo);
    }
    if (at() >= m_quantidadeLinhas)
        return nullptr;
    return &m_valores.at(static_cast<qsizetype>(at()) * colunas + campo);
}

QVariant FirebirdResult::data(int campo)
{
    const QVariant* valor = valorAtual(campo);
    if (!valor)
        return QVariant();
    // Exact NUMERIC/DECIMAL text; a double (parsed from that text) unless HighPrecision.
    if (m_colunaDecimal.at(campo) && !valor->isNull() &&
        numericalPrecisionPolicy() != QSql::HighPrecision)
        return QVariant(valor->toString().toDouble());
    return *valor;
}

bool FirebirdResult::isNull(int campo)
{
    const QVariant* valor = valorAtual(campo);
    // A field that cannot be read counts as null.
    return !valor || valor->isNull();
}

// Buffered results report their full row count, including 0; inactive and non-select results
// report -1.
int FirebirdResult::size()
{
    // Unknown while streaming: the rows have not been read yet.
    return isActive() && isSelect() && !m_fluxo ? m_quantidadeLinhas : -1;
}

// -1 unless a non-cursor statement has run since the last limparLinhas.
int FirebirdResult::numRowsAffected()
{
    return m_linhasAfetadas;
}

// Columns of the last successful prepare; empty after a failed one.
QSqlRecord FirebirdResult::record() const
{
    return m_registro;
}

} // namespace zelt
