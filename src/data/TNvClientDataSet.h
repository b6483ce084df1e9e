#pragma once

#include "data/ComponenteLigavel.h"
#include "data/TCampo.h"
#include "data/TFieldDefs.h"
#include "data/TNvSQLQuery.h"

#include <QBitArray>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace zelt {

class ArmazemRegistros;
class TCRSQLConnection;
class TDataSetProvider;
class TDataSource;

enum class EstadoDataSet
{
    Inactive,
    Browse,
    Edit,
    Insert,
};

// Status of a record: in a dataset, of its current row since the last merge of the change log;
// in a change set (Delta), what the record stands for.
enum class StatusAtualizacao
{
    NaoModificado, // unchanged (in a change set: the old version of a modified row)
    Modificado,    // in a change set: the new version of a modified row
    Inserido,
    Excluido, // only in a change set
};

enum class OpcaoLocate
{
    CaseInsensitive = 0x1,
    PartialKey = 0x2, // texts: the field starts with the value
};
Q_DECLARE_FLAGS(OpcoesLocate, OpcaoLocate)
Q_DECLARE_OPERATORS_FOR_FLAGS(OpcoesLocate)

struct TIndexDef
{
    QString Name;
    QString Fields; // ";"-separated
    bool Descending = false;
};

// In-memory client dataset with its own query ("internal" provider): set SQL, Params and a
// connection, open it, browse and edit the rows, then apply the changes to the database.
//
// Rows are kept packed (RegistroCompacto, one block of bytes per row, the same bytes the
// archive file holds), never as one QVariant per cell. Opening reads the query forward-only,
// so the driver streams the rows instead of holding a second copy of them.
//
// Fields are created by each Open (from the query's columns) or CreateDataSet (from FieldDefs)
// and destroyed by Close; FieldDefs stay. They start with the provider flags InUpdate and
// InWhere.
//
// Change log: since the last merge, each row remembers its original version; inserted,
// modified and deleted rows are counted once each (ChangeCount) in the order of their first
// change. Delta() gives them as a change set; ApplyUpdates writes them in one transaction and
// merges the log only when all of them succeeded.
class TNvClientDataSet : public QObject, public ComponenteLigavel
{
    Q_OBJECT

public:
    explicit TNvClientDataSet(QObject* dono = nullptr);
    ~TNvClientDataSet() override;

    // --- query and provider ---
    const QStringList& SQL() const;
    // Sets the internal query's template, then takes its parameter names into Params (values of
    // names that stay are kept).
    void SetSQL(const QStringList& linhas);
    void SetSQL(const QString& texto);
    TCRSQLConnection* SQLConnection() const;
    void SetSQLConnection(TCRSQLConnection* conexao);
    // Handed to the internal query (by name) each time rows are fetched.
    TParams& Params() { return m_params; }
    const TParams& Params() const { return m_params; }
    TCriteria& Criteria();
    void SetCriteria(const TCriteria& criterios);
    TStringParams& StringParams();
    TCriterionItem* FindCriterion(const QString& nome);
    void BuildSQL();
    TNvSQLQuery* ConsultaInterna() const { return m_consulta; }
    TDataSetProvider* InternalProvider() const { return m_provider; }
    const QString& ProviderName() const { return m_providerName; }
    void SetProviderName(const QString& nome) { m_providerName = nome; }

    const QStringList& KeyFields() const { return m_keyFields; }
    // Copies the list, then ApplyKeyFields.
    void SetKeyFields(const QStringList& campos);
    // Every field the dataset has now gets the flag InKey alone when its name is in KeyFields
    // (exact comparison), InUpdate alone otherwise. Open runs it before fetching, when the
    // fields of the previous open are gone: call it (or SetKeyFields) after Open to flag the
    // fetched fields.
    void ApplyKeyFields();

    // --- structure ---
    TFieldDefs& FieldDefs() { return m_fieldDefs; }
    const TFieldDefs& FieldDefs() const { return m_fieldDefs; }
    // An empty in-memory table with the fields of FieldDefs (no provider involved).
    void CreateDataSet();
    int FieldCount() const { return int(m_campos.size()); }
    TCampo* Fields(int indice) const;
    QList<TCampo*> Fields() const;
    // Case-insensitive; FieldByName raises EDatabaseError "Campo 'X' não encontrado".
    TCampo* FieldByName(const QString& nome) const;
    TCampo* FindField(const QString& nome) const;

