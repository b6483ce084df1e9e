/*
 * Holds a prepared report's pages in a temporary file. Each page is serialised with QDataStream
 * and appended, and its offset and length are recorded, while fonts and images stay in memory as
 * deduplicated lists referenced by index. pagina() reads a page back through a small cache. A
 * mutex guards the shared state, so one thread can add pages while another reads them. salvar and
 * carregar use a file made of a signature, the fonts, the images, a page count and each page as a
 * byte array.
 */
#include "reportengine/PaginasPreparadas.h"

#include "reportengine/AvaliadorExpressoes.h"
#include "reportengine/ErroRelatorio.h"

#include <QDataStream>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

namespace zelt {

namespace {

// The cache keeps six pages; a seventh evicts the entry inserted first, and a cache hit does not
// reorder entries.
constexpr int kPaginasEmCache = 6;
const QByteArray kAssinatura("ZELTRP01");
constexpr quint32 kMaximoItens = 1'000'000;
// Caps on what a read may claim, checked before data is trusted.
constexpr quint32 kMaximoBytesPagina = 256u * 1024 * 1024;

[[noreturn]] void arquivoInvalido(const QString& motivo)
{
    throw ErroRelatorio(QStringLiteral("Arquivo de relatório preparado inválido: %1").arg(motivo));
}

// Field order shared by the page format and the saved file; writing and reading must stay in step.
QDataStream& operator<<(QDataStream& s, const FonteRelatorio& f)
{
    return s << f.familia << f.tamanho << f.negrito << f.italico << f.sublinhado;
}

QDataStream& operator>>(QDataStream& s, FonteRelatorio& f)
{
    return s >> f.familia >> f.tamanho >> f.negrito >> f.italico >> f.sublinhado;
}

} // namespace

QByteArray serializarPagina(const PaginaPreparada& p)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed so that bytes keep one layout whatever Qt the program runs on.
    s.setVersion(QDataStream::Qt_6_4);
    s << p.largura << p.altura << quint32(p.itens.size());
    for (const ItemPreparado& i : p.itens) {
        s << quint8(i.tipo) << i.banda << i.retangulo << i.fonte << i.alinhamento << i.quebrarLinhas
          << i.borda << i.cor << i.corFundo << i.espessura << i.texto << i.simbologia << i.imagem
          << i.numerico << i.numero;
    }
    return bytes;
}

PaginaPreparada desserializarPagina(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    PaginaPreparada p;
    quint32 n = 0;
    s >> p.largura >> p.altura >> n;
    // !(x > 0) also rejects NaN, not only zero and negative sizes.
    if (s.status() != QDataStream::Ok || n > kMaximoItens || !(p.largura > 0) || !(p.altura > 0))
        arquivoInvalido(QStringLiteral("cabeçalho de página"));
    // The item count is read from the bytes, so memory is reserved for at most 10000 items until
    // the items actually arrive.
    p.itens.reserve(std::min<quint32>(n, 10000));
    for (quint32 k = 0; k < n; ++k) {
        ItemPreparado i;
        quint8 tipo = 0;
        s >> tipo >> i.banda >> i.retangulo >> i.fonte >> i.alinhamento >> i.quebrarLinhas >>
            i.borda >> i.cor >> i.corFundo >> i.espessura >> i.texto >> i.simbologia >> i.imagem >>
            i.numerico >> i.numero;
        // Tipo values above CodigoBarras and alignments above 2 have no meaning here.
        if (s.status() != QDataStream::Ok || tipo > quint8(ItemPreparado::Tipo::CodigoBarras) ||
            i.alinhamento > 2)
            arquivoInvalido(QStringLiteral("item de página"));
        i.tipo = ItemPreparado::Tipo(tipo);
        p.itens.push_back(std::move(i));
    }
    return p;
}

PaginasPreparadas::PaginasPreparadas()
{
    // The XXXXXX part becomes a unique suffix, and the file is opened at once so later writes have
    // a file to go to.
    auto temporario =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zelt-paginas-XXXXXX"));
    if (!temporario->open())
        throw ErroRelatorio(
            QStringLiteral("Não foi possível criar o arquivo temporário das páginas: %1")
                .arg(temporario->errorString()));
    m_caminhoArquivo = temporario->fileName();
    m_arquivo = std::move(temporario);
}

