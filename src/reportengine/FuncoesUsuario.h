#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace zelt {

// Functions a program adds to the report script. A function is called by the name of its
// declaration ("function ExtensoMoeda(xValor: Currency): string" gives ExtensoMoeda, also
// reachable as EXTENSOMOEDA); the handler receives the name in upper case and the arguments.
// An exception the handler raises becomes a script error of the expression that called it.
struct FuncaoUsuario
{
    QString categoria;
    QString declaracao;
    QString descricao;
};

using TratadorFuncoes =
    std::function<QVariant(const QString& nomeMaiusculo, const QVariantList& argumentos)>;

class FuncoesUsuario
{
public:
    // Raises ErroRelatorio when the declaration names no function.
    void registrar(const QString& declaracao, const QString& descricao, const QString& categoria);
    void definirTratador(TratadorFuncoes tratador) { m_tratador = std::move(tratador); }

    const QList<FuncaoUsuario>& funcoes() const { return m_funcoes; }
    const TratadorFuncoes& tratador() const { return m_tratador; }
    // The script name of a declaration ("ExtensoMoeda").
    static QString nomeDe(const QString& declaracao);

private:
    QList<FuncaoUsuario> m_funcoes;
    TratadorFuncoes m_tratador;
};

} // namespace zelt
