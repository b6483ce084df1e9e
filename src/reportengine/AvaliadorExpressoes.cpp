/*
 * Compiles report expressions into numbered entries and evaluates them against the current rows,
 * page and band line. compilar tries a dataset.field reference, then a known bare name, then a
 * lone aggregate call, and stores a direct-read entry for each. Anything else has its aggregate
 * calls rewritten into calls on the bridge object __zelt and becomes a JavaScript function; before
 * each call, sincronizar copies the fields it reads into the dataset objects. Sources and
 * variables must be registered before compiling, because names are resolved against them then.
 * Aggregates gather values on each acumular call, and zerar resets them by scope.
 */
#include "reportengine/AvaliadorExpressoes.h"

#include "reportengine/ErroRelatorio.h"
#include "reportengine/FormatoExibicao.h"

#include <QDateTime>
#include <QJSEngine>
#include <QObject>
#include <QRegularExpression>

namespace zelt {

// The TOTAL_PAGINAS global and the direct TotalPaginas path both hand out this same marker text.
const QString AvaliadorExpressoes::kMarcaTotalPaginas = QStringLiteral("\x01TP\x01");

// What the script sees of the evaluator: the user functions and the aggregates.
class AvaliadorExpressoes::Ponte : public QObject
{
    Q_OBJECT
public:
    explicit Ponte(AvaliadorExpressoes* avaliador) : m_avaliador(avaliador) {}

