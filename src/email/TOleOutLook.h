#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelt {

class TNvClientDataSet;

// One e-mail of the outbox.
struct LinhaCaixaSaida
{
    QString destino;
    QString assunto;
    QString mensagem; // HTML
    QStringList anexos;
};

// The desktop mail's outbox: a dataset with one row per e-mail and the names of its fields. The
// rows are read here, on the window's thread; sending them is the send worker's (EnvioEmails),
// through the system's mail interface.
class TOleOutLook
{
public:
    TNvClientDataSet* Lista = nullptr;
    QString CampoDestinatario;
    QString CampoAssunto;
    QString CampoCorpo;
    QString CampoAnexo; // may be empty: no attachments

    // The rows from the first, after the checks of the dataset and its field names (each a
    // clear error: "Lista de emails não informada.", "Campo assunto \"X\" não encontrado." ...).
    // Attachments are the ";"-separated paths of the attachment field, blanks dropped.
    QList<LinhaCaixaSaida> LerLista() const;

    // Writes the addresses that failed, one a line, to ErrosEmail.txt in the program's folder,
    // replacing an earlier file; returns its path. Nothing is written for an empty list.
    static QString GravarErros(const QStringList& enderecos);
};

} // namespace zelt
