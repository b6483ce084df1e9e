/*
 * Turns comma-separated text, list widget rows and marked data set rows into quoted SQL lists, and
 * offers a few small text helpers. Itens does all the splitting and ListaSQL quotes what it
 * returns. The list box and data set variants only build a comma-joined text and pass it to
 * ListaSQL. OpcLista hands out one shared instance.
 */
#include "access/TOpcLista.h"

#include "data/TCampo.h"
#include "data/TNvClientDataSet.h"

#include <QCursor>
#include <QListWidget>
#include <QMenu>

namespace zelt {

TOpcLista& OpcLista()
{
    static TOpcLista lista;
    return lista;
}

QStringList TOpcLista::Itens(const QString& texto) const
{
    if (texto.trimmed().isEmpty())
        return {};
    QString resto = texto;
    // Only one leading comma is dropped, so ",,a" keeps ",a" and splits into "" and "a". A lone
    // "," is kept: it splits into two empty pieces and the rule below leaves one, which ListaSQL
    // quotes as ''.
    if (resto.startsWith(u',') && resto.size() > 1)
        resto.remove(0, 1);
    QStringList pecas = resto.split(u',');
    // Only one trailing empty piece goes. "a,b," gives a and b, but "a,," still keeps one empty
    // item.
    if (pecas.size() > 1 && pecas.last().isEmpty())
        pecas.removeLast();
    for (QString& peca : pecas)
        peca = peca.trimmed();
    return pecas;
}

QString TOpcLista::ListaSQL(const QString& texto) const
{
    if (texto.trimmed().isEmpty())
        return texto;
    QStringList citados;
    for (const QString& item : Itens(texto))
        citados << u'\'' + item + u'\'';
    return citados.join(u',');
}

QString TOpcLista::ListaSQLDeListBox(const QListWidget& lista) const
{
    QStringList itens;
    for (int i = 0; i < lista.count(); ++i)
        itens << lista.item(i)->text();
    return ListaSQL(itens.join(u','));
}

QString TOpcLista::ListaSQLDeDataSet(TNvClientDataSet& dados, const QString& campoValor,
                                     const QString& campoMarca) const
{
    QString texto;
    dados.First();
    while (!dados.Eof()) {
        if (dados.FieldByName(campoMarca)->AsBoolean())
            texto += u',' + dados.FieldByName(campoValor)->AsString();
        dados.Next();
    }
    // Rewinds again so the caller finds the data set on its first row.
    dados.First();
    return ListaSQL(texto);
}

QString TOpcLista::RemoverCaractere(const QString& texto, QChar caractere) const
{
    QString resultado = texto;
    resultado.remove(caractere);
    return resultado;
}

QString TOpcLista::CampoDelimitado(const QString& texto, QChar separador, quint8 posicao) const
{
    const QStringList campos = texto.split(separador);
    // posicao counts from 1. Zero, or a position past the last field, gives an empty text.
    if (posicao < 1 || posicao > campos.size())
        return {};
    return campos[posicao - 1].trimmed();
}

QString TOpcLista::Centralizar(const QString& texto, QChar preenchimento, quint8 largura) const
{
    // Example: "ab" at width 7 gets (7-2)/2 = 2 fill characters on each side, giving 6 characters,
    // because an odd difference loses one. A text whose size plus one reaches the width comes back
    // unchanged.
    if (texto.size() + 1 >= largura)
        return texto;
    const QString lado((largura - texto.size()) / 2, preenchimento);
    return lado + texto + lado;
}

void TOpcLista::AbrirNoCursor(QMenu& menu) const
{
    menu.popup(QCursor::pos());
}

} // namespace zelt
