/*
 * An in-memory dataset with a change log. Each row is an encoded RegistroCompacto record held in
 * an ArmazemRegistros. m_linhas keeps, for each row, its current and original record pointers, its
 * status, its change order (0 = unchanged) and a deleted flag. m_visao maps visible positions,
 * after filter and order, to indices in m_linhas. Field reads from TCampo go through valorInterno,
 * which looks first at a row forced by ContextoLinha, then at the edit buffer, then at the current
 * row. Open fetches through the internal query; Post encodes the buffer into a new record; Delta
 * hands a dataset of changes to TDataSetProvider, and MergeChangeLog or CancelUpdates empty the
 * log. Every structural change ends in reconstruirVisao.
 */
#include "data/TNvClientDataSet.h"

#include "data/TDataSource.h"

#include "data/ArmazemRegistros.h"
#include "data/ArquivoCds.h"
#include "data/DecimalExato.h"
#include "data/RegistroCompacto.h"
#include "data/TCRSQLConnection.h"
#include "data/TDataSetProvider.h"
#include "data/firebird/FirebirdDriver.h"
#include "framework/Erros.h"

#include <QCollator>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstring>

namespace zelt {

namespace {

// The only provider name Open accepts, compared ignoring case.
const QString kProviderInterno = QStringLiteral("internal");

// Splits on ';', trims each piece and drops empty ones: " A; ;B " gives ["A", "B"].
QStringList separarCampos(const QString& campos)
{
    QStringList nomes;
    for (const QString& parte : campos.split(u';', Qt::SkipEmptyParts)) {
        const QString nome = parte.trimmed();
        if (!nome.isEmpty())
            nomes << nome;
    }
    return nomes;
}

// The field definition for a column of a result of our Firebird driver (or, by its metaType,
// of another driver).
TFieldDef definicaoDaColuna(const QSqlField& coluna)
{
    // The Firebird type id is tried first. The metaType switch below handles any other type id.
    TFieldDef def;
    def.Name = coluna.name();
    def.Origem = coluna.tableName();
    def.Required = coluna.requiredStatus() == QSqlField::Required;
    const auto exato = [&](TipoCampo inteiro) {
        // A column with a scale (precision() > 0) becomes an exact BCD field: Size holds that
        // scale, and Precision holds length() or, when no length is reported,
        // DecimalExato::kMaximoDigitos. Without a scale, the column keeps the integer kind passed
        // in.
        if (coluna.precision() > 0) {
            def.DataType = TipoCampo::BCD;
            def.Size = coluna.precision();
            def.Precision = coluna.length() > 0 ? coluna.length() : DecimalExato::kMaximoDigitos;
        } else {
            def.DataType = inteiro;
        }
    };
    switch (coluna.typeID()) {
    case firebird_tipo::Smallint:
        exato(TipoCampo::Smallint);
        return def;
    case firebird_tipo::Integer:
        exato(TipoCampo::Integer);
        return def;
    case firebird_tipo::Bigint:
        exato(TipoCampo::Largeint);
        return def;
    case firebird_tipo::Float:
    case firebird_tipo::DoublePrecision:
    case firebird_tipo::DFloat:
        def.DataType = TipoCampo::Float;
        return def;
    case firebird_tipo::Timestamp:
        def.DataType = TipoCampo::DateTime;
        return def;
    case firebird_tipo::Date:
        def.DataType = TipoCampo::Date;
        return def;
    case firebird_tipo::Time:
        def.DataType = TipoCampo::Time;
        return def;
    case firebird_tipo::Boolean:
        def.DataType = TipoCampo::Boolean;
        return def;
    case firebird_tipo::Char:
    case firebird_tipo::Varchar:
        // A text column whose values come as QByteArray becomes a fixed binary Blob, and its
        // length becomes Size.
        def.DataType =
            coluna.metaType().id() == QMetaType::QByteArray ? TipoCampo::Blob : TipoCampo::String;
        def.Size = std::max(0, coluna.length());
        return def;
    case firebird_tipo::Blob:
        // Only the text blob subtype becomes Memo; every other subtype is a binary Blob.
        def.DataType =
            firebirdSubTipo(coluna) == kFirebirdBlobTexto ? TipoCampo::Memo : TipoCampo::Blob;
        return def;
    default:
        break;
    }
    switch (coluna.metaType().id()) {
    case QMetaType::Short:
        def.DataType = TipoCampo::Smallint;
        break;
    case QMetaType::Int:
        def.DataType = TipoCampo::Integer;
        break;
    case QMetaType::LongLong:
        def.DataType = TipoCampo::Largeint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        def.DataType = TipoCampo::Float;
        break;
    case QMetaType::QString:
        def.DataType = TipoCampo::String;
        def.Size = std::max(0, coluna.length());
        break;
    case QMetaType::QByteArray:
        def.DataType = TipoCampo::Blob;
        break;
    case QMetaType::Bool:
        def.DataType = TipoCampo::Boolean;
        break;
    case QMetaType::QDate:
        def.DataType = TipoCampo::Date;
        break;
    case QMetaType::QTime:
        def.DataType = TipoCampo::Time;
        break;
    case QMetaType::QDateTime:
        def.DataType = TipoCampo::DateTime;
        break;
    default:
        // Any type neither switch knows makes the whole fetch fail.
        throw EDatabaseError(
            QStringLiteral("O campo '%1' tem um tipo que o conjunto de dados não suporta.")
                .arg(coluna.name()));
    }
    return def;
}

// NULL sorts before any value, and two NULLs are equal. All integer kinds and BCD compare as
// 64-bit integers. This holds for BCD because every value of one field shares its scale. Text uses
// the collator; the other kinds use their own ordering.
int compararInternos(TipoCampo tipo, const QVariant& a, const QVariant& b, const QCollator& colacao)
{
    const bool nuloA = !a.isValid();
    const bool nuloB = !b.isValid();
    if (nuloA || nuloB)
        return nuloA == nuloB ? 0 : (nuloA ? -1 : 1);
    const auto comparar = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (tipo) {
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
    case TipoCampo::BCD:
        return comparar(a.toLongLong(), b.toLongLong());
    case TipoCampo::Float:
        return comparar(a.toDouble(), b.toDouble());
    case TipoCampo::String:
    case TipoCampo::Memo:
        return colacao.compare(a.toString(), b.toString());
    case TipoCampo::Blob:
        return comparar(a.toByteArray(), b.toByteArray());
    case TipoCampo::Date:
        return comparar(a.toDate(), b.toDate());
    case TipoCampo::Time:
        return comparar(a.toTime(), b.toTime());
    case TipoCampo::DateTime:
        return comparar(a.toDateTime(), b.toDateTime());
    case TipoCampo::Boolean:
        return comparar(a.toBool(), b.toBool());
    }
    return 0;
}

} // namespace

// Makes the fields read another row than the current one for a while.
class TNvClientDataSet::ContextoLinha
{
public:
    // Saves the forced row already set and restores it in the destructor. Nested contexts, and a
    // filter that throws, therefore leave m_linhaForcada as it was before. The constructor changes
    // that member through a const reference.
    ContextoLinha(const TNvClientDataSet& dataSet, int linha)
        : m_dataSet(dataSet), m_anterior(dataSet.m_linhaForcada)
    {
        m_dataSet.m_linhaForcada = linha;
    }
    ~ContextoLinha() { m_dataSet.m_linhaForcada = m_anterior; }
    ContextoLinha(const ContextoLinha&) = delete;
    ContextoLinha& operator=(const ContextoLinha&) = delete;

private:
    const TNvClientDataSet& m_dataSet;
    int m_anterior;
};

// The internal query and the provider are QObject children of the dataset. The provider is named
// after the only provider name Open accepts.
TNvClientDataSet::TNvClientDataSet(QObject* dono)
    : QObject(dono), m_consulta(new TNvSQLQuery(this)),
      m_provider(new TDataSetProvider(m_consulta, this)), m_providerName(kProviderInterno),
      m_armazem(std::make_unique<ArmazemRegistros>())
{
    m_provider->setObjectName(kProviderInterno);
}

TNvClientDataSet::~TNvClientDataSet() = default;

// --- query and provider ---

const QStringList& TNvClientDataSet::SQL() const
{
    return m_consulta->SQL();
}

void TNvClientDataSet::SetSQL(const QStringList& linhas)
{
    m_consulta->SetSQL(linhas);
    // The dataset's parameter list is rebuilt from the names the query found in the new SQL.
    buscarDefinicoesDeParametros();
}

void TNvClientDataSet::SetSQL(const QString& texto)
{
    m_consulta->SetSQL(texto);
    buscarDefinicoesDeParametros();
}

void TNvClientDataSet::buscarDefinicoesDeParametros()
{
    QStringList nomes;
    for (const TParam& parametro : m_consulta->Params().Items)
        nomes << parametro.Name;
    m_params.Definir(nomes);
}

TCRSQLConnection* TNvClientDataSet::SQLConnection() const
{
    return m_consulta->SQLConnection();
}

void TNvClientDataSet::SetSQLConnection(TCRSQLConnection* conexao)
{
    m_consulta->SetSQLConnection(conexao);
}

TCriteria& TNvClientDataSet::Criteria()
{
    return m_consulta->Criteria();
}

void TNvClientDataSet::SetCriteria(const TCriteria& criterios)
{
    m_consulta->SetCriteria(criterios);
    m_consulta->ScanStringParams();
}

TStringParams& TNvClientDataSet::StringParams()
{
    return m_consulta->StringParams();
}

TCriterionItem* TNvClientDataSet::FindCriterion(const QString& nome)
{
    return m_consulta->FindCriterion(nome);
}

void TNvClientDataSet::BuildSQL()
{
    m_consulta->BuildSQL();
}

void TNvClientDataSet::SetKeyFields(const QStringList& campos)
{
    m_keyFields = campos;
    ApplyKeyFields();
}

// Each field gets exactly InKey when its name is in KeyFields (case-sensitive), and InUpdate
// otherwise. This replaces any flags set earlier, including InWhere. Open and SetKeyFields call
// it.
void TNvClientDataSet::ApplyKeyFields()
{
    for (const auto& campo : m_campos)
        campo->SetProviderFlags(m_keyFields.contains(campo->FieldName(), Qt::CaseSensitive)
                                    ? TProviderFlags(TProviderFlag::InKey)
                                    : TProviderFlags(TProviderFlag::InUpdate));
}

// --- structure ---

void TNvClientDataSet::criarCampos()
{
    // Creates one TCampo per definition, holding its index. m_tipos is the parallel list of kinds
    // that record decoding needs.
    m_campos.clear();
    m_tipos.clear();
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        m_campos.push_back(std::unique_ptr<TCampo>(new TCampo(this, i, m_fieldDefs.Items[i])));
        m_tipos.push_back(m_fieldDefs.Items[i].DataType);
    }
    // The offset cache is cleared because offsets computed for a record under the old field list
    // would be wrong for the new one.
    m_cacheRegistro = nullptr;
    m_cacheOffsets.assign(m_campos.size(), 0);
}

