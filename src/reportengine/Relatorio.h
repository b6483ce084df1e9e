#pragma once

#include "reportengine/Definicao.h"
#include "reportengine/FonteDados.h"
#include "reportengine/FuncoesUsuario.h"
#include "reportengine/LeitorDefinicao.h"
#include "reportengine/PaginasPreparadas.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace zelt {

// The report object a program works with: a loaded definition, its variables, the datasets it
// reads by name and the program's functions; prepare() turns them into pages.
class Relatorio
{
public:
    // Replaces the definition (the old one stays when the new one cannot be read).
    void carregar(const QByteArray& xml, const CarregadorModelo& carregadorModelo = {});
    void limpar();
    bool carregado() const { return m_definicao.has_value(); }
    // Raises ErroRelatorio when nothing is loaded.
    DefinicaoRelatorio& definicao();
    const DefinicaoRelatorio& definicao() const;

    FuncoesUsuario& funcoes() { return m_funcoes; }
    const FuncoesUsuario& funcoes() const { return m_funcoes; }

    void limparVariaveis() { m_variaveis.clear(); }
    void adicionarVariavel(const QString& nome, const QVariant& valor);
    const QList<QPair<QString, QVariant>>& variaveis() const { return m_variaveis; }

    void definirDados(const QString& nome, std::shared_ptr<const FonteDados> fonte);
    void limparDados() { m_fontes.clear(); }
    std::shared_ptr<const FonteDados> dados(const QString& nome) const
    {
        return m_fontes.value(nome);
    }
    QStringList nomesDados() const { return m_fontes.keys(); }

    // A snapshot of what a preparation needs, safe to hand to another thread.
    struct Instantaneo
    {
        std::shared_ptr<const DefinicaoRelatorio> definicao;
        QHash<QString, std::shared_ptr<const FonteDados>> fontes;
        QList<QPair<QString, QVariant>> variaveis;
        std::shared_ptr<const FuncoesUsuario> funcoes;
    };
    Instantaneo instantaneo() const;

    // Prepares on the calling thread.
    std::shared_ptr<PaginasPreparadas> preparar(const std::atomic<bool>* cancelado = nullptr) const;
    static void preparar(const Instantaneo& i, PaginasPreparadas& saida,
                         const std::atomic<bool>* cancelado = nullptr,
                         const std::function<void(int)>& aoAvancar = {},
                         class InterruptorPreparacao* interruptor = nullptr);

private:
    std::optional<DefinicaoRelatorio> m_definicao;
    FuncoesUsuario m_funcoes;
    QList<QPair<QString, QVariant>> m_variaveis;
    QHash<QString, std::shared_ptr<const FonteDados>> m_fontes;
};

} // namespace zelt
