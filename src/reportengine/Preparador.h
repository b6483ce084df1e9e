#pragma once

#include "reportengine/Definicao.h"
#include "reportengine/FonteDados.h"
#include "reportengine/FuncoesUsuario.h"
#include "reportengine/PaginasPreparadas.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <mutex>

namespace zelt {

// What a preparation reads: the definition, its datasets by name, the report variables (in the
// order they were set) and the program's functions.
struct EntradaPreparacao
{
    const DefinicaoRelatorio* definicao = nullptr;
    QHash<QString, const FonteDados*> fontes;
    QList<QPair<QString, QVariant>> variaveis;
    const FuncoesUsuario* funcoes = nullptr;
};

class AvaliadorExpressoes;

// Lets another thread stop a preparation's script in the middle of an expression (a script that
// never ends would otherwise keep the preparation, and whoever waits for it, forever).
class InterruptorPreparacao
{
public:
    void ligar(AvaliadorExpressoes* avaliador);
    void desligar();
    void interromper();

private:
    std::mutex m_trava;
    AvaliadorExpressoes* m_avaliador = nullptr;
    bool m_pedido = false;
};

// Raised when a preparation is cancelled (the preview was closed while it ran).
class PreparacaoCancelada : public std::exception
{
public:
    const char* what() const noexcept override { return "preparação cancelada"; }
};

// Lays the bands out into pages (FORMATO.md, "Como as bandas viram páginas") and adds each page
// to the output as soon as it is complete. Runs on any thread; the expressions' script engine is
// created on it. Raises ErroRelatorio for a bad definition or a script error, PreparacaoCancelada
// when cancelado became true. aoAvancar, when given, hears each finished page's count.
void prepararRelatorio(const EntradaPreparacao& entrada, PaginasPreparadas& saida,
                       const std::atomic<bool>* cancelado = nullptr,
                       const std::function<void(int paginas)>& aoAvancar = {},
                       InterruptorPreparacao* interruptor = nullptr);

} // namespace zelt
