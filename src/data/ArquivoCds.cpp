/*
 * Saves and loads a file of packed records: a 24-byte header, the field descriptions, each record
 * behind its 4-byte length, an end mark and a CRC-32 of everything before it. Gravar and
 * GravarNovo both go through gravarConteudo, which writes into a Temporario beside the target
 * through the buffered Gravador and flushes it to disk. Only then is the temporary given its final
 * name, so a failed save leaves no partial file under that name. Ler checks the header with a
 * peek, then reads everything, header included, through Leitor, which bounds each read by the
 * bytes left and keeps the running CRC.
 */
#include "data/ArquivoCds.h"

#include "data/RegistroCompacto.h"
#include "framework/Erros.h"
#include "platform/ArquivoSeguro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace zelt {

namespace {

// Written at the start of every header and compared over the first bytes that Ler finds.
constexpr char kMagica[8] = {'Z', 'C', 'D', 'S', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr char kFim[4] = {'Z', 'E', 'N', 'D'};
// Header layout: the 8-byte mark, the version (quint16) at 8, flags (quint16, always 0) at 10, the
// total file size (quint64) at 12, and at 20 a CRC-32 of bytes 0 to 19.
constexpr qint64 kTamanhoCabecalho = 24;
// The footer is the 4-byte end mark followed by the 4-byte CRC.
constexpr qint64 kTamanhoRodape = 8;
// Smallest field description: name length, kind, attributes, size, precision, origin length.
constexpr qint64 kMenorDescricaoCampo = 2 + 1 + 1 + 4 + 1 + 2;
// Buffer size used by both Gravador and Leitor.
constexpr size_t kTamanhoBuffer = 1 << 20;

// The codes are stored in files, so each must stay fixed and tipoDoCodigo must map them back in
// the same order; a kind not listed gives 0, which Ler rejects as unknown.
quint8 codigoDoTipo(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Smallint:
        return 1;
    case TipoCampo::Integer:
        return 2;
    case TipoCampo::Largeint:
        return 3;
    case TipoCampo::Float:
        return 4;
    case TipoCampo::BCD:
        return 5;
    case TipoCampo::String:
        return 6;
    case TipoCampo::Memo:
        return 7;
    case TipoCampo::Blob:
        return 8;
    case TipoCampo::Date:
        return 9;
    case TipoCampo::Time:
        return 10;
    case TipoCampo::DateTime:
        return 11;
    case TipoCampo::Boolean:
        return 12;
    }
    return 0;
}

bool tipoDoCodigo(quint8 codigo, TipoCampo& tipo)
{
    // Index codigo-1 gives the kind: code 1 is Smallint and 12 is Boolean, matching codigoDoTipo.
    static const TipoCampo tipos[] = {TipoCampo::Smallint, TipoCampo::Integer,  TipoCampo::Largeint,
                                      TipoCampo::Float,    TipoCampo::BCD,      TipoCampo::String,
                                      TipoCampo::Memo,     TipoCampo::Blob,     TipoCampo::Date,
                                      TipoCampo::Time,     TipoCampo::DateTime, TipoCampo::Boolean};
    // Codes 0 and above 12 are refused, leaving tipo untouched.
    if (codigo < 1 || codigo > std::size(tipos))
        return false;
    tipo = tipos[codigo - 1];
    return true;
}

// Continues a CRC-32 from atual; a fresh sum starts from crc32(0, nullptr, 0).
quint32 crc(quint32 atual, const char* dados, size_t tamanho)
{
    // zlib takes 32-bit lengths.
    while (tamanho > 0) {
        // Pieces of at most 2^30 bytes keep each zlib call within uInt.
        const auto parte = static_cast<uInt>(std::min<size_t>(tamanho, 1u << 30));
        atual = static_cast<quint32>(crc32(atual, reinterpret_cast<const Bytef*>(dados), parte));
        dados += parte;
        tamanho -= parte;
    }
    return atual;
}

[[noreturn]] void falharGravacao(const QString& caminho, const QString& motivo)
{
    throw EArquivoError(
        QStringLiteral("Não foi possível gravar o arquivo '%1': %2.").arg(caminho, motivo));
}

// The temporary file a save writes: removed unless it was given its final name.
class Temporario
{
public:
    // Opens the temporary at construction; a failure to open throws the save error at once, naming
    // destino.
    explicit Temporario(const QString& destino) : m_destino(destino)
    {
        m_fd = abrirTemporarioAoLado(destino, m_caminho);
        if (m_fd < 0)
            falharGravacao(destino, motivoFalhaArquivo(errno));
    }
    // Removes the temporary unless publicar succeeded, so an exception anywhere in a save leaves
    // no stray file.
    ~Temporario()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_caminho.isEmpty())
            QFile::remove(m_caminho);
    }
    Temporario(const Temporario&) = delete;
    Temporario& operator=(const Temporario&) = delete;

    int fd() const { return m_fd; }
    const QString& destino() const { return m_destino; }
    // Must come before publicar. m_fd becomes -1 whatever the result, so the destructor does not
    // call close on it again.
    void sincronizar()
    {
        const int erro = sincronizarEFechar(m_fd);
        m_fd = -1;
        if (erro != 0)
            falharGravacao(m_destino, motivoFalhaArquivo(erro));
    }
    // 0 once published, else errno (EEXIST: the name is taken and substituir was false).
    int publicar(const QString& destino, bool substituir)
    {
        // When substituir is false and the name exists, EEXIST comes back and the temporary stays
        // for the next name to try.
        const int erro = publicarArquivo(m_caminho, destino, substituir);
        if (erro == 0)
            m_caminho.clear();
        return erro;
    }

