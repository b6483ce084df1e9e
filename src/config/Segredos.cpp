/*
 * Reads secret values from Segredos.ini in the program folder, opening the file again on every
 * call so nothing is kept in memory between uses. A missing file behaves as an empty one, so every
 * read gives its default.
 */
#include "config/Segredos.h"

#include "config/ArquivoIni.h"
#include "framework/Erros.h"
#include "platform/PastaPrograma.h"

namespace zelt {

QString Segredos::caminhoArquivo()
{
    return arquivoNaPastaPrograma(QStringLiteral("Segredos.ini"));
}

QString Segredos::valor(const QString& secao, const QString& chave, const QString& padrao)
{
    // A one-off read: padrao comes back when the file, the section or the key is missing.
    return ArquivoIni(caminhoArquivo()).lerTexto(secao, chave, padrao);
}

QString Segredos::senhaBanco(const QString& chaveSenha)
{
    // Only these exact texts select a password: "01" or " 1" give an empty result, and "3" reads
    // [Banco] SENHA3.
    static const QStringList validas{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                     QStringLiteral("7"), QStringLiteral("8")};
    if (!validas.contains(chaveSenha))
        return {};
    return valor(QStringLiteral("Banco"), QStringLiteral("SENHA") + chaveSenha);
}

QString Segredos::chaveCodigoDiario()
{
    return valor(QStringLiteral("Suporte"), QStringLiteral("CHAVE_CODIGO_DIARIO"));
}

Segredos::Embaralhamento Segredos::embaralhamento()
{
    const ArquivoIni ini(caminhoArquivo());
    const QString secao = QStringLiteral("Embaralhamento");
    Embaralhamento tripla;
    tripla.chaveInicial = ini.lerInteiro(secao, QStringLiteral("CHAVE_INICIAL"), 0);
    tripla.multiplicador = ini.lerInteiro(secao, QStringLiteral("MULTIPLICADOR"), 0);
    tripla.soma = ini.lerInteiro(secao, QStringLiteral("SOMA"), 0);
    // Missing, zero or negative values are refused, so no caller gets a triple that was never set.
    if (tripla.chaveInicial <= 0 || tripla.multiplicador <= 0 || tripla.soma <= 0)
        throw ESistemaError(
            QStringLiteral("As chaves de embaralhamento não estão configuradas em %1.")
                .arg(caminhoArquivo()));
    return tripla;
}

QStringList Segredos::empresasEspeciais()
{
    const ArquivoIni ini(caminhoArquivo());
    QStringList nomes;
    // Empty or missing entries are skipped, so the list holds zero, one or two names.
    for (const char* chave : {"EMPRESA1", "EMPRESA2"}) {
        const QString nome = ini.lerTexto(QStringLiteral("EmpresasEspeciais"),
                                          QString::fromLatin1(chave), QString());
        if (!nome.isEmpty())
            nomes << nome;
    }
    return nomes;
}

} // namespace zelt
