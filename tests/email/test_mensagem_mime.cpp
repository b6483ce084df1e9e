// The message every transport sends, read back by Python's own e-mail parser.
#include "email/MensagemMime.h"
#include "framework/Erros.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelt;

namespace {

// The smallest files each kind is recognised by: its signature and a few bytes.
const QByteArray kPng =
    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");

// The fixture owns a temporary directory for the files each test writes. It also has a helper that
// asks Python to parse a message and report it as JSON.
class MensagemTeste : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;

    // Writes the content into the temporary directory and returns the path. The QFile closes as it
    // goes out of scope on return, so the bytes are on disk before the caller uses the path.
    QString criar(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(m_dir.path()).filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return caminho;
    }

    // What Python's parser makes of the message.
    QJsonObject lerComPython(const QByteArray& bruto)
    {
        // Every call overwrites the same mensagem.eml, so each message must be parsed before the
        // next one is written.
        const QString arquivo = criar(QStringLiteral("mensagem.eml"), bruto);
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral(ZELT_EMAIL_TESTES "/ler_mensagem.py"), arquivo});
        // The interpreter gets up to a minute. A non-zero exit prints stderr, and output that is
        // not JSON yields an empty object, which fails the checks that follow.
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
};

} // namespace

TEST_F(MensagemTeste, PicturesAttachmentAndAccentsArriveAsWritten)
{
    const QString png = criar(QStringLiteral("logo.png"), kPng);
    const QString jpeg = criar(QStringLiteral("foto da fábrica.jpg"), kJpeg);
    // A PDF of a little over 3000 bytes, long enough to span many encoded lines.
    QByteArray pdf = "%PDF-1.4\n";
    pdf += QByteArray(3000, 'x') + "\n%%EOF\n";
    const QString anexo = criar(QStringLiteral("Relatório de Vendas.pdf"), pdf);
    // A line far longer than 998 bytes, accents, a typed line break, and a blank before it.
    const QString linhaLonga = QString(1500, u'a');
    const QString html = QStringLiteral("<p>Olá, segue o relatório </p>\r<img src=\"") + png +
                         QStringLiteral("\"><img src=\"file://") + jpeg +
                         QStringLiteral("\"><img src=\"https://exemplo.com/x.png\"><p>") +
                         linhaLonga + QStringLiteral("</p>");
    MensagemEmail m;
    m.nomeRemetente = QStringLiteral("Acme Indústria");
    m.emailRemetente = QStringLiteral("vendas@acme.com.br");
    m.para = QStringLiteral("cliente@exemplo.com");
    m.assunto = QStringLiteral("Enviar Relatório de produção — março");
    // PrepararImagens fills m.imagens with one entry per embedded picture and returns the HTML
    // with those sources rewritten.
    m.html = PrepararImagens(html, m.imagens);
    m.anexos = {anexo};

    ASSERT_EQ(m.imagens.size(), 2);
    // Ids are six-digit counters in order of appearance: the PNG is 000001 and the JPEG 000002.
    EXPECT_EQ(m.imagens[0].id, QStringLiteral("000001"));
    EXPECT_EQ(m.imagens[1].id, QStringLiteral("000002"));
    const QByteArray bruto = MontarMensagemMime(m);
    const QJsonObject lido = lerComPython(bruto);

    EXPECT_EQ(lido[QStringLiteral("assunto")].toString(), m.assunto);
    EXPECT_EQ(lido[QStringLiteral("de_nome")].toString(), m.nomeRemetente);
    EXPECT_EQ(lido[QStringLiteral("de_endereco")].toString(), m.emailRemetente);
    EXPECT_EQ(lido[QStringLiteral("para")].toString(), m.para);
    // With cc never set, no Cc header appears at all, not even an empty one.
    EXPECT_FALSE(lido[QStringLiteral("tem_cc")].toBool()) << "no empty header";
    EXPECT_TRUE(lido[QStringLiteral("defeitos")].toArray().isEmpty())
        << QJsonDocument(lido[QStringLiteral("defeitos")].toArray()).toJson().toStdString();
    // 998 octets is the RFC 5322 line limit, yet the 1500-character paragraph must still come back
    // whole (checked below). So the body has to be encoded in a way that breaks long lines and
    // restores them on decoding.
    EXPECT_LE(lido[QStringLiteral("maior_linha")].toInt(), 998);
    EXPECT_FALSE(lido[QStringLiteral("lf_solto")].toBool()) << "every line ends in CR LF";

    // The expected order shows the nesting: the outer mixed part, then the related group with its
    // HTML and two pictures, then the attachment.
    const QJsonArray partes = lido[QStringLiteral("partes")].toArray();
    QStringList tipos;
    for (const auto& p : partes)
        tipos << p.toObject()[QStringLiteral("tipo")].toString();
    EXPECT_EQ(tipos,
              (QStringList{QStringLiteral("multipart/mixed"), QStringLiteral("multipart/related"),
                           QStringLiteral("text/html"), QStringLiteral("image/png"),
                           QStringLiteral("image/jpeg"), QStringLiteral("application/pdf")}));
    // Index 2 is the HTML inside the related group.
    const QJsonObject texto = partes[2].toObject();
    const QString corpo = texto[QStringLiteral("texto")].toString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("<img src=\"cid:000001\"><img src=\"cid:000002\">")))
        << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("https://exemplo.com/x.png")));
    // The bare CR after "relatório </p>" comes back as <BR>, and the space before "</p>" is kept.
    EXPECT_TRUE(corpo.contains(QStringLiteral("Olá, segue o relatório </p><BR>")));
    EXPECT_TRUE(corpo.contains(linhaLonga));
    // The Content-ID carries angle brackets around the same id that the HTML references as
    // cid:000001.
    EXPECT_EQ(partes[3].toObject()[QStringLiteral("id")].toString(), QStringLiteral("<000001>"));
    EXPECT_EQ(partes[3].toObject()[QStringLiteral("disposicao")].toString(),
              QStringLiteral("inline"));
    // Bytes are compared as hex, so the decoded picture must match the source file exactly.
    EXPECT_EQ(partes[3].toObject()[QStringLiteral("bytes")].toString(),
              QString::fromLatin1(kPng.toHex()));
    EXPECT_EQ(partes[4].toObject()[QStringLiteral("id")].toString(), QStringLiteral("<000002>"));
    // The accented file name survives header encoding and decoding.
    EXPECT_EQ(partes[4].toObject()[QStringLiteral("nome")].toString(),
              QStringLiteral("foto da fábrica.jpg"));
    const QJsonObject pdfLido = partes[5].toObject();
    EXPECT_EQ(pdfLido[QStringLiteral("disposicao")].toString(), QStringLiteral("attachment"));
    EXPECT_EQ(pdfLido[QStringLiteral("nome")].toString(),
              QStringLiteral("Relatório de Vendas.pdf"));
    EXPECT_EQ(pdfLido[QStringLiteral("bytes")].toString(), QString::fromLatin1(pdf.toHex()));

    // Each message has boundaries of its own.
    const QJsonArray outras =
        lerComPython(MontarMensagemMime(m))[QStringLiteral("partes")].toArray();
    // A second build of the same message uses fresh boundaries, and within one message the two
    // multipart levels differ as well.
    EXPECT_NE(outras[0].toObject()[QStringLiteral("fronteira")].toString(),
              partes[0].toObject()[QStringLiteral("fronteira")].toString());
    EXPECT_NE(partes[0].toObject()[QStringLiteral("fronteira")].toString(),
              partes[1].toObject()[QStringLiteral("fronteira")].toString());
}

