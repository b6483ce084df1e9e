/*
 * Finds one database's backup files in a folder, reading each file's stamp from its name and
 * whether a matching verification record vouches for it. It then picks which files to delete so
 * that the newest manter verified ones survive. aplicar runs that pair, arquivosDoBanco then
 * aRemover, for each database from bancosNaOrdemDaExecucao, deleting each chosen file and then its
 * record. The helpers keep no state between calls.
 */
#include "backup/RetencaoBackups.h"

#include "backup/NomesBackup.h"
#include "backup/RegistroVerificacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace zelt {

QList<RetencaoBackups::Arquivo> RetencaoBackups::arquivosDoBanco(const QString& pasta,
                                                                 const QString& prefixo,
                                                                 const QString& infixo)
{
    // Prefix and infix are escaped, so characters in a company name match literally; only prefixo
    // + infixo + "ddMMyy_HHmm" + ".fbk" matches, nothing before or after.
    const QRegularExpression padrao(QStringLiteral("^") +
                                    QRegularExpression::escape(prefixo + infixo) +
                                    QStringLiteral("(\\d{6}_\\d{4})\\.fbk$"));
    QList<Arquivo> arquivos;
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = padrao.match(nome);
        if (!m.hasMatch())
            continue;
        Arquivo arquivo;
        arquivo.nome = nome;
        // "ddmmyy_hhnn"; two-digit years are of this century.
        arquivo.carimbo = QDateTime::fromString(m.captured(1), QStringLiteral("ddMMyy_HHmm"));
        // A two-digit year parses into the 1900s, so "24" reads as 1924 and adding 100 years gives
        // 2024.
        if (arquivo.carimbo.isValid() && arquivo.carimbo.date().year() < 2000)
            arquivo.carimbo = arquivo.carimbo.addYears(100);
        // A stamp that is no real date, such as day 32, leaves the file out entirely, so retention
        // never deletes it.
        if (!arquivo.carimbo.isValid())
            continue;
        const QString caminho = dir.filePath(nome);
        RegistroVerificacao registro;
        try {
            // It counts as verified only when the record reads, says verified and holds the file's
            // current size; a file rewritten since its record no longer counts.
            arquivo.verificado = RegistroVerificacao::ler(caminho, registro) &&
                                 registro.verificado &&
                                 registro.tamanho == QFileInfo(caminho).size();
        } catch (const std::exception&) {
            arquivo.verificado = false; // an unreadable record proves nothing
        }
        arquivos.append(arquivo);
    }
    return arquivos;
}

QStringList RetencaoBackups::aRemover(QList<Arquivo> arquivos, int manter)
{
    if (manter <= 0)
        return {};
    // Newest first. Equal stamps fall back to the name, descending, so the order does not depend
    // on the listing.
    std::sort(arquivos.begin(), arquivos.end(), [](const Arquivo& a, const Arquivo& b) {
        return a.carimbo != b.carimbo ? a.carimbo > b.carimbo : a.nome > b.nome;
    });
    int verificados = 0;
    qsizetype corte = -1; // index of the oldest verified backup kept
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        // Counting stops at the manter-th verified file. E.g. manter 2 over [unverified, verified,
        // unverified, verified, verified] gives corte 3, and only index 4 goes.
        if (arquivos[i].verificado && ++verificados == manter) {
            corte = i;
            break;
        }
    }
    if (corte < 0) // fewer verified backups than asked for: nothing is old enough to go
        return {};
    QStringList remover;
    // Everything after the cut goes, verified or not.
    for (qsizetype i = corte + 1; i < arquivos.size(); ++i)
        remover << arquivos[i].nome;
    return remover;
}

QStringList RetencaoBackups::aplicar(const QString& pasta, const QString& prefixo, int manter,
                                     QStringList* falhas)
{
    QStringList removidos;
    // Zero or negative turns retention off for every database.
    if (manter <= 0)
        return removidos;
    const QDir dir(pasta);
    for (const DescricaoBancoBackup& banco : bancosNaOrdemDaExecucao()) {
        for (const QString& nome :
             aRemover(arquivosDoBanco(pasta, prefixo, QString::fromLatin1(banco.infixo)), manter)) {
            const QString caminho = dir.filePath(nome);
            // The record is removed only after its backup was; a record that fails to go is not
            // reported.
            if (QFile::remove(caminho)) {
                QFile::remove(RegistroVerificacao::arquivoDe(caminho));
                removidos << nome;
            } else if (falhas) {
                *falhas << nome;
            }
        }
    }
    return removidos;
}

} // namespace zelt