private:
    QString m_destino;
    QString m_caminho;
    int m_fd = -1;
};

// Buffers the bytes of a save and sends them to the temporary's descriptor, adding each piece to
// the CRC as it is sent.
class Gravador
{
public:
    Gravador(Temporario& arquivo, const QString& caminho)
        : m_arquivo(arquivo), m_caminho(caminho), m_buffer(kTamanhoBuffer)
    {
    }

    void escrever(const char* dados, size_t tamanho)
    {
        // When the data does not fit in what is left, the buffer is flushed first; data larger
        // than the whole buffer then goes straight to the file without copying.
        if (m_usado + tamanho > m_buffer.size()) {
            descarregar();
            if (tamanho > m_buffer.size()) {
                enviar(dados, tamanho);
                return;
            }
        }
        std::memcpy(m_buffer.data() + m_usado, dados, tamanho);
        m_usado += tamanho;
    }
    // Every number in the file is little-endian.
    template <typename T> void numero(T valor)
    {
        char bytes[sizeof(T)];
        qToLittleEndian<T>(valor, bytes);
        escrever(bytes, sizeof(T));
    }
    // Text is a quint16 byte count followed by UTF-8; gravarConteudo refuses names over 0xFFFF
    // bytes before writing anything.
    void texto(const QByteArray& utf8)
    {
        numero<quint16>(quint16(utf8.size()));
        escrever(utf8.constData(), size_t(utf8.size()));
    }
    void descarregar()
    {
        enviar(m_buffer.data(), m_usado);
        m_usado = 0;
    }
    // Includes the bytes still waiting in the buffer, so the result covers everything written so
    // far without flushing.
    quint32 crcAteAqui() const { return crc(m_crc, m_buffer.data(), m_usado); }

private:
    void enviar(const char* dados, size_t tamanho)
    {
        if (tamanho == 0)
            return;
        m_crc = crc(m_crc, dados, tamanho);
        if (const int erro = gravarTudo(m_arquivo.fd(), dados, tamanho); erro != 0)
            falharGravacao(m_caminho, motivoFalhaArquivo(erro));
    }

