#include "config/ArquivoIni.h"

#include "framework/Cp1252.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

// Bytes go in and out unconverted (the file's encoding is handled here); CSimpleIniA compares
// section and key names without regard to case. The template is compiled in this unit only.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace zelt {

struct ArquivoIni::Dados
{
    CSimpleIniA ini{false, false, false};
    // Files written by Windows programs are cp1252; ours may be UTF-8. Values go back out in the
    // encoding the file came in.
    bool utf8 = true;
    // The file as read (or last written): writing edits these lines, it never rebuilds the file.
    QByteArray bytes;
};

namespace {

bool ehUtf8Valido(const QByteArray& bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8);
    const QString texto = decodificador.decode(bytes); // decode() is lazy until converted
    Q_UNUSED(texto);
    return !decodificador.hasError();
}

QByteArray semBom(const QByteArray& linha)
{
    return linha.startsWith("\xEF\xBB\xBF") ? linha.mid(3) : linha;
}

bool ehComentario(const QByteArray& aparada)
{
    return aparada.startsWith(';') || aparada.startsWith('#');
}

bool ehSecao(const QByteArray& aparada)
{
    return aparada.startsWith('[') && aparada.contains(']');
}

bool ehChave(const QByteArray& aparada)
{
    const qsizetype igual = aparada.indexOf('=');
    return igual > 0 && !aparada.left(igual).trimmed().isEmpty();
}

// The file is shared with the suite's Windows programs and edited by hand. Windows skips a line
// that is neither section, key nor comment, and so do we (with a warning naming it). Binary data,
// or text without a single section, is plainly not this file: that is refused rather than
// quietly starting with no settings.
void validarConteudo(const QString& caminho, const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        throw EArquivoError(
            QStringLiteral("O arquivo %1 não é um arquivo INI válido (contém dados binários).")
                .arg(caminho));
    int numeroLinha = 0;
    bool temSecao = false;
    QList<int> avulsas;
    for (const QByteArray& bruta : bytes.split('\n')) {
        ++numeroLinha;
        const QByteArray linha = (numeroLinha == 1 ? semBom(bruta) : bruta).trimmed();
        if (linha.isEmpty() || ehComentario(linha) || ehChave(linha))
            continue;
        if (ehSecao(linha))
            temSecao = true;
        else
            avulsas << numeroLinha;
    }
    if (!avulsas.isEmpty() && !temSecao)
        throw EArquivoError(QStringLiteral("O arquivo %1 não é um arquivo INI válido: não tem "
                                           "nenhuma seção entre colchetes.")
                                .arg(caminho));
    for (int linha : avulsas)
        qWarning().noquote() << QStringLiteral("%1, linha %2: não é seção, chave=valor nem "
                                               "comentário; ignorada.")
                                    .arg(caminho)
                                    .arg(linha);
}

QString tirarAspas(const QString& valor)
{
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') &&
        valor.back() == valor.front())
        return valor.mid(1, valor.size() - 2);
    return valor;
}

} // namespace

