// Addresses and header values from anywhere (typed, read from the database): an address taken
// is one plain address, and no value of a header can start a header of its own in the message.
#include "email/EnderecoEmail.h"
#include "email/MensagemMime.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

bool ehControle(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The header block: every line is "Name: value" of a name the composer writes, or a folded
// continuation (starting with a blank).
void conferirCabecalhos(const QByteArray& mensagem)
{
    const qsizetype fim = mensagem.indexOf("\r\n\r\n");
    if (fim < 0)
        std::abort();
    static const QList<QByteArray> nomes{"MIME-Version", "Date", "From", "Reply-To", "To", "Cc",
                                         "Subject", "Message-ID", "Content-Type"};
    QList<QByteArray> linhas = mensagem.left(fim + 2).split('\n');
    linhas.removeLast(); // what follows the block's last CR LF
    for (const QByteArray& linha : linhas) {
        QByteArray l = linha;
        if (l.endsWith('\r'))
            l.chop(1);
        else
            std::abort(); // a bare LF inside the header block
        if (l.contains('\r'))
            std::abort();
        if (l.startsWith(' ') || l.startsWith('\t'))
            continue;
        const qsizetype doisPontos = l.indexOf(':');
        if (doisPontos <= 0 || !nomes.contains(l.left(doisPontos)))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const QByteArray bruto(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const QList<QByteArray> campos = bruto.split('\0');
    const QString endereco = QString::fromUtf8(campos.value(0));
    const QString assunto = QString::fromUtf8(campos.value(1));
    const QString nome = QString::fromUtf8(campos.value(2));

    const zelt::EnderecoAnalisado r = zelt::analisarEnderecoEmail(endereco);
    if (r.valido()) {
        if (r.endereco.count(u'@') != 1 || r.endereco != r.endereco.toLower() ||
            r.endereco.trimmed() != r.endereco)
            std::abort();
        for (QChar c : r.endereco)
            if (ehControle(c) || c.isSpace() || c == u'<' || c == u'>' || c == u',' || c == u';')
                std::abort();
    } else if (r.erro.isEmpty() || !r.endereco.isEmpty()) {
        std::abort();
    }
    for (const QString& valor : {assunto, nome}) {
        bool temQuebra = false;
        for (QChar c : valor)
            temQuebra = temQuebra || c == u'\r' || c == u'\n';
        if (temQuebra && zelt::motivoCabecalhoInvalido(QStringLiteral("Assunto"), valor).isEmpty())
            std::abort();
    }

    // Whatever the values, the composer's header block stays its own.
    zelt::MensagemEmail m;
    m.nomeRemetente = nome;
    m.emailRemetente = endereco;
    m.para = endereco;
    m.cc = nome;
    m.assunto = assunto;
    m.html = assunto;
    conferirCabecalhos(zelt::MontarMensagemMime(m));
    return 0;
}
