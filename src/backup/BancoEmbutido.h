#pragma once

#include <QString>
#include <QStringList>

namespace zelt {

class TCRSQLConnection;

// A database named by a plain file path is opened by the embedded engine, which holds the file
// for its own process alone: the backup tool, another process, could not open it while this
// program is attached to it. So before the tool runs, every connection of the process to that
// same file (the session's, and the access module's to the access database) is closed; they
// open again by themselves on their next use.
class BancoEmbutido
{
public:
    // No host part: "/dados/PRINCIPAL.FDB" or "PRINCIPAL.FDB", not "servidor:/dados/..." or
    // "inet://...".
    static bool ehCaminhoEmbutido(const QString& banco);
    // Whether two plain paths name the same file (through links and "..").
    static bool mesmoArquivo(const QString& a, const QString& b);
    // Closes every open connection of this thread whose database is the file banco names;
    // does nothing when banco is reached through a server. Returns how many were closed. The
    // database itself is closed by a worker's connection, off the calling (window's) thread;
    // the file is free when this returns.
    static int liberarParaFerramenta(const QString& banco);

    // Opens conexao, a connection of the calling (window's) thread, after the file was let go for
    // the tool. With no attachment left, the engine unloads and the database closes, and
    // opening again costs the window's thread tens of milliseconds: loading the engine, opening
    // the file, reading the tables' definitions for the first statements. So a worker first
    // opens a connection of its own with the same settings and runs the statements given, and
    // holds it while conexao opens (and finds all that done); then it lets it go. Nothing of
    // the worker's stays attached. A worker that fails changes nothing: conexao's own opening
    // reports the error as before. A connection already open, or to a server, just opens.
    static void abrirSemTravarAJanela(TCRSQLConnection& conexao,
                                      const QStringList& instrucoesIniciais);
};

} // namespace zelt
