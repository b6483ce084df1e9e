/*
 * Estimates how far a gbak run has come by matching its output lines against the curve (line
 * count, elapsed ms) saved from the previous run of the same database, and keeps those curves in a
 * JSON file. Each batch of lines goes through ContagemRegistros for the table and record counts
 * and adds one point to the current curve. estado() maps the current line count onto the previous
 * curve's time. terminar adds the end point, and curva() thins the curve for
 * HistoricoProgresso::gravar. The next run's constructor receives that curve through
 * HistoricoProgresso::ler.
 */
#include "backup/EstimativaProgresso.h"

#include "platform/ArquivoSeguro.h"
#include "platform/PastaPrograma.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace zelt {

void ContagemRegistros::linha(const QString& linha)
{
    static const QRegularExpression tabela(QStringLiteral("(writing|restoring) data for table "));
    static const QRegularExpression contagem(
        QStringLiteral("^gbak:\\s*(\\d+) records (written|restored)"));
    // A table header closes the table before it, moving its last count into registros. Count lines
    // are assigned, not added, so several counts for one table are never summed.
    if (tabela.match(linha).hasMatch()) {
        registros += registrosTabelaAtual;
        registrosTabelaAtual = 0;
        ++tabelas;
        return;
    }
    const QRegularExpressionMatch m = contagem.match(linha);
    if (m.hasMatch())
        registrosTabelaAtual = m.captured(1).toLongLong();
}

EstimativaProgresso::EstimativaProgresso(Curva anterior) : m_anterior(std::move(anterior))
{
    // A previous curve needs at least two points and a positive end time; otherwise it is dropped
    // and temAnterior() stays false.
    if (m_anterior.size() >= 2 && m_anterior.last().second > 0)
        m_totalAnterior = m_anterior.last().second;
    else
        m_anterior.clear();
    m_atual.append({0, 0});
}

void EstimativaProgresso::linhas(const QString& texto, qint64 msDecorridos)
{
    // Blank pieces are skipped, so only non-empty lines are counted; one call adds one point
    // however many lines texto holds.
    for (const QString& linha : texto.split(u'\n', Qt::SkipEmptyParts)) {
        m_contagem.linha(linha);
        ++m_linhas;
    }
    m_msUltimaLinha = msDecorridos;
    m_atual.append({m_linhas, msDecorridos});
}

void EstimativaProgresso::terminar(qint64 msDecorridos)
{
    // The end point sits one line past the last line, so a later run at its last line still has
    // the previous run's final stretch ahead of it.
    m_atual.append({m_linhas + 1, msDecorridos});
}

double EstimativaProgresso::anteriorEm(double linha) const
{
    if (m_anterior.isEmpty())
        return 0;
    const auto depois = std::lower_bound(
        m_anterior.cbegin(), m_anterior.cend(), linha,
        [](const QPair<qint64, qint64>& ponto, double n) { return double(ponto.first) < n; });
    if (depois == m_anterior.cend())
        return double(m_totalAnterior);
    if (depois == m_anterior.cbegin())
        return double(depois->second);
    const auto antes = depois - 1;
    const double trecho = double(depois->first - antes->first);
    // Two points on the same line number give antes's time.
    const double fracao = trecho > 0 ? (linha - double(antes->first)) / trecho : 0;
    return double(antes->second) + fracao * double(depois->second - antes->second);
}

EstimativaProgresso::Estado EstimativaProgresso::estado(qint64 msDecorridos) const
{
    Estado e;
    e.decorridoMs = msDecorridos;
    e.registros = m_contagem.total();
    if (!temAnterior())
        return e;
    // Where the previous run was at this line, plus the time since the line came, up to when the
    // previous run's output went on (its next point in time: lines that came in one piece share
    // it): a long table between two lines still moves the bar.
    const double aqui = anteriorEm(double(m_linhas));
    // This finds the first point strictly later than aqui, which caps how far the silence since
    // the last line can advance.
    const auto seguinte = std::upper_bound(
        m_anterior.cbegin(), m_anterior.cend(), aqui,
        [](double ms, const QPair<qint64, qint64>& ponto) { return ms < double(ponto.second); });
    const double proxima =
        seguinte == m_anterior.cend() ? double(m_totalAnterior) : double(seguinte->second);
    // The silence since the last line counts at this run's pace so far. Its first moments are
    // mostly the tool starting and attaching, whose delays say nothing of the rest: the pace
    // starts from the previous run's (1) and this run's own weighs in as it goes on.
    const double peso = kPesoRitmoAnterior * double(m_totalAnterior);
    // Example: a previous total of 60000 gives peso 6000; last line at 9000 ms where the previous
    // run was at 3000 gives (15000)/(9000), about 1.67, so silence advances at about 0.6 speed.
    // With no line yet the pace is 1.
    const double ritmoAteAqui =
        m_msUltimaLinha > 0
            ? std::clamp((double(m_msUltimaLinha) + peso) / (aqui + peso), 0.25, 4.0)
            : 1.0;
    const double desdeLinha =
        double(std::max<qint64>(0, msDecorridos - m_msUltimaLinha)) / ritmoAteAqui;
    const double feito =
        std::min(aqui + std::min(desdeLinha, proxima - aqui), double(m_totalAnterior));
    // Kept at or below 99, so 100% never shows while the tool still runs.
    e.percentual = std::clamp(int(100.0 * feito / double(m_totalAnterior)), 0, 99);
    // This run's pace against the previous one's.
    const double ritmo = feito > 0 ? double(msDecorridos) / feito : 1.0;
    e.restanteMs = qint64(std::max(0.0, (double(m_totalAnterior) - feito) * ritmo));
    return e;
}

