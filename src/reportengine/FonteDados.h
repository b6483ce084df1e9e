#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace zelt {

// Rows a report reads. The preparation runs off the window's thread and reads its sources from
// there: a source must stay unchanged while a preparation reads it (the program hands over a
// copy, see TabelaMemoria).
class FonteDados
{
public:
    virtual ~FonteDados() = default;
    virtual QStringList campos() const = 0;
    // True when row linha (0-based) exists. A source still being filled may wait here for the row
    // to arrive; false only once the row is known not to exist.
    virtual bool existeLinha(int linha) const = 0;
    virtual QVariant valor(int linha, int campo) const = 0;

    int indiceCampo(const QString& nome) const { return campos().indexOf(nome, 0); }
};

} // namespace zelt
