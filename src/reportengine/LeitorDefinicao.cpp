/*
 * Turns a report definition in XML into a DefinicaoRelatorio and throws on anything it does not
 * recognise. Contexto wraps the one QXmlStreamReader that every reader function shares, so each
 * function consumes its own element and leaves the stream on that element's end tag, ready for the
 * caller's readNextStartElement loop. Contexto's helpers read typed attributes and throw
 * ErroRelatorio tagged with the origin and the current line. ler reads the root element and first
 * reads any named template recursively through the loader. The definition's data and dialogs then
 * override the template's by name, and its pages override them by position, with bands merged in
 * lerPagina.
 */
#include "reportengine/LeitorDefinicao.h"

#include "reportengine/ErroRelatorio.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace zelt {

namespace {

// Trace: the definition asks for its template while cadeia has 0 names, that template asks for the
// next with 1 name, and so on; a request made with 8 names is refused, so at most eight templates
// can be stacked under a definition.
constexpr int kProfundidadeMaximaModelos = 8;

// One per document being read; it holds the reader by reference, so every helper sees the reader's
// current element and position.
struct Contexto
{
    QXmlStreamReader& xml;
    QString origem; // "definição" or the template's name, for messages

    // The line comes from the reader at the moment of the call, which is the line of the token
    // just read.
    [[noreturn]] void falhar(const QString& texto) const
    {
        throw ErroRelatorio(QStringLiteral("Relatório inválido (%1, linha %2): %3")
                                .arg(origem)
                                .arg(xml.lineNumber())
                                .arg(texto));
    }

    // Refuses attributes the element does not know: a misspelt one would silently do nothing.
    void conferirAtributos(std::initializer_list<const char*> conhecidos) const
    {
        // Compares every attribute name with each name in the list; an empty list therefore
        // refuses any attribute at all, which is how <item> is read.
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            bool achou = false;
            for (const char* c : conhecidos) {
                if (a.name() == QLatin1String(c)) {
                    achou = true;
                    break;
                }
            }
            if (!achou) {
                falhar(QStringLiteral("atributo desconhecido \"%1\" em <%2>")
                           .arg(a.name().toString(), xml.name().toString()));
            }
        }
    }

    bool tem(const char* nome) const { return xml.attributes().hasAttribute(QLatin1String(nome)); }

    // An attribute that is present but empty returns the empty string, not padrao.
    QString texto(const char* nome, const QString& padrao = QString()) const
    {
        return tem(nome) ? xml.attributes().value(QLatin1String(nome)).toString() : padrao;
    }

    // Refuses text that is not a number, infinities, NaN and anything outside the range, so
    // tamanho="0" with a minimum of 1 fails. The default is returned without a range check.
    double numero(const char* nome, double padrao, double minimo = -1e6, double maximo = 1e6) const
    {
        if (!tem(nome))
            return padrao;
        bool ok = false;
        const double v = xml.attributes().value(QLatin1String(nome)).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < minimo || v > maximo) {
            falhar(QStringLiteral("valor inválido em %1=\"%2\"")
                       .arg(QLatin1String(nome), texto(nome)));
        }
        return v;
    }

    bool logico(const char* nome, bool padrao) const
    {
        if (!tem(nome))
            return padrao;
        // The comparison ignores case, so "SIM" gives true, while "yes" falls through and throws.
        const QString v = texto(nome).toLower();
        if (v == u"sim" || v == u"true" || v == u"1")
            return true;
        if (v == u"nao" || v == u"não" || v == u"false" || v == u"0")
            return false;
        falhar(QStringLiteral("valor lógico inválido em %1=\"%2\" (use sim ou nao)")
                   .arg(QLatin1String(nome), texto(nome)));
    }

    QColor cor(const char* nome, const QColor& padrao) const
    {
        if (!tem(nome))
            return padrao;
        // Whatever QColor::fromString cannot parse is invalid and throws. The default QColor()
        // passed for corFundo is itself an invalid colour.
        const QColor c = QColor::fromString(texto(nome));
        if (!c.isValid())
            falhar(
                QStringLiteral("cor inválida em %1=\"%2\"").arg(QLatin1String(nome), texto(nome)));
        return c;
    }

    // The element's text up to its end tag; child elements are refused.
    QString conteudo()
    {
        // The name is saved first because readElementText moves the reader to the end tag. Any
        // reader error at this point is reported with the child-element message.
        const QString nome = xml.name().toString();
        QString t = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            falhar(QStringLiteral("<%1> não pode conter outros elementos").arg(nome));
        return t;
    }
};

