/*
 * Parses and rebuilds order strings: " A ; B@DESC;;" reads as fields A and B, descending, and
 * texto() gives back "A;B @DESC".
 */
#include "reports/OrdemRelatorio.h"

namespace zelt {

OrdemRelatorio OrdemRelatorio::ler(const QString& texto)
{
    OrdemRelatorio o;
    QString t = texto;
    o.descendente = t.contains(QStringLiteral("@DESC"));
    t.remove(QStringLiteral("@DESC"));
    for (const QString& parte : t.split(u';')) {
        const QString campo = parte.trimmed();
        if (!campo.isEmpty())
            o.campos << campo;
    }
    return o;
}

QString OrdemRelatorio::texto() const
{
    QString t = campos.join(u';');
    // With no fields, "@DESC" is not written.
    if (descendente && !t.isEmpty())
        t += QStringLiteral(" @DESC");
    return t;
}

} // namespace zelt
