#pragma once

#include <QValidator>

namespace zelt {

// Keeps what is typed in an edit in upper case (user names, search texts).
class ValidadorMaiusculas : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& texto, int& posicao) const override;
};

} // namespace zelt
