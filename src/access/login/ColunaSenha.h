#pragma once

#include "access/login/DeclaracaoColuna.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace zelt {

// The stored password form is 30 raw bytes (code page 1252 arithmetic), but USUARIOS.SENHA_US is
// not declared alike everywhere. OCTETS keeps the bytes. NONE and WIN1252 keep them too, as code
// page 1252 characters, but through our UTF-8 connection NONE comes back as text guessed from the
// bytes and WIN1252 turns the five bytes the code page leaves undefined into NUL, and refuses
// them on the way in: both travel as OCTETS instead. Any other character set holds the
// characters the bytes stand for in code page 1252 and travels as text.
class ColunaSenha
{
public:
    explicit ColunaSenha(DeclaracaoColuna declaracao);

    // What to select so that forma() gets the stored bytes back unchanged.
    QString expressaoLeitura() const;
    // What to assign to the column from the parameter named (":SENHA").
    QString expressaoGravacao(const QString& parametro) const;
    // The stored form from a value read with expressaoLeitura(); empty for NULL.
    QByteArray forma(const QVariant& lido) const;
    // The value to bind to the parameter of expressaoGravacao().
    QVariant valorGravacao(const QByteArray& forma) const;

private:
    enum class Via
    {
        Bytes,       // OCTETS: as it is
        ComoOctets,  // NONE, WIN1252: cast to and from OCTETS
        TextoCp1252, // other character sets: text
    };
    Via m_via;
    int m_bytes;
};

} // namespace zelt
