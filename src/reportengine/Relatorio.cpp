/*
 * Holds a report's loaded definition, variables, datasets and functions, and turns them into
 * pages. A preparation never reads the object itself: instantaneo() copies what it needs into a
 * snapshot, and the static preparar() lends that snapshot's pointers to prepararRelatorio, so the
 * object can change while another thread prepares.
 */
#include "reportengine/Relatorio.h"

#include "reportengine/ErroRelatorio.h"
#include "reportengine/Preparador.h"

namespace zelt {

void Relatorio::carregar(const QByteArray& xml, const CarregadorModelo& carregadorModelo)
{
    // Reading into a local first means a definition that fails to parse throws before m_definicao
    // is touched, so the previous one stays loaded.
    DefinicaoRelatorio d = lerDefinicao(xml, carregadorModelo);
    m_definicao = std::move(d);
}

void Relatorio::limpar()
{
    m_definicao.reset();
}

DefinicaoRelatorio& Relatorio::definicao()
{
    if (!m_definicao)
        throw ErroRelatorio(QStringLiteral("Nenhum relatório carregado"));
    return *m_definicao;
}

const DefinicaoRelatorio& Relatorio::definicao() const
{
    return const_cast<Relatorio*>(this)->definicao();
}

void Relatorio::adicionarVariavel(const QString& nome, const QVariant& valor)
{
    // An existing name keeps its position and only takes the new value: setting A, B, then A again
    // leaves [A, B] with A's latest value.
    for (auto& [n, v] : m_variaveis) {
        if (n == nome) {
            v = valor;
            return;
        }
    }
    m_variaveis.append({nome, valor});
}

void Relatorio::definirDados(const QString& nome, std::shared_ptr<const FonteDados> fonte)
{
    // A null dataset removes the name.
    if (fonte)
        m_fontes.insert(nome, std::move(fonte));
    else
        m_fontes.remove(nome);
}

Relatorio::Instantaneo Relatorio::instantaneo() const
{
    Instantaneo i;
    i.definicao = std::make_shared<const DefinicaoRelatorio>(definicao());
    i.fontes = m_fontes;
    i.variaveis = m_variaveis;
    i.funcoes = std::make_shared<const FuncoesUsuario>(m_funcoes);
    return i;
}

void Relatorio::preparar(const Instantaneo& i, PaginasPreparadas& saida,
                         const std::atomic<bool>* cancelado,
                         const std::function<void(int)>& aoAvancar,
                         InterruptorPreparacao* interruptor)
{
    // The input only borrows raw pointers from i, which stays alive for the whole call.
    EntradaPreparacao e;
    e.definicao = i.definicao.get();
    for (auto it = i.fontes.begin(); it != i.fontes.end(); ++it)
        e.fontes.insert(it.key(), it.value().get());
    e.variaveis = i.variaveis;
    e.funcoes = i.funcoes.get();
    prepararRelatorio(e, saida, cancelado, aoAvancar, interruptor);
}

std::shared_ptr<PaginasPreparadas> Relatorio::preparar(const std::atomic<bool>* cancelado) const
{
    auto paginas = std::make_shared<PaginasPreparadas>();
    preparar(instantaneo(), *paginas, cancelado);
    return paginas;
}

} // namespace zelt
