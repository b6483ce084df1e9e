/*
 * Decides, from a column's declared character set, how the stored password bytes are selected,
 * assigned and converted, so that what is written reads back as the same bytes. The constructor
 * fixes the Via once, and each of the four methods branches on it.
 */
#include "access/login/ColunaSenha.h"

#include "framework/Cp1252.h"

namespace zelt {

ColunaSenha::ColunaSenha(DeclaracaoColuna declaracao)
    : m_via(Via::TextoCp1252), m_bytes(qMax(1, declaracao.bytes))
{
    // The names are compared exactly, because lerDeclaracaoColuna trims and upper-cases them. Any
    // other name keeps TextoCp1252.
    if (declaracao.conjunto == QStringLiteral("OCTETS"))
        m_via = Via::Bytes;
    else if (declaracao.conjunto == QStringLiteral("NONE") ||
             declaracao.conjunto == QStringLiteral("WIN1252"))
        m_via = Via::ComoOctets;
}

QString ColunaSenha::expressaoLeitura() const
{
    if (m_via == Via::ComoOctets)
        return QStringLiteral("cast(SENHA_US as varchar(%1) character set octets)").arg(m_bytes);
    return QStringLiteral("SENHA_US");
}

QString ColunaSenha::expressaoGravacao(const QString& parametro) const
{
    // Firebird copies OCTETS into a single-byte column byte for byte.
    if (m_via == Via::ComoOctets)
        return QStringLiteral("cast(%1 as varchar(%2) character set octets)")
            .arg(parametro)
            .arg(m_bytes);
    return parametro;
}

QByteArray ColunaSenha::forma(const QVariant& lido) const
{
    if (lido.isNull())
        return {};
    // A byte array value is taken as it is. Any other value is read as text and encoded back into
    // its code page 1252 bytes.
    if (lido.typeId() == QMetaType::QByteArray)
        return lido.toByteArray();
    return paraCp1252(lido.toString());
}

QVariant ColunaSenha::valorGravacao(const QByteArray& forma) const
{
    // Only the text path converts. Both octet paths bind the raw bytes.
    if (m_via == Via::TextoCp1252)
        return deCp1252(forma);
    return forma;
}

} // namespace zelt
