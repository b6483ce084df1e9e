#pragma once

#include <QList>
#include <QString>

namespace zelt {

// Kinds of the fields of a TNvClientDataSet.
enum class TipoCampo
{
    Smallint, // 16-bit integer
    Integer,  // 32-bit integer
    Largeint, // 64-bit integer
    Float,    // double
    BCD,      // exact decimal: Precision digits, Size decimals, kept as a scaled 64-bit integer
    String,   // text of at most Size characters
    Memo,     // text blob
    Blob,     // binary blob (also fixed binary columns, with Size bytes)
    Date,
    Time,     // to the millisecond
    DateTime, // date and time to the millisecond, no time zone
    Boolean,
};

// Name of a kind as shown in messages ("String", "BCD", ...).
QString nomeTipoCampo(TipoCampo tipo);

// Description of one field: what FieldDefs holds and what the archive file stores.
struct TFieldDef
{
    QString Name;
    TipoCampo DataType = TipoCampo::String;
    // String: characters (0 = no limit); BCD: decimals (the scale), as Delphi's TBCDField;
    // Blob: bytes of a fixed binary column (0 = any); others 0.
    int Size = 0;
    // BCD: digits (at most 18).
    int Precision = 0;
    bool Required = false;
    // The table the column comes from (empty for expressions and fields made by code).
    QString Origem;
};

class TFieldDefs
{
public:
    QList<TFieldDef> Items;

    // Adds a field definition; for BCD, tamanho is the number of decimals and Precision is 18
    // unless changed afterwards.
    TFieldDef& Add(const QString& nome, TipoCampo tipo, int tamanho = 0, bool obrigatorio = false);
    int Count() const { return int(Items.size()); }
    void Clear() { Items.clear(); }
    // Index of the definition with that name (case-insensitive), -1 when none.
    int IndexOf(const QString& nome) const;
};

} // namespace zelt
