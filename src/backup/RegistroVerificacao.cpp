/*
 * Stores a restore verification record as indented JSON beside its backup and reads it back, and
 * computes a file's SHA-256 through OpenSSL's EVP interface. paraJson and deJson are the inverse
 * pair. deJson insists only on the fields that identify a record (a numeric size, 64 lower-case
 * hex digits, a known result word) and takes the others as they come, with absent ones read as
 * zero or empty. gravar and ler both derive the record's name through arquivoDe, so they always
 * agree on where it lives.
 */
#include "backup/RegistroVerificacao.h"

#include "framework/Erros.h"
#include "platform/ArquivoSeguro.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace zelt {

namespace {

const char* textoResultado(bool verificado)
{
    return verificado ? "verificado" : "falhou";
}

} // namespace

QByteArray RegistroVerificacao::paraJson() const
{
    QJsonObject objeto;
    // JSON numbers are doubles, so 64-bit counts go in as double; they stay exact up to 2^53.
    objeto.insert(QStringLiteral("tamanho"), double(tamanho));
    objeto.insert(QStringLiteral("sha256"), sha256);
    objeto.insert(QStringLiteral("versao_gbak"), versaoGbak);
    objeto.insert(QStringLiteral("versao_servidor"), versaoServidor);
    objeto.insert(QStringLiteral("inicio"), inicio.toString(Qt::ISODateWithMs));
    objeto.insert(QStringLiteral("duracao_restauracao_ms"), double(msRestauracao));
    objeto.insert(QStringLiteral("duracao_validacao_ms"), double(msValidacao));
    objeto.insert(QStringLiteral("tabelas"), tabelas);
    objeto.insert(QStringLiteral("registros"), double(registros));
    // Written as a word rather than a boolean so that deJson can refuse any other value.
    objeto.insert(QStringLiteral("resultado"), QString::fromLatin1(textoResultado(verificado)));
    // Left out when empty; deJson reads an absent motivo as empty, so the round trip matches.
    if (!motivo.isEmpty())
        objeto.insert(QStringLiteral("motivo"), motivo);
    return QJsonDocument(objeto).toJson(QJsonDocument::Indented);
}

RegistroVerificacao RegistroVerificacao::deJson(const QByteArray& json)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(json, &erro);
    // object() of a document that is not an object is an empty object, so these reads are harmless
    // before the check below rejects it.
    const QJsonObject o = documento.object();
    const QString resultado = o.value(QStringLiteral("resultado")).toString();
    const QString sha = o.value(QStringLiteral("sha256")).toString();
    // Compiled once; upper-case hex fails the match, as does any length other than 64.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (erro.error != QJsonParseError::NoError || !documento.isObject() ||
        !o.value(QStringLiteral("tamanho")).isDouble() || !hex.match(sha).hasMatch() ||
        (resultado != QLatin1String("verificado") && resultado != QLatin1String("falhou")))
        throw EArquivoError(
            QStringLiteral("O registro de verificação não está no formato esperado."));
    RegistroVerificacao r;
    r.tamanho = qint64(o.value(QStringLiteral("tamanho")).toDouble());
    r.sha256 = sha;
    r.versaoGbak = o.value(QStringLiteral("versao_gbak")).toString();
    r.versaoServidor = o.value(QStringLiteral("versao_servidor")).toString();
    // A missing or unreadable "inicio" gives an invalid QDateTime, not an error.
    r.inicio =
        QDateTime::fromString(o.value(QStringLiteral("inicio")).toString(), Qt::ISODateWithMs);
    r.msRestauracao = qint64(o.value(QStringLiteral("duracao_restauracao_ms")).toDouble());
    r.msValidacao = qint64(o.value(QStringLiteral("duracao_validacao_ms")).toDouble());
    r.tabelas = o.value(QStringLiteral("tabelas")).toInt();
    r.registros = qint64(o.value(QStringLiteral("registros")).toDouble());
    r.verificado = resultado == QLatin1String("verificado");
    r.motivo = o.value(QStringLiteral("motivo")).toString();
    return r;
}

void RegistroVerificacao::gravar(const QString& backup) const
{
    const QString destino = arquivoDe(backup);
    const QByteArray dados = paraJson();
    const int erro = gravarArquivoInteiro(destino, dados, true);
    // A non-zero result is the failure's code, which motivoFalhaArquivo turns into the text of the
    // message.
    if (erro != 0) {
        throw EArquivoError(QStringLiteral("Não foi possível gravar o registro de verificação "
                                           "%1 (%2).")
                                .arg(destino, motivoFalhaArquivo(erro)));
    }
}

bool RegistroVerificacao::ler(const QString& backup, RegistroVerificacao& registro)
{
    QFile arquivo(arquivoDe(backup));
    // No record is not an error: false, and registro is left as it was.
    if (!arquivo.exists())
        return false;
    // A record is a few hundred bytes; anything far larger is not one.
    if (!arquivo.open(QIODevice::ReadOnly) || arquivo.size() > 64 * 1024)
        throw EArquivoError(QStringLiteral("Não foi possível ler o registro de verificação %1.")
                                .arg(arquivo.fileName()));
    // When deJson throws, registro is left untouched, since the assignment happens only after it
    // returns.
    registro = deJson(arquivo.readAll());
    return true;
}

QString sha256Arquivo(const QString& caminho, const std::atomic_bool* cancelado)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EArquivoError(QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                                .arg(caminho, arquivo.errorString()));
    // The deleter frees the context on every way out, including throws and cancellation.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto(EVP_MD_CTX_new(),
                                                                           &EVP_MD_CTX_free);
    if (!contexto || EVP_DigestInit_ex(contexto.get(), EVP_sha256(), nullptr) != 1)
        throw EArquivoError(
            QStringLiteral("Não foi possível calcular o SHA-256 de %1.").arg(caminho));
    // One 4 MiB buffer is reused for the whole file; Qt::Uninitialized skips zero-filling it.
    QByteArray bloco(4 * 1024 * 1024, Qt::Uninitialized);
    for (;;) {
        // Checked before each block, so a cancel takes effect within one block's read; the empty
        // result can never be mistaken for a digest, which always has 64 characters.
        if (cancelado && cancelado->load())
            return {};
        const qint64 lidos = arquivo.read(bloco.data(), bloco.size());
        if (lidos < 0)
            throw EArquivoError(QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                                    .arg(caminho, arquivo.errorString()));
        if (lidos == 0)
            break;
        EVP_DigestUpdate(contexto.get(), bloco.constData(), size_t(lidos));
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    // For SHA-256 tamanho becomes 32, and toHex turns those bytes into the 64 lower-case
    // characters that deJson requires.
    EVP_DigestFinal_ex(contexto.get(), resumo, &tamanho);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(resumo), int(tamanho)).toHex());
}

} // namespace zelt
