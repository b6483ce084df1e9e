#pragma once

#include "reportengine/FonteDados.h"
#include "reportengine/FuncoesUsuario.h"

#include <QHash>
#include <QJSValue>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QJSEngine;

namespace zelt {

// Evaluates the expressions of a report (FORMATO.md, "Expressões") for one preparation, on the
// thread that created it. Plain field references, variables and whole aggregates are read
// directly; anything else runs as JavaScript in a QJSEngine in which each dataset is an object
// whose properties are the current row's fields, each variable a global, and each user function
// a global function. Errors (syntax, a script exception, a user function's C++ exception) come
// out as ErroRelatorio naming the expression.
class AvaliadorExpressoes
{
public:
    // Aggregate scopes besides the group levels (0, 1, ...).
    static constexpr int kSemAgregados = -100;
    static constexpr int kEscopoRelatorio = -1;
    static constexpr int kEscopoPagina = -2;
    // Stands for the page count in prepared texts until it is known (replaced when drawn).
    static const QString kMarcaTotalPaginas;

    explicit AvaliadorExpressoes(const FuncoesUsuario* funcoes = nullptr);
    ~AvaliadorExpressoes();
    AvaliadorExpressoes(const AvaliadorExpressoes&) = delete;
    AvaliadorExpressoes& operator=(const AvaliadorExpressoes&) = delete;

    // Sources and variables come before the first compilation.
    int adicionarFonte(const QString& nome, const FonteDados* fonte);
    int indiceFonte(const QString& nome) const;
    const FonteDados* fonte(int indice) const { return m_fontes[size_t(indice)].fonte; }
    void definirVariavel(const QString& nome, const QVariant& valor);

    // Returns the expression's id. Aggregates (SUM, COUNT, AVG, MIN, MAX) are allowed when
    // escopo is not kSemAgregados and count the rows acumular() is called for.
    int compilar(const QString& expressao, int escopo);
    QVariant avaliar(int id);

    void definirLinha(int fonte, int linha);
    int linha(int fonte) const { return m_fontes[size_t(fonte)].linha; }
    void definirPagina(int pagina);
    void definirLinhaBanda(int numero);

    void acumular();
    void zerar(int escopo);

    // Stops a script that runs away (callable from any thread).
    void interromper();

    // For the script bridge.
    QVariant chamarFuncao(const QString& nome, const QVariantList& argumentos);
    QVariant valorAgregado(int indice) const;

private:
    enum class Tipo
    {
        Campo,
        Variavel,
        Pagina,
        TotalPaginas,
        LinhaBanda,
        Agregado,
        Script,
    };
    struct Compilada
    {
        Tipo tipo = Tipo::Script;
        QString texto;
        int fonte = -1, campo = -1; // Campo
        QString variavel;
        int agregado = -1;
        QJSValue funcao;
        std::vector<int> fontesUsadas;
    };
    struct UsoCampo
    {
        int campo;
        QString nome;
    };
    struct Fonte
    {
        QString nome;
        const FonteDados* fonte = nullptr;
        QStringList campos;
        int linha = 0;
        int sincronizada = -1;
        std::vector<UsoCampo> usados;
        QJSValue objeto;
    };
    struct Acumulador
    {
        QString funcao;
        int argumento = -1;
        int escopo = 0;
        double soma = 0;
        qint64 contagem = 0;
        QVariant minimo, maximo;
    };

    int campoDe(const Fonte& f, const QString& nome) const;
    QString reescreverAgregados(const QString& expressao, int escopo);
    void sincronizar(const Compilada& c);
    [[noreturn]] void falharScript(const QString& expressao, const QString& motivo) const;

    const FuncoesUsuario* m_funcoes;
    std::unique_ptr<QJSEngine> m_motor;
    class Ponte;
    std::unique_ptr<Ponte> m_ponte;
    std::vector<Fonte> m_fontes;
    QHash<QString, QVariant> m_variaveis;
    std::vector<Compilada> m_compiladas;
    std::vector<Acumulador> m_acumuladores;
    int m_pagina = 1;
    int m_linhaBanda = 0;
};

} // namespace zelt
