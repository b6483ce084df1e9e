#include "widgets/ImagensPadrao.h"

#include <QImage>
#include <QString>
#include <QtDebug>
#include <iterator>

// The resources of a static library are only linked in when something refers to them.
static void iniciarRecursosImagensPadrao()
{
    Q_INIT_RESOURCE(imagens_padrao);
}

namespace zelt {

namespace {

// Position matters: windows may choose a picture by index. Item 55 has no action name.
const char* const kAcoes[] = {
    "GRAVAR",
    "DESISTIR",
    "NOVO",
    "ALTERAR",
    "EXCLUIR",
    "PESQUISAR",
    "IMPRIMIR",
    "FECHAR",
    "OK",
    "CANCELAR",
    "ADD_GRID",
    "EXCLUIR_GRID",
    "ADD",
    "REMOVER",
    "MAPA",
    "SENHA",
    "IMAGEM",
    "ALTERAR_GRID",
    "INTERNET",
    "EXPORTAR",
    "GRAVAR_AUX",
    "ABRIR_JANELA",
    "DUPLICAR",
    "MARCAR_TODOS",
    "DESMARCAR_TODOS",
    "LIMPAR",
    "CONFIG",
    "ATUALIZAR",
    "EXECUTAR",
    "ANTERIOR",
    "PROXIMA",
    "ACIMA",
    "ABAIXO",
    "SUBSTITUIR",
    "SEGURANCA",
    "ABRIR",
    "LOG",
    "ADICIONAR_TODOS",
    "IMPORTAR",
    "EXCEL",
    "REMOVER_TODOS",
    "MOVER_DIREITA",
    "MOVER_ESQUERDA",
    "MOVER_ACIMA",
    "MOVER_ABAIXO",
    "VOLTAR",
    "CLASSIFICAR",
    "CALCULADORA",
    "EMAIL",
    "INTERNET_CONECTAR",
    "INTERNET_ENVIAR",
    "BLOQUEAR",
    "DESBLOQUEAR",
    "FILTRO",
    "AGRUPAR",
    "",
    "OK2",
    "FECHAR2",
    "INFO",
    "ANEXO",
    "ZOOM",
    "WHATSAPP",
    "SENT_MSG",
    "PDF",
};
static_assert(std::size(kAcoes) == 64);

// The picture files are named after the action in lower case (tools/imagens_padrao).
QString arquivoDaImagem(int indice, const QString& acao)
{
    const QString nome = acao.isEmpty() ? QStringLiteral("item%1").arg(indice) : acao.toLower();
    return QStringLiteral(":/widgets/imagens/%1.png").arg(nome);
}

void preencher(TNvImageList& lista)
{
    iniciarRecursosImagensPadrao();
    for (int i = 0; i < int(std::size(kAcoes)); ++i) {
        const QString acao = QString::fromLatin1(kAcoes[i]);
        const QString arquivo = arquivoDaImagem(i, acao);
        QImage imagem(arquivo);
        if (imagem.isNull())
            qWarning("imPadrao: figura ausente: %s", qPrintable(arquivo));
        lista.Add(acao, imagem);
    }
}

} // namespace

TNvImageList& imPadrao()
{
    // Never freed: buttons of any window may refer to it until the process ends.
    static TNvImageList* const lista = [] {
        auto* nova = new TNvImageList;
        nova->setObjectName(QStringLiteral("imPadrao"));
        preencher(*nova);
        return nova;
    }();
    return *lista;
}

} // namespace zelt
