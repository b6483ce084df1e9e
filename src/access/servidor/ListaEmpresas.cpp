/*
 * Turns the JSON text of a ListDatabases answer into companies with their database entries. Each
 * helper reports a missing or mistyped member by returning false, and any false makes the whole
 * result nothing, so a caller gets either every company or none.
 */
#include "access/servidor/ListaEmpresas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace zelt {

namespace {

bool lerInteiro(const QJsonObject& objeto, QLatin1StringView nome, int& destino)
{
    const QJsonValue valor = objeto.value(nome);
    // JSON holds every number as a double: 7 and 7.0 pass, while 7.5, 3e9 and non-finite values
    // are refused.
    if (!valor.isDouble())
        return false;
    const double numero = valor.toDouble();
    if (!std::isfinite(numero) || numero != std::trunc(numero) ||
        numero < double(std::numeric_limits<int>::min()) ||
        numero > double(std::numeric_limits<int>::max()))
        return false;
    destino = int(numero);
    return true;
}

bool lerTexto(const QJsonObject& objeto, QLatin1StringView nome, QString& destino)
{
    const QJsonValue valor = objeto.value(nome);
    if (!valor.isString())
        return false;
    destino = valor.toString();
    return true;
}

bool lerBanco(const QJsonValue& valor, TCompanyInfo& empresa)
{
    if (!valor.isObject())
        return false;
    const QJsonObject objeto = valor.toObject();
    // The entry is added before its members are checked; on failure the caller discards the whole
    // company, so a half-filled entry never reaches the result.
    TDatabaseInfo& banco = empresa.adicionarBanco();
    QString tipo;
    if (!lerInteiro(objeto, QLatin1StringView("id"), banco.Id) ||
        !lerTexto(objeto, QLatin1StringView("host"), banco.Host) ||
        !lerTexto(objeto, QLatin1StringView("password"), banco.Password) ||
        !lerTexto(objeto, QLatin1StringView("type"), tipo) ||
        !lerTexto(objeto, QLatin1StringView("description"), banco.Description) ||
        !lerInteiro(objeto, QLatin1StringView("parent"), banco.Parent))
        return false;
    // Any text is accepted for "type"; one that names no kind maps to dkG.
    banco.Kind = TDatabaseKindDeTipo(tipo);
    return true;
}

} // namespace

std::optional<ListaEmpresas> LerListaEmpresas(const QByteArray& json)
{
    QJsonParseError erro{};
    const QJsonDocument documento = QJsonDocument::fromJson(json, &erro);
    // A top-level object or other non-array is refused, while an empty array gives an empty list
    // rather than nothing.
    if (erro.error != QJsonParseError::NoError || !documento.isArray())
        return std::nullopt;

    ListaEmpresas empresas;
    for (const QJsonValue& valor : documento.array()) {
        if (!valor.isObject())
            return std::nullopt;
        const QJsonObject objeto = valor.toObject();
        auto empresa = std::make_unique<TCompanyInfo>();
        if (!lerInteiro(objeto, QLatin1StringView("codigo"), empresa->Code) ||
            !lerTexto(objeto, QLatin1StringView("nome"), empresa->Name))
            return std::nullopt;
        const QJsonValue bancos = objeto.value(QLatin1StringView("bancos"));
        // An empty "bancos" array is accepted and gives a company with no entries.
        if (!bancos.isArray())
            return std::nullopt;
        for (const QJsonValue& banco : bancos.toArray())
            if (!lerBanco(banco, *empresa))
                return std::nullopt;
        empresas.push_back(std::move(empresa));
    }
    return empresas;
}

} // namespace zelt
