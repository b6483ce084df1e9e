/*
 * Turns a dataset of outgoing e-mails into a list of outbox lines, and writes failed addresses to
 * a file. LerLista first checks the dataset pointer and the three required field names. It then
 * resolves each named field, the attachment field only when one is named, and walks the rows from
 * the first, copying each row's values. GravarErros does not use the instance: it writes a list of
 * addresses through a save file.
 */
#include "email/TOleOutLook.h"

#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"
#include "framework/Erros.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QSaveFile>

namespace zelt {

QList<LinhaCaixaSaida> TOleOutLook::LerLista() const
{
    if (!Lista)
        throw ErroZelt(QStringLiteral("Lista de emails não informada."));
    if (CampoDestinatario.isEmpty())
        throw ErroZelt(QStringLiteral("Nome do campo \"Destinatario\" não informado."));
    if (CampoAssunto.isEmpty())
        throw ErroZelt(QStringLiteral("Nome do campo \"Assunto\" não informado."));
    if (CampoCorpo.isEmpty())
        throw ErroZelt(QStringLiteral("Nome do campo \"Corpo\" não informado."));
    // Each field is resolved once, before the walk, so a missing field fails before any row is
    // read; the error names the field's role and its name.
    const auto campo = [this](const QString& nome, const char* papel) {
        TCampo* c = Lista->FindField(nome);
        if (!c)
            throw ErroZelt(QStringLiteral("Campo %1 \"%2\" não encontrado.")
                               .arg(QString::fromUtf8(papel), nome));
        return c;
    };
    TCampo* destino = campo(CampoDestinatario, "destinatário");
    TCampo* assunto = campo(CampoAssunto, "assunto");
    TCampo* corpo = campo(CampoCorpo, "corpo");
    TCampo* anexo = CampoAnexo.isEmpty() ? nullptr : campo(CampoAnexo, "anexo");

    QList<LinhaCaixaSaida> linhas;
    // Moves the dataset's cursor, and the loop leaves it past the last row; a caller that relies
    // on the current record must reposition it afterwards.
    Lista->First();
    while (!Lista->Eof()) {
        LinhaCaixaSaida linha;
        linha.destino = destino->AsString();
        linha.assunto = assunto->AsString();
        linha.mensagem = corpo->AsString();
        if (anexo)
            for (const QString& caminho : anexo->AsString().split(u';'))
                if (!caminho.trimmed().isEmpty())
                    linha.anexos << caminho.trimmed();
        linhas << linha;
        Lista->Next();
    }
    return linhas;
}

QString TOleOutLook::GravarErros(const QStringList& enderecos)
{
    if (enderecos.isEmpty())
        return {};
    const QString caminho = QDir(pastaPrograma()).filePath(QStringLiteral("ErrosEmail.txt"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // before commit leaves any earlier ErrosEmail.txt as it was.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EArquivoError(QStringLiteral("Não foi possível gravar \"%1\": %2")
                                .arg(caminho, arquivo.errorString()));
    for (const QString& endereco : enderecos)
        arquivo.write(endereco.toUtf8() + '\n');
    if (!arquivo.commit())
        throw EArquivoError(QStringLiteral("Não foi possível gravar \"%1\": %2")
                                .arg(caminho, arquivo.errorString()));
    return caminho;
}

} // namespace zelt
