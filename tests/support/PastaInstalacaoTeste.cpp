/*
 * Points ZELT_HOME at a temporary folder for the object's lifetime and drops the TSistema context
 * on entry and on exit. It saves whether and how the variable was set, so the destructor can
 * restore it or unset it. The writers put configuration files into that folder.
 */
#include "support/PastaInstalacaoTeste.h"

#include "config/TSistema.h"

#include <QDir>
#include <QFile>

namespace zelt::teste {

// m_dir is declared first, so its path exists when m_caminho copies it. The old value is read
// before qputenv overwrites it.
PastaInstalacaoTeste::PastaInstalacaoTeste()
    : m_caminho(m_dir.path()), m_homeAnterior(qgetenv("ZELT_HOME")),
      m_tinhaHome(qEnvironmentVariableIsSet("ZELT_HOME"))
{
    qputenv("ZELT_HOME", m_caminho.toLocal8Bit());
    TSistema::descartarAtual();
}

PastaInstalacaoTeste::~PastaInstalacaoTeste()
{
    TSistema::descartarAtual();
    // A variable that was unset before is removed, rather than being left set to an empty value.
    if (m_tinhaHome)
        qputenv("ZELT_HOME", m_homeAnterior);
    else
        qunsetenv("ZELT_HOME");
}

QString PastaInstalacaoTeste::arquivo(const QString& nome) const
{
    return QDir(m_caminho).filePath(nome);
}

namespace {
void gravar(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    // Truncate replaces any earlier content. A file that cannot be opened throws
    // std::runtime_error, so the test stops instead of carrying on.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    arquivo.write(conteudo);
}
} // namespace

void PastaInstalacaoTeste::escreverParametros(const QByteArray& conteudo) const
{
    gravar(arquivo(QStringLiteral("Parametros.ini")), conteudo);
}

void PastaInstalacaoTeste::escreverSegredos(const QByteArray& conteudo) const
{
    gravar(arquivo(QStringLiteral("Segredos.ini")), conteudo);
}

void PastaInstalacaoTeste::escreverSegredosPadrao() const
{
    escreverSegredos("[Banco]\nSENHA1=senha-um\nSENHA2=senha-dois\nSENHA3=senha-tres\n"
                     "SENHA4=senha-quatro\nSENHA5=senha-cinco\nSENHA6=senha-seis\n"
                     "SENHA7=senha-sete\nSENHA8=senha-oito\n"
                     "[Suporte]\nCHAVE_CODIGO_DIARIO=Tst#Key!\n"
                     "[Embaralhamento]\nCHAVE_INICIAL=1234\nMULTIPLICADOR=5678\nSOMA=910\n"
                     "[EmpresasEspeciais]\nEMPRESA1=CLIENTE ESPECIAL UM\nEMPRESA2=CLIENTE DOIS\n");
}

} // namespace zelt::teste