void TNvClientDataSet::destruirCampos()
{
    m_campos.clear();
    m_tipos.clear();
    m_cacheRegistro = nullptr;
}

void TNvClientDataSet::CreateDataSet()
{
    if (m_fieldDefs.Count() == 0)
        throw EDatabaseError(
            QStringLiteral("Não há definições de campos para criar o conjunto de dados."));
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        const QString& nome = m_fieldDefs.Items[i].Name;
        // IndexOf ignores case and returns the first match, so a repeated name is caught. Example:
        // with "Id" and "ID", the second has IndexOf 0, not 1, and the call throws.
        if (nome.trimmed().isEmpty() || m_fieldDefs.IndexOf(nome) != i)
            throw EDatabaseError(
                QStringLiteral("Nome de campo vazio ou repetido: '%1'.").arg(nome));
    }
    // Close runs before the fields are rebuilt, so existing TCampo pointers are gone; the dataset
    // then starts with an empty store and no rows.
    Close();
    criarCampos();
    definirLinhas(std::make_unique<ArmazemRegistros>(), {});
}

TCampo* TNvClientDataSet::Fields(int indice) const
{
    // Out-of-range indices throw instead of returning null.
    if (indice < 0 || indice >= FieldCount())
        throw EDatabaseError(QStringLiteral("Índice de campo fora do intervalo: %1").arg(indice));
    return m_campos[size_t(indice)].get();
}

QList<TCampo*> TNvClientDataSet::Fields() const
{
    QList<TCampo*> campos;
    for (const auto& campo : m_campos)
        campos << campo.get();
    return campos;
}

// A linear search that ignores case. It returns nullptr when no field matches, while FieldByName
// throws.
TCampo* TNvClientDataSet::FindField(const QString& nome) const
{
    for (const auto& campo : m_campos)
        if (campo->FieldName().compare(nome, Qt::CaseInsensitive) == 0)
            return campo.get();
    return nullptr;
}

TCampo* TNvClientDataSet::FieldByName(const QString& nome) const
{
    TCampo* campo = FindField(nome);
    if (!campo)
        throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    return campo;
}

// --- life cycle ---

void TNvClientDataSet::SetActive(bool ativo)
{
    if (ativo)
        Open();
    else
        Close();
}

void TNvClientDataSet::Open()
{
    if (Active())
        return;
    ApplyKeyFields();
    // The provider name check comes after ApplyKeyFields and before any database work.
    if (m_providerName.toLower() != kProviderInterno)
        throw EDatabaseError(
            QStringLiteral("O provider '%1' não foi encontrado.").arg(m_providerName));
    if (!m_consulta->SQLConnection())
        throw EDatabaseError(QStringLiteral("É necessário preencher a propriedade SQLConnection "
                                            "para utilizar o provider interno."));
    buscar();
}

