/*
 * Sends mail over SMTP with libcurl. ConfigurarSmtp builds a ConfiguracaoSmtp from the session's
 * parameter group, Parametros.ini and the secrets file, and EnvioSmtp takes that configuration.
 * EnvioSmtp keeps one curl easy handle for its whole life, so consecutive enviar calls can reuse
 * the server connection. Each enviar sets that call's options, performs the transfer, clears the
 * pointers to its own locals, and on failure raises ErroEnvioEmail. The error is flagged as a
 * failure of the session or of the single message, as decided by falhaDaSessao.
 */
#include "email/EnvioSmtp.h"

#include "config/ArquivoIni.h"
#include "config/Segredos.h"
#include "config/TSistema.h"
#include "email/ErroEnvioEmail.h"

#include "email/CurlComum.h"

#include <curl/curl.h>

#include <cstring>

namespace zelt {

namespace {

// Read cursor over the message for libcurl's read callback; dados is not owned and must stay alive
// until curl_easy_perform returns.
struct Leitura
{
    const QByteArray* dados;
    qsizetype posicao = 0;
};

// Copies at most tamanho*quantos bytes from the cursor and returns the count; returning 0 ends the
// upload. Example: a 10000-byte message with a 4096-byte buffer yields 4096, 4096, 1808, then 0.
size_t lerMensagem(char* destino, size_t tamanho, size_t quantos, void* contexto)
{
    auto* leitura = static_cast<Leitura*>(contexto);
    const qsizetype restante = leitura->dados->size() - leitura->posicao;
    const qsizetype parte = qMin<qsizetype>(restante, qsizetype(tamanho * quantos));
    if (parte <= 0)
        return 0;
    std::memcpy(destino, leitura->dados->constData() + leitura->posicao, size_t(parte));
    leitura->posicao += parte;
    return size_t(parte);
}

QByteArray caixa(const QString& endereco)
{
    QString limpo = endereco.trimmed();
    limpo.remove(u'\r');
    limpo.remove(u'\n');
    limpo.remove(u'<');
    limpo.remove(u'>');
    return '<' + limpo.toUtf8() + '>';
}

// Failures no other recipient of the send could escape: nothing to talk to, a server that is
// not who it claims, credentials refused, or a server that never said a word.
bool falhaDaSessao(CURLcode resultado, long resposta)
{
    switch (resultado) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_LOGIN_DENIED:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return true;
    // These count as session failures only when no reply code was ever received, meaning the
    // server never spoke; with a code, the dialogue failed on this message.
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return resposta == 0;
    default:
        return false;
    }
}

// Trims and parses; empty or non-numeric text raises EConvertError, so an absent PORTA or
// AUTENTICAR is an error, not zero.
int inteiro(const QString& grupo, const QString& nome, const QString& valor)
{
    bool ok = false;
    const int numero = valor.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido (parâmetro %2 do "
                                           "grupo %3).")
                                .arg(valor, nome, grupo));
    return numero;
}

} // namespace

ConfiguracaoSmtp ConfigurarSmtp(TSistema& sistema, const QString& senhaDigitada,
                                const QString& grupo)
{
    const QString g = grupo.isEmpty() ? QStringLiteral("SMTP") : grupo;
    const auto ler = [&](const char* nome) {
        return sistema.LerParametro(g, QString::fromLatin1(nome));
    };
    ConfiguracaoSmtp c;
    c.host = ler("HOST");
    c.usuario = ler("USUARIO");
    c.emailRemetente = ler("EMAIL_REMETENTE");
    c.nomeRemetente = ler("NOME_REMETENTE");
    // Only exactly "S" enables TLS from the start; "s" or any other text leaves it off.
    c.ssl = ler("SSL") == QStringLiteral("S");
    c.autenticar = inteiro(g, QStringLiteral("AUTENTICAR"), ler("AUTENTICAR")) != 0;
    c.porta = inteiro(g, QStringLiteral("PORTA"), ler("PORTA"));
    // A company that runs its own CA names its certificates here; the system's store otherwise.
    c.certificadosConfiaveis = ArquivoIni(TSistema::caminhoParametrosIni())
                                   .lerTexto(QStringLiteral("EMAIL"), QStringLiteral("CERTIFICADOS"), {});
    const QString contaNorvik =
        Segredos::valor(QStringLiteral("Email"), QStringLiteral("CONTA_NORVIK"));
    // The stored password replaces the typed one only when the special account is set and the user
    // matches it ignoring case; the emptiness check keeps an empty user from matching an unset
    // account.
    c.senha = !contaNorvik.isEmpty() && c.usuario.compare(contaNorvik, Qt::CaseInsensitive) == 0
                  ? Segredos::valor(QStringLiteral("Email"), QStringLiteral("SENHA_CONTA_NORVIK"))
                  : senhaDigitada;
    return c;
}

