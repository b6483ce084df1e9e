#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace zelt {

// A Windows-style INI file: sections and keys compared without regard to letter case, every read
// with a default; lines that are neither section, key nor comment are skipped, as Windows does.
// Writing changes one line and keeps every other byte of the file as it was (comments, order,
// stray lines, CRLF line ends), through a temporary file and a rename.
class ArquivoIni
{
public:
    // Reads the file. A missing file behaves as an empty one; a file that cannot be read, holds
    // binary data or has stray text but no section raises EArquivoError with a clear message.
    explicit ArquivoIni(QString caminho);
    ~ArquivoIni();
    ArquivoIni(const ArquivoIni&) = delete;
    ArquivoIni& operator=(const ArquivoIni&) = delete;

    const QString& caminho() const { return m_caminho; }

    QString lerTexto(const QString& secao, const QString& chave, const QString& padrao) const;
    // Invalid numbers give the default, as the suite's INI readers always did.
    int lerInteiro(const QString& secao, const QString& chave, int padrao) const;
    double lerNumero(const QString& secao, const QString& chave, double padrao) const;
    // The section's lines as "key=value", in file order.
    QStringList lerSecao(const QString& secao) const;
    bool existeSecao(const QString& secao) const;
    // The section names in file order.
    QStringList secoes() const;

    // Sets one value and writes the file at once.
    void gravarTexto(const QString& secao, const QString& chave, const QString& valor);

private:
    QString m_caminho;
    struct Dados;
    std::unique_ptr<Dados> m_dados;
};

} // namespace zelt