    Temporario& m_arquivo;
    // A reference: the string passed in must outlive the Gravador; gravarConteudo passes the
    // Temporario's own destino.
    const QString& m_caminho;
    std::vector<char> m_buffer;
    size_t m_usado = 0;
    quint32 m_crc = static_cast<quint32>(crc32(0, nullptr, 0));
};

// Reads the file in large pieces and keeps the CRC of everything consumed.
class Leitor
{
public:
    Leitor(QFile& arquivo, const QString& caminho, qint64 tamanho)
        : m_arquivo(arquivo), m_caminho(caminho), m_restante(tamanho), m_buffer(kTamanhoBuffer)
    {
    }

    [[noreturn]] void corrompido(const QString& detalhe) const
    {
        throw EArquivoError(
            QStringLiteral("O arquivo '%1' está corrompido: %2.").arg(m_caminho, detalhe));
    }

    // Bytes not consumed yet.
    qint64 restante() const { return m_restante; }
    quint32 crcAteAqui() const { return m_crc; }

    // A read longer than the bytes left is rejected before any memory is touched, so a corrupt
    // count or length fails as corruption instead of reading past the end.
    void ler(char* destino, size_t tamanho)
    {
        if (qint64(tamanho) > m_restante)
            corrompido(QStringLiteral("a estrutura não confere com o tamanho do arquivo"));
        m_restante -= qint64(tamanho);
        while (tamanho > 0) {
            if (m_inicio == m_fim)
                encher();
            const size_t parte = std::min(tamanho, m_fim - m_inicio);
            std::memcpy(destino, m_buffer.data() + m_inicio, parte);
            m_crc = crc(m_crc, m_buffer.data() + m_inicio, parte);
            m_inicio += parte;
            destino += parte;
            tamanho -= parte;
        }
    }
    template <typename T> T numero()
    {
        char bytes[sizeof(T)];
        ler(bytes, sizeof(T));
        return qFromLittleEndian<T>(bytes);
    }
    QString texto()
    {
        const quint16 tamanho = numero<quint16>();
        QByteArray utf8(tamanho, Qt::Uninitialized);
        ler(utf8.data(), tamanho);
        return QString::fromUtf8(utf8);
    }

private:
    // Only reached while bytes are still expected, so a zero or failed read means the file could
    // not be read as sized, and raises a read error.
    void encher()
    {
        const qint64 lidos = m_arquivo.read(m_buffer.data(), qint64(m_buffer.size()));
        if (lidos <= 0)
            throw EArquivoError(QStringLiteral("Não foi possível ler o arquivo '%1': %2")
                                    .arg(m_caminho, m_arquivo.errorString()));
        m_inicio = 0;
        m_fim = size_t(lidos);
    }

    QFile& m_arquivo;
    const QString& m_caminho;
    qint64 m_restante;
    std::vector<char> m_buffer;
    size_t m_inicio = 0;
    size_t m_fim = 0;
    quint32 m_crc = static_cast<quint32>(crc32(0, nullptr, 0));
};

} // namespace