TipoBanda tipoBanda(const Contexto& c, const QString& nome)
{
    static const QHash<QString, TipoBanda> tipos = {
        {QStringLiteral("tituloRelatorio"), TipoBanda::TituloRelatorio},
        {QStringLiteral("resumo"), TipoBanda::Resumo},
        {QStringLiteral("cabecalhoPagina"), TipoBanda::CabecalhoPagina},
        {QStringLiteral("rodapePagina"), TipoBanda::RodapePagina},
        {QStringLiteral("cabecalhoDados"), TipoBanda::CabecalhoDados},
        {QStringLiteral("rodapeDados"), TipoBanda::RodapeDados},
        {QStringLiteral("dadosMestre"), TipoBanda::DadosMestre},
        {QStringLiteral("dadosDetalhe"), TipoBanda::DadosDetalhe},
        {QStringLiteral("cabecalhoGrupo"), TipoBanda::CabecalhoGrupo},
        {QStringLiteral("rodapeGrupo"), TipoBanda::RodapeGrupo},
    };
    const auto it = tipos.find(nome);
    if (it == tipos.end())
        c.falhar(QStringLiteral("tipo de banda desconhecido \"%1\"").arg(nome));
    // Safe to dereference, because falhar never returns when the name is not found.
    return *it;
}

void lerFonte(const Contexto& c, FonteRelatorio& f)
{
    // Each field starts from the value already in f, so an absent attribute keeps whatever the
    // caller set.
    f.familia = c.texto("fonte", f.familia);
    f.tamanho = c.numero("tamanho", f.tamanho, 1, 200);
    f.negrito = c.logico("negrito", f.negrito);
    f.italico = c.logico("italico", f.italico);
    f.sublinhado = c.logico("sublinhado", f.sublinhado);
}

void lerPosicao(const Contexto& c, ObjetoRelatorio& o)
{
    o.nome = c.texto("nome");
    o.x = c.numero("x", 0, 0, 5000);
    o.y = c.numero("y", 0, 0, 5000);
    o.largura = c.numero("largura", 0, 0, 5000);
    o.altura = c.numero("altura", 0, 0, 5000);
}