    // --- life cycle ---
    // Fetches through the internal provider: KeyFields applied, a connection required, the
    // query opened forward-only with Params, every row read, the query closed.
    void Open();
    // Discards rows, pending edits and the change log; destroys the fields.
    void Close();
    bool Active() const { return m_estado != EstadoDataSet::Inactive; }
    void SetActive(bool ativo);
    EstadoDataSet State() const { return m_estado; }

    // --- navigation (over the visible rows: filter and index applied) ---
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // 1-based position; 0 when there are no rows, -1 for a row being inserted.
    int RecNo() const;
    void SetRecNo(int numero);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // Moves to the first visible row whose fields (";"-separated names) hold the values (one
    // value, or a QVariantList with one per field; a null QVariant matches NULL).
    bool Locate(const QString& campos, const QVariant& valores, OpcoesLocate opcoes = {});

    // --- editing (StateChanged is raised after Cancel, Edit, Insert/Append and Post) ---
    // Edit on an empty dataset inserts, as the platform's datasets do.
    void Edit();
    // Insert puts the new row before the current one, Append at the end.
    void Insert();
    void Append();
    void Delete();
    // Required fields left NULL raise EDatabaseError "O campo 'X' deve ter um valor".
    void Post();
    void Cancel();
    // A field was set since Edit/Insert.
    bool Modified() const { return m_modificado; }

    // --- change log ---
    int ChangeCount() const;
    // Posts a pending edit, then writes the change set through the internal provider in one
    // transaction. On the first failing row everything is undone, the change log is kept as it
    // was and EDatabaseError carries the database's message. Returns the number of errors (0:
    // any error raises). maxErros is accepted for the platform's signature.
    int ApplyUpdates(int maxErros = -1);
    // Back to the rows as fetched, loaded or last merged.
    void CancelUpdates();
    // The current rows become the original ones; the change log is emptied.
    void MergeChangeLog();
    // The change set: a dataset with the same fields holding, in the order of the first change
    // of each row: one Inserido record (final values) per inserted row; one Excluido record
    // (values as fetched) per deleted row; for each modified row its old version
    // (NaoModificado) followed by its new version (Modificado) in which only the changed fields
    // are assigned (Atribuido), the others NULL and unassigned. Raises EDatabaseError when there
    // are no changes. Edits not yet posted are not in it.
    std::unique_ptr<TNvClientDataSet> Delta() const;
    StatusAtualizacao UpdateStatus() const;

    // --- order and filter ---
    // Ascending on the ";"-separated fields (texts by the Brazilian collation), stable: equal
    // keys keep the fetch order. Setting it clears IndexName; empty restores fetch order.
    const QString& IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& campos);
    // One of IndexDefs by name (case-insensitive); clears IndexFieldNames.
    const QString& IndexName() const { return m_indexName; }
    void SetIndexName(const QString& nome);
    void AddIndexDef(const QString& nome, const QString& campos, bool descendente = false);
    const QList<TIndexDef>& IndexDefs() const { return m_indexDefs; }
    // Only rows the function accepts are visible while Filtered; the function reads the fields
    // of the row being tested.
    void SetFiltro(std::function<bool(const TNvClientDataSet&)> filtro);
    void SetFiltered(bool filtrado);
    bool Filtered() const { return m_filtrado; }

    // --- master link ---
    // A detail dataset shows only the rows whose MasterFields (";"-separated, matched by
    // position) equal the master source's dataset's fields of the same names on its current row,
    // and follows the master as it scrolls. The link uses the dataset's filter.
    const QString& MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString& campos);
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* fonte);

    // --- archive file (see ArquivoCds) ---
    // Posts a pending edit and saves the current rows (every row not deleted, fetch order, the
    // values as edited; filter and index do not matter). The change log itself is not saved: a
    // loaded file has no pending changes.
    void SaveToFile(const QString& caminho);
    // Like SaveToFile, but never replaces a file: an existing name gets "_2", "_3"... before its
    // extension. Returns the name written.
    QString SaveToNewFile(const QString& caminho);
    // Replaces fields and rows with the file's; on any error (EArquivoError) the dataset is
    // left exactly as it was.
    void LoadFromFile(const QString& caminho);

    // --- for views (ModeloClientDataSet): values of a visible row without moving to it ---
    QVariant ValorEm(int linha, int campo) const;
    QString TextoEm(int linha, int campo) const;
    // Bytes the packed rows take in memory.
    qint64 BytesEmMemoria() const;

    // --- ComponenteLigavel ---
    TipoComponenteDados tipoComponenteDados() const override
    {
        return TipoComponenteDados::ClientDataSet;
    }
    void ligarConexao(TCRSQLConnection* conexao) override { SetSQLConnection(conexao); }

