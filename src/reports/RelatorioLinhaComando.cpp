/*
 * Runs one stored report from the command line and exports it to a file. Arguments are checked
 * first, with exit code 2 for bad use; then the connections are opened, the definition is read by
 * code, its datasets are filled from the database, pages are prepared on this thread and written
 * in the one chosen format. Any error raised from then on is printed and gives exit code 1.
 */
#include "reports/RelatorioLinhaComando.h"

#include "config/TSistema.h"
#include "framework/Erros.h"
#include "reportengine/ErroRelatorio.h"
#include "reportengine/Exportacao.h"
#include "reportengine/Relatorio.h"
#include "reports/CatalogoRelatorios.h"
#include "reports/FuncoesZelt.h"

#include <QCommandLineParser>

namespace zelt {

namespace {

int falha(std::FILE* erro, int codigo, const QString& texto)
{
    // Every message goes to erro with the program-name prefix, in the local 8-bit encoding.
    std::fprintf(erro, "zelt_relatorio: %s\n", texto.toLocal8Bit().constData());
    return codigo;
}

QString relatorioBase(TSistema& s)
{
    const QString v =
        s.LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("RELATORIO_BASE"))
            .trimmed();
    // An empty parameter means the default base file; a number names a numbered one, so "3" gives
    // "RelatorioBase3.fr3"; any other text is taken as the file name itself.
    if (v.isEmpty())
        return QStringLiteral("RelatorioBase2.fr3");
    bool numero = false;
    v.toInt(&numero);
    return numero ? QStringLiteral("RelatorioBase%1.fr3").arg(v) : v;
}

} // namespace

int executarRelatorioLinhaComando(const QStringList& argumentos, std::FILE* saida, std::FILE* erro)
{
    QCommandLineParser linha;
    linha.addOption({QStringLiteral("codigo"),
                     QStringLiteral("Código do relatório (REPORTS.CODIGO_RP)."),
                     QStringLiteral("N")});
    const char* formatos[] = {"pdf", "csv", "xlsx", "texto", "html"};
    for (const char* f : formatos)
        linha.addOption(
            {QLatin1String(f), QStringLiteral("Exporta para o arquivo."), QStringLiteral("ARQ")});
    if (!linha.parse(argumentos))
        return falha(erro, 2, linha.errorText());
    bool ok = false;
    const int codigo = linha.value(QStringLiteral("codigo")).toInt(&ok);
    // Rejects a missing, non-numeric, zero or negative code, so "--codigo abc" and "--codigo 0"
    // both fail with code 2.
    if (!linha.isSet(QStringLiteral("codigo")) || !ok || codigo < 1)
        return falha(erro, 2, QStringLiteral("informe --codigo N (um número de 1 em diante)"));
    QString formato, arquivo;
    for (const char* f : formatos) {
        if (linha.isSet(QLatin1String(f))) {
            // A second format option is refused rather than one being picked.
            if (!formato.isEmpty())
                return falha(erro, 2, QStringLiteral("escolha um só formato de saída"));
            formato = QLatin1String(f);
            arquivo = linha.value(formato);
        }
    }
    if (formato.isEmpty())
        return falha(
            erro, 2,
            QStringLiteral("informe o arquivo de saída: --pdf, --csv, --xlsx, --texto ou --html"));
    if (arquivo.isEmpty())
        return falha(erro, 2, QStringLiteral("nome de arquivo vazio"));

    try {
        TSistema& s = SistemaAtual();
        // Connections must exist and be configured before any query below, the company name's
        // included.
        s.CriarConexoes();
        s.ConfigurarConexoes();
        try {
            s.CarregarNomeEmpresa();
        } catch (const ErroZelt&) {
            // the company name is only shown; the report goes on without it
        }
        TCRSQLConnection& conexao = *s.ConexaoPrincipal;
        const auto armazenado = relatorioPorCodigo(conexao, codigo);
        if (!armazenado)
            return falha(erro, 1,
                         QStringLiteral("o relatório de código %1 não existe na tabela REPORTS")
                             .arg(codigo));
        const QString base = relatorioBase(s);
        Relatorio r;
        // The loader ignores the name it is given and always returns the base report from REPORTS,
        // or an empty array when that row is missing.
        r.carregar(armazenado->definicao, [&](const QString&) {
            const auto modelo = relatorioPorNome(conexao, base);
            return modelo ? modelo->definicao : QByteArray();
        });
        // Registered before preparing so the definition's expressions can call them.
        registrarFuncoesZelt(r.funcoes());
        r.adicionarVariavel(QStringLiteral("TITULO_RELATORIO"), armazenado->descricao);
        r.adicionarVariavel(
            QStringLiteral("NOME_EMPRESA"),
            s.LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("NOME_EMPRESA")));
        r.adicionarVariavel(QStringLiteral("COD_EMPRESA"), s.NomeEmpresa);
        r.adicionarVariavel(QStringLiteral("CODIGO_RELATORIO"), codigo);
        // Every dataset the definition declares is read in full before preparing; one failing
        // query stops the run with code 1.
        for (const DadosDefinidos& d : r.definicao().dados)
            r.definirDados(d.nome, lerDadosDefinidos(conexao, d));
        // No cancel flag is passed, so the preparation runs to its end.
        const auto paginas = r.preparar();
        if (formato == u"pdf") {
            const bool embutir = s.LerParametro(QStringLiteral("CONFIG_RELATORIOS"),
                                                QStringLiteral("EMBUTIR_FONTES_PDF")) == u"S";
            exportarPdf(*paginas, arquivo, OpcoesPdf{embutir, armazenado->descricao});
        } else if (formato == u"csv") {
            exportarCsv(*paginas, arquivo);
        } else if (formato == u"xlsx") {
            exportarXlsx(*paginas, arquivo);
        } else if (formato == u"texto") {
            exportarTexto(*paginas, arquivo);
        } else {
            exportarHtml(*paginas, arquivo);
        }
        std::fprintf(saida, "%s\n",
                     QStringLiteral("Relatório \"%1\" gravado em %2 (%3 página(s)).")
                         .arg(armazenado->descricao, arquivo)
                         .arg(paginas->quantidade())
                         .toLocal8Bit()
                         .constData());
        s.FecharConexoes();
        return 0;
    } catch (const std::exception& e) {
        return falha(erro, 1, mensagemDeErro(e));
    }
}

} // namespace zelt
