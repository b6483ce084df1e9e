#pragma once

#include <QString>
#include <QStringList>

namespace zelt {

// An order string of the report tables: field names separated by ";" (blanks around names
// ignored, empty parts dropped); "@DESC" anywhere makes the whole order descending.
struct OrdemRelatorio
{
    QStringList campos;
    bool descendente = false;

    static OrdemRelatorio ler(const QString& texto);
    // The fields joined by ";" ("@DESC" removed).
    QString camposTexto() const { return campos.join(u';'); }
    // Back to an order string ("A;B @DESC").
    QString texto() const;
};

} // namespace zelt
