#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelt {

// Keeps the destination folder from filling up: for each database of this company it keeps the
// newest N verified backups and removes the older backups of the same database. Only names of
// this company's prefix and of that database's infix count (another company's files in the same
// folder are never touched), a file newer than the oldest kept verified backup stays whether
// verified or not, and while there are fewer than N verified backups nothing goes (so the only
// verified one never does). A backup's verification
// record goes with it.
class RetencaoBackups
{
public:
    struct Arquivo
    {
        QString nome;      // file name in the folder
        QDateTime carimbo; // the run's stamp in the name
        bool verificado = false;
    };

    // The files of one database (prefix + infix + "ddmmyy_hhnn" + ".fbk") in pasta.
    static QList<Arquivo> arquivosDoBanco(const QString& pasta, const QString& prefixo,
                                          const QString& infixo);
    // Which of them go when manter verified ones are kept (manter <= 0: none).
    static QStringList aRemover(QList<Arquivo> arquivos, int manter);
    // Applies the rule to every database of prefixo in pasta. Returns the names removed; a file
    // that cannot be removed is reported in falhas.
    static QStringList aplicar(const QString& pasta, const QString& prefixo, int manter,
                               QStringList* falhas = nullptr);
};

} // namespace zelt