void TNvClientDataSet::buscar()
{
    // Copies each dataset parameter's value into the query parameter of the same name; names the
    // query does not have are skipped.
    for (const TParam& parametro : m_params.Items)
        if (TParam* daConsulta = m_consulta->Params().FindParam(parametro.Name))
            daConsulta->Value = parametro.Value;

    // The query is closed however the fetch ends: that ends its cursor's transaction.
    struct Fechamento
    {
        TNvSQLQuery* consulta;
        // Runs on every way out of buscar, including a throw in the middle of the fetch.
        ~Fechamento() { consulta->Close(); }
    } fechamento{m_consulta};
    // Forward-only: the driver hands rows over as they are read instead of keeping them all.
    m_consulta->Open(true);
    QSqlQuery& consulta = m_consulta->Consulta();
    // With high precision, decimals arrive as text rather than double, and the BCD case below
    // reads that text exactly.
    consulta.setNumericalPrecisionPolicy(QSql::HighPrecision);

    const QSqlRecord registro = consulta.record();
    TFieldDefs defs;
    std::vector<TipoCampo> tipos;
    std::vector<int> escalas;
    for (int i = 0; i < registro.count(); ++i) {
        defs.Items.append(definicaoDaColuna(registro.field(i)));
        tipos.push_back(defs.Items.last().DataType);
        // Each definition's Size is kept per column; it is used as the scale only for BCD columns.
        escalas.push_back(defs.Items.last().Size);
    }
    const int colunas = defs.Count();

    auto armazem = std::make_unique<ArmazemRegistros>();
    std::vector<Linha> linhas;
    RegistroCompacto escritor(tipos);
    while (consulta.next()) {
        // One encoder is reused for every row; iniciar starts a new record.
        escritor.iniciar();
        for (int i = 0; i < colunas; ++i) {
            const QVariant valor = consulta.value(i);
            if (valor.isNull()) {
                escritor.nulo();
                continue;
            }
            const TipoCampo tipo = tipos[size_t(i)];
            switch (tipo) {
            case TipoCampo::Smallint:
            case TipoCampo::Integer:
            case TipoCampo::Largeint:
                // All integer kinds are encoded as 64-bit values.
                escritor.inteiro(valor.toLongLong());
                break;
            case TipoCampo::Float:
                escritor.real(valor.toDouble());
                break;
            case TipoCampo::BCD: {
                // The driver's exact decimal text; never through a double.
                qint64 escalado = 0;
                const int escala = escalas[size_t(i)];
                // Text is read with '.' as the point and no group separator into the integer
                // scaled by the field's scale. Example: "1234.50" with scale 2 gives 123450. A
                // non-text value goes through deDouble instead.
                const bool ok =
                    valor.typeId() == QMetaType::QString
                        ? DecimalExato::ler(valor.toString(), u'.', QChar(), escala, escalado)
                        : DecimalExato::deDouble(valor.toDouble(), escala, escalado);
                // The throw leaves the dataset as it was: its definitions, fields and rows are
                // replaced only after the loop ends.
                if (!ok)
                    throw EDatabaseError(QStringLiteral("Valor decimal inválido no campo '%1': %2")
                                             .arg(defs.Items[i].Name, valor.toString()));
                escritor.inteiro(escalado);
                break;
            }
            case TipoCampo::String:
            case TipoCampo::Memo:
                if (valor.typeId() == QMetaType::QString)
                    escritor.texto(*static_cast<const QString*>(valor.constData()));
                else
                    escritor.texto(valor.toString());
                break;
            case TipoCampo::Blob:
                escritor.bytes(valor.toByteArray());
                break;
            case TipoCampo::Date:
                escritor.data(valor.toDate());
                break;
            case TipoCampo::Time:
                escritor.hora(valor.toTime());
                break;
            case TipoCampo::DateTime:
                escritor.dataHora(valor.toDateTime());
                break;
            case TipoCampo::Boolean:
                escritor.logico(valor.toBool());
                break;
            }
        }
        const char* guardado = armazem->guardar(escritor.dados(), escritor.tamanho());
        // Each fetched row starts with current and original as the same record, status
        // NaoModificado, change order 0 (not in the log) and not deleted.
        linhas.push_back(Linha{guardado, guardado, 0, StatusAtualizacao::NaoModificado, false});
    }
    // Catches a fetch error that stopped next() early, instead of taking it as the end of the
    // data.
    if (consulta.lastError().isValid())
        throw EDatabaseError(textoErro(consulta.lastError()));

    // Definitions, fields and rows are replaced only after the whole result has been read.
    m_fieldDefs = defs;
    criarCampos();
    definirLinhas(std::move(armazem), std::move(linhas));
}

// Installs a new store and rows, and clears the change state, the buffer and the assigned bits.
// The view is then rebuilt under the current order and filter. If that rebuild throws, for example
// because the order names a field these rows lack, the dataset closes and the error goes on.
// Afterwards the cursor is on the first row with Bof set, and Eof is set only when no row is
// visible.
void TNvClientDataSet::definirLinhas(std::unique_ptr<ArmazemRegistros> armazem,
                                     std::vector<Linha> linhas)
{
    m_armazem = std::move(armazem);
    m_linhas = std::move(linhas);
    m_atribuidos.clear();
    m_cacheRegistro = nullptr;
    m_proximaOrdem = 1;
    m_buffer.clear();
    m_modificado = false;
    m_estado = EstadoDataSet::Browse;
    // Reset before the rebuild, so no position from the previous rows is carried over; irPara
    // clamps -1 to the first row.
    m_posicao = -1;
    try {
        reconstruirVisao(-1);
    } catch (...) {
        Close();
        throw;
    }
    m_posicao = m_visao.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visao.empty();
    emit DadosAlterados();
    emit AfterScroll();
}

// Closing also destroys the fields, so TCampo pointers taken before are no longer valid.
void TNvClientDataSet::Close()
{
    if (!Active())
        return;
    m_estado = EstadoDataSet::Inactive;
    m_buffer.clear();
    m_modificado = false;
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_visao.clear();
    m_visao.shrink_to_fit();
    // A fresh empty store instead of null, so m_armazem can always be dereferenced, as
    // BytesEmMemoria does.
    m_armazem = std::make_unique<ArmazemRegistros>();
    m_atribuidos.clear();
    destruirCampos();
    m_posicao = -1;
    m_bof = true;
    m_eof = true;
    emit DadosAlterados();
}

void TNvClientDataSet::conferirAtivo() const
{
    if (!Active())
        throw EDatabaseError(
            QStringLiteral("Operação não permitida em um conjunto de dados fechado."));
}

void TNvClientDataSet::conferirModoEdicao() const
{
    if (m_estado != EstadoDataSet::Edit && m_estado != EstadoDataSet::Insert)
        throw EDatabaseError(
            QStringLiteral("O conjunto de dados não está em modo de edição ou inserção."));
}

// A pending edit is posted if something was set, and cancelled otherwise. Navigation, order and
// filter changes call this first, so they never leave an edit buffer behind.
void TNvClientDataSet::checkBrowseMode()
{
    if (m_estado != EstadoDataSet::Edit && m_estado != EstadoDataSet::Insert)
        return;
    if (m_modificado)
        Post();
    else
        Cancel();
}

// --- navigation ---

int TNvClientDataSet::linhaAtual() const
{
    // Returns the m_linhas index of the visible position, or -1 when nothing is under the cursor.
    if (m_posicao < 0 || m_posicao >= int(m_visao.size()))
        return -1;
    return int(m_visao[size_t(m_posicao)]);
}

// Clamps to [0, total-1] and clears both Bof and Eof. Callers such as First and Last set their
// flag afterwards. Example: total 5 and posicao 9 give 4.
void TNvClientDataSet::irPara(int posicao)
{
    const int total = int(m_visao.size());
    if (total == 0) {
        m_posicao = -1;
        m_bof = m_eof = true;
        return;
    }
    m_posicao = std::clamp(posicao, 0, total - 1);
    m_bof = m_eof = false;
}

