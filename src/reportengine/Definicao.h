#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zelt {

// A report definition as the XML format describes it (FORMATO.md). Sizes and positions are in
// millimetres from the band's (or page's) top-left corner; font sizes in points.

struct FonteRelatorio
{
    QString familia = QStringLiteral("DejaVu Sans");
    double tamanho = 9.0;
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    bool operator==(const FonteRelatorio&) const = default;
};

enum class TipoObjeto
{
    Texto,
    Linha,
    Retangulo,
    Imagem,
    CodigoBarras,
};

enum class Alinhamento
{
    Esquerda,
    Centro,
    Direita,
};

struct ObjetoRelatorio
{
    TipoObjeto tipo = TipoObjeto::Texto;
    QString nome;
    double x = 0, y = 0, largura = 0, altura = 0;
    // Texto and CodigoBarras: the text with [expression] parts.
    QString conteudo;
    FonteRelatorio fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool quebrarLinhas = false; // word wrap inside the width
    bool esticar = false;       // the height grows to the wrapped text (and the band with it)
    QString formato;            // display format of each expression's value
    QColor cor = Qt::black;
    QColor corFundo; // invalid: transparent
    bool borda = false;
    double espessura = 0.2; // lines, rectangles, borders (mm)
    QByteArray imagem;      // Imagem: the picture's bytes (PNG or JPEG)
    QString simbologia;     // CodigoBarras: code128, ean13, qrcode, code39, itf
};

enum class TipoBanda
{
    TituloRelatorio,
    Resumo,
    CabecalhoPagina,
    RodapePagina,
    CabecalhoDados,
    RodapeDados,
    DadosMestre,
    DadosDetalhe,
    CabecalhoGrupo,
    RodapeGrupo,
};

struct BandaRelatorio
{
    TipoBanda tipo = TipoBanda::DadosMestre;
    QString nome;
    double altura = 5.0;
    QString dados;            // data bands: the dataset's name
    QString mestre;           // detail band: name of its master band
    QString ligacao;          // detail band: "CAMPO_DETALHE=CAMPO_MESTRE[;...]"
    QString condicao;         // group header: the expression whose change starts a new group
    QString grupo;            // group footer: name of its header (empty: paired by order)
    bool manterJunto = false; // group header: the whole group on one page when it fits
    bool repetir = false;     // data and group headers: printed again on each new page
    bool novaPagina = false;  // group header: each group after the first starts a page
    std::vector<ObjetoRelatorio> objetos;
};

struct PaginaRelatorio
{
    QString nome;
    double largura = 210.0;
    double altura = 297.0;
    double margemEsquerda = 10.0, margemDireita = 10.0, margemSuperior = 10.0,
           margemInferior = 10.0;
    std::vector<BandaRelatorio> bandas;

    const BandaRelatorio* banda(TipoBanda tipo) const;
    BandaRelatorio* bandaPorNome(const QString& nome);
    const BandaRelatorio* bandaPorNome(const QString& nome) const;
};

enum class TipoControle
{
    Rotulo,
    Lista,
    Combo,
    Caixa,       // check box
    Botao,       // closes the dialog with its result
    BotaoRapido, // speed button: acts, does not close
    Edicao,
};

// A control of a dialog page. The values (items, choice, tick, text) are the live state: the
// program fills them before the dialog shows and reads them afterwards.
struct ControleDialogo
{
    TipoControle tipo = TipoControle::Rotulo;
    QString nome;
    double x = 0, y = 0, largura = 80, altura = 8; // in dialog units (pixels at 96 dpi)
    QString texto;
    QStringList itens;
    int indice = -1; // chosen item of lists and combos
    bool marcado = false;
    QString resultado; // Botao: "ok" or "cancelar"
};

struct PaginaDialogo
{
    QString nome;
    QString titulo;
    double largura = 400, altura = 300;
    std::vector<ControleDialogo> controles;

    ControleDialogo* controle(const QString& nome);
    const ControleDialogo* controle(const QString& nome) const;
};

// A dataset the definition fills itself (the command-line renderer): its name and its SQL.
struct DadosDefinidos
{
    QString nome;
    QString sql;
};

struct DefinicaoRelatorio
{
    QString nome;
    QString modelo; // base template requested (empty: none)
    std::vector<DadosDefinidos> dados;
    std::vector<PaginaDialogo> dialogos;
    std::vector<PaginaRelatorio> paginas;

    PaginaDialogo* dialogo(const QString& nome);
    const PaginaDialogo* dialogo(const QString& nome) const;
    // The band of that name in any page.
    const BandaRelatorio* banda(const QString& nome) const;
};

} // namespace zelt