PaginasPreparadas::~PaginasPreparadas() = default;

// Linear search makes a repeated font return its first index. The cap keeps every index within
// quint16.
quint16 PaginasPreparadas::adicionarFonte(const FonteRelatorio& fonte)
{
    QMutexLocker trava(&m_trava);
    const qsizetype i = m_fontes.indexOf(fonte);
    if (i >= 0)
        return quint16(i);
    if (m_fontes.size() >= 65535)
        throw ErroRelatorio(QStringLiteral("Fontes demais no relatório"));
    m_fontes.append(fonte);
    return quint16(m_fontes.size() - 1);
}

qint32 PaginasPreparadas::adicionarImagem(const QByteArray& bytes)
{
    QMutexLocker trava(&m_trava);
    // Identical image bytes share one index. The decoded QImage is filled in lazily by imagem().
    const qsizetype i = m_imagensBytes.indexOf(bytes);
    if (i >= 0)
        return qint32(i);
    m_imagensBytes.append(bytes);
    m_imagens.append(QImage());
    return qint32(m_imagensBytes.size() - 1);
}

void PaginasPreparadas::gravarBytes(const QByteArray& bytes)
{
    // Always appends at the end, because reads in pagina() move the file position. The caller must
    // hold m_trava.
    const qint64 posicao = m_arquivo->size();
    if (!m_arquivo->seek(posicao) || m_arquivo->write(bytes) != bytes.size())
        throw ErroRelatorio(
            QStringLiteral("Não foi possível gravar as páginas no arquivo temporário: %1")
                .arg(m_arquivo->errorString()));
    m_posicoes.emplace_back(posicao, bytes.size());
}

void PaginasPreparadas::adicionar(const PaginaPreparada& pagina)
{
    // Serialising happens before taking the lock so that readers are not kept waiting on it.
    const QByteArray bytes = serializarPagina(pagina);
    QMutexLocker trava(&m_trava);
    gravarBytes(bytes);
}

void PaginasPreparadas::concluir()
{
    QMutexLocker trava(&m_trava);
    m_arquivo->flush();
    m_concluida = true;
}

int PaginasPreparadas::quantidade() const
{
    QMutexLocker trava(&m_trava);
    return int(m_posicoes.size());
}

bool PaginasPreparadas::concluida() const
{
    QMutexLocker trava(&m_trava);
    return m_concluida;
}

PaginaPreparada PaginasPreparadas::pagina(int indice) const
{
    QMutexLocker trava(&m_trava);
    if (indice < 0 || size_t(indice) >= m_posicoes.size())
        throw ErroRelatorio(QStringLiteral("Página %1 não existe").arg(indice + 1));
    // Returns a copy of the cached page.
    for (const auto& [n, p] : m_cache) {
        if (n == indice)
            return *p;
    }
    const auto [posicao, tamanho] = m_posicoes[size_t(indice)];
    // Flushed first so that bytes written through the buffer are visible to the read that follows.
    m_arquivo->flush();
    if (!m_arquivo->seek(posicao))
        throw ErroRelatorio(
            QStringLiteral("Não foi possível ler as páginas: %1").arg(m_arquivo->errorString()));
    const QByteArray bytes = m_arquivo->read(tamanho);
    if (bytes.size() != tamanho)
        throw ErroRelatorio(
            QStringLiteral("Não foi possível ler as páginas: %1").arg(m_arquivo->errorString()));
    auto p = std::make_shared<const PaginaPreparada>(desserializarPagina(bytes));
    if (m_cache.size() >= kPaginasEmCache)
        m_cache.erase(m_cache.begin());
    m_cache.emplace_back(indice, p);
    return *p;
}

FonteRelatorio PaginasPreparadas::fonte(quint16 indice) const
{
    QMutexLocker trava(&m_trava);
    // An index out of range gives a default FonteRelatorio instead of throwing.
    return indice < m_fontes.size() ? m_fontes[indice] : FonteRelatorio();
}

QImage PaginasPreparadas::imagem(qint32 indice) const
{
    QMutexLocker trava(&m_trava);
    if (indice < 0 || indice >= m_imagensBytes.size())
        return QImage();
    // Decoded on first request. Bytes that fail to decode leave a null image, so decoding is tried
    // again on the next call.
    if (m_imagens[indice].isNull())
        m_imagens[indice] = QImage::fromData(m_imagensBytes[indice]);
    return m_imagens[indice];
}

