/*
 * Holds the process-wide parameter catalogue: the Adicionar methods register entries, Localizar
 * finds one by group and name, and ParametrosFormulario picks a window's entries in the order the
 * editor needs.
 */
#include "parametros/TParametrosSistema.h"

#include "parametros/RegistroParametros.h"

namespace zelt {

TParametrosSistema::TParametrosSistema() = default;
TParametrosSistema::~TParametrosSistema() = default;

TParametrosSistema& ParametrosSistema()
{
    // A function-local static, so registrarParametros fills the catalogue only on the first call
    // and every later call returns the same object.
    static TParametrosSistema* catalogo = [] {
        auto* novo = new TParametrosSistema; // lives until the process ends
        registrarParametros(*novo);
        return novo;
    }();
    return *catalogo;
}

TParametro& TParametrosSistema::Adicionar(const QString& grupo, const QString& nome,
                                          const QString& descricao, const QString& formularios)
{
    auto parametro = std::make_unique<TParametro>();
    parametro->Grupo = grupo;
    parametro->Nome = nome;
    parametro->Descricao = descricao;
    // Upper-cased here so that ParametrosFormulario, which upper-cases the window name, matches
    // without regard to case.
    parametro->Formularios = formularios.toUpper();
    // Entries are heap objects owned through unique_ptr, so the returned reference stays valid
    // when the vector grows.
    m_parametros.push_back(std::move(parametro));
    return *m_parametros.back();
}

TParametro& TParametrosSistema::AdicionarLista(const QString& grupo, const QString& nome,
                                               const QString& valores, const QString& descricao,
                                               const QString& formularios)
{
    TParametro& parametro = Adicionar(grupo, nome, descricao, formularios);
    // Empty pieces are kept: "S||N" gives "S", "" and "N", and an empty values text still gives
    // one empty value, so the parameter gets a list editor.
    for (const QString& valor : valores.split(u'|'))
        parametro.Valores << valor.trimmed();
    return parametro;
}

TParametro& TParametrosSistema::AdicionarSimNao(const QString& grupo, const QString& nome,
                                                const QString& descricao,
                                                const QString& formularios)
{
    return AdicionarLista(grupo, nome, QStringLiteral("S|N"), descricao, formularios);
}

TParametro* TParametrosSistema::Localizar(const QString& grupo, const QString& nome)
{
    // Linear search; if two entries share group and name, the one registered first is returned.
    for (const auto& parametro : m_parametros)
        if (parametro->Grupo == grupo && parametro->Nome == nome)
            return parametro.get();
    return nullptr;
}

QList<TParametro*> TParametrosSistema::ParametrosFormulario(const QString& formulario)
{
    const QString alvo = formulario.toUpper();
    QStringList nomes;
    QList<TParametro*> candidatos;
    for (const auto& parametro : m_parametros)
        for (const QString& peca : parametro->Formularios.split(u','))
            if (peca.trimmed() == alvo) {
                nomes << parametro->Nome;
                candidatos << parametro.get();
            }
    nomes.sort(Qt::CaseInsensitive);

    QList<TParametro*> resultado;
    // Names are walked from the last sorted one down, and each name takes every matching
    // candidate, later catalogue entries first. For entries "b", "A", "c" the result is c, b, A,
    // which the editor, inserting each panel on top, shows as A, b, c.
    for (qsizetype i = nomes.size() - 1; i >= 0; --i)
        for (qsizetype j = candidatos.size() - 1; j >= 0; --j)
            if (candidatos[j]->Nome == nomes[i]) {
                resultado << candidatos[j];
                candidatos.removeAt(j);
            }
    return resultado;
}

} // namespace zelt
