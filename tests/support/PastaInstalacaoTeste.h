#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zelt::teste {

// A temporary program folder: ZELT_HOME points at it while the object lives, the session context
// is dropped on entry and exit, and Parametros.ini / Segredos.ini can be written into it.
class PastaInstalacaoTeste
{
public:
    PastaInstalacaoTeste();
    ~PastaInstalacaoTeste();

    const QString& pasta() const { return m_caminho; }
    QString arquivo(const QString& nome) const;

    void escreverParametros(const QByteArray& conteudo) const;
    void escreverSegredos(const QByteArray& conteudo) const;
    // A Segredos.ini with known test values (SENHA1=senha-um ... SENHA8=senha-oito).
    void escreverSegredosPadrao() const;

private:
    QTemporaryDir m_dir;
    QString m_caminho;
    QByteArray m_homeAnterior;
    bool m_tinhaHome;
};

} // namespace zelt::teste
