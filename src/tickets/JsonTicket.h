#pragma once

// Reading the JSON answers of the tracker and the maker's services without trusting them: a
// member of the wrong type or missing reads as empty or 0, never as a crash.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zelt {

// The answer as an object; raises ErroTicket with the caption when it is not one.
QJsonObject lerObjetoJson(const QByteArray& corpo, const QString& legenda);

QString textoJson(const QJsonValue& valor);  // strings as they are, numbers as text
qint64 inteiroJson(const QJsonValue& valor); // whole numbers, also when sent as text; else 0
int idJson(const QJsonValue& valor);         // a record's id: a positive int, else 0
QJsonObject objetoJson(const QJsonValue& valor);
QJsonArray listaJson(const QJsonValue& valor);

// The tracker's own reasons in an error answer ({"errors": [...]} or {"error": ...}), one a
// line; empty when the body holds none.
QString errosDoServidor(const QByteArray& corpo);

// A JSON string literal (quotes and escapes included), for documents whose member order counts.
QByteArray literalJson(const QString& texto);

} // namespace zelt
