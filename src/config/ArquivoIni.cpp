#include "config/ArquivoIni.h"

#include "framework/Cp1252.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"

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
};

namespace {

bool ehUtf8Valido(const QByteArray& bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8);
    const QString texto = decodificador.decode(bytes); // decode() is lazy until converted
    Q_UNUSED(texto);
    return !decodificador.hasError();
}

// A Windows INI reader skips junk lines; we refuse files that are plainly something else (binary
// data, or text with no INI structure at all) rather than quietly starting with no settings.
void validarConteudo(const QString& caminho, const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        throw EArquivoError(
            QStringLiteral("O arquivo %1 não é um arquivo INI válido (contém dados binários).")
                .arg(caminho));
    int numeroLinha = 0;
    for (QByteArray linha : bytes.split('\n')) {
        ++numeroLinha;
        linha = linha.trimmed();
        if (numeroLinha == 1 && linha.startsWith("\xEF\xBB\xBF"))
            linha = linha.mid(3).trimmed();
        if (linha.isEmpty() || linha.startsWith(';') || linha.startsWith('#'))
            continue;
        if (linha.startsWith('[')) {
            if (!linha.contains(']'))
                throw EArquivoError(QStringLiteral("O arquivo %1 não é um arquivo INI válido: "
                                                   "seção sem ']' na linha %2.")
                                        .arg(caminho)
                                        .arg(numeroLinha));
            continue;
        }
        if (!linha.contains('='))
            throw EArquivoError(QStringLiteral("O arquivo %1 não é um arquivo INI válido: a linha "
                                               "%2 não é seção, chave=valor nem comentário.")
                                    .arg(caminho)
                                    .arg(numeroLinha));
    }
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
    m_dados->ini.SetSpaces(false);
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
    auto codificar = [this](const QString& texto) {
        return m_dados->utf8 ? texto.toUtf8() : paraCp1252(texto);
    };
    if (valor.contains(u'\n') || valor.contains(u'\r'))
        throw EArquivoError(
            QStringLiteral("O valor de [%1] %2 não pode ter quebras de linha.").arg(secao, chave));
    m_dados->ini.SetValue(codificar(secao).constData(), codificar(chave).constData(),
                          codificar(valor).constData());
    std::string conteudo;
    if (m_dados->ini.Save(conteudo) < 0)
        throw EArquivoError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(m_caminho));
    QSaveFile arquivo(m_caminho);
    if (!arquivo.open(QIODevice::WriteOnly) ||
        arquivo.write(conteudo.data(), qint64(conteudo.size())) != qint64(conteudo.size()) ||
        !arquivo.commit())
        throw EArquivoError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(m_caminho, arquivo.errorString()));
}

} // namespace zelt
