/*
 * Checks one backup file at a time, one rule per function, and each rule works only from the
 * values it is given. ValidarMidia, ValidarEmpresa, ValidarTipo and ValidarAtualizacao each return
 * an ItemValidado: either passed, or failed with a line starting "- ". The caller collects the
 * failed lines and TextoProblemas turns them into one warning. EmpresaArquivo, ExtensaoArquivo and
 * DataArquivo pull the company, extension and date out of the name and the file, and the rules
 * compare those against the system's values.
 */
#include "validation/ItensValidacao.h"

#include "backup/NomesBackup.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"
#include "platform/TipoUnidade.h"

#include <QFileInfo>

namespace zelt {

namespace {

// "_ddmmyy_hhnn" at the end of every backup file name before its extension.
constexpr qsizetype kTamanhoCarimbo = 12;

} // namespace

// Media are compared by these names rather than by number, so ValidarMidia depends on the texts
// for 2 (removable) and 5 (CD-ROM) staying as they are. Negative numbers and numbers above 6 fall
// to "Erro".
QString NomeTipoDrive(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("Tipo indeterminado");
    case 1:
        return QStringLiteral("Drive não existe");
    case 2:
        return QStringLiteral("Disco removível");
    case 3:
        return QStringLiteral("Disco Fixo");
    case 4:
        return QStringLiteral("Unidade de rede");
    case 5:
        return QStringLiteral("CD-ROM");
    case 6:
        return QStringLiteral("RAM Disk");
    default:
        return QStringLiteral("Erro");
    }
}

QString EmpresaArquivo(const QString& arquivo)
{
    // Only "/" counts as a folder separator here. A name with no "/" has no company part and
    // yields an empty string.
    const qsizetype barra = arquivo.lastIndexOf(u'/');
    if (barra < 0)
        return {};
    // The first dot after the last "/" is used, so in "acme_ddmmyy_hhnn.x.fbk" the part ends
    // before ".x".
    const qsizetype ponto = arquivo.indexOf(u'.', barra + 1);
    if (ponto < 0)
        return {};
    const QString parte = arquivo.mid(barra + 1, ponto - barra - 1);
    // Example: "/bkp/acme_ddmmyy_hhnn.fbk" gives the part "acme_ddmmyy_hhnn", 16 characters.
    // Dropping the 12 stamp characters leaves "acme", returned as "ACME". A part of 12 characters
    // or fewer is only stamp, so the result is empty.
    if (parte.size() <= kTamanhoCarimbo)
        return {};
    return parte.left(parte.size() - kTamanhoCarimbo).toUpper();
}

QString ExtensaoArquivo(const QString& arquivo)
{
    const qsizetype ponto = arquivo.lastIndexOf(u'.');
    if (ponto < 0)
        return {};
    // Keeps at most three characters, so "b.fbk2" gives "FBK" and "b.fb" gives "FB".
    return arquivo.mid(ponto + 1, 3).toUpper();
}

bool ArquivoExiste(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    // An empty name is refused before QFileInfo's answer counts, and folders do not count as
    // files.
    return !arquivo.isEmpty() && info.exists() && !info.isDir();
}

QDateTime DataArquivo(const QString& arquivo)
{
    if (!ArquivoExiste(arquivo))
        throw EArquivoError(QStringLiteral("Arquivo não encontrado: %1").arg(arquivo));
    const QDateTime modificacao =
        QFileInfo(arquivo).fileTime(QFileDevice::FileModificationTime).toLocalTime();
    const QTime hora = modificacao.time();
    // Clearing the lowest bit of the seconds rounds down to an even second, and the milliseconds
    // are dropped. For example 10:05:37.800 becomes 10:05:36 and 10:05:36.200 becomes 10:05:36.
    return QDateTime(modificacao.date(), QTime(hora.hour(), hora.minute(), hora.second() & ~1));
}

