#pragma once

#include <QString>
#include <QStringList>

class QListWidget;
class QMenu;

namespace zelt {

class TNvClientDataSet;

// Small list and text utilities of the suite: quoted SQL lists for IN clauses and friends.
class TOpcLista
{
public:
    // 'a','b','c' from "a,b,c": a leading comma is dropped once, empty pieces between commas
    // count, a final empty piece does not, each item is trimmed. A blank text comes back as it
    // is. Quotes inside items are not doubled: never put the result into a statement with
    // outside text in it; bind the items instead (Itens).
    QString ListaSQL(const QString& texto) const;
    // The items ListaSQL would quote, unquoted (for binding each one as a parameter).
    QStringList Itens(const QString& texto) const;
    QString ListaSQLDeListBox(const QListWidget& lista) const;
    QString ListaSQLDeDataSet(TNvClientDataSet& dados, const QString& campoValor,
                              const QString& campoMarca) const;
    QString RemoverCaractere(const QString& texto, QChar caractere) const;
    QString CampoDelimitado(const QString& texto, QChar separador, quint8 posicao) const;
    QString Centralizar(const QString& texto, QChar preenchimento, quint8 largura) const;
    void AbrirNoCursor(QMenu& menu) const;
};

TOpcLista& OpcLista();

} // namespace zelt
