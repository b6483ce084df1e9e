#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>

namespace zelt {

// What a restore verification found about one backup file, kept beside it as
// "<file>.verificacao" (JSON) so that the file can be checked against it later, on other media,
// without restoring it again (the validation window's "Integridade").
struct RegistroVerificacao
{
    static inline const QString kExtensao = QStringLiteral(".verificacao");

    qint64 tamanho = 0;
    QString sha256; // lower-case hexadecimal
    QString versaoGbak;
    QString versaoServidor;
    QDateTime inicio;         // when the restore started (local time with offset)
    qint64 msRestauracao = 0; // gbak -c
    qint64 msValidacao = 0;   // gfix -v -full
    int tabelas = 0;          // tables whose data was restored
    qint64 registros = 0;     // records restored
    bool verificado = false;  // restored and validated without a fault
    QString motivo;           // the tools' words when not verificado

    static QString arquivoDe(const QString& backup) { return backup + kExtensao; }

    QByteArray paraJson() const;
    // Raises EArquivoError when the text is not such a record.
    static RegistroVerificacao deJson(const QByteArray& json);

    // Writes the record beside backup: owner-only temporary file, flushed, then renamed over an
    // older record. Raises EArquivoError with the cause in Portuguese.
    void gravar(const QString& backup) const;
    // Reads the record of backup; false when there is none, EArquivoError when it is unreadable.
    static bool ler(const QString& backup, RegistroVerificacao& registro);
};

// SHA-256 of a file as lower-case hexadecimal, read in large blocks. Raises EArquivoError when
// it cannot be read; returns an empty text when cancelado was set meanwhile.
QString sha256Arquivo(const QString& caminho, const std::atomic_bool* cancelado = nullptr);

} // namespace zelt
