#include "framework/FormatosRegionais.h"

#include "framework/Erros.h"
#include "platform/Relogio.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace zelt {

void aplicarFormatosRegionais()
{
    QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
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
    return dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString formatarDataHoraBanco(const QDateTime& dataHora)
{
    return dataHora.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

QDateTime dataHoraZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDate lerData(const QString& texto)
{
    static const QRegularExpression formato(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2,4})\\s*$"));
    const auto achado = formato.match(texto);
    if (achado.hasMatch()) {
        int ano = achado.captured(3).toInt();
        if (achado.captured(3).size() <= 2)
            ano += 2000;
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
        const QDate data = lerData(achado.captured(1));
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
        const int valor = texto.trimmed().toInt(&ok);
        if (ok)
            return valor;
    }
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

double lerNumero(const QString& texto)
{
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
    const double escala = std::pow(10.0, casas);
    // Round on the decimal text first so that 0,125 becomes 0,13 and not 0,12.
    const double arredondado =
        std::round(std::stod(QString::number(std::fabs(valor) * escala, 'f', 6).toStdString())) /
        escala;
    QString texto = QString::number(arredondado, 'f', casas);
    QString inteira = texto.section(u'.', 0, 0);
    const QString decimais = casas > 0 ? texto.section(u'.', 1, 1) : QString();
    if (milhares)
        for (int i = inteira.size() - 3; i > 0; i -= 3)
            inteira.insert(i, kSeparadorMilhares);
    QString resultado = inteira;
    if (casas > 0)
        resultado += kSeparadorDecimal + decimais;
    if (valor < 0 && arredondado != 0.0)
        resultado.prepend(u'-');
    return resultado;
}

} // namespace zelt