ItemValidado ValidarMidia(const QString& nomeTipoDrive, bool empresaEspecial,
                          const std::function<QString()>& aceitarTodasMidias)
{
    // A CD-ROM passes for every company. A removable disk passes only when empresaEspecial is
    // true. Any other type, fixed disk included, falls through.
    if ((empresaEspecial && nomeTipoDrive == NomeTipoDrive(int(TipoUnidade::Removivel))) ||
        nomeTipoDrive == NomeTipoDrive(int(TipoUnidade::CdRom)))
        return {true, {}};
    // Because of short-circuiting, the parameter is read only when the drive type alone did not
    // pass. Only an exact "S" accepts every medium.
    if (aceitarTodasMidias && aceitarTodasMidias() == QStringLiteral("S"))
        return {true, {}};
    const QString exigidas = empresaEspecial
                                 ? QStringLiteral("PEN DRIVE,CD-R,CD-RW, DVD-R ou DVD-RW")
                                 : QStringLiteral("CD-R,CD-RW, DVD-R ou DVD-RW");
    return {false, QStringLiteral("- Mídia utilizada (%1) não atende as exigências. A Mídia deve "
                                  "ser %2.")
                       .arg(nomeTipoDrive, exigidas)};
}

ItemValidado ValidarEmpresa(const QString& arquivo, const QString& nomeEmpresa)
{
    const QString empresa = EmpresaArquivo(arquivo);
    // Both sides are compared exactly. A name with no "/" yields an empty company and passes only
    // if the prefix is empty too.
    if (empresa == prefixoArquivo(nomeEmpresa))
        return {true, {}};
    return {false,
            QStringLiteral("- Backup de Dados da Empresa (%1) diverge da Empresa Atual no sistema "
                           "(%2).")
                .arg(empresa, nomeEmpresa)};
}

ItemValidado ValidarTipo(const QString& arquivo)
{
    const QString extensao = ExtensaoArquivo(arquivo);
    if (extensao != QStringLiteral("FBK"))
        return {false, QStringLiteral("- Tipo de Arquivo (%1) diverge do Tipo de Arquivo de "
                                      "Backup (FBK).")
                           .arg(extensao)};
    // This is checked only after the extension is FBK. The whole name is upper-cased, so
    // "_acesso_" anywhere, folders included, also fails.
    if (arquivo.toUpper().contains(QStringLiteral("_ACESSO_")))
        return {false, QStringLiteral("- Arquivo de Backup do Banco de Dados (ACESSO) diverge do "
                                      "Banco de Dados necessário (PRINCIPAL).")};
    return {true, {}};
}

ItemValidado ValidarAtualizacao(const QDateTime& dataArquivo, const QDateTime& ultimoValidado,
                                const QDateTime& dataHoraServidor)
{
    const bool noFuturo = dataArquivo > dataHoraServidor;
    // Three outcomes. A file newer than the last validation and not after the server clock passes.
    // Otherwise, a date in the future reports against the server time, even when it is also older
    // than the last validation. Example: last validated 10:00, server 12:00. A file at 11:00
    // passes, one at 09:00 gets the ANTERIOR/IGUAL line, and one at 13:00 gets the SUPERIOR line.
    if (ultimoValidado < dataArquivo && !noFuturo)
        return {true, {}};
    if (!noFuturo)
        return {false, QStringLiteral("- Backup Atual (%1) é ANTERIOR/IGUAL ao Último Backup "
                                      "validado (%2).")
                           .arg(formatarDataHora(dataArquivo), formatarDataHora(ultimoValidado))};
    return {false,
            QStringLiteral("- A data do Backup Atual (%1) é SUPERIOR a Data do Servidor (%2).")
                .arg(formatarDataHora(dataArquivo), formatarDataHora(dataHoraServidor))};
}

QString TextoProblemas(const QStringList& problemas)
{
    // Every line is followed by two kQuebraLinha, leaving a blank line between problems. Each
    // problem is also indented by one space.
    const QString paragrafo = QString(2, kQuebraLinha);
    QString texto =
        QStringLiteral("VALIDAÇÃO NÃO EFETUADA. Problema(s) Encontrado(s):") + paragrafo;
    for (const QString& problema : problemas)
        texto += u' ' + problema + paragrafo;
    return texto;
}

} // namespace zelt
