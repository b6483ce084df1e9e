#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace zelt {

// Base of the errors this program raises on purpose. The message is the text the operator sees
// (Brazilian Portuguese); what() gives it in UTF-8 for logs and test output.
class ErroZelt : public std::exception
{
public:
    explicit ErroZelt(QString mensagem);
    const QString& mensagem() const { return m_mensagem; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QByteArray m_utf8;
};

// The session context could not be set up.
class ESistemaError : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
};

// A text could not be read as the number or date it must hold.
class EConvertError : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
};

// The database layer refused: connection, statement or transaction.
class EDatabaseError : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
};

// A file could not be read or written.
class EArquivoError : public ErroZelt
{
public:
    using ErroZelt::ErroZelt;
};

// The text to show for any exception that reaches a boundary.
QString mensagemDeErro(const std::exception& erro);

} // namespace zelt
