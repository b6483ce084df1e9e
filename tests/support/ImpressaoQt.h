/*
 * Gives GoogleTest readable printers for QString, QStringList, QByteArray and QVariant, converting
 * text through toStdString.
 */
#pragma once

// Lets GoogleTest print Qt values readably in failure messages.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QStringList& lista, std::ostream* saida)
{
    *saida << '{';
    for (qsizetype i = 0; i < lista.size(); ++i)
        *saida << (i ? ", " : "") << '"' << lista[i].toStdString() << '"';
    *saida << '}';
}

// Bytes print as space-separated hex, so two bytes appear as, for example, QByteArray(0a ff).
inline void PrintTo(const QByteArray& bytes, std::ostream* saida)
{
    *saida << "QByteArray(" << bytes.toHex(' ').toStdString() << ')';
}

// Printing the type name next to the string form keeps an int 1 distinguishable from a string "1".
inline void PrintTo(const QVariant& valor, std::ostream* saida)
{
    *saida << "QVariant(" << valor.typeName() << ", " << valor.toString().toStdString() << ')';
}