void TNvClientDataSet::First()
{
    conferirAtivo();
    checkBrowseMode();
    irPara(0);
    m_bof = true;
    emit AfterScroll();
}

void TNvClientDataSet::Last()
{
    conferirAtivo();
    checkBrowseMode();
    // On an empty view this gives -1, and irPara sets both flags.
    irPara(int(m_visao.size()) - 1);
    m_eof = true;
    emit AfterScroll();
}

void TNvClientDataSet::Next()
{
    conferirAtivo();
    checkBrowseMode();
    // On the last row, the position does not move and AfterScroll is not emitted; only Eof is set.
    if (m_posicao + 1 < int(m_visao.size())) {
        irPara(m_posicao + 1);
        emit AfterScroll();
    } else {
        m_eof = true;
        m_bof = m_visao.empty();
    }
}

void TNvClientDataSet::Prior()
{
    conferirAtivo();
    checkBrowseMode();
    // On the first row, the position does not move and AfterScroll is not emitted; only Bof is
    // set.
    if (m_posicao > 0) {
        irPara(m_posicao - 1);
        emit AfterScroll();
    } else {
        m_bof = true;
        m_eof = m_visao.empty();
    }
}

int TNvClientDataSet::RecNo() const
{
    // Numbering starts at 1. RecNo is -1 while inserting and 0 when closed or empty.
    if (!Active() || m_visao.empty())
        return m_estado == EstadoDataSet::Insert ? -1 : 0;
    if (m_estado == EstadoDataSet::Insert)
        return -1;
    return m_posicao + 1;
}

void TNvClientDataSet::SetRecNo(int numero)
{
    conferirAtivo();
    checkBrowseMode();
    // A number outside 1..RecordCount is ignored without an error.
    if (numero < 1 || numero > int(m_visao.size()))
        return;
    const bool outro = numero - 1 != m_posicao;
    irPara(numero - 1);
    // The grid sets the record it shows; telling it back would go round in circles.
    if (outro)
        emit AfterScroll();
}

int TNvClientDataSet::RecordCount() const
{
    return Active() ? int(m_visao.size()) : 0;
}