// Dispatches on the element name. Each kind accepts only its own attribute list, so for example
// fonte on <linha> throws.
ObjetoRelatorio lerObjeto(Contexto& c)
{
    ObjetoRelatorio o;
    const auto nome = c.xml.name();
    if (nome == u"texto") {
        c.conferirAtributos({"nome", "x", "y", "largura", "altura", "fonte", "tamanho", "negrito",
                             "italico", "sublinhado", "alinhamento", "quebrarLinhas", "esticar",
                             "formato", "cor", "corFundo", "borda", "espessura"});
        o.tipo = TipoObjeto::Texto;
        lerPosicao(c, o);
        lerFonte(c, o.fonte);
        const QString al = c.texto("alinhamento", QStringLiteral("esquerda"));
        if (al == u"esquerda")
            o.alinhamento = Alinhamento::Esquerda;
        else if (al == u"centro")
            o.alinhamento = Alinhamento::Centro;
        else if (al == u"direita")
            o.alinhamento = Alinhamento::Direita;
        else
            c.falhar(QStringLiteral("alinhamento inválido \"%1\"").arg(al));
        o.quebrarLinhas = c.logico("quebrarLinhas", false);
        o.esticar = c.logico("esticar", false);
        // esticar forces wrapping: quebrarLinhas="nao" esticar="sim" ends with quebrarLinhas true.
        if (o.esticar)
            o.quebrarLinhas = true;
        o.formato = c.texto("formato");
        o.cor = c.cor("cor", Qt::black);
        o.corFundo = c.cor("corFundo", QColor());
        o.borda = c.logico("borda", false);
        o.espessura = c.numero("espessura", 0.2, 0, 20);
        o.conteudo = c.conteudo();
    } else if (nome == u"linha") {
        c.conferirAtributos({"nome", "x", "y", "largura", "altura", "cor", "espessura"});
        o.tipo = TipoObjeto::Linha;
        lerPosicao(c, o);
        o.cor = c.cor("cor", Qt::black);
        o.espessura = c.numero("espessura", 0.2, 0, 20);
        // The text is discarded, but the call refuses child elements and moves the reader to the
        // end tag, which the band's loop needs.
        c.conteudo();
    } else if (nome == u"retangulo") {
        c.conferirAtributos(
            {"nome", "x", "y", "largura", "altura", "cor", "corFundo", "espessura"});
        o.tipo = TipoObjeto::Retangulo;
        lerPosicao(c, o);
        o.cor = c.cor("cor", Qt::black);
        o.corFundo = c.cor("corFundo", QColor());
        o.espessura = c.numero("espessura", 0.2, 0, 20);
        c.conteudo();
    } else if (nome == u"imagem") {
        c.conferirAtributos({"nome", "x", "y", "largura", "altura"});
        o.tipo = TipoObjeto::Imagem;
        lerPosicao(c, o);
        // Only an empty decoded result is refused; the bytes are not checked to be an image here.
        o.imagem = QByteArray::fromBase64(c.conteudo().trimmed().toLatin1());
        if (o.imagem.isEmpty())
            c.falhar(QStringLiteral("<imagem> sem figura (PNG ou JPEG em base64)"));
    } else if (nome == u"codigoBarras") {
        c.conferirAtributos({"nome", "x", "y", "largura", "altura", "tipo", "cor"});
        o.tipo = TipoObjeto::CodigoBarras;
        lerPosicao(c, o);
        o.simbologia = c.texto("tipo", QStringLiteral("code128"));
        static const QSet<QString> simbologias = {QStringLiteral("code128"),
                                                  QStringLiteral("ean13"), QStringLiteral("qrcode"),
                                                  QStringLiteral("code39"), QStringLiteral("itf")};
        // Exactly five symbologies are accepted; a missing tipo means code128.
        if (!simbologias.contains(o.simbologia))
            c.falhar(
                QStringLiteral("tipo de código de barras desconhecido \"%1\"").arg(o.simbologia));
        o.cor = c.cor("cor", Qt::black);
        o.conteudo = c.conteudo();
    } else {
        c.falhar(QStringLiteral("objeto desconhecido <%1>").arg(nome.toString()));
    }
    return o;
}

// Checks only what one band can show by itself. Checks across bands (masters, group headers,
// duplicates) run in lerPagina after template bands are merged in.
BandaRelatorio lerBanda(Contexto& c)
{
    c.conferirAtributos({"tipo", "nome", "altura", "dados", "mestre", "ligacao", "condicao",
                         "grupo", "manterJunto", "repetir", "novaPagina"});
    BandaRelatorio b;
    b.tipo = tipoBanda(c, c.texto("tipo"));
    b.nome = c.texto("nome");
    b.altura = c.numero("altura", 5.0, 0, 2000);
    b.dados = c.texto("dados");
    b.mestre = c.texto("mestre");
    b.ligacao = c.texto("ligacao");
    b.condicao = c.texto("condicao");
    b.grupo = c.texto("grupo");
    b.manterJunto = c.logico("manterJunto", false);
    b.repetir = c.logico("repetir", false);
    b.novaPagina = c.logico("novaPagina", false);
    if ((b.tipo == TipoBanda::DadosMestre || b.tipo == TipoBanda::DadosDetalhe) &&
        b.dados.isEmpty())
        c.falhar(QStringLiteral("banda de dados \"%1\" sem o atributo dados").arg(b.nome));
    if (b.tipo == TipoBanda::DadosDetalhe && (b.mestre.isEmpty() || b.ligacao.isEmpty()))
        c.falhar(QStringLiteral("banda de detalhe \"%1\" sem mestre ou ligacao").arg(b.nome));
    if (b.tipo == TipoBanda::CabecalhoGrupo && b.condicao.trimmed().isEmpty())
        c.falhar(QStringLiteral("cabeçalho de grupo \"%1\" sem condicao").arg(b.nome));
    // Every child element is taken as an object of the band.
    while (c.xml.readNextStartElement())
        b.objetos.push_back(lerObjeto(c));
    return b;
}