EstimativaProgresso::Curva EstimativaProgresso::curva() const
{
    if (m_atual.size() <= kPontosGuardados)
        return m_atual;
    Curva fina;
    // Example: 1000 points give passo 999/399, about 2.5, taking indices 0, 2, 5, …; the true end
    // point is always appended.
    const double passo = double(m_atual.size() - 1) / double(kPontosGuardados - 1);
    for (int i = 0; i < kPontosGuardados - 1; ++i)
        fina.append(m_atual[qsizetype(i * passo)]);
    fina.append(m_atual.last());
    return fina;
}

QString EstimativaProgresso::texto(const Estado& estado)
{
    const auto relogio = [](qint64 ms) {
        const qint64 s = ms / 1000;
        // An hour or more shows h:mm:ss, otherwise mm:ss.
        return s >= 3600 ? QStringLiteral("%1:%2:%3")
                               .arg(s / 3600)
                               .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                               .arg(s % 60, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("%1:%2")
                               .arg(s / 60, 2, 10, QLatin1Char('0'))
                               .arg(s % 60, 2, 10, QLatin1Char('0'));
    };
    QString t = QStringLiteral("Tempo decorrido: ") + relogio(estado.decorridoMs);
    if (estado.restanteMs >= 0)
        t += QStringLiteral(" / restante: ") + relogio(estado.restanteMs);
    if (estado.percentual >= 0)
        t += QStringLiteral(" (%1%)").arg(estado.percentual);
    t += QStringLiteral(" - %1 registros")
             .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(estado.registros));
    return t;
}

QString HistoricoProgresso::arquivoPadrao()
{
    return arquivoNaPastaPrograma(kNomeArquivo);
}

namespace {

QJsonObject lerTudo(const QString& arquivo)
{
    QFile f(arquivo);
    // A missing, unreadable or oversized file, like text that is not a JSON object, yields an
    // empty object.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4 * 1024 * 1024)
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

EstimativaProgresso::Curva HistoricoProgresso::ler(const QString& arquivo, const QString& chave)
{
    EstimativaProgresso::Curva curva;
    const QJsonArray pontos = lerTudo(arquivo).value(chave).toArray();
    qint64 linhaAnterior = -1;
    for (const QJsonValue& valor : pontos) {
        const QJsonArray ponto = valor.toArray();
        // Missing or non-numeric entries read as -1, so a bad point rejects the whole curve.
        const qint64 linha = qint64(ponto.at(0).toDouble(-1));
        const qint64 ms = qint64(ponto.at(1).toDouble(-1));
        if (ponto.size() != 2 || linha < linhaAnterior || ms < 0)
            return {}; // not a curve this program wrote
        curva.append({linha, ms});
        linhaAnterior = linha;
    }
    return curva;
}

QString HistoricoProgresso::gravar(const QString& arquivo, const QString& chave,
                                   const EstimativaProgresso::Curva& curva)
{
    // The other keys are read first so they are written back unchanged; if the file could not be
    // read, only this key is written.
    QJsonObject tudo = lerTudo(arquivo);
    QJsonArray pontos;
    for (const auto& ponto : curva)
        pontos.append(QJsonArray{double(ponto.first), double(ponto.second)});
    tudo.insert(chave, pontos);
    const QByteArray dados = QJsonDocument(tudo).toJson(QJsonDocument::Compact);
    const int erro = gravarArquivoInteiro(arquivo, dados, true);
    return erro != 0 ? motivoFalhaArquivo(erro) : QString();
}

} // namespace zelt