bool TNvClientDataSet::Locate(const QString& campos, const QVariant& valores, OpcoesLocate opcoes)
{
    conferirAtivo();
    checkBrowseMode();
    QList<TCampo*> alvos;
    for (const QString& nome : separarCampos(campos))
        alvos << FieldByName(nome);
    if (alvos.isEmpty())
        return false;
    QVariantList procurados;
    // With one field, valores itself is the value. With several, valores must be a list of the
    // same length, for example "A;B" with [1, "x"].
    if (alvos.size() == 1)
        procurados << valores;
    else
        procurados = valores.toList();
    if (procurados.size() != alvos.size())
        throw EDatabaseError(QStringLiteral("Locate: %1 campo(s) e %2 valor(es).")
                                 .arg(alvos.size())
                                 .arg(procurados.size()));

    // Values turned into the fields' internal forms once; texts are compared as texts.
    std::vector<QVariant> internos;
    for (int i = 0; i < alvos.size(); ++i) {
        const TFieldDef& def = alvos[i]->Definicao();
        const bool texto = def.DataType == TipoCampo::String || def.DataType == TipoCampo::Memo;
        // Text kinds keep the value as text so the case and partial options apply. NULL stays
        // invalid. Other kinds are converted once by TCampo::internoDeValor into the form lerCampo
        // returns, so values can be compared with ==.
        internos.push_back(texto || procurados[i].isNull()
                               ? (procurados[i].isNull() ? QVariant() : procurados[i].toString())
                               : TCampo::internoDeValor(def, procurados[i]));
    }
    const Qt::CaseSensitivity caixa =
        opcoes.testFlag(OpcaoLocate::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool parcial = opcoes.testFlag(OpcaoLocate::PartialKey);
    // The search follows view order, after filter and sort, and the first match wins. When nothing
    // matches, the position is unchanged.
    for (size_t posicao = 0; posicao < m_visao.size(); ++posicao) {
        const char* guardado = m_linhas[m_visao[posicao]].atual;
        bool confere = true;
        for (int i = 0; i < alvos.size() && confere; ++i) {
            const TCampo* campo = alvos[i];
            const QVariant valor = lerCampo(guardado, campo->Index());
            const QVariant& procurado = internos[size_t(i)];
            // NULL matches only NULL.
            if (!procurado.isValid() || !valor.isValid()) {
                confere = procurado.isValid() == valor.isValid();
                continue;
            }
            switch (campo->DataType()) {
            case TipoCampo::String:
            case TipoCampo::Memo:
                // PartialKey compares prefixes: "Ana" matches "Ana Maria".
                confere = parcial ? valor.toString().startsWith(procurado.toString(), caixa)
                                  : valor.toString().compare(procurado.toString(), caixa) == 0;
                break;
            default:
                confere = valor == procurado;
                break;
            }
        }
        if (confere) {
            irPara(int(posicao));
            emit AfterScroll();
            return true;
        }
    }
    return false;
}

// --- editing ---

void TNvClientDataSet::Edit()
{
    conferirAtivo();
    // Calling Edit while already editing or inserting does nothing. On an empty view it starts an
    // insert instead.
    if (m_estado == EstadoDataSet::Edit || m_estado == EstadoDataSet::Insert)
        return;
    if (m_visao.empty()) {
        Insert();
        return;
    }
    // The buffer starts as a decoded copy of every field of the current row.
    const char* guardado = m_linhas[size_t(linhaAtual())].atual;
    m_buffer.assign(m_campos.size(), QVariant());
    for (size_t i = 0; i < m_campos.size(); ++i)
        m_buffer[i] = lerCampo(guardado, int(i));
    m_modificado = false;
    m_estado = EstadoDataSet::Edit;
    emit StateChanged(this);
}

void TNvClientDataSet::Insert()
{
    conferirAtivo();
    checkBrowseMode();
    const int linha = linhaAtual();
    // The row index in m_linhas, not the view position, is kept, so the new row goes in before the
    // current row's index; with no current row, it goes at the end.
    m_posicaoInsercao = linha >= 0 ? linha : int(m_linhas.size());
    m_buffer.assign(m_campos.size(), QVariant());
    m_modificado = false;
    m_estado = EstadoDataSet::Insert;
    emit StateChanged(this);
}

void TNvClientDataSet::Append()
{
    conferirAtivo();
    checkBrowseMode();
    // Append always places the new row at the end of m_linhas.
    m_posicaoInsercao = int(m_linhas.size());
    m_buffer.assign(m_campos.size(), QVariant());
    m_modificado = false;
    m_estado = EstadoDataSet::Insert;
    emit StateChanged(this);
}

QByteArray TNvClientDataSet::codificarBuffer() const
{
    // Encodes the buffer in the same layout as stored records, so Post can compare the result byte
    // by byte.
    RegistroCompacto escritor(m_tipos);
    escritor.iniciar();
    for (const QVariant& valor : m_buffer)
        escritor.valor(valor);
    return QByteArray(escritor.dados(), escritor.tamanho());
}

void TNvClientDataSet::Post()
{
    conferirAtivo();
    if (m_estado != EstadoDataSet::Edit && m_estado != EstadoDataSet::Insert)
        return;
    // Required fields are checked before anything is stored.
    for (size_t i = 0; i < m_campos.size(); ++i)
        if (m_campos[i]->Required() && !m_buffer[i].isValid())
            throw EDatabaseError(
                QStringLiteral("O campo '%1' deve ter um valor").arg(m_campos[i]->FieldName()));
    const QByteArray novo = codificarBuffer();
    // Two records are the same when their sizes and bytes match.
    const auto mesmoConteudo = [&novo](const char* guardado) {
        return ArmazemRegistros::tamanho(guardado) == quint32(novo.size()) &&
               std::memcmp(ArmazemRegistros::registro(guardado), novo.constData(),
                           size_t(novo.size())) == 0;
    };

    int linhaFinal = -1;
    // Under a filter or an order, an edited row may move or leave the view, so the view is
    // rebuilt. Otherwise the positions stay valid.
    bool visaoMuda = m_filtrado || !camposDaOrdem(nullptr).isEmpty();
    if (m_estado == EstadoDataSet::Edit) {
        linhaFinal = linhaAtual();
        Linha& linha = m_linhas[size_t(linhaFinal)];
        if (!mesmoConteudo(linha.atual)) {
            // A row edited back to its original bytes leaves the change log. Example: Nome "A"
            // posted as "B" (Modificado, order 3), then posted as "A" again, becomes NaoModificado
            // with order 0.
            if (linha.original && mesmoConteudo(linha.original)) {
                // Edited back to what it was: no longer a change.
                linha.atual = linha.original;
                linha.status = StatusAtualizacao::NaoModificado;
                linha.ordem = 0;
            } else {
                linha.atual = m_armazem->guardar(novo.constData(), quint32(novo.size()));
                // Only the first change to an original row gets a change order. A row that is
                // already Modificado keeps its order, and an inserted row (no original) stays
                // Inserido.
                if (linha.status == StatusAtualizacao::NaoModificado && linha.original) {
                    linha.status = StatusAtualizacao::Modificado;
                    linha.ordem = m_proximaOrdem++;
                }
            }
        }
    } else {
        const char* guardado = m_armazem->guardar(novo.constData(), quint32(novo.size()));
        // Clamping keeps the insertion index within [0, row count].
        linhaFinal = std::clamp(m_posicaoInsercao, 0, int(m_linhas.size()));
        // A null original marks the row as inserted since the last merge.
        m_linhas.insert(m_linhas.begin() + linhaFinal, Linha{guardado, nullptr, m_proximaOrdem++,
                                                             StatusAtualizacao::Inserido, false});
        visaoMuda = true;
    }
    m_estado = EstadoDataSet::Browse;
    m_buffer.clear();
    m_modificado = false;
    // Rebuilding toward linhaFinal keeps the cursor on the posted row wherever it lands.
    if (visaoMuda)
        reconstruirVisao(linhaFinal);
    emit StateChanged(this);
    emit DadosAlterados();
}

void TNvClientDataSet::Cancel()
{
    if (m_estado != EstadoDataSet::Edit && m_estado != EstadoDataSet::Insert)
        return;
    m_buffer.clear();
    m_modificado = false;
    m_estado = EstadoDataSet::Browse;
    emit StateChanged(this);
    // Tells views to show the stored row again instead of the discarded buffer.
    emit RegistroAtualAlterado();
}

void TNvClientDataSet::Delete()
{
    conferirAtivo();
    if (m_estado == EstadoDataSet::Insert) {
        // Deleting during an insert only discards the new record.
        Cancel();
        return;
    }
    if (m_visao.empty())
        throw EDatabaseError(
            QStringLiteral("Não é possível executar esta operação em um conjunto de dados vazio."));
    if (m_estado == EstadoDataSet::Edit) {
        m_buffer.clear();
        m_modificado = false;
        m_estado = EstadoDataSet::Browse;
    }
    const int indice = linhaAtual();
    Linha& linha = m_linhas[size_t(indice)];
    // An inserted row is removed entirely, together with its entry of assigned bits.
    if (!linha.original) {
        // Inserted since the last merge: nothing to tell the database.
        m_atribuidos.remove(linha.atual);
        m_linhas.erase(m_linhas.begin() + indice);
    } else {
        // An original row stays in m_linhas and is only hidden. A row already changed keeps its
        // earlier order. Delta then sends the original record for the DELETE.
        linha.excluida = true;
        linha.status = StatusAtualizacao::Excluido;
        if (linha.ordem == 0)
            linha.ordem = m_proximaOrdem++;
    }
    // The position is reused, so the next row takes the deleted row's place; irPara clamps when
    // the last row was deleted.
    const int posicao = m_posicao;
    reconstruirVisao(-1);
    irPara(posicao);
    emit DadosAlterados();
}

// --- change log ---

int TNvClientDataSet::ChangeCount() const
{
    if (!Active())
        return 0;
    // Counts rows with a change order, so each inserted, modified or deleted row counts once.
    return int(std::count_if(m_linhas.begin(), m_linhas.end(),
                             [](const Linha& linha) { return linha.ordem > 0; }));
}

int TNvClientDataSet::ApplyUpdates(int maxErros)
{
    conferirAtivo();
    checkBrowseMode();
    if (ChangeCount() == 0)
        return 0;
    // The buffer was posted first. A provider error propagates before MergeChangeLog, so the
    // change log stays for another attempt.
    std::unique_ptr<TNvClientDataSet> delta = Delta();
    const int erros = m_provider->ApplyUpdates(*delta, maxErros);
    MergeChangeLog();
    return erros;
}

void TNvClientDataSet::CancelUpdates()
{
    conferirAtivo();
    Cancel();
    const int atual = linhaAtual();
    // The current row is found again by its original record, because its current pointer is about
    // to be reset. An inserted current row has no original, so the position falls back to the same
    // index.
    const char* registroAtual = atual >= 0 ? m_linhas[size_t(atual)].original : nullptr;
    std::vector<Linha> restantes;
    restantes.reserve(m_linhas.size());
    int desejada = -1;
    for (Linha& linha : m_linhas) {
        if (linha.ordem > 0) {
            // Inserted rows are dropped; every other changed row returns to its original record
            // and leaves the log.
            if (!linha.original) {
                m_atribuidos.remove(linha.atual);
                continue;
            }
            linha.atual = linha.original;
            linha.status = StatusAtualizacao::NaoModificado;
            linha.excluida = false;
            linha.ordem = 0;
        }
        if (registroAtual && linha.original == registroAtual)
            desejada = int(restantes.size());
        restantes.push_back(linha);
    }
    m_linhas = std::move(restantes);
    m_proximaOrdem = 1;
    reconstruirVisao(desejada);
    emit DadosAlterados();
}

void TNvClientDataSet::MergeChangeLog()
{
    conferirAtivo();
    const int atual = linhaAtual();
    // Found again by the current record pointer, which merging does not change.
    const char* registroAtual = atual >= 0 ? m_linhas[size_t(atual)].atual : nullptr;
    std::vector<Linha> restantes;
    restantes.reserve(m_linhas.size());
    int desejada = -1;
    for (Linha& linha : m_linhas) {
        if (linha.ordem > 0) {
            // Deleted rows leave for good; for every other changed row, the current record becomes
            // its new original.
            if (linha.excluida)
                continue;
            linha.original = linha.atual;
            linha.status = StatusAtualizacao::NaoModificado;
            linha.ordem = 0;
        }
        if (registroAtual && linha.atual == registroAtual)
            desejada = int(restantes.size());
        restantes.push_back(linha);
    }
    m_linhas = std::move(restantes);
    m_proximaOrdem = 1;
    reconstruirVisao(desejada);
    emit DadosAlterados();
}

// Builds a separate dataset with the same definitions, index definitions, key fields, table name
// and provider flags, and with rows in change order. A deleted record gives one Excluido row
// holding its original. An inserted record gives one Inserido row holding its current version. A
// modified record gives its original (NaoModificado), then a Modificado row in which unchanged
// fields are NULL and m_atribuidos marks the changed ones. TCampo::Atribuido can thus tell a kept
// value from a change to NULL.
std::unique_ptr<TNvClientDataSet> TNvClientDataSet::Delta() const
{
    conferirAtivo();
    std::vector<size_t> alteradas;
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].ordem > 0)
            alteradas.push_back(i);
    if (alteradas.empty())
        throw EDatabaseError(QStringLiteral("Não há alterações pendentes no conjunto de dados."));
    std::sort(alteradas.begin(), alteradas.end(),
              [this](size_t a, size_t b) { return m_linhas[a].ordem < m_linhas[b].ordem; });

    auto delta = std::make_unique<TNvClientDataSet>();
    delta->m_fieldDefs = m_fieldDefs;
    delta->m_indexDefs = m_indexDefs;
    delta->m_keyFields = m_keyFields;
    delta->m_provider->SetTableName(m_provider->TableName());
    delta->criarCampos();
    // definirLinhas below makes the delta usable without going through Open, so ApplyKeyFields
    // never replaces these copied flags.
    for (size_t i = 0; i < m_campos.size(); ++i)
        delta->m_campos[i]->SetProviderFlags(m_campos[i]->ProviderFlags());

    auto armazem = std::make_unique<ArmazemRegistros>();
    std::vector<Linha> linhas;
    QHash<const char*, QBitArray> atribuidos;
    const auto copiar = [&](const char* guardado, StatusAtualizacao status) {
        // The bytes are copied into the delta's own store.
        const char* copia = armazem->guardar(ArmazemRegistros::registro(guardado),
                                             ArmazemRegistros::tamanho(guardado));
        linhas.push_back(Linha{copia, copia, 0, status, false});
    };
    const int campos = FieldCount();
    std::vector<quint32> offsetsAntigos(size_t(campos), 0);
    RegistroCompacto escritor(m_tipos);
    for (size_t indice : alteradas) {
        const Linha& linha = m_linhas[indice];
        if (linha.excluida) {
            copiar(linha.original, StatusAtualizacao::Excluido);
        } else if (!linha.original) {
            copiar(linha.atual, StatusAtualizacao::Inserido);
        } else {
            copiar(linha.original, StatusAtualizacao::NaoModificado);
            const char* antigo = ArmazemRegistros::registro(linha.original);
            // The old record's offsets go into a local buffer, while the new record's come from
            // the cache, so both stay usable at the same time.
            RegistroCompacto::localizar(m_tipos, antigo, ArmazemRegistros::tamanho(linha.original),
                                        offsetsAntigos.data());
            const char* novo = ArmazemRegistros::registro(linha.atual);
            const quint32* offsetsNovos = offsetsDe(linha.atual);
            QBitArray mudou(campos);
            escritor.iniciar();
            for (int c = 0; c < campos; ++c) {
                const quint32 a = offsetsAntigos[size_t(c)];
                const quint32 n = offsetsNovos[c];
                // When either side is NULL, the field is equal only if both are NULL.
                bool igual =
                    a == RegistroCompacto::kNulo || n == RegistroCompacto::kNulo ? a == n : false;
                if (a != RegistroCompacto::kNulo && n != RegistroCompacto::kNulo) {
                    const quint32 tamanho =
                        RegistroCompacto::tamanhoValor(m_tipos[size_t(c)], antigo + a);
                    // When both have values, the field is equal when its encoded sizes and bytes
                    // match. Integer 5 against 5 is equal; "Ana" against "Ana " is not.
                    igual =
                        tamanho == RegistroCompacto::tamanhoValor(m_tipos[size_t(c)], novo + n) &&
                        std::memcmp(antigo + a, novo + n, tamanho) == 0;
                }
                // An unchanged field is written as NULL with its bit clear. A changed field is
                // written with its new value, which may itself be NULL, and its bit is set.
                if (igual) {
                    escritor.nulo();
                } else {
                    mudou.setBit(c);
                    escritor.valor(n == RegistroCompacto::kNulo
                                       ? QVariant()
                                       : RegistroCompacto::ler(m_tipos[size_t(c)], novo + n));
                }
            }
            const char* guardado = armazem->guardar(escritor.dados(), escritor.tamanho());
            linhas.push_back(Linha{guardado, guardado, 0, StatusAtualizacao::Modificado, false});
            // Keyed by the Modificado row's record pointer, which campoAtribuido looks up.
            atribuidos.insert(guardado, mudou);
        }
    }
    delta->definirLinhas(std::move(armazem), std::move(linhas));
    delta->m_atribuidos = std::move(atribuidos);
    return delta;
}

