/*
 * Holds the process-wide data module that turns a dataset's pending changes into LOG entries. The
 * constructor prepares two queries, the GRAVALOG call and a catalogue lookup of primary-key
 * fields, has the session bind them, and registers itself as the instance DmGlobal returns.
 * GravarLogDataSet walks the dataset's delta, builds each row's key from the fields
 * CamposChaveTabela picks, and calls GravarLog once per inserted or deleted row and once per
 * changed field of a modified row. GravarLog stamps each entry with the session's user and the
 * server's clock.
 */
#include "changelog/TDmGlobal.h"

#include "changelog/CortesLog.h"
#include "changelog/MapaChavesTabela.h"
#include "config/TSistema.h"
#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "data/TNvSQLQuery.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "widgets/ImagensPadrao.h"

#include <QPointer>

namespace zelt {

namespace {

// Held by a QPointer, so once the module is destroyed DmGlobal returns null instead of a dangling
// pointer.
QPointer<TDmGlobal>& instancia()
{
    static QPointer<TDmGlobal> global;
    return global;
}

// One slot of the working list of a modified row.
struct TRegCamposLog
{
    QString campo;
    QString valorAntigo;
    QString valorNovo;
    // Set only when a later 'M' value differs from the old value recorded for this field; cleared
    // by each 'U' and after each row is written.
    bool alterado = false;
};
using TListaCamposLog = QList<TRegCamposLog>;

// A field takes the slot that already holds its name, else the first empty one; the list grows
// by one when none is free.
TRegCamposLog& slotDoCampo(TListaCamposLog& lista, const QString& campo)
{
    for (TRegCamposLog& slot : lista)
        if (slot.campo == campo)
            return slot;
    // Slots emptied after a row are reused here, so the list grows only to the widest row rather
    // than by one row's worth each time.
    for (TRegCamposLog& slot : lista)
        if (slot.campo.isEmpty())
            return slot;
    lista.append(TRegCamposLog{});
    return lista.last();
}

// 'U' records the old value and clears the flag; any other kind marks the field changed only when
// its value differs from that old value. Example: 'U' with "10" and then 'M' with "12" gives an
// entry "10" to "12"; 'M' with "10" gives none.
void AdicionarCampoLog(TListaCamposLog& lista, const QString& campo, const QString& valor,
                       QChar tipo)
{
    TRegCamposLog& slot = slotDoCampo(lista, campo);
    slot.campo = campo;
    if (tipo == u'U') {
        slot.valorAntigo = valor;
        slot.alterado = false;
    } else if (slot.valorAntigo != valor) {
        slot.valorNovo = valor;
        slot.alterado = true;
    }
}

QString texto(TNvClientDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo))->AsString();
}

} // namespace

TDmGlobal* DmGlobal()
{
    return instancia().data();
}