ArquivoIni::ArquivoIni(QString caminho) : m_caminho(std::move(caminho)), m_dados(new Dados)
{
    QFile arquivo(m_caminho);
    if (!arquivo.exists())
        return;
    if (QFileInfo(m_caminho).isDir())
        throw EArquivoError(
            QStringLiteral("%1 é uma pasta, não um arquivo de configuração.").arg(m_caminho));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EArquivoError(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                .arg(m_caminho, arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    validarConteudo(m_caminho, bytes);
    m_dados->bytes = bytes;
    m_dados->utf8 = ehUtf8Valido(bytes);
    if (m_dados->ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0)
        throw EArquivoError(
            QStringLiteral("Não foi possível interpretar o arquivo %1.").arg(m_caminho));
}

ArquivoIni::~ArquivoIni() = default;

QString ArquivoIni::lerTexto(const QString& secao, const QString& chave,
                             const QString& padrao) const
{
    const QByteArray s = m_dados->utf8 ? secao.toUtf8() : paraCp1252(secao);
    const QByteArray k = m_dados->utf8 ? chave.toUtf8() : paraCp1252(chave);
    const char* valor = m_dados->ini.GetValue(s.constData(), k.constData(), nullptr);
    if (!valor)
        return padrao;
    const QByteArray bruto(valor);
    return tirarAspas(m_dados->utf8 ? QString::fromUtf8(bruto) : deCp1252(bruto));
}

int ArquivoIni::lerInteiro(const QString& secao, const QString& chave, int padrao) const
{
    const QString texto = lerTexto(secao, chave, QString());
    if (texto.isEmpty())
        return padrao;
    return lerInteiroOuPadrao(texto, padrao);
}

double ArquivoIni::lerNumero(const QString& secao, const QString& chave, double padrao) const
{
    const QString texto = lerTexto(secao, chave, QString());
    if (texto.isEmpty())
        return padrao;
    return lerNumeroOuPadrao(texto, padrao);
}

QStringList ArquivoIni::lerSecao(const QString& secao) const
{
    QStringList linhas;
    const QByteArray s = m_dados->utf8 ? secao.toUtf8() : paraCp1252(secao);
    CSimpleIniA::TNamesDepend chaves;
    if (!m_dados->ini.GetAllKeys(s.constData(), chaves))
        return linhas;
    chaves.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& chave : chaves) {
        const char* valor = m_dados->ini.GetValue(s.constData(), chave.pItem, "");
        const QByteArray linha = QByteArray(chave.pItem) + '=' + QByteArray(valor);
        linhas << (m_dados->utf8 ? QString::fromUtf8(linha) : deCp1252(linha));
    }
    return linhas;
}

bool ArquivoIni::existeSecao(const QString& secao) const
{
    const QByteArray s = m_dados->utf8 ? secao.toUtf8() : paraCp1252(secao);
    return m_dados->ini.GetSectionSize(s.constData()) >= 0;
}

QStringList ArquivoIni::secoes() const
{
    CSimpleIniA::TNamesDepend nomes;
    m_dados->ini.GetAllSections(nomes);
    nomes.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList lista;
    for (const auto& nome : nomes)
        lista << (m_dados->utf8 ? QString::fromUtf8(nome.pItem) : deCp1252(QByteArray(nome.pItem)));
    return lista;
}

void ArquivoIni::gravarTexto(const QString& secao, const QString& chave, const QString& valor)
{
    if (valor.contains(u'\n') || valor.contains(u'\r'))
        throw EArquivoError(
            QStringLiteral("O valor de [%1] %2 não pode ter quebras de linha.").arg(secao, chave));
    const bool utf8 = m_dados->utf8;
    auto codificar = [utf8](const QString& texto) {
        return utf8 ? texto.toUtf8() : paraCp1252(texto);
    };
    auto decodificar = [utf8](const QByteArray& bytes) {
        return utf8 ? QString::fromUtf8(bytes) : deCp1252(bytes);
    };
    const QByteArray& atual = m_dados->bytes;
    const QByteArray quebra = atual.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");

    // Lines with their own ends, so that everything not edited goes back byte for byte.
    QList<QByteArray> linhas;
    for (qsizetype inicio = 0; inicio < atual.size();) {
        const qsizetype fim = atual.indexOf('\n', inicio);
        const qsizetype proximo = fim < 0 ? atual.size() : fim + 1;
        linhas << atual.mid(inicio, proximo - inicio);
        inicio = proximo;
    }
    // Where the value goes: the key's line (its last one, the one readers see) or, when the key
    // is new, after the last key of the first section of that name.
    int linhaChave = -1;
    int inserirApos = -1;
    bool naSecao = false;
    bool naPrimeira = false;
    bool secaoVista = false;
    for (int i = 0; i < linhas.size(); ++i) {
        const QByteArray aparada = (i == 0 ? semBom(linhas[i]) : linhas[i]).trimmed();
        if (aparada.isEmpty() || ehComentario(aparada))
            continue;
        if (ehSecao(aparada)) {
            const QString nome = decodificar(aparada.mid(1, aparada.indexOf(']') - 1).trimmed());
            naSecao = nome.compare(secao, Qt::CaseInsensitive) == 0;
            naPrimeira = naSecao && !secaoVista;
            secaoVista = secaoVista || naSecao;
            if (naPrimeira)
                inserirApos = i;
            continue;
        }
        if (!naSecao || !ehChave(aparada))
            continue;
        if (naPrimeira)
            inserirApos = i;
        const QString nomeChave = decodificar(aparada.left(aparada.indexOf('=')).trimmed());
        if (nomeChave.compare(chave, Qt::CaseInsensitive) == 0)
            linhaChave = i;
    }

    const QByteArray novaLinha = codificar(chave) + '=' + codificar(valor);
    if (linhaChave >= 0) {
        QByteArray& linha = linhas[linhaChave];
        const QByteArray fim = linha.endsWith("\r\n") ? QByteArray("\r\n")
                               : linha.endsWith('\n') ? QByteArray("\n")
                                                      : QByteArray();
        // The key keeps its spelling and spacing; only what follows "=" changes.
        linha = linha.left(linha.indexOf('=') + 1) + codificar(valor) + fim;
    } else if (inserirApos >= 0) {
        QByteArray& anterior = linhas[inserirApos];
        if (!anterior.endsWith('\n'))
            anterior += quebra;
        linhas.insert(inserirApos + 1, novaLinha + quebra);
    } else {
        if (!linhas.isEmpty() && !linhas.last().endsWith('\n'))
            linhas.last() += quebra;
        linhas << codificar(u'[' + secao + u']') + quebra << novaLinha + quebra;
    }
    const QByteArray conteudo = linhas.join();

    QSaveFile arquivo(m_caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() ||
        !arquivo.commit())
        throw EArquivoError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(m_caminho, arquivo.errorString()));
    m_dados->bytes = conteudo;
    m_dados->ini.Reset();
    m_dados->ini.LoadData(conteudo.constData(), size_t(conteudo.size()));
}

} // namespace zelt
