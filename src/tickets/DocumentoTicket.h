#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace zelt {

// Fixed values of the customer tickets.
constexpr int kProjetoTickets = 124;
constexpr int kTipoTicket = 40;
constexpr int kSituacaoNova = 1;
constexpr int kPrioridadeNormal = 2;
constexpr int kCampoEmpresa = 4;
constexpr int kCampoUsuario = 5;
constexpr int kCampoEmail = 6;
constexpr int kCampoSistema = 7;
inline const char* const kSistemaTicket = "ZELT";
inline const char* const kImagemTela = "ImgForm.jpg";

// One attachment of a ticket being written (a row of cdsAnexo).
struct AnexoEnvio
{
    QString caminho; // CAMINHO_ARQUIVO
    QString nome;    // NOME_ARQ
    QString token;   // TOKEN, empty until uploaded
};

// The issue document, members in the tracker's expected order.
struct DocumentoIssue
{
    int projeto = 0;
    int tipo = 0;
    int situacao = 0;
    int prioridade = 0;
    int atribuido = 0;
    bool atribuidoSempre = false; // internal tasks always carry it
    QString titulo;
    QString descricao;
    QList<int> observadores;
    QList<AnexoEnvio> anexos;
    QList<QPair<int, QString>> camposPersonalizados;
};

// {"issue": {...}}: numbers, then subject and description, watchers, uploads (token, the file's
// base name, its real content type) and custom fields.
QByteArray montarDocumentoIssue(const DocumentoIssue& documento);
// {"issue": {"notes": ...}} and {"issue": {"uploads": [...]}}.
QByteArray montarDocumentoNota(const QString& nota);
QByteArray montarDocumentoAnexos(const QList<AnexoEnvio>& anexos);

// The content type of a file from its name and its first bytes.
QString tipoConteudo(const QString& caminho);

// The file-name part of a path (either separator), without control characters, accents,
// characters above code 126 and spaces.
QString NomeAnexo(const QString& caminho);

// What DescricaoTicket puts together.
struct ContextoTicket
{
    QString nomeSolicitante;
    QString caminhoTela;
    QString formulario;           // component name of the owner window
    QDateTime programaModificado; // the program file's modification time
    QString versaoPrograma;       // major.minor.release
    bool comImagemTela = false;
};
// The ticket's description; lines end in CR, as the suite's tickets always have.
QString DescricaoTicket(const ContextoTicket& contexto, const QString& texto);

struct ContextoTarefa
{
    QString caminhoTela;
    QString formulario;
    QString enderecoBanco;
    QString chaveSenha;
    QString versaoFirebird;
    bool comImagemTela = false;
};
QString DescricaoTarefa(const ContextoTarefa& contexto, const QString& texto);

// The main database's address in lower case with every "localhost" replaced by the address.
QString EnderecoBanco(const QString& bancoPrincipal, const QString& ipLocal);

} // namespace zelt