signals:
    void StateChanged(QObject* sender);
    // The visible rows or their order changed (open, close, post, delete, index, filter, ...).
    void DadosAlterados();
    // A field of the current record changed in the edit buffer.
    void RegistroAtualAlterado();
    // The cursor was placed again (first, last, next, prior, record number, locate, open, a
    // new order or filter): the current record may be another one.
    void AfterScroll();

private:
    std::vector<const char*> registrosParaArquivo();
    friend class TCampo;

    struct Linha
    {
        const char* atual = nullptr;    // ArmazemRegistros entry
        const char* original = nullptr; // as fetched or merged; null for inserted rows
        quint32 ordem = 0;              // first change since the merge (0: unchanged)
        StatusAtualizacao status = StatusAtualizacao::NaoModificado;
        bool excluida = false;
    };

    class ContextoLinha;

    void buscarDefinicoesDeParametros();
    void conferirAtivo() const;
    void conferirModoEdicao() const;
    void checkBrowseMode();
    void criarCampos();
    void destruirCampos();
    void definirLinhas(std::unique_ptr<ArmazemRegistros> armazem, std::vector<Linha> linhas);
    void buscar();

    // Field access for TCampo.
    QVariant valorInterno(int campo) const;
    bool campoNulo(int campo) const;
    void definirValorInterno(int campo, const QVariant& valor);
    bool campoEmIndice(const QString& nome) const;
    bool campoAtribuido(int campo) const;

    int linhaAtual() const; // index in m_linhas of the current row, -1 when none
    const char* registroDe(int linha) const;
    QVariant lerCampo(const char* guardado, int campo) const;
    const quint32* offsetsDe(const char* guardado) const;
    QByteArray codificarBuffer() const;

    void reconstruirVisao(int linhaDesejada);
    // Sets the order by fields or by a named index definition (the other one empty) and
    // rebuilds the view on the current row.
    void trocarOrdem(const QString& campos, const QString& nomeIndice);
    QStringList camposDaOrdem(bool* descendente) const;
    void irPara(int posicao);

    TNvSQLQuery* m_consulta;
    TDataSetProvider* m_provider;
    QString m_providerName;
    TParams m_params;
    QStringList m_keyFields;
    TFieldDefs m_fieldDefs;
    std::vector<std::unique_ptr<TCampo>> m_campos;
    std::vector<TipoCampo> m_tipos;

    EstadoDataSet m_estado = EstadoDataSet::Inactive;
    std::unique_ptr<ArmazemRegistros> m_armazem;
    std::vector<Linha> m_linhas;
    std::vector<quint32> m_visao; // indices of m_linhas, in the order shown
    int m_posicao = -1;           // index in m_visao of the current row
    bool m_bof = true;
    bool m_eof = true;
    quint32 m_proximaOrdem = 1;
    // Change sets: fields left unassigned in Modificado records, by record.
    QHash<const char*, QBitArray> m_atribuidos;

    // Edit buffer (internal values) while in Edit or Insert.
    std::vector<QVariant> m_buffer;
    bool m_modificado = false;
    int m_posicaoInsercao = -1; // index in m_linhas where an inserted row goes

    // Row read by the fields instead of the current one (filter evaluation).
    mutable int m_linhaForcada = -1;
    mutable const char* m_cacheRegistro = nullptr;
    mutable std::vector<quint32> m_cacheOffsets;

    void aplicarLigacaoMestre();
    QString m_masterFields;
    QPointer<TDataSource> m_masterSource;
    QMetaObject::Connection m_conexaoMestre;

    QString m_indexFieldNames;
    QString m_indexName;
    QList<TIndexDef> m_indexDefs;
    std::function<bool(const TNvClientDataSet&)> m_filtro;
    bool m_filtrado = false;
};

} // namespace zelt