StatusAtualizacao TNvClientDataSet::UpdateStatus() const
{
    // A row forced by ContextoLinha comes first. Without one, an insert in progress reports
    // Inserido.
    if (m_linhaForcada < 0 && m_estado == EstadoDataSet::Insert)
        return StatusAtualizacao::Inserido;
    const int linha = m_linhaForcada >= 0 ? m_linhaForcada : linhaAtual();
    if (linha < 0)
        return StatusAtualizacao::NaoModificado;
    return m_linhas[size_t(linha)].status;
}

// --- field access ---

const char* TNvClientDataSet::registroDe(int linha) const
{
    return linha >= 0 ? m_linhas[size_t(linha)].atual : nullptr;
}

const quint32* TNvClientDataSet::offsetsDe(const char* guardado) const
{
    // A one-entry cache keyed by record pointer: consecutive reads of one record find its offsets
    // only once. The returned pointer is valid until the next call with another record.
    if (m_cacheRegistro != guardado) {
        m_cacheOffsets.resize(m_campos.size());
        RegistroCompacto::localizar(m_tipos, ArmazemRegistros::registro(guardado),
                                    ArmazemRegistros::tamanho(guardado), m_cacheOffsets.data());
        m_cacheRegistro = guardado;
    }
    return m_cacheOffsets.data();
}

QVariant TNvClientDataSet::lerCampo(const char* guardado, int campo) const
{
    const quint32 offset = offsetsDe(guardado)[campo];
    // kNulo in the offset table marks a NULL field.
    if (offset == RegistroCompacto::kNulo)
        return QVariant();
    return RegistroCompacto::ler(m_tipos[size_t(campo)],
                                 ArmazemRegistros::registro(guardado) + offset);
}