// base is the template page at the same position. Copying it means absent attributes, and the
// template's bands, carry over.
PaginaRelatorio lerPagina(Contexto& c, const PaginaRelatorio* base)
{
    c.conferirAtributos({"nome", "largura", "altura", "margemEsquerda", "margemDireita",
                         "margemSuperior", "margemInferior"});
    PaginaRelatorio p = base ? *base : PaginaRelatorio();
    p.nome = c.texto("nome", p.nome);
    p.largura = c.numero("largura", p.largura, 20, 2000);
    p.altura = c.numero("altura", p.altura, 20, 2000);
    p.margemEsquerda = c.numero("margemEsquerda", p.margemEsquerda, 0, 500);
    p.margemDireita = c.numero("margemDireita", p.margemDireita, 0, 500);
    p.margemSuperior = c.numero("margemSuperior", p.margemSuperior, 0, 500);
    p.margemInferior = c.numero("margemInferior", p.margemInferior, 0, 500);
    // Example: largura 210 with margins 100 and 110 leaves no printable width and throws.
    if (p.margemEsquerda + p.margemDireita >= p.largura ||
        p.margemSuperior + p.margemInferior >= p.altura)
        c.falhar(QStringLiteral("as margens não deixam espaço na página"));

    std::vector<BandaRelatorio> proprias;
    while (c.xml.readNextStartElement()) {
        if (c.xml.name() != u"banda")
            c.falhar(
                QStringLiteral("objeto desconhecido <%1> na página").arg(c.xml.name().toString()));
        proprias.push_back(lerBanda(c));
    }
    // The template's bands stay unless the page has one of the same name (or, for the bands a
    // page has once, of the same kind).
    std::vector<BandaRelatorio> resultado;
    // Kinds that may appear at most once per page.
    auto unica = [](TipoBanda t) {
        return t == TipoBanda::TituloRelatorio || t == TipoBanda::Resumo ||
               t == TipoBanda::CabecalhoPagina || t == TipoBanda::RodapePagina;
    };
    // Example: the template has an unnamed cabecalhoPagina and a dadosMestre named "itens". A page
    // that defines its own cabecalhoPagina drops the template's header, but keeps "itens" unless
    // it also has a band named "itens". The template bands that survive come first, followed by
    // the page's own bands.
    for (const BandaRelatorio& herdada : p.bandas) {
        bool substituida = false;
        for (const BandaRelatorio& propria : proprias) {
            if ((!herdada.nome.isEmpty() && propria.nome == herdada.nome) ||
                (unica(herdada.tipo) && propria.tipo == herdada.tipo))
                substituida = true;
        }
        if (!substituida)
            resultado.push_back(herdada);
    }
    for (BandaRelatorio& b : proprias)
        resultado.push_back(std::move(b));
    p.bandas = std::move(resultado);

    // Structure the layout relies on.
    int mestres = 0;
    // Runs on the merged list, so a template band and a page band with the same name are caught as
    // well.
    QSet<QString> nomes;
    for (const BandaRelatorio& b : p.bandas) {
        if (!b.nome.isEmpty()) {
            if (nomes.contains(b.nome))
                c.falhar(QStringLiteral("duas bandas com o nome \"%1\"").arg(b.nome));
            nomes.insert(b.nome);
        }
        if (b.tipo == TipoBanda::DadosMestre)
            ++mestres;
        // Counts every band of this kind on the page; for an unnamed band the message shows an
        // empty name.
        if (unica(b.tipo)) {
            int n = 0;
            for (const BandaRelatorio& o : p.bandas)
                n += o.tipo == b.tipo ? 1 : 0;
            if (n > 1)
                c.falhar(QStringLiteral("banda repetida do tipo de \"%1\"").arg(b.nome));
        }
    }
    if (mestres > 1)
        c.falhar(QStringLiteral("a página tem mais de uma banda de dados mestre"));
    for (const BandaRelatorio& b : p.bandas) {
        if (b.tipo == TipoBanda::DadosDetalhe) {
            // A detail may hang on another detail, which allows chains, but never on itself or on
            // a band of another kind.
            const BandaRelatorio* m = p.bandaPorNome(b.mestre);
            if (!m || (m->tipo != TipoBanda::DadosMestre && m->tipo != TipoBanda::DadosDetalhe))
                c.falhar(QStringLiteral("banda de detalhe \"%1\": mestre \"%2\" não existe")
                             .arg(b.nome, b.mestre));
            if (m == &b)
                c.falhar(
                    QStringLiteral("banda de detalhe \"%1\" é mestre de si mesma").arg(b.nome));
        }
        // The grupo link is optional; when given, it must name a group header.
        if (b.tipo == TipoBanda::RodapeGrupo && !b.grupo.isEmpty()) {
            const BandaRelatorio* g = p.bandaPorNome(b.grupo);
            if (!g || g->tipo != TipoBanda::CabecalhoGrupo)
                c.falhar(QStringLiteral("rodapé de grupo \"%1\": cabeçalho \"%2\" não existe")
                             .arg(b.nome, b.grupo));
        }
    }
    return p;
}

