/*
 * Implements the program's fixed regional formats: dates as dd/MM/yyyy, numbers with "." for
 * thousands and "," for decimals, whatever the system locale. The strict readers match a regular
 * expression before converting and throw EConvertError on any failure. The lenient readers wrap
 * them and turn that error into a default. formatarNumero builds its text from the shortest
 * round-trip digits of the value and rounds those digits by hand. aplicarFormatosRegionais changes
 * process-wide state: Qt's default locale and the C library's time zone.
 */
#include "framework/FormatosRegionais.h"

#include "framework/Erros.h"
#include "platform/Relogio.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace zelt {

void aplicarFormatosRegionais()
{
    // The formatting and reading functions below use fixed patterns and separators, so their
    // output does not depend on this default.
    QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Default options leave out OmitGroupSeparator, so widgets that format through QLocale group
    // thousands with "." as formatarNumero does.
    brasil.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(brasil);
    fixarFusoHorarioDoSistema();
}

QString formatarData(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString formatarDataHora(const QDateTime& dataHora)
{
    // hh without an AP marker is the 24-hour clock, so 2 PM gives 14.
    return dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString formatarDataHoraBanco(const QDateTime& dataHora)
{
    // Month before day, the reverse of formatarDataHora, with the same 24-hour clock.
    return dataHora.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

QDateTime dataHoraZero()
{
    // No time zone is given, so the value is in local time, like the values lerDataHora returns.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDate lerData(const QString& texto)
{
    static const QRegularExpression formato(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2,4})\\s*$"));
    const auto achado = formato.match(texto);
    if (achado.hasMatch()) {
        // Only a two-digit year is moved into this century: "5/3/24" gives 5 March 2024 and "99"
        // gives 2099. A three- or four-digit year is taken as written.
        int ano = achado.captured(3).toInt();
        if (achado.captured(3).size() <= 2)
            ano += 2000;
        // QDate takes year, month, day, so the captures are read day first. An impossible date
        // such as 31/02/2024 gives an invalid QDate and falls through to the error.
        const QDate data(ano, achado.captured(2).toInt(), achado.captured(1).toInt());
        if (data.isValid())
            return data;
    }
    throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto));
}

QDateTime lerDataHora(const QString& texto)
{
    static const QRegularExpression formato(QStringLiteral(
        "^\\s*(\\d{1,2}/\\d{1,2}/\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto achado = formato.match(texto);
    if (achado.hasMatch()) {
        // The date part goes through lerData, so a bad date raises lerData's message about the
        // date text alone, not the one below.
        const QDate data = lerData(achado.captured(1));
        // Without a time the value is midnight. Missing seconds capture as empty text, which toInt
        // reads as 0, so "14:07" is 14:07:00. An hour of 25 makes an invalid QTime and the error
        // below.
        const QTime hora = achado.captured(2).isEmpty()
                               ? QTime(0, 0)
                               : QTime(achado.captured(2).toInt(), achado.captured(3).toInt(),
                                       achado.captured(4).toInt());
        if (hora.isValid())
            return QDateTime(data, hora);
    }
    throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(texto));
}

int lerInteiro(const QString& texto)
{
    // Leading blanks are allowed, as the suite always did; anything after the digits is not.
    static const QRegularExpression formato(QStringLiteral("^\\s*[+-]?\\d+$"));
    if (formato.match(texto).hasMatch()) {
        bool ok = false;
        // A run of digits beyond the int range passes the pattern, but toInt reports failure,
        // which also raises EConvertError.
        const int valor = texto.trimmed().toInt(&ok);
        if (ok)
            return valor;
    }
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

double lerNumero(const QString& texto)
{
    // Either digits grouped by "." in threes after a lead of one to three, or ungrouped digits,
    // then an optional "," fraction. "1.234,5" and "1234,5" pass; "12.34" does not. The pattern
    // alone would accept an empty text or a lone ",", hence the extra checks.
    static const QRegularExpression formato(
        QStringLiteral("^\\s*[+-]?(\\d{1,3}(\\.\\d{3})+|\\d*)(,\\d*)?\\s*$"));
    const QString limpo = texto.trimmed();
    if (!limpo.isEmpty() && limpo != QStringLiteral(",") && formato.match(texto).hasMatch()) {
        QString normal = limpo;
        normal.remove(kSeparadorMilhares);
        normal.replace(kSeparadorDecimal, u'.');
        bool ok = false;
        const double valor = normal.toDouble(&ok);
        if (ok)
            return valor;
    }
    throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
}

int lerInteiroOuPadrao(const QString& texto, int padrao)
{
    try {
        return lerInteiro(texto);
    } catch (const EConvertError&) {
        return padrao;
    }
}

double lerNumeroOuPadrao(const QString& texto, double padrao)
{
    try {
        return lerNumero(texto);
    } catch (const EConvertError&) {
        return padrao;
    }
}

QString formatarNumero(double valor, int casas, bool milhares)
{
    // A negative count of decimals is treated as zero.
    casas = std::max(casas, 0);
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The shortest decimal text that reads back as the same number (2.675, not 2.67499999...),
    // made without the process's locale, is rounded as written: half away from zero.
    char buffer[400];
    const auto [fim, erro] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor), std::chars_format::fixed);
    if (erro != std::errc())
        throw EConvertError(QStringLiteral("Não foi possível formatar o número %1.").arg(valor));
    const std::string escrito(buffer, fim);
    const std::size_t ponto = escrito.find('.');
    std::string inteira = escrito.substr(0, ponto);
    std::string decimais = ponto == std::string::npos ? std::string() : escrito.substr(ponto + 1);
    bool sobe = false;
    // The first dropped digit alone decides the rounding. Since the digits are of the absolute
    // value, a half rounds away from zero for negatives too.
    if (decimais.size() > std::size_t(casas)) {
        sobe = decimais[std::size_t(casas)] >= '5';
        decimais.resize(std::size_t(casas));
    }
    // Short fractions are padded: 2.5 with three decimals gives 2,500.
    decimais.append(std::size_t(casas) - decimais.size(), '0');
    // The carry runs over integer and fraction together. For 9.995 with two decimals the digits
    // are 999; all nines turn to 000, and a leading 1 makes 1000, split as 10 and 00, so 10,00.
    if (sobe) {
        std::string digitos = inteira + decimais;
        int i = int(digitos.size()) - 1;
        for (; i >= 0 && digitos[std::size_t(i)] == '9'; --i)
            digitos[std::size_t(i)] = '0';
        if (i >= 0)
            ++digitos[std::size_t(i)];
        else
            digitos.insert(digitos.begin(), '1');
        // The last casas digits are the fraction again; with casas 0 the fraction stays empty.
        inteira = digitos.substr(0, digitos.size() - std::size_t(casas));
        decimais = digitos.substr(digitos.size() - std::size_t(casas));
    }
    QString texto = QString::fromLatin1(inteira);
    if (milhares)
        for (int i = int(texto.size()) - 3; i > 0; i -= 3)
            texto.insert(i, kSeparadorMilhares);
    if (casas > 0)
        texto += kSeparadorDecimal + QString::fromLatin1(decimais);
    // The sign is left off when the rounded text is all zeros, so -0.001 with two decimals gives
    // 0,00, not -0,00.
    const bool zero = inteira.find_first_not_of('0') == std::string::npos &&
                      decimais.find_first_not_of('0') == std::string::npos;
    if (valor < 0 && !zero)
        texto.prepend(u'-');
    return texto;
}

} // namespace zelt