// Both queries are children of the module, so they are freed with it.
TDmGlobal::TDmGlobal(QObject* dono)
    : QObject(dono), m_stpGravarLog(new TNvSQLQuery(this)),
      m_sqlCampoChavePrimaria(new TNvSQLQuery(this))
{
    setObjectName(QStringLiteral("DmGlobal"));
    m_stpGravarLog->setObjectName(QStringLiteral("stpGravarLog"));
    m_stpGravarLog->SetSQL(instrucaoGravaLog());
    m_sqlCampoChavePrimaria->setObjectName(QStringLiteral("sqlCampoChavePrimaria"));
    m_sqlCampoChavePrimaria->SetSQL(QStringList{
        QStringLiteral("select idx.RDB$FIELD_NAME NOME_CAMPO"),
        QStringLiteral("from RDB$RELATION_CONSTRAINTS tc"),
        QStringLiteral("join RDB$INDEX_SEGMENTS idx on (idx.RDB$INDEX_NAME = tc.RDB$INDEX_NAME)"),
        QStringLiteral("where tc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        QStringLiteral("and tc.RDB$RELATION_NAME = :NOME_TABELA"),
        QStringLiteral("order by idx.RDB$FIELD_POSITION")});
    SistemaAtual().LigarComponentesModulo(this);
    // Registered last, so DmGlobal only ever returns a module whose queries are already prepared;
    // a second module would replace the first as the instance.
    instancia() = this;
}

TDmGlobal::~TDmGlobal() = default;

TNvImageList& TDmGlobal::imPadrao() const
{
    return zelt::imPadrao();
}

// The parameter names must match the placeholders of instrucaoGravaLog, which the parameter
// store's writer runs too.
void TDmGlobal::GravarLog(const QString& chave, const QString& tabela, const QString& campo,
                          const QString& valorAntes, const QString& valorDepois)
{
    TSistema& sistema = SistemaAtual();
    TParams& p = m_stpGravarLog->Params();
    p.ParamByName(QStringLiteral("CHAVE")).Value = cortarLog(chave, kTamanhoChaveLog);
    p.ParamByName(QStringLiteral("ARQ")).Value = cortarLog(tabela, kTamanhoTabelaLog);
    p.ParamByName(QStringLiteral("CAMPO")).Value = cortarLog(campo, kTamanhoCampoLog);
    p.ParamByName(QStringLiteral("USUARIO")).Value = cortarLog(sistema.Usuario, kTamanhoUsuarioLog);
    // The server's clock rather than the workstation's, so entries from different machines sort
    // consistently.
    p.ParamByName(QStringLiteral("DATA")).Value = sistema.DataHoraServidor();
    p.ParamByName(QStringLiteral("VRANT")).Value = cortarLog(valorAntes, kTamanhoValorLog);
    p.ParamByName(QStringLiteral("VRATU")).Value = cortarLog(valorDepois, kTamanhoValorLog);
    m_stpGravarLog->ExecSQL();
}

void TDmGlobal::CamposChavePrimaria(const QString& tabela, QStringList& campos)
{
    // Closing first lets the query run again with the new table name even if an earlier call left
    // it open.
    m_sqlCampoChavePrimaria->Close();
    m_sqlCampoChavePrimaria->Params().ParamByName(QStringLiteral("NOME_TABELA")).Value = tabela;
    m_sqlCampoChavePrimaria->Open(true);
    while (m_sqlCampoChavePrimaria->Consulta().next())
        campos << m_sqlCampoChavePrimaria->Consulta().value(0).toString().trimmed();
    m_sqlCampoChavePrimaria->Close();
}

void TDmGlobal::CamposChaveTabela(TNvClientDataSet& dataSet, QStringList& campos,
                                  const QString& tabela)
{
    // The map holds upper-case names, so the comparison ignores the case of the table name given;
    // a map entry wins even over the catalogue, and returns at once.
    const QString nome = tabela.toUpper();
    for (const ChavesTabela& linha : mapaChavesTabela())
        if (nome == QString::fromLatin1(linha.tabela)) {
            for (const char* campo : linha.campos)
                campos << QString::fromLatin1(campo);
            return;
        }
    CamposChavePrimaria(tabela, campos);
    // The catalogue found nothing (no primary key or unknown table), so the dataset's own index
    // fields become the key.
    if (!campos.isEmpty())
        return;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (dataSet.Fields(i)->InIndex())
            campos << dataSet.Fields(i)->FieldName();
}

void TDmGlobal::GravarLogDataSet(const QString& tabela, TNvClientDataSet& dataSet)
{
    std::unique_ptr<TNvClientDataSet> delta;
    try {
        // A dataset with no change set makes Delta throw; that is the only failure swallowed here.
        delta = dataSet.Delta();
    } catch (const std::exception&) {
        return; // no change set: nothing to log
    }
    // Key fields are looked up once per call, not once per row.
    QStringList chaves;
    CamposChaveTabela(dataSet, chaves, tabela);

    const QString nome = tabela.toUpper();
    // Starts with one empty slot; the same list serves every modified row in turn.
    TListaCamposLog lista(1);
    TNvClientDataSet& d = *delta;
    d.First();
    // A modified row appears in the delta as its old version (NaoModificado) followed by its new
    // one (Modificado); the NaoModificado case reads both and steps past the pair.
    while (!d.Eof()) {
        QStringList valoresChave;
        for (const QString& campo : chaves)
            valoresChave << d.FieldByName(campo)->AsString();
        // The key values joined by '|': key fields with values 12 and 3 give "12|3".
        const QString chaveRegistro = valoresChave.join(u'|');

        switch (d.UpdateStatus()) {
        // A few tables log a readable summary of the deleted row; every other table logs the word
        // EXCLUIDO as field, old and new value.
        case StatusAtualizacao::Excluido:
            if (nome == QStringLiteral("ITENSPV_EMBALAGEM"))
                GravarLog(chaveRegistro, tabela, QStringLiteral("EXCLUIDO"),
                          texto(d, "NUMERACAO_IT"), texto(d, "QTPARES_IT"));
            else if (nome == QStringLiteral("LANCTO"))
                GravarLog(
                    chaveRegistro, tabela, QStringLiteral("EXCLUIDO"),
                    QStringLiteral("Data: ") + texto(d, "DATA_LA") + QStringLiteral(" - Valor: ") +
                        formatarNumero(d.FieldByName(QStringLiteral("VALOR_LA"))->AsFloat(), 2),
                    QString());
            else if (nome == QStringLiteral("FICHA_CORTE_ATU_SETOR"))
                GravarLog(chaveRegistro, tabela, QStringLiteral("EXCLUIDO"),
                          texto(d, "ID_FICHA_CORTE_FS") + u'|' + texto(d, "SETOR_FS") + u'|' +
                              texto(d, "FUNCIONARIO_FS") + u'|' +
                              d.FieldByName(QStringLiteral("DATA_SAIDA_FS"))
                                  ->AsDateTime()
                                  .toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                          QString());
            else
                GravarLog(chaveRegistro, tabela, QStringLiteral("EXCLUIDO"),
                          QStringLiteral("EXCLUIDO"), QStringLiteral("EXCLUIDO"));
            break;
        case StatusAtualizacao::Inserido:
            if (nome == QStringLiteral("ITENSPV_EMBALAGEM"))
                GravarLog(chaveRegistro, tabela, QStringLiteral("INSERIDO"),
                          texto(d, "NUMERACAO_IT"), texto(d, "QTPARES_IT"));
            else if (nome == QStringLiteral("LANCTO"))
                GravarLog(
                    chaveRegistro, tabela, QStringLiteral("INSERIDO"),
                    QStringLiteral("Data: ") + texto(d, "DATA_LA") + QStringLiteral(" - Valor: ") +
                        formatarNumero(d.FieldByName(QStringLiteral("VALOR_LA"))->AsFloat(), 2),
                    QString());
            else if (nome != QStringLiteral("FICHA_CORTE_ATU_SETOR"))
                GravarLog(chaveRegistro, tabela, QStringLiteral("INSERIDO"),
                          QStringLiteral("INSERIDO"), QStringLiteral("INSERIDO"));
            break;
        case StatusAtualizacao::NaoModificado: {
            // LANCTO changes are keyed by CODLANCTO_LA alone instead of the joined key fields.
            const QString chave =
                nome == QStringLiteral("LANCTO") ? texto(d, "CODLANCTO_LA") : chaveRegistro;
            // Every field's old value is recorded first, so a later new value has something to be
            // compared with.
            for (int i = 0; i < d.FieldCount(); ++i)
                AdicionarCampoLog(lista, d.Fields(i)->FieldName(), d.Fields(i)->AsString(), u'U');
            d.Next();
            // Only fields the new version assigns are compared; the others keep alterado false and
            // write nothing.
            if (!d.Eof() && d.UpdateStatus() == StatusAtualizacao::Modificado)
                for (int i = 0; i < d.FieldCount(); ++i)
                    if (d.Fields(i)->Atribuido())
                        AdicionarCampoLog(lista, d.Fields(i)->FieldName(), d.Fields(i)->AsString(),
                                          u'M');
            // One LOG entry for each field whose value really changed.
            for (TRegCamposLog& slot : lista)
                if (slot.alterado)
                    GravarLog(chave, tabela, slot.campo, slot.valorAntigo, slot.valorNovo);
            // Emptying the names lets the next row reuse these slots; the old values stay but are
            // overwritten by the next 'U'.
            for (TRegCamposLog& slot : lista) {
                slot.campo.clear();
                slot.alterado = false;
            }
            // At the end of the delta the Next below is skipped; otherwise it steps past the new
            // version just read.
            if (d.Eof())
                continue;
            break;
        }
        case StatusAtualizacao::Modificado:
            // Reached only for a new version not preceded by its old one; it writes nothing.
            break; // only after its old version, handled above
        }
        d.Next();
    }
}

} // namespace zelt