// The kind comes from the element name, and every kind shares one attribute list. Only Botao must
// carry resultado ok or cancelar; botaoRapido is not checked.
ControleDialogo lerControle(Contexto& c)
{
    static const QHash<QString, TipoControle> tipos = {
        {QStringLiteral("rotulo"), TipoControle::Rotulo},
        {QStringLiteral("lista"), TipoControle::Lista},
        {QStringLiteral("combo"), TipoControle::Combo},
        {QStringLiteral("caixa"), TipoControle::Caixa},
        {QStringLiteral("botao"), TipoControle::Botao},
        {QStringLiteral("botaoRapido"), TipoControle::BotaoRapido},
        {QStringLiteral("edicao"), TipoControle::Edicao},
    };
    const auto it = tipos.find(c.xml.name().toString());
    if (it == tipos.end())
        c.falhar(QStringLiteral("controle desconhecido <%1>").arg(c.xml.name().toString()));
    c.conferirAtributos({"nome", "x", "y", "largura", "altura", "texto", "resultado", "marcado"});
    ControleDialogo ct;
    ct.tipo = *it;
    ct.nome = c.texto("nome");
    ct.x = c.numero("x", 0, 0, 5000);
    ct.y = c.numero("y", 0, 0, 5000);
    ct.largura = c.numero("largura", 80, 1, 5000);
    ct.altura = c.numero("altura", 24, 1, 5000);
    ct.texto = c.texto("texto");
    ct.marcado = c.logico("marcado", false);
    ct.resultado = c.texto("resultado");
    if (ct.tipo == TipoControle::Botao && ct.resultado != u"ok" && ct.resultado != u"cancelar")
        c.falhar(QStringLiteral("botão \"%1\" sem resultado ok ou cancelar").arg(ct.nome));
    // Lists and combos may carry fixed items as <item> children.
    while (c.xml.readNextStartElement()) {
        if (c.xml.name() != u"item" ||
            (ct.tipo != TipoControle::Lista && ct.tipo != TipoControle::Combo))
            c.falhar(QStringLiteral("objeto desconhecido <%1> no controle")
                         .arg(c.xml.name().toString()));
        // <item> takes no attributes and contributes only its text.
        c.conferirAtributos({});
        ct.itens << c.conteudo();
    }
    return ct;
}

PaginaDialogo lerDialogo(Contexto& c)
{
    c.conferirAtributos({"nome", "titulo", "largura", "altura"});
    PaginaDialogo d;
    d.nome = c.texto("nome");
    d.titulo = c.texto("titulo");
    d.largura = c.numero("largura", 400, 50, 3000);
    d.altura = c.numero("altura", 300, 50, 3000);
    while (c.xml.readNextStartElement()) {
        ControleDialogo ct = lerControle(c);
        // Only named controls must be unique; any number of unnamed controls may coexist.
        if (!ct.nome.isEmpty() && d.controle(ct.nome))
            c.falhar(QStringLiteral("dois controles com o nome \"%1\"").arg(ct.nome));
        d.controles.push_back(std::move(ct));
    }
    return d;
}

