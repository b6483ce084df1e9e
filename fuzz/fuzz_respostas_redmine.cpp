// The readers of the tracker's and the maker's answers on arbitrary text: whatever arrives, they
// give a message or empty values, never a crash, and what they keep is consistent.
#include "tickets/ErroTicket.h"
#include "tickets/JsonTicket.h"
#include "tickets/ListasTarefa.h"
#include "tickets/TicketRedmine.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const QByteArray corpo(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    zelt::errosDoServidor(corpo);
    zelt::LerDataRedmine(QString::fromUtf8(corpo));
    QJsonObject raiz;
    try {
        raiz = zelt::lerObjetoJson(corpo, QStringLiteral("Fuzz"));
    } catch (const zelt::ErroTicket&) {
        return 0;
    }
    zelt::TicketRedmine t;
    zelt::PreencherTicket(t, zelt::objetoJson(raiz.value(QStringLiteral("issue"))));
    // Twice: the second reading adds no note or attachment already there.
    const auto notas = t.notas.size();
    const auto anexos = t.anexos.size();
    zelt::PreencherTicket(t, zelt::objetoJson(raiz.value(QStringLiteral("issue"))));
    if (t.notas.size() != notas || t.anexos.size() != anexos)
        std::abort();
    for (const zelt::AnexoTicket& a : t.anexos)
        if (a.nome == QLatin1String("ImgForm.jpg"))
            std::abort();
    for (const zelt::NotaTicket& n : t.notas)
        if (n.descricao.trimmed().isEmpty())
            std::abort();
    const QList<zelt::ItemLista> projetos =
        zelt::lerProjetos(zelt::listaJson(raiz.value(QStringLiteral("projects"))));
    for (const zelt::ItemLista& p : projetos)
        if (p.nivel < 0 || p.nivel >= projetos.size())
            std::abort(); // a depth no longer than the list: cycles end
    zelt::projetosDoUsuario(projetos, zelt::listaJson(raiz.value(QStringLiteral("memberships"))));
    zelt::lerUsuariosApi(zelt::listaJson(raiz.value(QStringLiteral("users"))));
    return 0;
}