    // Receives the upper-case function name and the argument array built by the wrappers that the
    // constructor defines.
    Q_INVOKABLE QVariant chamar(const QString& nome, const QVariantList& argumentos)
    {
        return m_avaliador->chamarFuncao(nome, argumentos);
    }
    // Reads the accumulator whose index reescreverAgregados wrote into the rewritten script text.
    Q_INVOKABLE QVariant agregado(int indice) { return m_avaliador->valorAgregado(indice); }

private:
    AvaliadorExpressoes* m_avaliador;
};

namespace {

bool ehIdentificador(QChar c)
{
    // Letters, digits, underscore and dollar sign make up an identifier as far as the aggregate
    // rewriter is concerned.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Index just past the string literal that starts at i (quote at i).
qsizetype fimDeTexto(const QString& s, qsizetype i)
{
    // The quote character that opened the literal is the one that closes it, so an apostrophe
    // inside double quotes is ordinary text.
    const QChar aspas = s[i];
    for (++i; i < s.size(); ++i) {
        // A backslash skips the character after it, so an escaped quote does not end the literal.
        if (s[i] == u'\\')
            ++i;
        else if (s[i] == aspas)
            return i + 1;
    }
    // An unterminated literal runs to the end of the text.
    return s.size();
}

} // namespace

AvaliadorExpressoes::AvaliadorExpressoes(const FuncoesUsuario* funcoes)
    : m_funcoes(funcoes), m_motor(std::make_unique<QJSEngine>()),
      m_ponte(std::make_unique<Ponte>(this))
{
    // m_ponte owns the bridge; CppOwnership keeps the engine's garbage collector from deleting it.
    QJSEngine::setObjectOwnership(m_ponte.get(), QJSEngine::CppOwnership);
    QJSValue global = m_motor->globalObject();
    global.setProperty(QStringLiteral("__zelt"), m_motor->newQObject(m_ponte.get()));
    // PAGINA, LINHA and TOTAL_PAGINAS are set as globals at once, so scripts can read them before
    // the first definirPagina or definirLinhaBanda call.
    global.setProperty(QStringLiteral("PAGINA"), 1);
    global.setProperty(QStringLiteral("LINHA"), 0);
    global.setProperty(QStringLiteral("TOTAL_PAGINAS"), kMarcaTotalPaginas);
    // This goes through definirVariavel so that the name is also in m_variaveis, which lets a bare
    // DATA_IMPRESSAO compile to a direct read.
    definirVariavel(QStringLiteral("DATA_IMPRESSAO"), QDateTime::currentDateTime());
    if (m_funcoes) {
        for (const FuncaoUsuario& f : m_funcoes->funcoes()) {
            const QString nome = FuncoesUsuario::nomeDe(f.declaracao);
            // Each wrapper passes its upper-case name and its arguments, as a real array, to the
            // bridge. It is published under both the declared name and the upper-case name, so
            // either spelling can be called.
            const QString corpo = QStringLiteral("(function(){ return __zelt.chamar('%1', "
                                                 "Array.prototype.slice.call(arguments)); })")
                                      .arg(nome.toUpper());
            const QJSValue fn = m_motor->evaluate(corpo);
            global.setProperty(nome, fn);
            global.setProperty(nome.toUpper(), fn);
        }
    }
}

AvaliadorExpressoes::~AvaliadorExpressoes()
{
    // Releases the script values held by compiled expressions and dataset objects while the engine
    // still exists.
    m_compiladas.clear();
    for (Fonte& f : m_fontes)
        f.objeto = QJSValue();
}

int AvaliadorExpressoes::adicionarFonte(const QString& nome, const FonteDados* fonte)
{
    Fonte f;
    f.nome = nome;
    f.fonte = fonte;
    // The field names are copied once here, and campoDe resolves names against this copy.
    f.campos = fonte->campos();
    f.objeto = m_motor->newObject();
    // The dataset's script object is a global named after the dataset. Its properties stay empty
    // until sincronizar fills in the fields that scripts use.
    m_motor->globalObject().setProperty(nome, f.objeto);
    m_fontes.push_back(std::move(f));
    // The returned index is the one that definirLinha, linha and fonte expect. fonte must not be
    // null, because its fields are read at once.
    return int(m_fontes.size()) - 1;
}

int AvaliadorExpressoes::indiceFonte(const QString& nome) const
{
    // This is a linear search, and the first source with the name wins, so a later source with the
    // same name is never found.
    for (size_t i = 0; i < m_fontes.size(); ++i) {
        if (m_fontes[i].nome == nome)
            return int(i);
    }
    return -1;
}

void AvaliadorExpressoes::definirVariavel(const QString& nome, const QVariant& valor)
{
    m_variaveis.insert(nome, valor);
    // The value is kept in the map, where direct Variavel expressions read it, and as a script
    // global, where scripts read it. Redefining a name updates both.
    m_motor->globalObject().setProperty(nome, m_motor->toScriptValue(valor));
}

int AvaliadorExpressoes::campoDe(const Fonte& f, const QString& nome) const
{
    // The exact name is tried first. If it is absent, the first field equal to it ignoring case is
    // used, so "Vendas.nome" finds a field named "NOME".
    int i = int(f.campos.indexOf(nome));
    if (i < 0) {
        for (int j = 0; j < f.campos.size(); ++j) {
            if (f.campos[j].compare(nome, Qt::CaseInsensitive) == 0)
                return j;
        }
    }
    return i;
}

void AvaliadorExpressoes::falharScript(const QString& expressao, const QString& motivo) const
{
    // Every compile or evaluation error ends here as an ErroRelatorio that quotes the expression.
    throw ErroRelatorio(
        QStringLiteral("Erro no script do relatório em \"%1\": %2").arg(expressao, motivo));
}

QString AvaliadorExpressoes::reescreverAgregados(const QString& e, int escopo)
{
    // Only these exact upper-case names are aggregates, so "sum(" stays ordinary JavaScript.
    static const QStringList nomes = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                      QStringLiteral("AVG"), QStringLiteral("MIN"),
                                      QStringLiteral("MAX")};
    QString saida;
    qsizetype i = 0;
    while (i < e.size()) {
        const QChar c = e[i];
        // String literals are copied whole, so an aggregate name inside quotes is not rewritten.
        if (c == u'"' || c == u'\'') {
            const qsizetype fim = fimDeTexto(e, i);
            saida += e.mid(i, fim - i);
            i = fim;
            continue;
        }
        // A character that cannot start an identifier, or a digit (which starts a number), is
        // copied one at a time.
        if (!ehIdentificador(c) || c.isDigit()) {
            saida += c;
            ++i;
            continue;
        }
        qsizetype fimId = i;
        while (fimId < e.size() && ehIdentificador(e[fimId]))
            ++fimId;
        const QString id = e.mid(i, fimId - i);
        qsizetype k = fimId;
        while (k < e.size() && e[k].isSpace())
            ++k;
        qsizetype antes = i - 1;
        while (antes >= 0 && e[antes].isSpace())
            --antes;
        // A name reached through a dot, as in "Math.MAX(", is a member of something else and not
        // an aggregate.
        const bool membro = antes >= 0 && e[antes] == u'.';
        if (!nomes.contains(id) || membro || k >= e.size() || e[k] != u'(') {
            saida += id;
            i = fimId;
            continue;
        }
        // Matching parenthesis, strings skipped.
        int profundidade = 0;
        // The scan starts at the opening parenthesis, so the depth becomes 1 there and the break
        // lands on the matching parenthesis.
        qsizetype j = k;
        for (; j < e.size(); ++j) {
            if (e[j] == u'"' || e[j] == u'\'') {
                // The minus one is there because the loop increment moves on to the character just
                // after the literal.
                j = fimDeTexto(e, j) - 1;
            } else if (e[j] == u'(') {
                ++profundidade;
            } else if (e[j] == u')') {
                if (--profundidade == 0)
                    break;
            }
        }
        if (j >= e.size())
            falharScript(e, QStringLiteral("parêntese de %1 não fechado").arg(id));
        // This check comes after the parenthesis scan, so an unclosed call is reported before a
        // misplaced aggregate.
        if (escopo == kSemAgregados)
            falharScript(e, QStringLiteral("%1 só pode ser usado em rodapés de grupo, de dados, de "
                                           "página e no resumo")
                                .arg(id));
        const QString argumento = e.mid(k + 1, j - k - 1).trimmed();
        // Only COUNT may be empty: COUNT() counts every accumulated row, while COUNT(x) counts the
        // rows where x is not null.
        if (argumento.isEmpty() && id != u"COUNT")
            falharScript(e, QStringLiteral("%1 precisa de uma expressão").arg(id));
        Acumulador a;
        a.funcao = id;
        a.escopo = escopo;
        // The argument is compiled as an expression of its own with aggregates forbidden, so
        // nesting such as SUM(MAX(x)) is rejected.
        a.argumento = argumento.isEmpty() ? -1 : compilar(argumento, kSemAgregados);
        m_acumuladores.push_back(a);
        // The accumulator's index goes into the text. For example, "SUM(Vendas.valor) * 2" with no
        // earlier aggregates becomes "__zelt.agregado(0) * 2".
        saida += QStringLiteral("__zelt.agregado(%1)").arg(m_acumuladores.size() - 1);
        // Scanning resumes after the closing parenthesis, which drops the original call from the
        // output.
        i = j + 1;
    }
    return saida;
}

int AvaliadorExpressoes::compilar(const QString& expressao, int escopo)
{
    static const QRegularExpression campo(
        QStringLiteral("^\\s*([A-Za-z_]\\w*)\\.([A-Za-z_]\\w*)\\s*$"));
    static const QRegularExpression nomeSimples(QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*$"));
    static const QRegularExpression agregadoInteiro(
        QStringLiteral("^\\s*(SUM|COUNT|AVG|MIN|MAX)\\s*\\((.*)\\)\\s*$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression referencia(
        QStringLiteral("\\b([A-Za-z_]\\w*)\\.([A-Za-z_]\\w*)"));

    Compilada c;
    c.texto = expressao;
    // A blank expression is rejected before any pattern is tried.
    if (expressao.trimmed().isEmpty())
        falharScript(expressao, QStringLiteral("expressão vazia"));

    // A dataset.field reference becomes a direct read. When the first part names no dataset, as in
    // "Math.PI", the expression falls through to the script path.
    if (const auto m = campo.match(expressao); m.hasMatch()) {
        const int f = indiceFonte(m.captured(1));
        if (f >= 0) {
            const int cp = campoDe(m_fontes[size_t(f)], m.captured(2));
            if (cp < 0)
                falharScript(expressao, QStringLiteral("o campo %1 não existe em %2")
                                            .arg(m.captured(2), m.captured(1)));
            c.tipo = Tipo::Campo;
            c.fonte = f;
            c.campo = cp;
            m_compiladas.push_back(std::move(c));
            return int(m_compiladas.size()) - 1;
        }
    }
    // A bare known name reads its value directly. Any other bare name, such as a dataset or an
    // unknown global, goes on to be scripted.
    if (const auto m = nomeSimples.match(expressao); m.hasMatch()) {
        const QString nome = m.captured(1);
        if (nome == u"PAGINA" || nome == u"TOTAL_PAGINAS" || nome == u"LINHA" ||
            m_variaveis.contains(nome)) {
            c.tipo = nome == u"PAGINA"          ? Tipo::Pagina
                     : nome == u"TOTAL_PAGINAS" ? Tipo::TotalPaginas
                     : nome == u"LINHA"         ? Tipo::LinhaBanda
                                                : Tipo::Variavel;
            c.variavel = nome;
            m_compiladas.push_back(std::move(c));
            return int(m_compiladas.size()) - 1;
        }
    }
    // Every expression that reaches this point is rewritten. Its accumulators are therefore
    // registered even when the direct aggregate path is taken, and any aggregate in a
    // kSemAgregados expression fails here.
    const QString reescrita = reescreverAgregados(expressao, escopo);
    // The whole text must be a single call: "SUM(a) + SUM(b)" matches the first pattern but
    // rewrites to two calls, so it stays a script.
    if (const auto m = agregadoInteiro.match(expressao); m.hasMatch()) {
        static const QRegularExpression soUmAgregado(
            QStringLiteral("^__zelt\\.agregado\\((\\d+)\\)$"));
        if (const auto a = soUmAgregado.match(reescrita); a.hasMatch()) {
            c.tipo = Tipo::Agregado;
            c.agregado = a.captured(1).toInt();
            m_compiladas.push_back(std::move(c));
            return int(m_compiladas.size()) - 1;
        }
    }

    // Fields the script reads: filled into the dataset objects before each call.
    auto it = referencia.globalMatch(reescrita);
    while (it.hasNext()) {
        const auto m = it.next();
        const int f = indiceFonte(m.captured(1));
        // Names that are not datasets, such as Math.floor, are left to the script.
        if (f < 0)
            continue;
        Fonte& fonte = m_fontes[size_t(f)];
        const int cp = campoDe(fonte, m.captured(2));
        if (cp < 0)
            falharScript(
                expressao,
                QStringLiteral("o campo %1 não existe em %2").arg(m.captured(2), m.captured(1)));
        // A field is recorded once for each spelling used, and each spelling becomes its own
        // property of the dataset object.
        bool ja = false;
        for (const UsoCampo& u : fonte.usados)
            ja = ja || u.nome == m.captured(2);
        if (!ja) {
            fonte.usados.push_back(UsoCampo{cp, m.captured(2)});
            // Resetting the mark makes the next sincronizar fill the new property, even if the row
            // has not moved.
            fonte.sincronizada = -1;
        }
        if (std::find(c.fontesUsadas.begin(), c.fontesUsadas.end(), f) == c.fontesUsadas.end())
            c.fontesUsadas.push_back(f);
    }
    c.tipo = Tipo::Script;
    // The newline before the closing parenthesis stops a trailing // comment in the expression
    // from swallowing it. The function is created once and then called on every evaluation.
    c.funcao = m_motor->evaluate(QStringLiteral("(function(){ return (%1\n); })").arg(reescrita));
    // A syntax error comes back from evaluate as an error value and is reported with the engine's
    // message.
    if (c.funcao.isError())
        falharScript(expressao, c.funcao.toString());
    m_compiladas.push_back(std::move(c));
    return int(m_compiladas.size()) - 1;
}

void AvaliadorExpressoes::sincronizar(const Compilada& c)
{
    // Only the datasets this expression reads are refreshed, and each one only when its row has
    // changed since its last refresh.
    for (int f : c.fontesUsadas) {
        Fonte& fonte = m_fontes[size_t(f)];
        if (fonte.sincronizada == fonte.linha)
            continue;
        for (const UsoCampo& u : fonte.usados) {
            // Every recorded field of the dataset is copied, not just this expression's fields, so
            // one refresh serves all scripts on that row.
            const QVariant v = fonte.fonte->valor(fonte.linha, u.campo);
            // An empty field is null to the script, never an invalid date or a zero.
            fonte.objeto.setProperty(u.nome, v.isNull() ? QJSValue(QJSValue::NullValue)
                                                        : m_motor->toScriptValue(v));
        }
        fonte.sincronizada = fonte.linha;
    }
}

QVariant AvaliadorExpressoes::avaliar(int id)
{
    const Compilada& c = m_compiladas[size_t(id)];
    switch (c.tipo) {
    case Tipo::Campo: {
        const Fonte& f = m_fontes[size_t(c.fonte)];
        // The value comes straight from the data source at the dataset's current row, with no
        // script and no number conversion.
        return f.fonte->valor(f.linha, c.campo);
    }
    case Tipo::Variavel:
        return m_variaveis.value(c.variavel);
    case Tipo::Pagina:
        return m_pagina;
    case Tipo::TotalPaginas:
        return kMarcaTotalPaginas;
    case Tipo::LinhaBanda:
        return m_linhaBanda;
    case Tipo::Agregado:
        // A lone aggregate returns its accumulator's value unchanged, so SUM yields a double here.
        return valorAgregado(c.agregado);
    case Tipo::Script:
        break;
    }
    sincronizar(c);
    QJSValue fn = c.funcao; // call() is not const
    const QJSValue r = fn.call();
    // An exception in the script, including one raised through chamarFuncao, comes back as an
    // error value and is rethrown as ErroRelatorio.
    if (r.isError())
        falharScript(c.texto, r.toString());
    // Both undefined and null become an invalid QVariant.
    if (r.isUndefined() || r.isNull())
        return QVariant();
    QVariant v = r.toVariant();
    // JavaScript numbers are doubles: a whole one prints as a whole number.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Example: 12.0 becomes the integer 12, while 12.5 stays a double. The bound keeps the
        // conversion well inside the range where doubles hold integers exactly.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            v = qlonglong(d);
    }
    return v;
}

void AvaliadorExpressoes::definirLinha(int fonte, int linha)
{
    // Only the row number changes here. The script objects catch up lazily, in sincronizar, on the
    // next script evaluation.
    m_fontes[size_t(fonte)].linha = linha;
}

void AvaliadorExpressoes::definirPagina(int pagina)
{
    m_pagina = pagina;
    // The page is kept for direct PAGINA reads and mirrored in the script global.
    m_motor->globalObject().setProperty(QStringLiteral("PAGINA"), pagina);
}

void AvaliadorExpressoes::definirLinhaBanda(int numero)
{
    // An unchanged number skips the call into the engine.
    if (m_linhaBanda == numero)
        return;
    m_linhaBanda = numero;
    m_motor->globalObject().setProperty(QStringLiteral("LINHA"), numero);
}

void AvaliadorExpressoes::acumular()
{
    // Every accumulator is fed on each call, whatever its scope; scopes matter only to zerar.
    for (Acumulador& a : m_acumuladores) {
        // An accumulator without an argument comes from COUNT(), and it counts the call itself.
        if (a.argumento < 0) {
            ++a.contagem;
            continue;
        }
        const QVariant v = avaliar(a.argumento);
        // Every function ignores null and invalid values, so they are not counted and do not
        // affect the average.
        if (v.isNull() || !v.isValid())
            continue;
        double n = 0;
        const bool numero = valorNumerico(v, &n);
        // SUM and AVG skip values that are not numeric, while COUNT, MIN and MAX accept them.
        // Example: for 5, null and "abc", SUM ends with soma 5 and contagem 1, while COUNT ends
        // with contagem 2.
        if (a.funcao == u"SUM" || a.funcao == u"AVG") {
            if (!numero)
                continue;
            a.soma += n;
        }
        ++a.contagem;
        // Numeric values are compared as doubles, so 2 sorts before 10. Other values compare as
        // the QVariant they are.
        const QVariant comparavel = numero ? QVariant(n) : v;
        if (!a.minimo.isValid() ||
            QVariant::compare(comparavel, a.minimo) == QPartialOrdering::Less)
            a.minimo = comparavel;
        if (!a.maximo.isValid() ||
            QVariant::compare(comparavel, a.maximo) == QPartialOrdering::Greater)
            a.maximo = comparavel;
    }
}

void AvaliadorExpressoes::zerar(int escopo)
{
    for (Acumulador& a : m_acumuladores) {
        // Only the accumulators compiled for this scope are cleared; the others keep running.
        if (a.escopo == escopo) {
            a.soma = 0;
            a.contagem = 0;
            a.minimo = a.maximo = QVariant();
        }
    }
}

QVariant AvaliadorExpressoes::valorAgregado(int indice) const
{
    // An index outside the accumulator list gives an invalid value instead of failing.
    if (indice < 0 || size_t(indice) >= m_acumuladores.size())
        return QVariant();
    const Acumulador& a = m_acumuladores[size_t(indice)];
    if (a.funcao == u"COUNT")
        return a.contagem;
    if (a.funcao == u"SUM")
        return a.soma;
    if (a.funcao == u"AVG")
        return a.contagem ? QVariant(a.soma / double(a.contagem)) : QVariant();
    // MIN and MAX return the stored comparable value, which is a double for numeric input.
    return a.funcao == u"MIN" ? a.minimo : a.maximo;
}

QVariant AvaliadorExpressoes::chamarFuncao(const QString& nome, const QVariantList& argumentos)
{
    // A C++ error becomes a script exception here: it never unwinds through the script engine.
    try {
        if (!m_funcoes || !m_funcoes->tratador())
            throw ErroRelatorio(QStringLiteral("função %1 sem tratador").arg(nome));
        return m_funcoes->tratador()(nome, argumentos);
    } catch (const ErroZelt& e) {
        // throwError leaves a pending exception in the engine. The script discards the invalid
        // value returned below, and avaliar sees the exception.
        m_motor->throwError(QJSValue::GenericError,
                            QStringLiteral("%1: %2").arg(nome, e.mensagem()));
    } catch (const std::exception& e) {
        m_motor->throwError(QJSValue::GenericError,
                            QStringLiteral("%1: %2").arg(nome, QString::fromUtf8(e.what())));
    } catch (...) {
        m_motor->throwError(QJSValue::GenericError,
                            QStringLiteral("%1: erro desconhecido").arg(nome));
    }
    return QVariant();
}

void AvaliadorExpressoes::interromper()
{
    // Sets the engine's interruption flag, which stops the running script with an error. This
    // class never clears the flag.
    m_motor->setInterrupted(true);
}

} // namespace zelt

#include "AvaliadorExpressoes.moc"
