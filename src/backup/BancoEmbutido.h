#pragma once

#include <QString>

namespace zelt {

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
    // does nothing when banco is reached through a server. Returns how many were closed.
    static int liberarParaFerramenta(const QString& banco);
};

} // namespace zelt
