/*
 * A field accessor for one column of a TNvClientDataSet, found by index. It reads and writes the
 * data set's internal value, in the forms RegistroCompacto packs, and converts it to and from the
 * As* views, display text and external values. Reads go through valorInterno and campoNulo. Writes
 * first pass through internoDeValor or internoDeTexto, which check range, digits and format and
 * throw EConvertError or EDatabaseError before definirValorInterno is reached. Display text and
 * internoDeTexto use the regional formats, while internoDeValor expects ISO text and a '.' decimal
 * point. A NULL reads as 0, false, empty text or dataHoraZero.
 */
#include "data/TCampo.h"

#include "data/DecimalExato.h"
#include "data/TNvClientDataSet.h"
#include "data/firebird/TiposQt.h"
#include "framework/Erros.h"
#include "framework/FormatosRegionais.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace zelt {

namespace {

constexpr double kMilissegundosPorDia = 86400000.0;

// Marked noreturn so the value-returning switches that call it need no return afterwards.
[[noreturn]] void falharConversao(const QString& mensagem)
{
    throw EConvertError(mensagem);
}

[[noreturn]] void falharLeitura(const TFieldDef& def, const QString& como)
{
    throw EConvertError(QStringLiteral("O campo '%1' (%2) não pode ser lido como %3")
                            .arg(def.Name, nomeTipoCampo(def.DataType), como));
}

// The time part of the regional date-time form, so times follow the same formats.
QString formatarHora(const QTime& hora)
{
    // Formats a date-time on the zero date and keeps the text after the first space.
    return formatarDataHora(QDateTime(dataHoraZero().date(), hora)).section(u' ', 1);
}

// Prefixes the zero date's regional text so lerDataHora can parse the time. Its error is rethrown
// naming the text as a time.
QTime lerHora(const QString& texto)
{
    try {
        return lerDataHora(formatarData(dataHoraZero().date()) + u' ' + texto.trimmed()).time();
    } catch (const EConvertError&) {
        falharConversao(QStringLiteral("'%1' não é uma hora válida").arg(texto));
    }
}

// Delphi's FloatToStr: up to 15 significant digits, no thousands separators, exponent
// written E<n> when the magnitude calls for it.
QString formatarReal(double valor)
{
    // The 'g' form gives "1.5e+20" for 1.5e20; the mantissa's point becomes the regional separator
    // and "+20".toInt() drops the sign, giving "1,5E20". 0.25 gives "0,25".
    QString texto = QString::number(valor, 'g', 15);
    const qsizetype e = texto.indexOf(u'e');
    QString mantissa = e < 0 ? texto : texto.left(e);
    mantissa.replace(u'.', kSeparadorDecimal);
    if (e < 0)
        return mantissa;
    return mantissa + u'E' + QString::number(texto.mid(e + 1).toInt());
}

// The platform's text of a BCD field (its currency form): exact, but without trailing zeros
// after the decimal comma, so 1500.50 reads "1500,5" and 2000.00 "2000".
QString formatarDecimalSemZeros(qint64 escalado, int escala)
{
    // Trailing zeros are stripped first, then a trailing separator left alone, so "2000,00"
    // becomes "2000," and then "2000".
    QString texto = DecimalExato::formatar(escalado, escala, kSeparadorDecimal);
    if (escala > 0) {
        qsizetype fim = texto.size();
        while (texto.at(fim - 1) == u'0')
            --fim;
        if (texto.at(fim - 1) == kSeparadorDecimal)
            --fim;
        texto.truncate(fim);
    }
    return texto;
}

// The regional number, or the exponent form formatarReal writes ("1,5E20").
double lerReal(const QString& texto)
{
    static const QRegularExpression exponencial(
        QStringLiteral("^\\s*([+-]?\\d+(?:%1\\d+)?)[eE]([+-]?\\d+)\\s*$")
            .arg(QRegularExpression::escape(QString(kSeparadorDecimal))));
    const auto achado = exponencial.match(texto);
    if (!achado.hasMatch())
        return lerNumero(texto);
    QString normal = achado.captured(1) + u'e' + achado.captured(2);
    normal.replace(kSeparadorDecimal, u'.');
    bool ok = false;
    const double valor = normal.toDouble(&ok);
    if (!ok)
        falharConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    return valor;
}

// The pattern admits only a sign and digits, so "1,0" and "1e3" are rejected. toLongLong then
// rejects values beyond 64 bits. Both cases throw.
qint64 lerInteiroLongo(const QString& texto)
{
    static const QRegularExpression formato(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (formato.match(texto).hasMatch()) {
        bool ok = false;
        const qlonglong valor = texto.trimmed().toLongLong(&ok);
        if (ok)
            return valor;
    }
    falharConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

// Words are matched after trimming and lowercasing. A false result lets each caller throw its own
// message.
bool lerLogico(const QString& texto, bool& valor)
{
    const QString t = texto.trimmed().toLower();
    if (t == u"true" || t == u"t" || t == u"s" || t == u"sim" || t == u"1" || t == u"verdadeiro") {
        valor = true;
        return true;
    }
    if (t == u"false" || t == u"f" || t == u"n" || t == u"não" || t == u"nao" || t == u"0" ||
        t == u"falso") {
        valor = false;
        return true;
    }
    return false;
}

bool ehReal(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool ehTexto(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// At most Precision digits; with 18 (a 64-bit column) whatever the column can store.
void conferirDigitos(const TFieldDef& def, qint64 escalado)
{
    // Precision 5 with a scaled 123456 gives a limit of 100000 and throws. A Precision of 0, or 18
    // and above, skips the check. The magnitude is taken in unsigned arithmetic, so the smallest
    // qint64 does not overflow.
    const int digitos = def.Precision > 0 ? def.Precision : DecimalExato::kMaximoDigitos;
    if (digitos >= DecimalExato::kMaximoDigitos)
        return;
    const quint64 magnitude = escalado < 0 ? quint64(0) - quint64(escalado) : quint64(escalado);
    quint64 limite = 1;
    for (int i = 0; i < digitos; ++i)
        limite *= 10;
    if (magnitude >= limite)
        throw EDatabaseError(
            QStringLiteral("O valor %1 está fora do intervalo do campo '%2'")
                .arg(DecimalExato::formatar(escalado, def.Size, kSeparadorDecimal), def.Name));
}

// 40000 in a Smallint throws. Largeint is kept as qlonglong, while Smallint and Integer are stored
// as int, the types RegistroCompacto expects.
QVariant inteiroNoIntervalo(const TFieldDef& def, qint64 valor)
{
    qint64 minimo = std::numeric_limits<qint64>::min();
    qint64 maximo = std::numeric_limits<qint64>::max();
    if (def.DataType == TipoCampo::Smallint) {
        minimo = std::numeric_limits<qint16>::min();
        maximo = std::numeric_limits<qint16>::max();
    } else if (def.DataType == TipoCampo::Integer) {
        minimo = std::numeric_limits<qint32>::min();
        maximo = std::numeric_limits<qint32>::max();
    }
    if (valor < minimo || valor > maximo)
        throw EDatabaseError(QStringLiteral("O valor %1 está fora do intervalo do campo '%2'")
                                 .arg(valor)
                                 .arg(def.Name));
    if (def.DataType == TipoCampo::Largeint)
        return qlonglong(valor);
    return int(valor);
}

// 9.2e18 lies just below the qint64 maximum, so qRound64 cannot overflow; NaN and infinity are
// refused too. Halves round away from zero: 2.5 gives 3.
qint64 arredondar(double valor, const TFieldDef& def)
{
    if (!std::isfinite(valor) || std::fabs(valor) >= 9.2e18)
        throw EDatabaseError(QStringLiteral("O valor %1 está fora do intervalo do campo '%2'")
                                 .arg(valor)
                                 .arg(def.Name));
    return qRound64(valor);
}

QVariant bcdDe(const TFieldDef& def, qint64 escalado)
{
    conferirDigitos(def, escalado);
    return qlonglong(escalado);
}

// Only String is cut, to Size UTF-16 units; Memo has no limit.
QString cortar(const TFieldDef& def, QString texto)
{
    if (def.DataType == TipoCampo::String && def.Size > 0 && texto.size() > def.Size)
        texto.truncate(def.Size);
    return texto;
}

} // namespace

TCampo::TCampo(TNvClientDataSet* dataSet, int indice, TFieldDef def)
    : m_dataSet(dataSet), m_indice(indice), m_def(std::move(def))
{
}

QVariant TCampo::interno() const
{
    return m_dataSet->valorInterno(m_indice);
}

bool TCampo::IsNull() const
{
    return m_dataSet->campoNulo(m_indice);
}

QVariant TCampo::Value() const
{
    return valorExterno(m_def, interno());
}

QString TCampo::AsString() const
{
    return textoDe(m_def, interno());
}

// Goes through AsLargeInt and adds the int range check, so a 3 000 000 000 in a Largeint throws
// here.
int TCampo::AsInteger() const
{
    const qint64 valor = AsLargeInt();
    if (valor < std::numeric_limits<int>::min() || valor > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("O valor %1 do campo '%2' não cabe em um inteiro")
                                .arg(valor)
                                .arg(m_def.Name));
    return int(valor);
}

// Float is rounded via arredondar, BCD is rescaled to scale 0, and text must be a plain integer.
// Date, time and Blob fields throw.
qint64 TCampo::AsLargeInt() const
{
    const QVariant v = interno();
    if (!v.isValid())
        return 0;
    switch (m_def.DataType) {
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
        return v.toLongLong();
    case TipoCampo::Boolean:
        return v.toBool() ? 1 : 0;
    case TipoCampo::Float:
        return arredondar(v.toDouble(), m_def);
    case TipoCampo::BCD: {
        qint64 inteiro = 0;
        DecimalExato::reescalar(v.toLongLong(), m_def.Size, 0, inteiro);
        return inteiro;
    }
    case TipoCampo::String:
    case TipoCampo::Memo:
        return lerInteiroLongo(v.toString());
    default:
        falharLeitura(m_def, QStringLiteral("inteiro"));
    }
}

// Date and time kinds become days since dataHoraZero with the time as a fraction: 36 hours after
// it reads 1.5.
double TCampo::AsFloat() const
{
    const QVariant v = interno();
    if (!v.isValid())
        return 0.0;
    switch (m_def.DataType) {
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
    case TipoCampo::Float:
        return v.toDouble();
    case TipoCampo::BCD:
        return DecimalExato::paraDouble(v.toLongLong(), m_def.Size);
    case TipoCampo::String:
    case TipoCampo::Memo:
        return lerNumero(v.toString());
    case TipoCampo::Date:
    case TipoCampo::DateTime:
    case TipoCampo::Time:
        // Days since 30/12/1899, as the suite's date arithmetic counts them.
        return double(dataHoraZero().msecsTo(AsDateTime())) / kMilissegundosPorDia;
    default:
        falharLeitura(m_def, QStringLiteral("número"));
    }
}

// A Date gets midnight, and a Time is placed on the zero date.
QDateTime TCampo::AsDateTime() const
{
    const QVariant v = interno();
    if (!v.isValid())
        return dataHoraZero();
    switch (m_def.DataType) {
    case TipoCampo::Date:
        return QDateTime(v.toDate(), QTime(0, 0));
    case TipoCampo::Time:
        return QDateTime(dataHoraZero().date(), v.toTime());
    case TipoCampo::DateTime:
        return v.toDateTime();
    case TipoCampo::String:
    case TipoCampo::Memo:
        return lerDataHora(v.toString());
    default:
        falharLeitura(m_def, QStringLiteral("data e hora"));
    }
}

// Integers are true when nonzero, and text must be one of the lerLogico words. Float, BCD, dates
// and Blob throw.
bool TCampo::AsBoolean() const
{
    const QVariant v = interno();
    if (!v.isValid())
        return false;
    switch (m_def.DataType) {
    case TipoCampo::Boolean:
        return v.toBool();
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
        return v.toLongLong() != 0;
    case TipoCampo::String:
    case TipoCampo::Memo: {
        bool valor = false;
        if (lerLogico(v.toString(), valor))
            return valor;
        falharConversao(QStringLiteral("'%1' não é um valor lógico válido").arg(v.toString()));
    }
    default:
        falharLeitura(m_def, QStringLiteral("lógico"));
    }
}

// Integers are scaled up to Size decimals: with Size 2, 15 gives 1500. A rescale or double
// conversion that fails falls through to the error, as do all other kinds.
qint64 TCampo::AsBCDEscalado() const
{
    const QVariant v = interno();
    if (!v.isValid())
        return 0;
    qint64 escalado = 0;
    switch (m_def.DataType) {
    case TipoCampo::BCD:
        return v.toLongLong();
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
        if (DecimalExato::reescalar(v.toLongLong(), 0, m_def.Size, escalado))
            return escalado;
        break;
    case TipoCampo::Float:
        if (DecimalExato::deDouble(v.toDouble(), m_def.Size, escalado))
            return escalado;
        break;
    default:
        break;
    }
    falharLeitura(m_def, QStringLiteral("decimal"));
}

void TCampo::SetValue(const QVariant& valor)
{
    m_dataSet->definirValorInterno(m_indice, internoDeValor(m_def, valor));
}

void TCampo::SetAsString(const QString& texto)
{
    m_dataSet->definirValorInterno(m_indice, internoDeTexto(m_def, texto));
}

// An invalid QVariant is how a NULL is stored.
void TCampo::Clear()
{
    m_dataSet->definirValorInterno(m_indice, QVariant());
}

bool TCampo::InIndex() const
{
    return m_dataSet->campoEmIndice(m_def.Name);
}

bool TCampo::Atribuido() const
{
    return m_dataSet->campoAtribuido(m_indice);
}

// BCD is handed out as exact text with a '.' point: scaled 150050 at scale 2 gives "1500.50".
// Other kinds go out as their internal value.
QVariant TCampo::valorExterno(const TFieldDef& def, const QVariant& interno)
{
    if (!interno.isValid())
        return QVariant();
    if (def.DataType == TipoCampo::BCD)
        return DecimalExato::formatar(interno.toLongLong(), def.Size, u'.');
    return interno;
}

// Blob bytes map one to one onto Latin-1 characters. Booleans read "True" or "False", in that
// case.
QString TCampo::textoDe(const TFieldDef& def, const QVariant& interno)
{
    if (!interno.isValid())
        return QString();
    switch (def.DataType) {
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
        return QString::number(interno.toLongLong());
    case TipoCampo::Float:
        return formatarReal(interno.toDouble());
    case TipoCampo::BCD:
        return formatarDecimalSemZeros(interno.toLongLong(), def.Size);
    case TipoCampo::String:
    case TipoCampo::Memo:
        return interno.toString();
    case TipoCampo::Blob:
        return QString::fromLatin1(interno.toByteArray());
    case TipoCampo::Date:
        return formatarData(interno.toDate());
    case TipoCampo::Time:
        return formatarHora(interno.toTime());
    case TipoCampo::DateTime:
        return formatarDataHora(interno.toDateTime());
    case TipoCampo::Boolean:
        return interno.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

// String and Memo keep even blank text. For every other kind, blank text means NULL, and numbers
// use the regional separators.
QVariant TCampo::internoDeTexto(const TFieldDef& def, const QString& texto)
{
    switch (def.DataType) {
    case TipoCampo::String:
        return cortar(def, texto);
    case TipoCampo::Memo:
        return texto;
    default:
        break;
    }
    if (texto.trimmed().isEmpty())
        return QVariant();
    switch (def.DataType) {
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
        return inteiroNoIntervalo(def, lerInteiroLongo(texto));
    case TipoCampo::Float:
        return lerReal(texto);
    case TipoCampo::BCD: {
        qint64 escalado = 0;
        if (!DecimalExato::ler(texto, kSeparadorDecimal, kSeparadorMilhares, def.Size, escalado))
            falharConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
        return bcdDe(def, escalado);
    }
    case TipoCampo::Blob:
        return texto.toLatin1();
    case TipoCampo::Date:
        return lerData(texto);
    case TipoCampo::Time:
        return lerHora(texto);
    case TipoCampo::DateTime:
        return lerDataHora(texto);
    case TipoCampo::Boolean: {
        bool valor = false;
        if (!lerLogico(texto, valor))
            falharConversao(QStringLiteral("'%1' não é um valor lógico válido").arg(texto));
        return valor;
    }
    default:
        return QVariant();
    }
}

// Each kind accepts a few QVariant types. Text here must use ISO dates and a '.' decimal point,
// unlike internoDeTexto. invalido always throws; its QVariant return type only lets each branch
// write return invalido().
QVariant TCampo::internoDeValor(const TFieldDef& def, const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return QVariant();
    const auto invalido = [&]() -> QVariant {
        falharConversao(QStringLiteral("O valor '%1' não serve para o campo '%2' (%3)")
                            .arg(valor.toString(), def.Name, nomeTipoCampo(def.DataType)));
    };
    switch (def.DataType) {
    case TipoCampo::Smallint:
    case TipoCampo::Integer:
    case TipoCampo::Largeint:
        if (ehTipoInteiro(valor.typeId()))
            return inteiroNoIntervalo(def, valor.toLongLong());
        if (ehReal(valor))
            return inteiroNoIntervalo(def, arredondar(valor.toDouble(), def));
        if (valor.typeId() == QMetaType::Bool)
            return inteiroNoIntervalo(def, valor.toBool() ? 1 : 0);
        if (ehTexto(valor))
            return inteiroNoIntervalo(def, lerInteiroLongo(valor.toString()));
        return invalido();
    case TipoCampo::Float:
        if (ehTipoInteiro(valor.typeId()) || ehReal(valor))
            return valor.toDouble();
        if (ehTexto(valor)) {
            bool ok = false;
            const double numero = valor.toString().trimmed().toDouble(&ok);
            if (ok)
                return numero;
        }
        return invalido();
    case TipoCampo::BCD: {
        qint64 escalado = 0;
        if (ehTipoInteiro(valor.typeId()) &&
            DecimalExato::reescalar(valor.toLongLong(), 0, def.Size, escalado))
            return bcdDe(def, escalado);
        if (ehReal(valor) && DecimalExato::deDouble(valor.toDouble(), def.Size, escalado))
            return bcdDe(def, escalado);
        // No thousands separator is allowed in this text, only a '.' point.
        if (ehTexto(valor) &&
            DecimalExato::ler(valor.toString(), u'.', QChar(), def.Size, escalado))
            return bcdDe(def, escalado);
        return invalido();
    }
    case TipoCampo::String:
        if (valor.typeId() == QMetaType::QByteArray)
            return cortar(def, QString::fromUtf8(valor.toByteArray()));
        return cortar(def, valor.toString());
    case TipoCampo::Memo:
        if (valor.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(valor.toByteArray());
        return valor.toString();
    case TipoCampo::Blob:
        if (valor.typeId() == QMetaType::QByteArray)
            return valor.toByteArray();
        // Any other type is stored as the UTF-8 bytes of its text.
        return valor.toString().toUtf8();
    case TipoCampo::Date: {
        QDate data;
        // A QDateTime contributes only its date part.
        if (valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime)
            data = valor.toDate();
        else if (ehTexto(valor))
            data = QDate::fromString(valor.toString().trimmed(), Qt::ISODate);
        if (!data.isValid())
            return invalido();
        return data;
    }
    case TipoCampo::Time: {
        QTime hora;
        if (valor.typeId() == QMetaType::QTime)
            hora = valor.toTime();
        else if (valor.typeId() == QMetaType::QDateTime)
            hora = valor.toDateTime().time();
        else if (ehTexto(valor))
            hora = QTime::fromString(valor.toString().trimmed(), Qt::ISODateWithMs);
        if (!hora.isValid())
            return invalido();
        return hora;
    }
    case TipoCampo::DateTime: {
        QDateTime dataHora;
        if (valor.typeId() == QMetaType::QDateTime)
            dataHora = valor.toDateTime();
        else if (valor.typeId() == QMetaType::QDate)
            dataHora = QDateTime(valor.toDate(), QTime(0, 0));
        else if (ehTexto(valor))
            dataHora = QDateTime::fromString(valor.toString().trimmed(), Qt::ISODateWithMs);
        if (!dataHora.isValid())
            return invalido();
        return dataHora;
    }
    case TipoCampo::Boolean:
        if (valor.typeId() == QMetaType::Bool)
            return valor.toBool();
        if (ehTipoInteiro(valor.typeId()) || ehReal(valor))
            return valor.toDouble() != 0.0;
        if (ehTexto(valor)) {
            bool logico = false;
            if (lerLogico(valor.toString(), logico))
                return logico;
        }
        return invalido();
    }
    return invalido();
}

} // namespace zelt