TEST_F(MensagemTeste, HeaderValuesCannotCarryHeadersOfTheirOwn)
{
    MensagemEmail m;
    // Each header value carries a line break followed by a would-be header of its own.
    m.nomeRemetente = QStringLiteral("Vendas\r\nBcc: intruso@exemplo.com");
    m.emailRemetente = QStringLiteral("vendas@acme.com.br");
    m.para = QStringLiteral("cliente@exemplo.com\nBcc: outro@exemplo.com");
    m.assunto = QStringLiteral("Pedido\r\nX-Falso: 1");
    m.cc = QStringLiteral("copia@exemplo.com");
    m.html = QStringLiteral("<p>x</p>");
    const QJsonObject lido = lerComPython(MontarMensagemMime(m));
    const QJsonArray cabecalhos = lido[QStringLiteral("cabecalhos")].toArray();
    // Neither injected name may appear as a real header.
    for (const auto& c : cabecalhos) {
        EXPECT_NE(c.toString(), QStringLiteral("Bcc"));
        EXPECT_NE(c.toString(), QStringLiteral("X-Falso"));
    }
    EXPECT_TRUE(lido[QStringLiteral("tem_cc")].toBool());
    // CR and LF each become a space, so "Pedido\r\nX-Falso: 1" reads back as "Pedido  X-Falso: 1",
    // with two spaces.
    EXPECT_EQ(lido[QStringLiteral("assunto")].toString(), QStringLiteral("Pedido  X-Falso: 1"));
    // Without pictures the HTML sits in the mixed part itself.
    const QJsonArray partes = lido[QStringLiteral("partes")].toArray();
    // Two parts: the multipart/mixed wrapper and the HTML, with no related group.
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(partes[1].toObject()[QStringLiteral("tipo")].toString(), QStringLiteral("text/html"));
}

