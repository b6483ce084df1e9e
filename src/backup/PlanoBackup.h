#pragma once

#include "backup/NomesBackup.h"

#include <QList>
#include <QString>

#include <array>

namespace zelt {

// What the window knows of one database when a run starts: whether its box is checked and the
// database the tool is to open (empty: not configured).
struct EscolhaBackup
{
    bool marcado = false;
    QString caminho;
};

// One per database, indexed by int(BancoBackup).
using EscolhasBackup = std::array<EscolhaBackup, 5>;

enum class DecisaoBanco
{
    Executar,
    Desmarcado,
    NaoConfigurado,
};

// One row of a run's plan, in the run's order.
struct ItemPlanoBackup
{
    BancoBackup banco;
    QString rotulo;  // as the dialogs show it ("Xml_Nfe")
    QString caminho; // the database as the tool opens it
    QString arquivo; // the backup file: folder/prefix + infix + stamp + ".fbk"
    DecisaoBanco decisao = DecisaoBanco::Executar;
    // After a backup of this database that ran to its end, the LOG table is archived and purged.
    bool arquivaLog = false;
};

// The run: every database in the run's order (Xml NFe before Agenda), with its file name and
// whether it runs. All files share one folder, prefix and stamp.
QList<ItemPlanoBackup> planoBackup(const EscolhasBackup& selecao, const QString& pasta,
                                   const QString& prefixo, const QString& carimbo);

} // namespace zelt