QString PaginasPreparadas::textoFinal(const QString& texto) const
{
    // The total used is the page count at the moment of the call.
    if (!texto.contains(AvaliadorExpressoes::kMarcaTotalPaginas))
        return texto;
    QString t = texto;
    return t.replace(AvaliadorExpressoes::kMarcaTotalPaginas, QString::number(quantidade()));
}

void PaginasPreparadas::salvar(const QString& caminho) const
{
    // The count is taken first, so pages added while saving are neither written nor counted.
    const int n = quantidade();
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\": %2")
                                .arg(caminho, arquivo.errorString()));
    QDataStream s(&arquivo);
    s.setVersion(QDataStream::Qt_6_4);
    {
        QMutexLocker trava(&m_trava);
        s.writeRawData(kAssinatura.constData(), int(kAssinatura.size()));
        s << quint32(m_fontes.size());
        for (const FonteRelatorio& f : m_fontes)
            s << f;
        s << quint32(m_imagensBytes.size());
        for (const QByteArray& b : m_imagensBytes)
            s << b;
        s << quint32(n);
    }
    // Outside the locked block, because pagina() takes m_trava on its own.
    for (int i = 0; i < n; ++i)
        s << serializarPagina(pagina(i));
    // QSaveFile replaces the target only on a successful commit, so a failed save leaves an
    // existing file untouched.
    if (s.status() != QDataStream::Ok || !arquivo.commit())
        throw ErroRelatorio(QStringLiteral("Não foi possível gravar \"%1\": %2")
                                .arg(caminho, arquivo.errorString()));
}

std::unique_ptr<PaginasPreparadas> PaginasPreparadas::carregar(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroRelatorio(QStringLiteral("Não foi possível abrir \"%1\": %2")
                                .arg(caminho, arquivo.errorString()));
    QDataStream s(&arquivo);
    s.setVersion(QDataStream::Qt_6_4);
    QByteArray assinatura(kAssinatura.size(), '\0');
    if (s.readRawData(assinatura.data(), int(assinatura.size())) != assinatura.size() ||
        assinatura != kAssinatura)
        arquivoInvalido(QStringLiteral("não é um relatório preparado"));
    // The new object is not yet reachable from any other thread, so its members are filled without
    // the lock.
    auto paginas = std::make_unique<PaginasPreparadas>();
    quint32 n = 0;
    s >> n;
    // 65535 matches the cap in adicionarFonte, so every loaded font index fits quint16.
    if (s.status() != QDataStream::Ok || n > 65535)
        arquivoInvalido(QStringLiteral("fontes"));
    for (quint32 i = 0; i < n; ++i) {
        FonteRelatorio f;
        s >> f;
        if (s.status() != QDataStream::Ok)
            arquivoInvalido(QStringLiteral("fontes"));
        paginas->m_fontes.append(f);
    }
    s >> n;
    if (s.status() != QDataStream::Ok || n > 100000)
        arquivoInvalido(QStringLiteral("figuras"));
    for (quint32 i = 0; i < n; ++i) {
        QByteArray b;
        s >> b;
        if (s.status() != QDataStream::Ok)
            arquivoInvalido(QStringLiteral("figuras"));
        paginas->m_imagensBytes.append(b);
        paginas->m_imagens.append(QImage());
    }
    // The page count is not capped, but each page is limited to 256 MiB and must decode before it
    // is stored.
    s >> n;
    if (s.status() != QDataStream::Ok)
        arquivoInvalido(QStringLiteral("páginas"));
    for (quint32 i = 0; i < n; ++i) {
        QByteArray b;
        s >> b;
        if (s.status() != QDataStream::Ok || quint32(b.size()) > kMaximoBytesPagina)
            arquivoInvalido(QStringLiteral("página %1").arg(i + 1));
        desserializarPagina(b); // refuses a damaged page now, not in the middle of a print
        paginas->gravarBytes(b);
    }
    // Marks the loaded set complete, just as a finished preparation would be.
    paginas->concluir();
    return paginas;
}

} // namespace zelt