QVariant TNvClientDataSet::valorInterno(int campo) const
{
    // Same order as UpdateStatus: forced row, then edit buffer, then current row. Without a
    // current row the value is NULL.
    if (m_linhaForcada >= 0)
        return lerCampo(m_linhas[size_t(m_linhaForcada)].atual, campo);
    if (m_estado == EstadoDataSet::Edit || m_estado == EstadoDataSet::Insert)
        return m_buffer[size_t(campo)];
    const char* guardado = registroDe(linhaAtual());
    return guardado ? lerCampo(guardado, campo) : QVariant();
}

bool TNvClientDataSet::campoNulo(int campo) const
{
    const char* guardado = nullptr;
    if (m_linhaForcada >= 0)
        guardado = m_linhas[size_t(m_linhaForcada)].atual;
    else if (m_estado == EstadoDataSet::Edit || m_estado == EstadoDataSet::Insert)
        return !m_buffer[size_t(campo)].isValid();
    else
        guardado = registroDe(linhaAtual());
    if (!guardado)
        return true;
    // The null bitmap sits at the start of the record, with field n at bit n%8 of byte n/8.
    // Example: field 10 is bit 2 of byte 1. Reading it needs no offsets.
    return ArmazemRegistros::registro(guardado)[campo / 8] & (1 << (campo % 8));
}

void TNvClientDataSet::definirValorInterno(int campo, const QVariant& valor)
{
    // Only allowed in Edit or Insert state. It marks the buffer as modified, so checkBrowseMode
    // will post it.
    conferirModoEdicao();
    m_buffer[size_t(campo)] = valor;
    m_modificado = true;
    emit RegistroAtualAlterado();
}

bool TNvClientDataSet::campoAtribuido(int campo) const
{
    // True while editing, without a row, or for any row that has no assigned bits; only Delta's
    // Modificado rows have them.
    if (m_linhaForcada < 0 &&
        (m_estado == EstadoDataSet::Edit || m_estado == EstadoDataSet::Insert))
        return true;
    const int linha = m_linhaForcada >= 0 ? m_linhaForcada : linhaAtual();
    if (linha < 0)
        return true;
    const auto it = m_atribuidos.constFind(m_linhas[size_t(linha)].atual);
    return it == m_atribuidos.constEnd() || it->testBit(campo);
}

bool TNvClientDataSet::campoEmIndice(const QString& nome) const
{
    // The field counts when it appears, ignoring case, in IndexFieldNames or in the field list of
    // any index definition.
    const auto contem = [&nome](const QString& campos) {
        return separarCampos(campos).contains(nome, Qt::CaseInsensitive);
    };
    if (contem(m_indexFieldNames))
        return true;
    return std::any_of(m_indexDefs.begin(), m_indexDefs.end(),
                       [&](const TIndexDef& indice) { return contem(indice.Fields); });
}

QVariant TNvClientDataSet::ValorEm(int linha, int campo) const
{
    if (linha < 0 || linha >= int(m_visao.size()) || campo < 0 || campo >= FieldCount())
        return QVariant();
    const TFieldDef& def = m_campos[size_t(campo)]->Definicao();
    // linha is a view position. The row under edit shows the buffer's values; an insert in
    // progress has no view row.
    if (linha == m_posicao && m_estado == EstadoDataSet::Edit)
        return TCampo::valorExterno(def, m_buffer[size_t(campo)]);
    return TCampo::valorExterno(def, lerCampo(m_linhas[m_visao[size_t(linha)]].atual, campo));
}

QString TNvClientDataSet::TextoEm(int linha, int campo) const
{
    if (linha < 0 || linha >= int(m_visao.size()) || campo < 0 || campo >= FieldCount())
        return QString();
    const TFieldDef& def = m_campos[size_t(campo)]->Definicao();
    if (linha == m_posicao && m_estado == EstadoDataSet::Edit)
        return TCampo::textoDe(def, m_buffer[size_t(campo)]);
    return TCampo::textoDe(def, lerCampo(m_linhas[m_visao[size_t(linha)]].atual, campo));
}

qint64 TNvClientDataSet::BytesEmMemoria() const
{
    // An estimate: the store's allocation plus the capacities of the two row vectors.
    return m_armazem->bytesAlocados() + qint64(m_linhas.capacity() * sizeof(Linha)) +
           qint64(m_visao.capacity() * sizeof(quint32));
}

// --- order and filter ---

QStringList TNvClientDataSet::camposDaOrdem(bool* descendente) const
{
    if (descendente)
        *descendente = false;
    // IndexFieldNames wins and always sorts ascending. Otherwise the named index definition gives
    // the fields and direction; an unknown name gives no order.
    if (!m_indexFieldNames.trimmed().isEmpty())
        return separarCampos(m_indexFieldNames);
    if (m_indexName.isEmpty())
        return {};
    for (const TIndexDef& indice : m_indexDefs) {
        if (indice.Name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
            if (descendente)
                *descendente = indice.Descending;
            return separarCampos(indice.Fields);
        }
    }
    return {};
}

void TNvClientDataSet::reconstruirVisao(int linhaDesejada)
{
    const int posicaoAnterior = m_posicao;
    m_visao.clear();
    m_visao.reserve(m_linhas.size());
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        // Deleted rows are never visible.
        if (m_linhas[i].excluida)
            continue;
        if (m_filtrado && m_filtro) {
            // The filter runs with row i forced, so its field reads see that row and not the
            // current one.
            ContextoLinha contexto(*this, int(i));
            if (!m_filtro(*this))
                continue;
        }
        m_visao.push_back(quint32(i));
    }

    bool descendente = false;
    const QStringList nomes = camposDaOrdem(&descendente);
    if (!nomes.isEmpty()) {
        std::vector<int> campos;
        for (const QString& nome : nomes)
            campos.push_back(FieldByName(nome)->Index());
        // Keys decoded once per row rather than once per comparison.
        std::vector<std::vector<QVariant>> chaves(m_linhas.size());
        for (quint32 linha : m_visao) {
            auto& chave = chaves[linha];
            chave.reserve(campos.size());
            for (int campo : campos)
                chave.push_back(lerCampo(m_linhas[linha].atual, campo));
        }
        // Text is sorted by Brazilian Portuguese collation, case-sensitive.
        QCollator colacao(QLocale(QLocale::Portuguese, QLocale::Brazil));
        colacao.setCaseSensitivity(Qt::CaseSensitive);
        // The sort is stable, so rows with equal keys keep their m_linhas order. descendente
        // reverses every field's comparison.
        std::stable_sort(m_visao.begin(), m_visao.end(), [&](quint32 a, quint32 b) {
            for (size_t c = 0; c < campos.size(); ++c) {
                const int comparacao = compararInternos(m_tipos[size_t(campos[c])], chaves[a][c],
                                                        chaves[b][c], colacao);
                if (comparacao != 0)
                    return descendente ? comparacao > 0 : comparacao < 0;
            }
            return false;
        });
    }

    // The wanted row's new position is used when it is still visible; otherwise the previous
    // position, clamped by irPara. Example: row 7 sorted into position 2 puts the cursor on 2.
    int posicao = posicaoAnterior;
    if (linhaDesejada >= 0) {
        const auto achada = std::find(m_visao.begin(), m_visao.end(), quint32(linhaDesejada));
        if (achada != m_visao.end())
            posicao = int(achada - m_visao.begin());
    }
    irPara(posicao);
}

void TNvClientDataSet::SetIndexFieldNames(const QString& campos)
{
    // Setting field names clears IndexName, and SetIndexName clears the field names, so only one
    // source of order is active.
    trocarOrdem(campos, QString());
}

