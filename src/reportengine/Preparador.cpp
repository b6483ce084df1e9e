/*
 * Lays out a report definition into prepared pages. For each section, the bands are compiled
 * first: texts are split into literals and expressions, and fonts and images are registered in the
 * output. The master data rows are then walked, printing group headers and footers, the master
 * band and linked detail bands at a vertical cursor. imprimir measures each band and breaks the
 * page when the band does not fit. abrirPagina and fecharPagina place the page header, the title,
 * repeated headers and the page footer, and hand each finished page to PaginasPreparadas.
 * InterruptorPreparacao passes a cancel request from another thread to the evaluator that runs the
 * layout.
 */
#include "reportengine/Preparador.h"

#include "reportengine/AvaliadorExpressoes.h"
#include "reportengine/ErroRelatorio.h"
#include "reportengine/FormatoExibicao.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <memory>

namespace zelt {

namespace {

// Text heights are measured at this resolution and converted to millimetres.
constexpr double kDpiMedida = 600.0;
constexpr double kMmPorPolegada = 25.4;

// One piece of an object's text. It is a literal when expressao is -1; otherwise expressao is the
// number the evaluator returned when compiling the expression, and literal stays empty.
struct Parte
{
    QString literal;
    int expressao = -1;
};

// An object with its text already split. fonte and imagem are the numbers returned by the output's
// adicionarFonte and adicionarImagem, and the prepared items refer to them.
struct ObjetoCompilado
{
    const ObjetoRelatorio* objeto = nullptr;
    std::vector<Parte> partes;
    quint16 fonte = 0;
    qint32 imagem = -1;
};

// A band ready to print. A null banda means the section has no such band, and imprimir skips it.
// estica is set when any object of the band stretches.
struct BandaCompilada
{
    const BandaRelatorio* banda = nullptr;
    std::vector<ObjetoCompilado> objetos;
    bool estica = false;
};

// A detail band linked to its master. The rows of fonte whose camposDetalhe values give the same
// key as the current master row's camposMestre values are printed under that row; they are found
// through indice, which is built once at compile time. filhos holds the details whose master is
// this band.
struct Detalhe
{
    BandaCompilada banda;
    int fonte = -1;
    std::vector<int> camposDetalhe;
    std::vector<int> camposMestre; // in the master's source
    int fonteMestre = -1;
    QHash<QString, std::vector<int>> indice; // link key -> detail rows
    std::vector<Detalhe> filhos;
};

// A group level. condicao is the compiled expression whose change of value starts a new group, and
// valorAtual is the value of the group now open.
struct Grupo
{
    BandaCompilada cabecalho;
    BandaCompilada rodape; // banda null: none
    int condicao = -1;
    QString valorAtual;
};

// Splits "Total: [SUM(x)]" into literal and expression parts; "[[" is a literal "[".
std::vector<Parte> dividirTexto(const QString& texto, AvaliadorExpressoes& av, int escopo)
{
    std::vector<Parte> partes;
    QString literal;
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto[i];
        // Example: "a[[b" gives the single literal "a[b".
        if (c == u'[' && i + 1 < texto.size() && texto[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Scans to the matching ']', counting nested brackets and skipping quoted strings with
        // backslash escapes, so a ']' inside quotes does not close the expression. For "Total:
        // [SUM(x)]" this gives the literal "Total: " followed by the expression "SUM(x)".
        int profundidade = 1;
        qsizetype j = i + 1;
        for (; j < texto.size(); ++j) {
            const QChar d = texto[j];
            if (d == u'"' || d == u'\'') {
                for (++j; j < texto.size() && texto[j] != d; ++j) {
                    if (texto[j] == u'\\')
                        ++j;
                }
            } else if (d == u'[') {
                ++profundidade;
            } else if (d == u']' && --profundidade == 0) {
                break;
            }
        }
        // j reaches the end only when the scan found no matching bracket.
        if (j >= texto.size())
            throw ErroRelatorio(QStringLiteral("Colchete não fechado no texto \"%1\"").arg(texto));
        if (!literal.isEmpty()) {
            partes.push_back(Parte{literal, -1});
            literal.clear();
        }
        // The expression is compiled in the scope passed by the caller, and avaliar later takes
        // the returned number.
        partes.push_back(Parte{QString(), av.compilar(texto.mid(i + 1, j - i - 1), escopo)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        partes.push_back(Parte{literal, -1});
    return partes;
}

// Holds all the layout state for one run; prepararRelatorio builds it and runs it once.
class Preparacao
{
public:
    Preparacao(const EntradaPreparacao& entrada, PaginasPreparadas& saida,
               const std::atomic<bool>* cancelado, const std::function<void(int)>& aoAvancar,
               InterruptorPreparacao* interruptor)
        : m_entrada(entrada), m_saida(saida), m_cancelado(cancelado), m_aoAvancar(aoAvancar),
          m_av(entrada.funcoes), m_medida(8, 8, QImage::Format_RGB32), m_interruptor(interruptor)
    {
        // The evaluator is connected first, so a cancel that was already requested is passed on at
        // once.
        if (m_interruptor)
            m_interruptor->ligar(&m_av);
        // The small image is used only as a 600 dpi device for QFontMetricsF, so measured heights
        // do not depend on the screen. Dots per metre are the dpi divided by 0.0254.
        m_medida.setDotsPerMeterX(int(kDpiMedida / 0.0254));
        m_medida.setDotsPerMeterY(int(kDpiMedida / 0.0254));
        for (auto it = entrada.fontes.begin(); it != entrada.fontes.end(); ++it) {
            // A null data source is refused before any band is compiled.
            if (!it.value())
                throw ErroRelatorio(QStringLiteral("Dados \"%1\" sem fonte").arg(it.key()));
            m_av.adicionarFonte(it.key(), it.value());
        }
        for (const auto& [nome, valor] : entrada.variaveis)
            m_av.definirVariavel(nome, valor);
    }

    // Unhooks the evaluator while it is still alive, so a later interromper from another thread
    // does not reach it.
    ~Preparacao()
    {
        if (m_interruptor)
            m_interruptor->desligar();
    }

    // Sections are laid out one after another into the same output. Page numbers keep counting
    // across sections, because m_numeroPagina is never reset. concluir runs only after the last
    // section.
    void executar()
    {
        const DefinicaoRelatorio& d = *m_entrada.definicao;
        if (d.paginas.empty())
            throw ErroRelatorio(QStringLiteral("O relatório \"%1\" não tem páginas").arg(d.nome));
        for (const PaginaRelatorio& p : d.paginas)
            prepararSecao(p);
        m_saida.concluir();
    }

private:
    // --- compilation ---

    int escopoDe(const BandaRelatorio& b) const
    {
        switch (b.tipo) {
        case TipoBanda::RodapeDados:
        case TipoBanda::Resumo:
            return AvaliadorExpressoes::kEscopoRelatorio;
        case TipoBanda::RodapePagina:
            return AvaliadorExpressoes::kEscopoPagina;
        default:
            return AvaliadorExpressoes::kSemAgregados;
        }
    }

    // A null band gives an empty BandaCompilada. Compile errors are thrown again with the band and
    // object names in front. The font of each text object and the bytes of each image object are
    // registered in the output.
    BandaCompilada compilar(const BandaRelatorio* b, int escopo)
    {
        BandaCompilada bc;
        bc.banda = b;
        if (!b)
            return bc;
        for (const ObjetoRelatorio& o : b->objetos) {
            ObjetoCompilado oc;
            oc.objeto = &o;
            try {
                if (o.tipo == TipoObjeto::Texto || o.tipo == TipoObjeto::CodigoBarras) {
                    oc.partes = dividirTexto(o.conteudo, m_av, escopo);
                    conferirFormato(o.formato);
                }
            } catch (const ErroRelatorio& e) {
                throw ErroRelatorio(QStringLiteral("Banda \"%1\", objeto \"%2\": %3")
                                        .arg(b->nome, o.nome, e.mensagem()));
            }
            if (o.tipo == TipoObjeto::Texto)
                oc.fonte = m_saida.adicionarFonte(o.fonte);
            if (o.tipo == TipoObjeto::Imagem)
                oc.imagem = m_saida.adicionarImagem(o.imagem);
            bc.estica = bc.estica || o.esticar;
            bc.objetos.push_back(std::move(oc));
        }
        return bc;
    }

    // Looks up the band's data source by name in the evaluator. A missing source is an error
    // rather than an empty band.
    int fonteDe(const BandaRelatorio& b)
    {
        const int f = m_av.indiceFonte(b.dados);
        if (f < 0)
            throw ErroRelatorio(QStringLiteral("Banda \"%1\": os dados \"%2\" não foram fornecidos")
                                    .arg(b.nome, b.dados));
        return f;
    }

    // Collects the DadosDetalhe bands whose mestre names this master, then recurses for their own
    // details. The depth limit ends the recursion when bands name each other as master.
    std::vector<Detalhe> compilarDetalhes(const PaginaRelatorio& p, const BandaRelatorio& mestre,
                                          int fonteMestre, int profundidade)
    {
        std::vector<Detalhe> detalhes;
        if (profundidade > 8)
            throw ErroRelatorio(
                QStringLiteral("Bandas de detalhe encadeadas demais em \"%1\"").arg(mestre.nome));
        for (const BandaRelatorio& b : p.bandas) {
            if (b.tipo != TipoBanda::DadosDetalhe || b.mestre != mestre.nome)
                continue;
            Detalhe dt;
            dt.banda = compilar(&b, AvaliadorExpressoes::kSemAgregados);
            dt.fonte = fonteDe(b);
            dt.fonteMestre = fonteMestre;
            const FonteDados* fd = m_av.fonte(dt.fonte);
            const FonteDados* fm = m_av.fonte(fonteMestre);
            // ligacao is a ';'-separated list of detail=master field pairs. For example,
            // "cliente_id=id" pairs the detail field cliente_id with the master field id. A pair
            // without exactly one '=' or with an unknown field is an error.
            for (const QString& par : b.ligacao.split(u';', Qt::SkipEmptyParts)) {
                const QStringList lados = par.split(u'=');
                const int cd = lados.size() == 2 ? fd->campos().indexOf(lados[0].trimmed()) : -1;
                const int cm = lados.size() == 2 ? fm->campos().indexOf(lados[1].trimmed()) : -1;
                if (cd < 0 || cm < 0)
                    throw ErroRelatorio(
                        QStringLiteral("Banda \"%1\": ligação inválida \"%2\"").arg(b.nome, par));
                dt.camposDetalhe.push_back(cd);
                dt.camposMestre.push_back(cm);
            }
            // Every detail row is indexed by its key, in source order, so printing a master row
            // costs one hash lookup instead of a scan.
            for (int r = 0; fd->existeLinha(r); ++r)
                dt.indice[chave(fd, r, dt.camposDetalhe)].push_back(r);
            dt.filhos = compilarDetalhes(p, b, dt.fonte, profundidade + 1);
            detalhes.push_back(std::move(dt));
        }
        return detalhes;
    }

    // Joins the text values of the fields, each followed by 0x1f, so ("ab","c") and ("a","bc")
    // give different keys. With no fields the key is empty, and then every detail row matches
    // every master row.
    static QString chave(const FonteDados* f, int linha, const std::vector<int>& campos)
    {
        QString k;
        for (int c : campos) {
            k += f->valor(linha, c).toString();
            k += u'\x1f';
        }
        return k;
    }

    // --- layout ---

    QString textoDe(const ObjetoCompilado& oc, bool* numerico, double* numero)
    {
        *numerico = false;
        // A text made of a single expression keeps its value as a number, so spreadsheet exports
        // can store it as one. Texts that mix literals and expressions are never numeric.
        if (oc.partes.size() == 1 && oc.partes[0].expressao >= 0) {
            const QVariant v = m_av.avaliar(oc.partes[0].expressao);
            *numerico = valorNumerico(v, numero);
            return formatarValor(v, oc.objeto->formato);
        }
        QString t;
        for (const Parte& p : oc.partes)
            t += p.expressao >= 0 ? formatarValor(m_av.avaliar(p.expressao), oc.objeto->formato)
                                  : p.literal;
        return t;
    }

    // Measures the word-wrapped text at 600 dpi within the object's width, converts the height
    // back to millimetres and adds 0.5 mm. Example: a 50 mm object is about 1181 px wide, and a
    // bounding box 236 px tall gives about 9.99 mm, which becomes 10.49 mm.
    double alturaTexto(const ObjetoRelatorio& o, const QString& texto)
    {
        QFont f(o.fonte.familia);
        f.setPointSizeF(o.fonte.tamanho);
        f.setBold(o.fonte.negrito);
        f.setItalic(o.fonte.italico);
        const QFontMetricsF fm(f, &m_medida);
        const double larguraPx = o.largura / kMmPorPolegada * kDpiMedida;
        const QRectF r = fm.boundingRect(QRectF(0, 0, larguraPx, 1e7), Qt::TextWordWrap, texto);
        return r.height() / kDpiMedida * kMmPorPolegada + 0.5;
    }

    struct Medida
    {
        double altura = 0;
        std::vector<ItemPreparado> itens; // relative to the band's top
    };

    // Evaluates the objects for the current row and page, so a band must be measured again
    // whenever that state changes. The band's height is its designed height, or the lowest item
    // bottom when an item reaches below it.
    Medida medir(const BandaCompilada& bc, int tipoBanda)
    {
        Medida m;
        const BandaRelatorio& b = *bc.banda;
        m.altura = b.altura;
        for (const ObjetoCompilado& oc : bc.objetos) {
            const ObjetoRelatorio& o = *oc.objeto;
            ItemPreparado it;
            it.banda = quint8(tipoBanda);
            it.retangulo = QRectF(o.x, o.y, o.largura, o.altura);
            it.cor = o.cor.rgba();
            it.corFundo = o.corFundo.isValid() ? o.corFundo.rgba() : 0;
            it.espessura = float(o.espessura);
            switch (o.tipo) {
            case TipoObjeto::Texto: {
                it.tipo = ItemPreparado::Tipo::Texto;
                it.texto = textoDe(oc, &it.numerico, &it.numero);
                it.fonte = oc.fonte;
                it.alinhamento = quint8(o.alinhamento);
                it.quebrarLinhas = o.quebrarLinhas;
                it.borda = o.borda;
                // Only stretching texts grow. The rectangle grows when the measured text is taller
                // than the designed height, and it never shrinks.
                if (o.esticar) {
                    const double h = alturaTexto(o, it.texto);
                    if (h > o.altura)
                        it.retangulo.setHeight(h);
                }
                break;
            }
            case TipoObjeto::Linha:
                it.tipo = ItemPreparado::Tipo::Linha;
                break;
            case TipoObjeto::Retangulo:
                it.tipo = ItemPreparado::Tipo::Retangulo;
                break;
            case TipoObjeto::Imagem:
                it.tipo = ItemPreparado::Tipo::Imagem;
                it.imagem = oc.imagem;
                break;
            case TipoObjeto::CodigoBarras: {
                it.tipo = ItemPreparado::Tipo::CodigoBarras;
                bool n = false;
                double d = 0;
                it.texto = textoDe(oc, &n, &d);
                it.simbologia = o.simbologia;
                break;
            }
            }
            // Example: a 10 mm band holding a text at y 4 that stretched to 9 mm has a bottom of
            // 13, so the band becomes 13 mm tall.
            m.altura = std::max(m.altura, it.retangulo.bottom());
            m.itens.push_back(std::move(it));
        }
        return m;
    }

    // The space left between the cursor and the top of the page footer.
    double alturaLivre() const { return m_limite - m_y; }

    // Copies the measured items onto the open page, shifted right by the left margin and down to
    // the band's top y.
    void colocar(const Medida& m, double y)
    {
        for (const ItemPreparado& i : m.itens) {
            ItemPreparado c = i;
            c.retangulo.translate(m_secao->margemEsquerda, y);
            m_pagina.itens.push_back(std::move(c));
        }
    }

    // Throws PreparacaoCancelada, which unwinds the whole run. It is called from novaPagina and
    // once every 64 master rows.
    void conferirCancelamento() const
    {
        if (m_cancelado && m_cancelado->load(std::memory_order_relaxed))
            throw PreparacaoCancelada();
    }

    // Prints a band at the cursor, starting a page first when it does not fit (unless the page
    // has no body yet: a band taller than the page is cut rather than looping).
    void imprimir(const BandaCompilada& bc)
    {
        if (!bc.banda)
            return;
        Medida m = medir(bc, int(bc.banda->tipo));
        // The 1e-6 slack absorbs rounding, so a band that fits exactly is not pushed to the next
        // page.
        if (m.altura > alturaLivre() + 1e-6 && corpoIniciado()) {
            novaPagina();
            m = medir(bc, int(bc.banda->tipo)); // page number and repeated state changed
        }
        colocar(m, m_y);
        m_y += m.altura;
    }

    // Only the designed height, without stretching. The look-ahead estimates use it, so stretched
    // texts can still overflow them.
    double alturaFixa(const BandaCompilada& bc) const { return bc.banda ? bc.banda->altura : 0.0; }

    // Counts the page, resets the page-scope aggregates, sets the cursor at the top margin and
    // sets the limit above the page footer's designed height. It then places the page header, the
    // title on the section's first page, and the repeated data and group headers. m_inicioCorpo
    // ends below all of them, so corpoIniciado stays false until a body band prints.
    void abrirPagina()
    {
        ++m_numeroPagina;
        m_av.definirPagina(m_numeroPagina);
        m_av.zerar(AvaliadorExpressoes::kEscopoPagina);
        m_pagina = PaginaPreparada();
        m_pagina.largura = m_secao->largura;
        m_pagina.altura = m_secao->altura;
        m_y = m_secao->margemSuperior;
        // Example: an A4 page 297 mm tall, with a 10 mm bottom margin and a 15 mm footer, lets the
        // body run to 272 mm.
        const double rodape = m_rodapePagina.banda ? m_rodapePagina.banda->altura : 0.0;
        m_limite = m_secao->altura - m_secao->margemInferior - rodape;
        m_paginaAberta = true;
        if (m_cabecalhoPagina.banda) {
            const Medida m = medir(m_cabecalhoPagina, int(TipoBanda::CabecalhoPagina));
            colocar(m, m_y);
            m_y += m.altura;
        }
        if (m_primeiraDaSecao && m_titulo.banda) {
            const Medida m = medir(m_titulo, int(TipoBanda::TituloRelatorio));
            colocar(m, m_y);
            m_y += m.altura;
        }
        m_primeiraDaSecao = false;
        m_inicioCorpo = m_y;
        // Headers that repeat on each page while their data runs.
        if (m_dadosEmCurso && m_cabecalhoDados.banda && m_cabecalhoDados.banda->repetir) {
            const Medida m = medir(m_cabecalhoDados, int(TipoBanda::CabecalhoDados));
            colocar(m, m_y);
            m_y += m.altura;
        }
        // Only the levels still open repeat their header, outermost first.
        for (int g = 0; g < m_gruposAbertos; ++g) {
            if (m_grupos[size_t(g)].cabecalho.banda->repetir) {
                const Medida m =
                    medir(m_grupos[size_t(g)].cabecalho, int(TipoBanda::CabecalhoGrupo));
                colocar(m, m_y);
                m_y += m.altura;
            }
        }
        m_inicioCorpo = m_y;
    }

    // The footer is measured when the page closes, so its page-scope aggregates cover the rows on
    // this page. It is pinned above the bottom margin whatever the cursor is. The progress
    // callback receives the number of pages stored so far.
    void fecharPagina()
    {
        // Closing a page that is not open does nothing.
        if (!m_paginaAberta)
            return;
        if (m_rodapePagina.banda) {
            const Medida m = medir(m_rodapePagina, int(TipoBanda::RodapePagina));
            colocar(m, m_secao->altura - m_secao->margemInferior - m_rodapePagina.banda->altura);
        }
        m_saida.adicionar(m_pagina);
        m_pagina = PaginaPreparada();
        m_paginaAberta = false;
        if (m_aoAvancar)
            m_aoAvancar(m_saida.quantidade());
    }

    void novaPagina()
    {
        // Cancellation is checked at every page break, so a long report stops between pages.
        conferirCancelamento();
        fecharPagina();
        abrirPagina();
    }

    // Body height of a fresh page while the groups before g stay open (repeated headers).
    double espacoDePaginaNova(int g) const
    {
        // Uses designed heights and the current m_limite. The title is not counted, because it
        // prints only on a section's first page. Example: a limit of 272, a top margin of 10, a 12
        // mm page header and an 8 mm repeating data header leave 242 mm.
        double usado = m_secao->margemSuperior + alturaFixa(m_cabecalhoPagina);
        if (m_cabecalhoDados.banda && m_cabecalhoDados.banda->repetir)
            usado += alturaFixa(m_cabecalhoDados);
        for (int k = 0; k < g; ++k) {
            if (m_grupos[size_t(k)].cabecalho.banda->repetir)
                usado += alturaFixa(m_grupos[size_t(k)].cabecalho);
        }
        return m_limite - usado;
    }

    // Whether anything but the headers stands on the page.
    bool corpoIniciado() const { return m_y > m_inicioCorpo + 1e-6; }

    // The group's condition on the current row, compared as text.
    QString valorGrupo(const Grupo& g) { return m_av.avaliar(g.condicao).toString(); }

    // For the current master row, prints each linked detail's matching rows in source order,
    // numbering them from 1. After each row it prints that row's own details.
    void imprimirDetalhes(const std::vector<Detalhe>& detalhes)
    {
        for (const Detalhe& dt : detalhes) {
            const auto it = dt.indice.find(
                chave(m_av.fonte(dt.fonteMestre), m_av.linha(dt.fonteMestre), dt.camposMestre));
            if (it == dt.indice.end())
                continue;
            int numero = 0;
            for (int r : *it) {
                m_av.definirLinha(dt.fonte, r);
                m_av.definirLinhaBanda(++numero);
                imprimir(dt.banda);
                imprimirDetalhes(dt.filhos);
            }
        }
    }

    // Height of the group of level g starting at row inicio (look-ahead for "keep together").
    double alturaDoGrupo(int g, int inicio, const FonteDados* fonte, int f)
    {
        // Estimates the height of the group: the header and footer of level g and of every inner
        // level, plus one master height for each row while every condition up to g keeps the value
        // it had at the start row. Details and stretching are left out. The row is set back to
        // inicio because the caller goes on to print it.
        std::vector<QString> valores;
        for (int k = 0; k <= g; ++k) {
            m_av.definirLinha(f, inicio);
            valores.push_back(valorGrupo(m_grupos[size_t(k)]));
        }
        double altura = 0;
        // Example: two levels from g 0, with headers of 8 and 6, footers of 5 and 0, and a 4 mm
        // master band; 10 rows give 19 + 40 = 59 mm.
        for (size_t k = size_t(g); k < m_grupos.size(); ++k)
            altura += alturaFixa(m_grupos[k].cabecalho) + alturaFixa(m_grupos[k].rodape);
        int r = inicio;
        for (; fonte->existeLinha(r); ++r) {
            m_av.definirLinha(f, r);
            bool igual = true;
            for (int k = 0; k <= g && igual; ++k)
                igual = valorGrupo(m_grupos[size_t(k)]) == valores[size_t(k)];
            if (!igual)
                break;
            altura += alturaFixa(m_mestre);
            if (altura > m_secao->altura)
                break; // longer than a page: no point looking further
        }
        m_av.definirLinha(f, inicio);
        return altura;
    }

    // Lays out one section. It compiles the bands, pairs group headers with footers, opens the
    // first page, walks the master rows with their group breaks and details, then prints the data
    // footer and the summary and closes the last page.
    void prepararSecao(const PaginaRelatorio& p)
    {
        m_secao = &p;
        m_primeiraDaSecao = true;
        m_dadosEmCurso = false;
        m_gruposAbertos = 0;
        m_titulo =
            compilar(p.banda(TipoBanda::TituloRelatorio), AvaliadorExpressoes::kSemAgregados);
        m_resumo = compilar(p.banda(TipoBanda::Resumo), AvaliadorExpressoes::kEscopoRelatorio);
        m_cabecalhoPagina =
            compilar(p.banda(TipoBanda::CabecalhoPagina), AvaliadorExpressoes::kSemAgregados);
        m_rodapePagina =
            compilar(p.banda(TipoBanda::RodapePagina), AvaliadorExpressoes::kEscopoPagina);
        m_cabecalhoDados =
            compilar(p.banda(TipoBanda::CabecalhoDados), AvaliadorExpressoes::kSemAgregados);
        m_rodapeDados =
            compilar(p.banda(TipoBanda::RodapeDados), AvaliadorExpressoes::kEscopoRelatorio);
        const BandaRelatorio* mestre = p.banda(TipoBanda::DadosMestre);
        m_mestre = compilar(mestre, AvaliadorExpressoes::kSemAgregados);

        m_grupos.clear();
        std::vector<const BandaRelatorio*> rodapesSemNome;
        for (const BandaRelatorio& b : p.bandas) {
            if (b.tipo == TipoBanda::RodapeGrupo && b.grupo.isEmpty())
                rodapesSemNome.push_back(&b);
        }
        std::vector<const BandaRelatorio*> cabecalhos;
        for (const BandaRelatorio& b : p.bandas) {
            if (b.tipo == TipoBanda::CabecalhoGrupo)
                cabecalhos.push_back(&b);
        }
        if (!cabecalhos.empty() && !mestre)
            throw ErroRelatorio(QStringLiteral("Grupos sem banda de dados mestre"));
        // Unnamed footers pair with the headers from the innermost out, as they are drawn.
        for (size_t g = 0; g < cabecalhos.size(); ++g) {
            Grupo gr;
            gr.cabecalho = compilar(cabecalhos[g], AvaliadorExpressoes::kSemAgregados);
            gr.condicao =
                m_av.compilar(cabecalhos[g]->condicao, AvaliadorExpressoes::kSemAgregados);
            const BandaRelatorio* rodape = nullptr;
            // A footer whose grupo names this header wins over the unnamed ones; when several do,
            // the last one in band order is used.
            for (const BandaRelatorio& b : p.bandas) {
                if (b.tipo == TipoBanda::RodapeGrupo && b.grupo == cabecalhos[g]->nome &&
                    !b.grupo.isEmpty())
                    rodape = &b;
            }
            // Example: with three headers and two unnamed footers, header 2 takes unnamed footer
            // 0, header 1 takes footer 1, and header 0 gets none.
            const size_t interno = cabecalhos.size() - 1 - g;
            if (!rodape && interno < rodapesSemNome.size())
                rodape = rodapesSemNome[interno];
            // The footer's aggregates use the group level as their scope, which zerar(g) resets
            // when that group opens.
            gr.rodape = compilar(rodape, int(g));
            m_grupos.push_back(std::move(gr));
        }

        abrirPagina();
        // Without a master band, only the fixed bands of the section print.
        if (mestre) {
            const int f = fonteDe(*mestre);
            const FonteDados* fonte = m_av.fonte(f);
            const std::vector<Detalhe> detalhes = compilarDetalhes(p, *mestre, f, 0);
            // Report-scope totals restart with each section's data.
            m_av.zerar(AvaliadorExpressoes::kEscopoRelatorio);
            int linha = 0;
            for (; fonte->existeLinha(linha); ++linha) {
                // Checks every 64 rows, for sections whose bands seldom break a page.
                if ((linha & 63) == 0)
                    conferirCancelamento();
                m_av.definirLinha(f, linha);
                m_av.definirLinhaBanda(linha + 1);
                // The data header prints once, before row 0's group headers. Later pages get it
                // from abrirPagina while m_dadosEmCurso is set.
                if (linha == 0 && m_cabecalhoDados.banda) {
                    const bool noInicio = !corpoIniciado();
                    imprimir(m_cabecalhoDados);
                    if (noInicio)
                        m_inicioCorpo = m_y; // a column header alone is no body to break away from
                }
                m_dadosEmCurso = true;
                // The outermost group whose condition changed.
                int quebra = int(m_grupos.size());
                std::vector<QString> valores(m_grupos.size());
                // Example: with the groups region and city, a row that changes city but not region
                // gives quebra 1, so only the city group closes and reopens.
                for (size_t g = 0; g < m_grupos.size(); ++g) {
                    valores[g] = valorGrupo(m_grupos[g]);
                    if (quebra == int(m_grupos.size()) &&
                        (linha == 0 || valores[g] != m_grupos[g].valorAtual))
                        quebra = int(g);
                }
                // The closing groups' footers print with the previous row current, so they show
                // the group's last row. The new row is restored afterwards.
                if (linha > 0 && quebra < int(m_grupos.size())) {
                    m_av.definirLinha(f, linha - 1);
                    m_av.definirLinhaBanda(linha);
                    fecharGrupos(quebra);
                    m_av.definirLinha(f, linha);
                    m_av.definirLinhaBanda(linha + 1);
                }
                // Opens every group from the break level inward, resetting each one's aggregates
                // before its header prints.
                for (size_t g = size_t(quebra); g < m_grupos.size(); ++g) {
                    Grupo& gr = m_grupos[g];
                    gr.valorAtual = valores[g];
                    m_av.zerar(int(g));
                    const BandaRelatorio& cab = *gr.cabecalho.banda;
                    // A new page is started only when something besides headers stands on the
                    // page, so a group that already starts a page does not leave a blank one.
                    if (cab.novaPagina && linha > 0 && corpoIniciado()) {
                        novaPagina();
                    } else if (cab.manterJunto && corpoIniciado()) {
                        const double h = alturaDoGrupo(int(g), linha, fonte, f);
                        const double pagina = espacoDePaginaNova(int(g));
                        if (h > alturaLivre() && h <= pagina)
                            novaPagina();
                    }
                    // Never a header alone at the foot of a page.
                    if (alturaFixa(gr.cabecalho) + alturaFixa(m_mestre) > alturaLivre() &&
                        corpoIniciado())
                        novaPagina();
                    imprimir(gr.cabecalho);
                    m_gruposAbertos = int(g) + 1;
                }
                imprimir(m_mestre);
                // The row is added to the aggregates after the master band prints and before its
                // details.
                m_av.acumular();
                imprimirDetalhes(detalhes);
            }
            // After the last row, all groups close with that row current. m_dadosEmCurso is
            // cleared before the data footer, so a page break there does not repeat the data
            // header.
            if (linha > 0) {
                m_av.definirLinha(f, linha - 1);
                m_av.definirLinhaBanda(linha);
                fecharGrupos(0);
                m_dadosEmCurso = false;
                imprimir(m_rodapeDados);
            }
            m_dadosEmCurso = false;
        }
        // The summary follows the data on the same page when it fits, and closing the last page
        // adds its footer.
        imprimir(m_resumo);
        fecharPagina();
    }

    // Prints the footers from the innermost level out to level ate. While a footer prints,
    // m_gruposAbertos still counts its group, so a page break inside the footer repeats that
    // group's header.
    void fecharGrupos(int ate)
    {
        for (int g = int(m_grupos.size()) - 1; g >= ate; --g) {
            m_gruposAbertos = g + 1;
            imprimir(m_grupos[size_t(g)].rodape);
            m_gruposAbertos = g;
        }
    }

    // References to the caller's input, output and callback. They stay valid because
    // prepararRelatorio runs the whole layout within its own call.
    const EntradaPreparacao& m_entrada;
    PaginasPreparadas& m_saida;
    const std::atomic<bool>* m_cancelado;
    const std::function<void(int)>& m_aoAvancar;
    AvaliadorExpressoes m_av;
    QImage m_medida;

    const PaginaRelatorio* m_secao = nullptr;
    BandaCompilada m_titulo, m_resumo, m_cabecalhoPagina, m_rodapePagina, m_cabecalhoDados,
        m_rodapeDados, m_mestre;
    std::vector<Grupo> m_grupos;
    // The number of open group levels, counted from the outermost; abrirPagina repeats the headers
    // of these levels.
    int m_gruposAbertos = 0;
    bool m_dadosEmCurso = false;
    bool m_primeiraDaSecao = true;

    PaginaPreparada m_pagina;
    bool m_paginaAberta = false;
    int m_numeroPagina = 0;
    // m_y is the cursor in mm from the page top, m_limite is where the page footer begins, and
    // m_inicioCorpo is the cursor position just below the page's headers.
    double m_y = 0, m_limite = 0, m_inicioCorpo = 0;
    InterruptorPreparacao* m_interruptor;
};

} // namespace

// A request made before the evaluator was connected is passed on at once, so a cancel during setup
// is not lost.
void InterruptorPreparacao::ligar(AvaliadorExpressoes* avaliador)
{
    std::lock_guard trava(m_trava);
    m_avaliador = avaliador;
    if (m_pedido)
        m_avaliador->interromper();
}

// Runs under the lock, so interromper cannot use the evaluator once it has been unhooked.
void InterruptorPreparacao::desligar()
{
    std::lock_guard trava(m_trava);
    m_avaliador = nullptr;
}

void InterruptorPreparacao::interromper()
{
    std::lock_guard trava(m_trava);
    // m_pedido keeps the request so a later ligar still passes it on.
    m_pedido = true;
    if (m_avaliador)
        m_avaliador->interromper();
}

// Lays out the whole definition synchronously on the calling thread, and fails at once when no
// definition is loaded.
void prepararRelatorio(const EntradaPreparacao& entrada, PaginasPreparadas& saida,
                       const std::atomic<bool>* cancelado,
                       const std::function<void(int paginas)>& aoAvancar,
                       InterruptorPreparacao* interruptor)
{
    if (!entrada.definicao)
        throw ErroRelatorio(QStringLiteral("Nenhum relatório carregado"));
    Preparacao p(entrada, saida, cancelado, aoAvancar, interruptor);
    p.executar();
}

} // namespace zelt