namespace {

// Writes the file under a temporary name beside caminho and flushes it; the caller names it.
void gravarConteudo(Temporario& arquivo, const TFieldDefs& defs,
                    const std::vector<const char*>& registros)
{
    const QString& caminho = arquivo.destino();
    // The size is known before writing: it goes into the header.
    qint64 total = kTamanhoCabecalho + 4 + 8 + kTamanhoRodape;
    QList<QByteArray> nomes;
    QList<QByteArray> origens;
    for (const TFieldDef& def : defs.Items) {
        nomes << def.Name.toUtf8();
        origens << def.Origem.toUtf8();
        // Both lengths are stored as quint16.
        if (nomes.last().size() > 0xFFFF || origens.last().size() > 0xFFFF)
            falharGravacao(caminho, QStringLiteral("nome de campo longo demais"));
        total += kMenorDescricaoCampo + nomes.last().size() + origens.last().size();
    }
    for (const char* guardado : registros)
        total += 4 + qint64(ArmazemRegistros::tamanho(guardado));

    Gravador gravador(arquivo, caminho);

    char cabecalho[kTamanhoCabecalho];
    std::memcpy(cabecalho, kMagica, sizeof(kMagica));
    // The header is built in full, including its own CRC over bytes 0 to 19, before it goes
    // through the Gravador, which also counts it in the file's CRC.
    qToLittleEndian<quint16>(ArquivoCds::kVersao, cabecalho + 8);
    qToLittleEndian<quint16>(0, cabecalho + 10);
    qToLittleEndian<quint64>(quint64(total), cabecalho + 12);
    qToLittleEndian<quint32>(crc(static_cast<quint32>(crc32(0, nullptr, 0)), cabecalho, 20),
                             cabecalho + 20);
    gravador.escrever(cabecalho, sizeof(cabecalho));

    gravador.numero<quint32>(quint32(defs.Count()));
    gravador.numero<quint64>(quint64(registros.size()));
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef& def = defs.Items[i];
        gravador.texto(nomes[i]);
        gravador.numero<quint8>(codigoDoTipo(def.DataType));
        gravador.numero<quint8>(def.Required ? 1 : 0);
        // A negative size is stored as 0 and the precision is clamped to 0..255 to fit its byte.
        gravador.numero<quint32>(quint32(std::max(0, def.Size)));
        gravador.numero<quint8>(quint8(std::clamp(def.Precision, 0, 255)));
        gravador.texto(origens[i]);
    }
    // Each stored record already carries its 4-byte length: one copy per row.
    for (const char* guardado : registros)
        gravador.escrever(guardado, 4 + size_t(ArmazemRegistros::tamanho(guardado)));
    gravador.escrever(kFim, sizeof(kFim));
    // The CRC covers header, descriptions, rows and end mark, but not itself; Ler computes it at
    // the same point.
    const quint32 soma = gravador.crcAteAqui();
    gravador.numero<quint32>(soma);
    // Flushes before sincronizar, or the last buffered bytes would never reach the file.
    gravador.descarregar();
    arquivo.sincronizar();
}

} // namespace

// On success caminho is replaced by the new file; on any error the old one stays and the temporary
// is removed.
void ArquivoCds::Gravar(const QString& caminho, const TFieldDefs& defs,
                        const std::vector<const char*>& registros)
{
    Temporario arquivo(caminho);
    gravarConteudo(arquivo, defs, registros);
    if (const int erro = arquivo.publicar(caminho, true); erro != 0)
        falharGravacao(caminho, motivoFalhaArquivo(erro));
}

// ordem 1 or less gives caminho itself; otherwise _ordem goes before the last suffix: "/d/a.b.cds"
// with 3 gives "/d/a.b_3.cds", and "/d/arq" gives "/d/arq_3".
QString ArquivoCds::nomeAlternativo(const QString& caminho, int ordem)
{
    if (ordem <= 1)
        return caminho;
    const QFileInfo info(caminho);
    const QString sufixo = info.suffix();
    const QString base = sufixo.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString nome =
        base + QStringLiteral("_%1").arg(ordem) + (sufixo.isEmpty() ? QString() : u'.' + sufixo);
    return info.dir().filePath(nome);
}

// Writes once, then tries names in order without replacing any: caminho, then caminho with _2, _3
// and so on up to kMaximoAlternativos, returning the name used. Any error other than a taken name
// stops the search.
QString ArquivoCds::GravarNovo(const QString& caminho, const TFieldDefs& defs,
                               const std::vector<const char*>& registros)
{
    Temporario arquivo(caminho);
    gravarConteudo(arquivo, defs, registros);
    for (int ordem = 1; ordem <= kMaximoAlternativos; ++ordem) {
        const QString nome = nomeAlternativo(caminho, ordem);
        const int erro = arquivo.publicar(nome, false);
        if (erro == 0)
            return nome;
        if (erro != EEXIST)
            falharGravacao(nome, motivoFalhaArquivo(erro));
    }
    falharGravacao(
        caminho,
        QStringLiteral("já existem %1 arquivos com esse nome e sufixos").arg(kMaximoAlternativos));
}