TEST_F(MensagemTeste, OnlyExistingLocalPicturesAreEmbedded)
{
    const QString png = criar(QStringLiteral("a.png"), kPng);
    const QString texto = criar(QStringLiteral("notas.txt"), "não é uma figura");
    // Each src sits alone in an upper-case IMG tag. Only the existing PNG, given as a path or as a
    // file URL, is embedded. The .txt holding plain text, the missing file, remote, data and cid
    // sources and the empty src are all left alone.
    const struct
    {
        QString src;
        bool embutida;
    } casos[] = {
        {png, true},
        {QUrl::fromLocalFile(png).toString(), true},
        {QDir(m_dir.path()).filePath(QStringLiteral("sumiu.png")), false},
        {texto, false},
        {QStringLiteral("http://exemplo.com/a.png"), false},
        {QStringLiteral("data:image/png;base64,AAAA"), false},
        {QStringLiteral("cid:000009"), false},
        {QString(), false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.src.toStdString());
        // The list starts with a stale entry, and both outcomes expect it gone. So the list is
        // replaced rather than appended to, and numbering restarts at 000001.
        TListaImagemAnexo imagens{{QStringLiteral("999999"), QStringLiteral("/velha.png")}};
        const QString html = QStringLiteral("<IMG SRC=\"") + caso.src + QStringLiteral("\">");
        const QString saida = PrepararImagens(html, imagens);
        if (caso.embutida) {
            ASSERT_EQ(imagens.size(), 1);
            EXPECT_EQ(imagens[0].id, QStringLiteral("000001"));
            EXPECT_EQ(saida, QStringLiteral("<IMG SRC=\"cid:000001\">"));
        } else {
            EXPECT_TRUE(imagens.isEmpty());
            // Anything that is not embedded leaves the HTML exactly as given.
            EXPECT_EQ(saida, html);
        }
    }
    // The same picture twice gets two ids, each src its own.
    TListaImagemAnexo imagens;
    // Two sources naming one file get two ids, 000001 and 000002, rather than one shared id.
    EXPECT_EQ(PrepararImagens(QStringLiteral("<img src=\"%1\"><img src=\"%1\">").arg(png), imagens),
              QStringLiteral("<img src=\"cid:000001\"><img src=\"cid:000002\">"));
}

TEST_F(MensagemTeste, AnAttachmentThatCannotBeReadFailsTheMessage)
{
    MensagemEmail m;
    m.emailRemetente = QStringLiteral("vendas@acme.com.br");
    m.para = QStringLiteral("cliente@exemplo.com");
    m.assunto = QStringLiteral("x");
    m.anexos = {QDir(m_dir.path()).filePath(QStringLiteral("nao-existe.pdf"))};
    // A missing attachment makes the build throw EArquivoError instead of producing a message
    // without the file.
    EXPECT_THROW(MontarMensagemMime(m), EArquivoError);
}
