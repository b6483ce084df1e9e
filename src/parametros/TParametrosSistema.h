#pragma once

#include "parametros/TParametro.h"

#include <QList>
#include <memory>
#include <vector>

namespace zelt {

// The catalogue of every system parameter, built once per process on first use.
class TParametrosSistema
{
public:
    TParametrosSistema();
    ~TParametrosSistema();
    TParametrosSistema(const TParametrosSistema&) = delete;
    TParametrosSistema& operator=(const TParametrosSistema&) = delete;

    // Registration (used while the catalogue is built, and by tests).
    TParametro& Adicionar(const QString& grupo, const QString& nome, const QString& descricao,
                          const QString& formularios);
    // The values text is split at "|", each piece trimmed.
    TParametro& AdicionarLista(const QString& grupo, const QString& nome, const QString& valores,
                               const QString& descricao, const QString& formularios);
    TParametro& AdicionarSimNao(const QString& grupo, const QString& nome,
                                const QString& descricao, const QString& formularios);

    int Count() const { return int(m_parametros.size()); }
    TParametro& Item(int indice) { return *m_parametros[size_t(indice)]; }
    TParametro* Localizar(const QString& grupo, const QString& nome);

    // The entries shown by a window, in descending name order (equal names in catalogue order):
    // the editor stacks each new panel above the previous ones, so it shows them ascending.
    QList<TParametro*> ParametrosFormulario(const QString& formulario);

private:
    void registrarTudo();
    std::vector<std::unique_ptr<TParametro>> m_parametros;
};

TParametrosSistema& ParametrosSistema();

} // namespace zelt
