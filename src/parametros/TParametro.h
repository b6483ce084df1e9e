#pragma once

#include <QString>
#include <QStringList>

namespace zelt {

// One parameter the suite knows: where it lives in PARAM, what it means, which windows show it.
class TParametro
{
public:
    QString Grupo;
    QString Nome;
    QStringList Valores;  // allowed values in registration order; empty for a free value
    QString Formularios;  // window names, comma-separated, upper-cased
    QString Descricao;
    QString Valor;
    QString ValorCarregado;

    // Reads the stored value into Valor and returns it.
    QString CarregarValor();
    // Saves Valor; when it differs from ValorCarregado, one change-log entry is written first.
    void Gravar();
};

} // namespace zelt
