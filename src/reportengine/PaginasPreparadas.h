#pragma once

#include "reportengine/Definicao.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace zelt {

// One thing drawn on a prepared page. Positions in millimetres from the page's top-left corner.
struct ItemPreparado
{
    enum class Tipo : quint8
    {
        Texto,
        Linha,
        Retangulo,
        Imagem,
        CodigoBarras,
    };
    Tipo tipo = Tipo::Texto;
    quint8 banda = 0; // TipoBanda of the band it came from (the spreadsheet exports use it)
    QRectF retangulo; // Linha: from topLeft to bottomRight
    quint16 fonte = 0;
    quint8 alinhamento = 0; // Alinhamento
    bool quebrarLinhas = false;
    bool borda = false;
    QRgb cor = 0xff000000;
    QRgb corFundo = 0; // alpha 0: none
    float espessura = 0.2f;
    QString texto;         // Texto; CodigoBarras: the data
    QString simbologia;    // CodigoBarras
    qint32 imagem = -1;    // Imagem: index of the picture
    bool numerico = false; // the text shows this number (spreadsheets keep it a number)
    double numero = 0;
};

struct PaginaPreparada
{
    double largura = 210, altura = 297;
    std::vector<ItemPreparado> itens;
};

// The pages of a prepared report. Pages go to a temporary file as they are added and only a few
// are kept decoded, so a report of thousands of pages does not live in memory. Safe to add from
// the preparing thread while the preview reads.
class PaginasPreparadas
{
public:
    PaginasPreparadas();
    ~PaginasPreparadas();
    PaginasPreparadas(const PaginasPreparadas&) = delete;
    PaginasPreparadas& operator=(const PaginasPreparadas&) = delete;

    quint16 adicionarFonte(const FonteRelatorio& fonte);
    qint32 adicionarImagem(const QByteArray& bytes);
    void adicionar(const PaginaPreparada& pagina);
    void concluir();

    int quantidade() const;
    bool concluida() const;
    // Raises ErroRelatorio when the page cannot be read back.
    PaginaPreparada pagina(int indice) const;
    FonteRelatorio fonte(quint16 indice) const;
    QImage imagem(qint32 indice) const;
    // A text with the page-count mark replaced by the count (known once concluded).
    QString textoFinal(const QString& texto) const;

    // The prepared report as a file the preview loads again (not a definition: what was printed).
    void salvar(const QString& caminho) const;
    static std::unique_ptr<PaginasPreparadas> carregar(const QString& caminho);

private:
    void gravarBytes(const QByteArray& bytes);

    mutable QMutex m_trava;
    std::unique_ptr<QFile> m_arquivo;
    QString m_caminhoArquivo;
    std::vector<std::pair<qint64, qint64>> m_posicoes; // offset, size
    QList<FonteRelatorio> m_fontes;
    QList<QByteArray> m_imagensBytes;
    mutable QList<QImage> m_imagens;
    mutable std::vector<std::pair<int, std::shared_ptr<const PaginaPreparada>>> m_cache;
    bool m_concluida = false;
};

QByteArray serializarPagina(const PaginaPreparada& pagina);
PaginaPreparada desserializarPagina(const QByteArray& bytes);

} // namespace zelt