void TNvClientDataSet::SetIndexName(const QString& nome)
{
    // An unknown index name throws before anything changes; an empty name removes the order.
    if (!nome.isEmpty() &&
        std::none_of(m_indexDefs.begin(), m_indexDefs.end(), [&](const TIndexDef& indice) {
            return indice.Name.compare(nome, Qt::CaseInsensitive) == 0;
        }))
        throw EDatabaseError(QStringLiteral("Índice '%1' não encontrado").arg(nome));
    trocarOrdem(QString(), nome);
}

void TNvClientDataSet::trocarOrdem(const QString& campos, const QString& nomeIndice)
{
    const QString anteriorCampos = m_indexFieldNames;
    const QString anteriorNome = m_indexName;
    m_indexFieldNames = campos;
    m_indexName = nomeIndice;
    // While closed, the order is only stored and takes effect at the next load.
    if (!Active())
        return;
    checkBrowseMode();
    const int linha = linhaAtual();
    try {
        reconstruirVisao(linha);
    } catch (...) {
        // An order that cannot be built leaves the previous one in force.
        m_indexFieldNames = anteriorCampos;
        m_indexName = anteriorNome;
        reconstruirVisao(linha);
        throw;
    }
    emit DadosAlterados();
    emit AfterScroll();
}

// A definition with the same name, ignoring case, is replaced. If it is the index in use, the view
// is sorted again by it.
void TNvClientDataSet::AddIndexDef(const QString& nome, const QString& campos, bool descendente)
{
    TIndexDef novo{nome, campos, descendente};
    auto existente = std::find_if(m_indexDefs.begin(), m_indexDefs.end(), [&](const TIndexDef& i) {
        return i.Name.compare(nome, Qt::CaseInsensitive) == 0;
    });
    if (existente != m_indexDefs.end())
        *existente = novo;
    else
        m_indexDefs.append(novo);
    if (Active() && m_indexName.compare(nome, Qt::CaseInsensitive) == 0)
        SetIndexName(m_indexName);
}

void TNvClientDataSet::SetFiltro(std::function<bool(const TNvClientDataSet&)> filtro)
{
    m_filtro = std::move(filtro);
    // The filter takes effect only while Filtered is on; it then sends the cursor to the first
    // visible row.
    if (Active() && m_filtrado) {
        checkBrowseMode();
        reconstruirVisao(-1);
        irPara(0);
        m_bof = true;
        emit DadosAlterados();
        emit AfterScroll();
    }
}

void TNvClientDataSet::SetMasterFields(const QString& campos)
{
    m_masterFields = campos;
    aplicarLigacaoMestre();
}

TDataSource* TNvClientDataSet::MasterSource() const
{
    return m_masterSource.data();
}

void TNvClientDataSet::SetMasterSource(TDataSource* fonte)
{
    if (m_conexaoMestre)
        disconnect(m_conexaoMestre);
    m_masterSource = fonte;
    if (fonte) {
        // The master's dataset may change; follow the source, then its current dataset.
        m_conexaoMestre = connect(fonte, &TDataSource::DataSetAlterado, this, [this] {
            if (m_masterSource && m_masterSource->DataSet())
                connect(m_masterSource->DataSet(), &TNvClientDataSet::AfterScroll, this,
                        &TNvClientDataSet::aplicarLigacaoMestre, Qt::UniqueConnection);
            aplicarLigacaoMestre();
        });
        if (fonte->DataSet())
            connect(fonte->DataSet(), &TNvClientDataSet::AfterScroll, this,
                    &TNvClientDataSet::aplicarLigacaoMestre, Qt::UniqueConnection);
    }
    aplicarLigacaoMestre();
}

void TNvClientDataSet::aplicarLigacaoMestre()
{
    // Master and detail fields share names, separated by ';'.
    const QStringList campos = m_masterFields.split(u';', Qt::SkipEmptyParts);
    TNvClientDataSet* mestre = m_masterSource ? m_masterSource->DataSet() : nullptr;
    if (campos.isEmpty() || !mestre) {
        return;
    }
    QVariantList valores;
    for (const QString& c : campos) {
        TCampo* f = mestre->Active() ? mestre->FindField(c.trimmed()) : nullptr;
        // RecNo() > 0 excludes an empty master (0) and an insert in progress (-1). In those cases,
        // or when the master is closed or lacks the field, the value is NULL.
        valores << (f && mestre->RecNo() > 0 ? f->Value() : QVariant());
    }
    // Each call replaces the filter with one that keeps rows whose same-named fields equal the
    // master's current values. SetFiltro already rebuilds the view when filtering is on; otherwise
    // SetFiltered does it.
    SetFiltro([campos, valores](const TNvClientDataSet& ds) {
        for (qsizetype i = 0; i < campos.size(); ++i) {
            TCampo* f = ds.FindField(campos[i].trimmed());
            if (!f || f->Value() != valores[i])
                return false;
        }
        return true;
    });
    SetFiltered(true);
}

void TNvClientDataSet::SetFiltered(bool filtrado)
{
    // Setting the same value does nothing. A change rebuilds the view and puts the cursor on the
    // first visible row.
    if (m_filtrado == filtrado)
        return;
    m_filtrado = filtrado;
    if (!Active())
        return;
    checkBrowseMode();
    reconstruirVisao(-1);
    irPara(0);
    m_bof = true;
    emit DadosAlterados();
    emit AfterScroll();
}

// --- archive file ---

std::vector<const char*> TNvClientDataSet::registrosParaArquivo()
{
    conferirAtivo();
    checkBrowseMode();
    // Current versions of the rows that are not deleted, in m_linhas order rather than view order.
    // The change log itself is not saved.
    std::vector<const char*> registros;
    registros.reserve(m_linhas.size());
    for (const Linha& linha : m_linhas)
        if (!linha.excluida)
            registros.push_back(linha.atual);
    return registros;
}

void TNvClientDataSet::SaveToFile(const QString& caminho)
{
    // A pending edit is posted before the records are collected.
    ArquivoCds::Gravar(caminho, m_fieldDefs, registrosParaArquivo());
}

QString TNvClientDataSet::SaveToNewFile(const QString& caminho)
{
    return ArquivoCds::GravarNovo(caminho, m_fieldDefs, registrosParaArquivo());
}

void TNvClientDataSet::LoadFromFile(const QString& caminho)
{
    // The file is read completely, and checked against the order in use, before Close; a failing
    // file leaves the dataset as it was.
    ConteudoArquivoCds conteudo = ArquivoCds::Ler(caminho);
    // The order in use must fit the file's fields before anything is replaced.
    for (const QString& nome : camposDaOrdem(nullptr))
        if (conteudo.defs.IndexOf(nome) < 0)
            throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    Close();
    m_fieldDefs = conteudo.defs;
    criarCampos();
    std::vector<Linha> linhas;
    linhas.reserve(conteudo.registros.size());
    // Loaded rows start unchanged, and the store that holds them comes from the file's content.
    for (const char* guardado : conteudo.registros)
        linhas.push_back(Linha{guardado, guardado, 0, StatusAtualizacao::NaoModificado, false});
    definirLinhas(std::move(conteudo.armazem), std::move(linhas));
}

} // namespace zelt
