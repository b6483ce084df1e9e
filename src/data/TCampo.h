#pragma once

#include "data/TFieldDefs.h"

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QVariant>

namespace zelt {

class TNvClientDataSet;

// How the provider uses a field when it writes changes to the database.
enum class TProviderFlag
{
    InKey = 0x1,    // identifies the row: in the WHERE of UPDATE and DELETE (old value)
    InUpdate = 0x2, // written by INSERT and UPDATE
    InWhere = 0x4,  // in the WHERE when no field is InKey (every such field, old value)
    Hidden = 0x8,   // not sent to the database
};
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

// One field of a TNvClientDataSet: reads and writes the dataset's current record (the edit
// buffer while editing or inserting). Owned by its dataset; valid until the dataset closes.
//
// Value() by kind: int (Smallint, Integer), qlonglong (Largeint), double (Float), QString with
// the exact decimal and '.' as its point, as many decimals as the scale (BCD: "1234.50"),
// QString (String, Memo), QByteArray (Blob), QDate, QTime, QDateTime, bool; NULL gives an
// invalid QVariant.
//
// AsString, the plain text form (the regional formats, as the suite's change log writes them):
// "" for NULL; integers in decimal; Float with up to 15 significant digits, regional decimal
// comma, no thousands separators (3,14; 1E20 for large magnitudes); BCD exact, with the
// decimal comma and without trailing zeros, as the platform's BCD fields give it (1500,5;
// 2000; -0,01); Date dd/mm/yyyy; Time hh:mm:ss; DateTime dd/mm/yyyy hh:mm:ss; Boolean
// "True"/"False"; String and Memo the text; Blob its bytes as Latin-1.
class TCampo
{
public:
    TCampo(const TCampo&) = delete;
    TCampo& operator=(const TCampo&) = delete;

    const QString& FieldName() const { return m_def.Name; }
    TipoCampo DataType() const { return m_def.DataType; }
    // String: characters; BCD: decimals (scale); Blob: fixed size in bytes or 0.
    int Size() const { return m_def.Size; }
    // BCD: digits; 0 for other kinds.
    int Precision() const { return m_def.Precision; }
    bool Required() const { return m_def.Required; }
    // The table the column was read from (empty when none).
    const QString& Origem() const { return m_def.Origem; }
    const TFieldDef& Definicao() const { return m_def; }
    // The column title grids show; the field name when none was given.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_def.Name : m_displayLabel; }
    void SetDisplayLabel(const QString& titulo) { m_displayLabel = titulo; }
    int Index() const { return m_indice; }
    TNvClientDataSet* DataSet() const { return m_dataSet; }

    bool IsNull() const;
    QVariant Value() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    // BCD: the value times 10^Size (exact); other numeric kinds are converted to the scale.
    qint64 AsBCDEscalado() const;

    // Setters need the dataset in Edit or Insert state. SetValue takes the Value() forms
    // (numbers as numbers or as text with '.', dates as QDate/QDateTime or ISO text);
    // SetAsString takes the AsString forms (regional). Texts longer than Size are cut.
    // Values a field cannot hold raise EConvertError (text) or EDatabaseError (range).
    void SetValue(const QVariant& valor);
    void SetAsString(const QString& texto);
    void SetAsInteger(int valor) { SetValue(valor); }
    void SetAsLargeInt(qint64 valor) { SetValue(qlonglong(valor)); }
    void SetAsFloat(double valor) { SetValue(valor); }
    void SetAsDateTime(const QDateTime& valor) { SetValue(valor); }
    void SetAsBoolean(bool valor) { SetValue(valor); }
    void Clear();

    TProviderFlags ProviderFlags() const { return m_flags; }
    void SetProviderFlags(TProviderFlags flags) { m_flags = flags; }
    // Belongs to an index of the dataset: an IndexDefs entry or IndexFieldNames (the fields a
    // change log falls back on as a key).
    bool InIndex() const;
    // False only for a field of a changed record of a change set (Delta) that kept its value.
    bool Atribuido() const;

    // Conversions between the forms above and the internal value (see RegistroCompacto).
    static QVariant valorExterno(const TFieldDef& def, const QVariant& interno);
    static QString textoDe(const TFieldDef& def, const QVariant& interno);
    static QVariant internoDeValor(const TFieldDef& def, const QVariant& valor);
    static QVariant internoDeTexto(const TFieldDef& def, const QString& texto);

private:
    friend class TNvClientDataSet;
    TCampo(TNvClientDataSet* dataSet, int indice, TFieldDef def);

    QVariant interno() const;

    TNvClientDataSet* m_dataSet;
    int m_indice;
    TFieldDef m_def;
    QString m_displayLabel;
    TProviderFlags m_flags = TProviderFlag::InUpdate | TProviderFlag::InWhere;
};

} // namespace zelt