QString ConfiguracaoSmtp::endereco() const
{
    int p = porta;
    if (ssl && (p == 25 || p == 587))
        p = 465;
    return QStringLiteral("%1://%2:%3")
        .arg(ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"), host.trimmed())
        .arg(p);
}

EnvioSmtp::EnvioSmtp(ConfiguracaoSmtp configuracao) : m_configuracao(std::move(configuracao))
{
    iniciarCurl();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw ErroEnvioEmail(QStringLiteral("Não foi possível preparar o envio por SMTP."));
}

EnvioSmtp::~EnvioSmtp()
{
    // Freeing the handle also closes the connection it kept for reuse.
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

void EnvioSmtp::enviar(const QString& remetente, const QString& destinatario,
                       const QByteArray& mensagem)
{
    CURL* curl = static_cast<CURL*>(m_curl);
    const ConfiguracaoSmtp& c = m_configuracao;
    const QByteArray url = c.endereco().toUtf8();
    const QByteArray de = caixa(remetente);
    const QByteArray usuario = c.usuario.toUtf8();
    const QByteArray senha = c.senha.toUtf8();
    // Zeroed so it holds an empty string when libcurl writes no detail.
    char erro[CURL_ERROR_SIZE] = {0};
    curl_slist* destinos = curl_slist_append(nullptr, caixa(destinatario).constData());
    Leitura leitura{&mensagem};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Limits the handle to SMTP schemes, whatever the configured host text holds.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    configurarTransferencia(curl, c.certificadosConfiaveis, c.tempoConexaoMs, c.tempoTotalMs);
    // With credentials, TLS is a must (STARTTLS on plain SMTP); without them, taken if offered.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(c.ssl || c.autenticar ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (c.autenticar) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    } else {
        // Options persist on the handle between calls, so the unauthenticated case clears
        // credentials explicitly.
        curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinos);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, lerMensagem);
    curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mensagem.size()));

    const CURLcode resultado = curl_easy_perform(curl);
    // Stays 0 when no reply code arrived, which falhaDaSessao reads as a silent server.
    long resposta = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &resposta);
    // Nothing of this call may outlive it inside the handle.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    // The recipient list is freed only after the handle stops referring to it.
    curl_slist_free_all(destinos);
    if (resultado != CURLE_OK) {
        // A refused login gets its own wording; other failures use libcurl's text and buffer. A
        // reply code is appended, e.g. "... (resposta do servidor: 550)".
        QString motivo = resultado == CURLE_LOGIN_DENIED
                             ? QStringLiteral("o servidor SMTP recusou o usuário ou senha.")
                             : motivoCurl(resultado, erro);
        if (resposta > 0)
            motivo += QStringLiteral(" (resposta do servidor: %1)").arg(resposta);
        // The second argument tells the caller whether every other recipient would fail the same
        // way.
        throw ErroEnvioEmail(QStringLiteral("Falha no envio por SMTP para %1: %2")
                                 .arg(destinatario.trimmed(), motivo),
                             falhaDaSessao(resultado, resposta));
    }
}

} // namespace zelt