// Every check runs before the content is returned; each failure throws EArquivoError, with
// messages that tell a foreign file, a truncated one, one from a newer format and a corrupt one
// apart.
ConteudoArquivoCds ArquivoCds::Ler(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EArquivoError(QStringLiteral("Não foi possível abrir o arquivo '%1': %2")
                                .arg(caminho, arquivo.errorString()));
    const qint64 tamanho = arquivo.size();
    if (tamanho == 0)
        throw EArquivoError(QStringLiteral("O arquivo '%1' está vazio.").arg(caminho));
    const auto incompleto = [&](qint64 esperado) {
        return EArquivoError(
            QStringLiteral("O arquivo '%1' está incompleto (truncado): tem %2 bytes e deveria "
                           "ter %3.")
                .arg(caminho)
                .arg(tamanho)
                .arg(esperado));
    };

    char cabecalho[kTamanhoCabecalho];
    // peek leaves the position at 0, so the Leitor below reads the header again and counts it in
    // the CRC.
    const qint64 lidos = arquivo.peek(cabecalho, kTamanhoCabecalho);
    if (lidos < 0)
        throw EArquivoError(QStringLiteral("Não foi possível ler o arquivo '%1': %2")
                                .arg(caminho, arquivo.errorString()));
    // Only the bytes actually present are compared, so a short file that starts like a valid one
    // is reported as truncated, and anything else as not being this kind of file.
    const size_t comparar = std::min<size_t>(size_t(lidos), sizeof(kMagica));
    if (std::memcmp(cabecalho, kMagica, comparar) != 0)
        throw EArquivoError(
            QStringLiteral("O arquivo '%1' não é um arquivo de registros (.CDS) do Zelt Backup.")
                .arg(caminho));
    if (lidos < kTamanhoCabecalho)
        throw incompleto(kTamanhoCabecalho);

    Leitor leitor(arquivo, caminho, tamanho);
    const quint32 crcCabecalho = crc(static_cast<quint32>(crc32(0, nullptr, 0)), cabecalho, 20);
    if (crcCabecalho != qFromLittleEndian<quint32>(cabecalho + 20))
        leitor.corrompido(QStringLiteral("o cabeçalho não confere com sua soma de verificação"));
    const quint16 versao = qFromLittleEndian<quint16>(cabecalho + 8);
    // A newer format is reported as such before the flags check, which it might not pass.
    if (versao > kVersao)
        throw EArquivoError(
            QStringLiteral("O arquivo '%1' foi gravado por uma versão mais nova do programa "
                           "(formato %2); esta versão lê até o formato %3.")
                .arg(caminho)
                .arg(versao)
                .arg(kVersao));
    if (versao == 0 || qFromLittleEndian<quint16>(cabecalho + 10) != 0)
        leitor.corrompido(QStringLiteral("versão ou indicadores inválidos no cabeçalho"));
    const auto declarado = qint64(qFromLittleEndian<quint64>(cabecalho + 12));
    // A file shorter than declared is truncated; a longer one has trailing bytes and counts as
    // corrupt.
    if (tamanho < declarado)
        throw incompleto(declarado);
    if (tamanho > declarado)
        leitor.corrompido(
            QStringLiteral("tem %1 bytes além do fim dos dados").arg(tamanho - declarado));

    char descartado[kTamanhoCabecalho];
    leitor.ler(descartado, sizeof(descartado));

    ConteudoArquivoCds conteudo;
    const quint32 campos = leitor.numero<quint32>();
    const quint64 linhas = leitor.numero<quint64>();
    // Each description takes at least kMenorDescricaoCampo bytes, so a count that cannot fit in
    // what is left is rejected before the loop runs.
    if (campos == 0 || qint64(campos) * kMenorDescricaoCampo > leitor.restante())
        leitor.corrompido(QStringLiteral("número de campos inválido (%1)").arg(campos));
    QSet<QString> nomes;
    std::vector<TipoCampo> tipos;
    for (quint32 i = 0; i < campos; ++i) {
        TFieldDef def;
        def.Name = leitor.texto();
        const quint8 codigo = leitor.numero<quint8>();
        const quint8 atributos = leitor.numero<quint8>();
        const quint32 tamanhoCampo = leitor.numero<quint32>();
        const quint8 precisao = leitor.numero<quint8>();
        def.Origem = leitor.texto();
        // Names are compared upper-cased, so "Nome" and "NOME" count as repeated.
        if (def.Name.isEmpty() || nomes.contains(def.Name.toUpper()))
            leitor.corrompido(QStringLiteral("nome do campo %1 vazio ou repetido").arg(i + 1));
        nomes.insert(def.Name.toUpper());
        if (!tipoDoCodigo(codigo, def.DataType))
            leitor.corrompido(
                QStringLiteral("tipo %1 desconhecido no campo '%2'").arg(codigo).arg(def.Name));
        // Only bit 0 of the attributes is defined; the size must fit an int, and BCD is limited to
        // 18 for both size and precision.
        if (atributos > 1 || tamanhoCampo > 0x7FFFFFFF ||
            (def.DataType == TipoCampo::BCD && (tamanhoCampo > 18 || precisao > 18)))
            leitor.corrompido(QStringLiteral("descrição inválida do campo '%1'").arg(def.Name));
        def.Required = atributos & 1;
        def.Size = int(tamanhoCampo);
        def.Precision = precisao;
        conteudo.defs.Items.append(def);
        tipos.push_back(def.DataType);
    }
    // Each row takes at least its length and its null map.
    const qint64 menorLinha = 4 + qint64((campos + 7) / 8);
    const qint64 espaco = leitor.restante() - kTamanhoRodape;
    if (espaco < 0 || linhas > quint64(espaco / menorLinha))
        leitor.corrompido(QStringLiteral("número de registros inválido (%1)").arg(linhas));

    conteudo.armazem = std::make_unique<ArmazemRegistros>();
    conteudo.registros.reserve(size_t(linhas));
    std::vector<quint32> offsets(campos);
    for (quint64 linha = 0; linha < linhas; ++linha) {
        const quint32 tamanhoRegistro = leitor.numero<quint32>();
        // The length is checked against the bytes left before the footer before any memory is
        // reserved for it.
        if (qint64(tamanhoRegistro) > leitor.restante() - kTamanhoRodape)
            leitor.corrompido(
                QStringLiteral("o registro %1 ultrapassa o fim do arquivo").arg(linha + 1));
        // reservar writes the length prefix; the record bytes are read straight into the room
        // after it.
        char* guardado = conteudo.armazem->reservar(tamanhoRegistro);
        leitor.ler(guardado + 4, tamanhoRegistro);
        // RegistroCompacto::localizar checks the record against the field kinds; offsets serves
        // only as its scratch space here.
        if (!RegistroCompacto::localizar(tipos, guardado + 4, tamanhoRegistro, offsets.data(),
                                         true))
            leitor.corrompido(QStringLiteral("o registro %1 é inválido").arg(linha + 1));
        conteudo.registros.push_back(guardado);
    }
    char fim[sizeof(kFim)];
    leitor.ler(fim, sizeof(fim));
    if (std::memcmp(fim, kFim, sizeof(kFim)) != 0)
        leitor.corrompido(QStringLiteral("a marca de fim dos registros não foi encontrada"));
    // Taken before reading the stored CRC, which is not part of its own sum.
    const quint32 calculado = leitor.crcAteAqui();
    const quint32 gravado = leitor.numero<quint32>();
    if (calculado != gravado)
        leitor.corrompido(QStringLiteral("a soma de verificação não confere"));
    // Checks that the structure consumed exactly the declared size.
    if (leitor.restante() != 0)
        leitor.corrompido(QStringLiteral("há dados depois do fim"));
    return conteudo;
}

} // namespace zelt
