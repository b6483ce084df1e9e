/*
 * Builds the names of a backup run's files from a fixed table of the five databases, a company
 * prefix and a stamp of the server time. Each name is folder plus prefix plus the database's infix
 * plus the stamp plus an extension.
 */
#include "backup/NomesBackup.h"

#include <QDir>

namespace zelt {

const std::array<DescricaoBancoBackup, 5>& bancosNaOrdemDaExecucao()
{
    // Built once, on the first call; its order is the run's order. Principal's infix "_" gives,
    // for prefix "ACME", the name "ACME_<stamp>.fbk".
    static const std::array<DescricaoBancoBackup, 5> bancos{{
        {BancoBackup::Principal, "_", "Principal"},
        {BancoBackup::Acesso, "_ACESSO_", "Usuários"},
        {BancoBackup::Catalogo, "_CATALOGO_", "Catálogo"},
        {BancoBackup::Xml, "_XML_NFE_", "Xml_Nfe"},
        {BancoBackup::Agenda, "_AGENDA_", "Agenda"},
    }};
    return bancos;
}

const DescricaoBancoBackup& descricaoBanco(BancoBackup banco)
{
    for (const DescricaoBancoBackup& descricao : bancosNaOrdemDaExecucao())
        if (descricao.banco == banco)
            return descricao;
    // Every enumerator is in the table, so this is reached only by a value outside the enum, which
    // gets Principal's description.
    return bancosNaOrdemDaExecucao().front();
}

QString prefixoArquivo(const QString& nomeEmpresa)
{
    // For "Acme S/A Ind." the steps give "ACME S/A IND.", then "ACMES/AIND.", then "ACMES-AIND."
    // and finally "ACMES-AIND-".
    QString prefixo = nomeEmpresa.toUpper();
    prefixo.remove(u' ');
    prefixo.replace(u'/', u'-');
    // A dot ("Acme Ind. Ltda") would leave the name with two extensions, which the
    // validation's company check cannot read back.
    prefixo.replace(u'.', u'-');
    return prefixo;
}

QString carimboArquivo(const QDateTime& dataHoraServidor)
{
    // Two digits each for day, month and year, then hour on the 24-hour clock and minutes.
    return dataHoraServidor.toString(QStringLiteral("ddMMyy_HHmm"));
}

QString nomeArquivoBackup(const QString& pasta, const QString& prefixo, BancoBackup banco,
                          const QString& carimbo)
{
    // For folder "/bkp", prefix "ACME" and the Xml database this yields
    // "/bkp/ACME_XML_NFE_<stamp>.fbk".
    return QDir(pasta).filePath(prefixo + QString::fromUtf8(descricaoBanco(banco).infixo) +
                                carimbo + QStringLiteral(".fbk"));
}

QString nomeArquivoLog(const QString& pasta, const QString& prefixo, const QString& carimbo)
{
    return QDir(pasta).filePath(prefixo + QStringLiteral("_TAB_LOG_") + carimbo +
                                QStringLiteral(".CDS"));
}

QString tipoDoRotulo(const QString& rotulo)
{
    // An empty label gives an empty type; "Usuários" gives "U".
    return rotulo.left(1);
}

} // namespace zelt
