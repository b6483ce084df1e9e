/*
 * Gives the display name of each field kind and builds and searches the list of field definitions.
 */
#include "data/TFieldDefs.h"

namespace zelt {

QString nomeTipoCampo(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Smallint:
        return QStringLiteral("Smallint");
    case TipoCampo::Integer:
        return QStringLiteral("Integer");
    case TipoCampo::Largeint:
        return QStringLiteral("Largeint");
    case TipoCampo::Float:
        return QStringLiteral("Float");
    case TipoCampo::BCD:
        return QStringLiteral("BCD");
    case TipoCampo::String:
        return QStringLiteral("String");
    case TipoCampo::Memo:
        return QStringLiteral("Memo");
    case TipoCampo::Blob:
        return QStringLiteral("Blob");
    case TipoCampo::Date:
        return QStringLiteral("Date");
    case TipoCampo::Time:
        return QStringLiteral("Time");
    case TipoCampo::DateTime:
        return QStringLiteral("DateTime");
    case TipoCampo::Boolean:
        return QStringLiteral("Boolean");
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return QString();
}

TFieldDef& TFieldDefs::Add(const QString& nome, TipoCampo tipo, int tamanho, bool obrigatorio)
{
    TFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    def.Required = obrigatorio;
    // Only BCD gets a precision by default. Other kinds keep 0.
    if (tipo == TipoCampo::BCD)
        def.Precision = 18;
    Items.append(def);
    // The reference points into Items, so it stays valid only until Items next reallocates, for
    // example on the next Add.
    return Items.last();
}

int TFieldDefs::IndexOf(const QString& nome) const
{
    // Comparison ignores case and the first match wins. CreateDataSet relies on this to spot
    // repeated names.
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Name.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace zelt
