#pragma once

#include <QString>
#include <QStringList>

namespace zelt {

// Values that must not live in the source: database passwords, the support user's daily-code key,
// the path scrambling triple and the two special customer names. They are read from Segredos.ini
// in the program folder (readable by its owner only) each time they are needed, and never
// logged or shown.
class Segredos
{
public:
    static QString caminhoArquivo();

    static QString valor(const QString& secao, const QString& chave, const QString& padrao = {});

    // Password of the built-in table selected by [Banco] CHAVE: "1" to "8"; anything else empty.
    static QString senhaBanco(const QString& chaveSenha);

    // The fixed key text of the support user's daily code.
    static QString chaveCodigoDiario();

    struct Embaralhamento
    {
        int chaveInicial = 0;
        int multiplicador = 0;
        int soma = 0;
    };
    // The triple of the path scrambler; raises ESistemaError when it is not configured.
    static Embaralhamento embaralhamento();

    // The two customer names for which validation behaves specially.
    static QStringList empresasEspeciais();
};

} // namespace zelt
