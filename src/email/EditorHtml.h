#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QFontComboBox;
class QTextEdit;

namespace zelt {

class TNvSpeedButton;

// The e-mail body's rich-text editor with its tool bars. Each button runs one editing command
// on the text cursor (the commands of the suite's HTML editor: bold, italic, underline, colour,
// font, size, lists, indent, picture, alignment, clipboard, rule, link, undo).
class EditorHtml : public QWidget
{
    Q_OBJECT
public:
    explicit EditorHtml(QWidget* pai = nullptr);

    // Replaces the document with html.
    void DefinirHtml(const QString& html);
    // What is inside the document's <body> element, as HTML.
    QString CorpoHtml() const;

    QTextEdit* editor() const { return m_editor; }
    QFontComboBox* combofont() const { return m_combofont; }
    QComboBox* ComboSize() const { return m_comboSize; }

    // The commands (public so that the window's shortcuts and the tests reach them).
    void Negrito();
    void Italico();
    void Sublinhado();
    void CorDoTexto();
    void Fonte(const QString& nome);
    // HTML sizes 1 to 7, as the size list gives them ("Maior" is 5).
    void Tamanho(int tamanhoHtml);
    void ListaNumerada();
    void ListaMarcadores();
    void AumentarRecuo();
    void DiminuirRecuo();
    void InserirImagem();
    void Alinhar(Qt::Alignment alinhamento);
    void LinhaHorizontal();
    void Hiperlink();

    // Where the colour comes from (a colour dialog by default; tests answer it). Empty when the
    // user cancelled: nothing changes.
    std::function<std::optional<QColor>()> escolherCor;

    // The point size of an HTML size (1 to 7).
    static qreal pontosDoTamanhoHtml(int tamanhoHtml);

private:
    TNvSpeedButton* botao(const QString& nome, const QString& dica, const QString& texto,
                          const QString& imagem, std::function<void()> acao);
    void mudarLista(int estilo);

    QTextEdit* m_editor;
    QFontComboBox* m_combofont;
    QComboBox* m_comboSize;
};

} // namespace zelt
