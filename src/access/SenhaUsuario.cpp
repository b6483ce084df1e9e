#include "access/SenhaUsuario.h"

#include "framework/Cp1252.h"

#include <QCryptographicHash>

#include <array>
#include <stdexcept>

namespace zelt {

namespace {

constexpr qsizetype kTamanhoCompleto = 10;
constexpr qsizetype kTamanhoForma = 30;

// One position of the interleaving: a character of the password (P) or of the user name (U),
// numbered from 1 as the suite's other programs document it.
struct Posicao
{
    char m_origem;
    int m_indice;
};

using Mistura = std::array<Posicao, kTamanhoForma>;

constexpr Mistura kMisturaA = {{
    {'P', 1}, {'U', 2}, {'P', 2},  {'U', 1},  {'P', 3}, {'U', 3}, {'P', 5}, {'U', 5},
    {'P', 4}, {'U', 6}, {'P', 6},  {'U', 4},  {'P', 9}, {'U', 7}, {'P', 7}, {'U', 8},
    {'P', 8}, {'U', 9}, {'P', 10}, {'U', 10}, {'U', 1}, {'P', 2}, {'U', 2}, {'P', 1},
    {'U', 3}, {'P', 3}, {'U', 4},  {'P', 5},  {'U', 5}, {'P', 4},
}};

constexpr Mistura kMisturaB = {{
    {'P', 6}, {'U', 4}, {'P', 4}, {'U', 6}, {'P', 5},  {'U', 5},  {'P', 3}, {'U', 3},
    {'P', 2}, {'U', 1}, {'P', 1}, {'U', 2}, {'P', 10}, {'U', 10}, {'P', 8}, {'U', 9},
    {'P', 7}, {'U', 8}, {'P', 9}, {'U', 7}, {'U', 5},  {'P', 1},  {'U', 4}, {'P', 2},
    {'U', 2}, {'P', 4}, {'U', 3}, {'P', 3}, {'U', 1},  {'P', 5},
}};

// Grows a short text by wrapping it around the other one, then keeps its first 10 characters.
QByteArray completar(QByteArray texto, const QByteArray& outro)
{
    while (texto.size() < kTamanhoCompleto) {
        texto = texto + outro + texto;
    }
    return texto.left(kTamanhoCompleto);
}

quint8 caractere(const Posicao& p, const QByteArray& u, const QByteArray& s)
{
    const QByteArray& origem = p.m_origem == 'U' ? u : s;
    return static_cast<quint8>(origem.at(p.m_indice - 1));
}

} // namespace

QByteArray FormatarSenha(const QString& usuario, const QString& senha)
{
    if (usuario.isEmpty()) {
        throw std::invalid_argument("Usuário inválido para formatação da senha");
    }
    if (senha.isEmpty()) {
        throw std::invalid_argument("Senha inválida para formatação da senha");
    }
    // The password is padded with the already padded user name.
    const QByteArray u = completar(paraCp1252(usuario), paraCp1252(senha));
    const QByteArray p = completar(paraCp1252(senha), u);

    QByteArray forma(kTamanhoForma, '\0');
    for (qsizetype i = 0; i < kTamanhoForma; ++i) {
        const auto soma = static_cast<unsigned>(caractere(kMisturaA[i], u, p)) +
                          static_cast<unsigned>(caractere(kMisturaB[i], u, p));
        forma[i] = static_cast<char>(soma & 0xFFu);
    }
    return forma;
}

QString HashMd5Hex(const QString& texto)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(paraCp1252(texto), QCryptographicHash::Md5).toHex());
}

QString CodigoDiarioPara(const QString& chaveFixa, const QDate& dia)
{
    const QString hash = HashMd5Hex(chaveFixa + dia.toString(QStringLiteral("yyyyMMdd")));
    return hash.left(5) + hash.right(5);
}

} // namespace zelt
