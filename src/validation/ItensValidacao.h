#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace zelt {

// The decisions behind "Validar", one function per item, free of widgets and of the database so
// that each rule can be checked on its own. All take the file name as the operator typed it.

// How one item came out: passed, or the problem line the operator reads.
struct ItemValidado
{
    bool passou = false;
    QString problema; // empty when passed
};

// Name of a drive type by its number (the numbers of TipoUnidade); "Erro" for any other number.
QString NomeTipoDrive(int tipo);

// The company part of a backup file name: what lies after the last "/" and before the first dot
// after it, less the "_ddmmyy_hhnn" stamp of the backup run, upper-cased. Empty when there is
// no "/" or no dot after it, or when nothing is left once the stamp is gone.
QString EmpresaArquivo(const QString& arquivo);

// Up to three characters after the last dot, upper-cased; empty without a dot.
QString ExtensaoArquivo(const QString& arquivo);

// The file's last modification, local time, rounded down to the even second the suite has
// always stored. Raises EArquivoError when no file has that name.
QDateTime DataArquivo(const QString& arquivo);

// True when the name designates an existing file (not a folder).
bool ArquivoExiste(const QString& arquivo);

// Media: a CD always passes; a removable disk only for the special companies; anything passes
// when the parameter read by aceitarTodasMidias (asked only when needed) is "S".
ItemValidado ValidarMidia(const QString& nomeTipoDrive, bool empresaEspecial,
                          const std::function<QString()>& aceitarTodasMidias);

// Company: the company part of the name must be the prefix the backup run gives this company.
ItemValidado ValidarEmpresa(const QString& arquivo, const QString& nomeEmpresa);

// Type: a ".fbk" of the main database (access-database backups carry "_ACESSO_").
ItemValidado ValidarTipo(const QString& arquivo);

// Freshness: newer than the last validated backup and not later than the server's clock.
ItemValidado ValidarAtualizacao(const QDateTime& dataArquivo, const QDateTime& ultimoValidado,
                                const QDateTime& dataHoraServidor);

// The warning that lists the problems found, in order.
QString TextoProblemas(const QStringList& problemas);

// A line break of the suite's messages.
inline constexpr QChar kQuebraLinha = u'\r';

} // namespace zelt
