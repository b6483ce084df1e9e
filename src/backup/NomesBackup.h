#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace zelt {

// The five databases a backup run covers.
enum class BancoBackup
{
    Principal,
    Acesso,
    Catalogo,
    Xml,
    Agenda,
};

// What names the files of one database and what the operator reads about it.
struct DescricaoBancoBackup
{
    BancoBackup banco;
    const char* infixo; // between the prefix and the stamp of the file name
    const char* rotulo; // UTF-8; shown in messages, its first letter is the LOG_BACKUP type
};

// The databases in the order a run backs them up (Xml NFe before Agenda, unlike the screen).
const std::array<DescricaoBancoBackup, 5>& bancosNaOrdemDaExecucao();
const DescricaoBancoBackup& descricaoBanco(BancoBackup banco);

// The company part of every file name of a run: the company name upper-cased with its blanks
// removed. A "/" (common in "S/A") would turn the name into a path and a "." would read as an
// extension, so both become "-".
QString prefixoArquivo(const QString& nomeEmpresa);

// The server time of a run as the file names carry it: "ddmmyy_hhnn".
QString carimboArquivo(const QDateTime& dataHoraServidor);

// folder/prefix + infix + stamp + ".fbk"
QString nomeArquivoBackup(const QString& pasta, const QString& prefixo, BancoBackup banco,
                          const QString& carimbo);

// folder/prefix + "_TAB_LOG_" + stamp + ".CDS"
QString nomeArquivoLog(const QString& pasta, const QString& prefixo, const QString& carimbo);

// The LOG_BACKUP type of a label: its first letter.
QString tipoDoRotulo(const QString& rotulo);

} // namespace zelt