// cadeia holds the names of the templates currently being read, from the outermost inwards, and is
// used to detect cycles.
DefinicaoRelatorio ler(const QByteArray& bytes, const QString& origem,
                       const CarregadorModelo& carregador, QStringList& cadeia)
{
    QXmlStreamReader xml(bytes);
    Contexto c{xml, origem};
    // A document that is only whitespace is refused before parsing.
    if (bytes.trimmed().isEmpty())
        c.falhar(QStringLiteral("documento vazio"));
    if (!xml.readNextStartElement()) {
        c.falhar(xml.hasError() ? xml.errorString() : QStringLiteral("documento vazio"));
    }
    if (xml.name() != u"relatorio")
        c.falhar(QStringLiteral("o elemento raiz deve ser <relatorio>, não <%1>")
                     .arg(xml.name().toString()));
    c.conferirAtributos({"nome", "modelo", "versao"});
    if (c.tem("versao") && c.texto("versao") != u"1")
        c.falhar(QStringLiteral("versão de formato desconhecida \"%1\"").arg(c.texto("versao")));

    DefinicaoRelatorio d;
    d.nome = c.texto("nome");
    d.modelo = c.texto("modelo");
    if (!d.modelo.isEmpty()) {
        // Names are compared ignoring case, so "Base" and "base" count as the same template in a
        // cycle.
        if (cadeia.contains(d.modelo, Qt::CaseInsensitive) ||
            cadeia.size() >= kProfundidadeMaximaModelos)
            c.falhar(
                QStringLiteral("modelos recursivos: %1 -> %2").arg(cadeia.join(u" -> "), d.modelo));
        if (!carregador)
            c.falhar(QStringLiteral("modelo base \"%1\" pedido, mas nenhum modelo disponível")
                         .arg(d.modelo));
        const QByteArray bytesModelo = carregador(d.modelo);
        if (bytesModelo.isEmpty())
            c.falhar(QStringLiteral("modelo base \"%1\" não encontrado").arg(d.modelo));
        // The name is pushed only for the nested read. An exception propagates without popping,
        // but it ends the whole read anyway.
        cadeia << d.modelo;
        DefinicaoRelatorio base =
            ler(bytesModelo, QStringLiteral("modelo %1").arg(d.modelo), carregador, cadeia);
        cadeia.removeLast();
        // The template's data, dialogs and pages become the starting point; its name is used only
        // when the definition has none.
        d.dados = std::move(base.dados);
        d.dialogos = std::move(base.dialogos);
        d.paginas = std::move(base.paginas);
        if (d.nome.isEmpty())
            d.nome = base.nome;
    }

    // Moved aside so that definition page i can start from template page i. Example: a template
    // with 2 pages and a definition with 3 pages gives a third page built from a default
    // PaginaRelatorio.
    const std::vector<PaginaRelatorio> paginasModelo = std::move(d.paginas);
    d.paginas.clear();
    while (xml.readNextStartElement()) {
        const auto nome = xml.name();
        if (nome == u"dados") {
            c.conferirAtributos({"nome"});
            DadosDefinidos dd;
            dd.nome = c.texto("nome");
            if (dd.nome.isEmpty())
                c.falhar(QStringLiteral("<dados> sem nome"));
            dd.sql = c.conteudo().trimmed();
            // The same-named entry is removed and the new one appended, so an overridden entry
            // moves to the end of the list.
            std::erase_if(d.dados, [&](const DadosDefinidos& x) { return x.nome == dd.nome; });
            d.dados.push_back(dd);
        } else if (nome == u"dialogo") {
            PaginaDialogo dl = lerDialogo(c);
            std::erase_if(d.dialogos, [&](const PaginaDialogo& x) { return x.nome == dl.nome; });
            d.dialogos.push_back(std::move(dl));
        } else if (nome == u"pagina") {
            const size_t i = d.paginas.size();
            d.paginas.push_back(
                lerPagina(c, i < paginasModelo.size() ? &paginasModelo[i] : nullptr));
        } else {
            c.falhar(QStringLiteral("objeto desconhecido <%1>").arg(nome.toString()));
        }
    }
    if (xml.hasError())
        c.falhar(xml.errorString());
    // Content after the root element is malformed as well.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            c.falhar(QStringLiteral("conteúdo depois de </relatorio>"));
    }
    if (xml.hasError())
        c.falhar(xml.errorString());
    // A definition without pages of its own prints the template's.
    if (d.paginas.empty())
        d.paginas = paginasModelo;
    return d;
}

} // namespace

// Starts with an empty template chain and reports errors under the origin "definição".
DefinicaoRelatorio lerDefinicao(const QByteArray& xml, const CarregadorModelo& carregador)
{
    QStringList cadeia;
    return ler(xml, QStringLiteral("definição"), carregador, cadeia);
}

} // namespace zelt
