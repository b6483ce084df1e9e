// Draws the 16 x 16 pictures of the shared image list from the glyphs of Font Awesome 4.7
// (Debian package fonts-font-awesome, SIL OFL 1.1), each one coloured after its action and some
// with a small badge, and writes them as PNG files named after the action. The file names must
// match the table in src/widgets/ImagensPadrao.cpp. See src/widgets/imagens/ATTRIBUTION.md.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int kLado = 16;
const char* const kFonte = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";

struct Desenho
{
    const char* arquivo; // file name without extension
    char16_t glifo;
    QRgb cor;
    char16_t selo = 0; // small badge at the bottom right, 0 when none
    QRgb corSelo = 0;
};

// Colours: blue for storage and navigation, green for what adds or confirms, red for what
// removes or refuses, amber for editing, grey for settings and neutral actions.
const QRgb kAzul = 0xff1e5fa8;
const QRgb kAzulClaro = 0xff2b86d6;
const QRgb kVerde = 0xff2e8b3a;
const QRgb kVermelho = 0xffc62828;
const QRgb kAmbar = 0xffd08a12;
const QRgb kCinza = 0xff50606a;
const QRgb kTeal = 0xff00897b;
const QRgb kRoxo = 0xff6a3fb0;

const Desenho kDesenhos[] = {
    {"gravar", 0xf0c7, kAzul},                          // floppy disk
    {"desistir", 0xf0e2, kAmbar},                       // undo arrow
    {"novo", 0xf016, kCinza, 0xf067, kVerde},           // blank page + plus
    {"alterar", 0xf040, kAmbar},                        // pencil
    {"excluir", 0xf1f8, kVermelho},                     // bin
    {"pesquisar", 0xf002, kAzul},                       // magnifier
    {"imprimir", 0xf02f, kCinza},                       // printer
    {"fechar", 0xf08b, kVermelho},                      // leaving through a door
    {"ok", 0xf00c, kVerde},                             // check mark
    {"cancelar", 0xf00d, kVermelho},                    // cross
    {"add_grid", 0xf0ce, kAzul, 0xf067, kVerde},        // table + plus
    {"excluir_grid", 0xf0ce, kAzul, 0xf068, kVermelho}, // table + minus
    {"add", 0xf067, kVerde},                            // plus
    {"remover", 0xf068, kVermelho},                     // minus
    {"mapa", 0xf278, kTeal},                            // folded map
    {"senha", 0xf084, kAmbar},                          // key
    {"imagem", 0xf03e, kTeal},                          // framed picture
    {"alterar_grid", 0xf0ce, kAzul, 0xf040, kAmbar},    // table + pencil
    {"internet", 0xf0ac, kAzulClaro},                   // globe
    {"exportar", 0xf045, kTeal},                        // arrow leaving a box
    {"gravar_aux", 0xf0c7, kTeal, 0xf067, kVerde},      // floppy disk + plus
    {"abrir_janela", 0xf2d0, kAzul},                    // window
    {"duplicar", 0xf0c5, kAzul},                        // two pages
    {"marcar_todos", 0xf046, kVerde},                   // ticked box
    {"desmarcar_todos", 0xf096, kCinza},                // empty box
    {"limpar", 0xf12d, 0xffc2185b},                     // eraser
    {"config", 0xf013, kCinza},                         // gear
    {"atualizar", 0xf021, kVerde},                      // circling arrows
    {"executar", 0xf04b, kVerde},                       // play
    {"anterior", 0xf053, kAzul},                        // chevron left
    {"proxima", 0xf054, kAzul},                         // chevron right
    {"acima", 0xf077, kAzul},                           // chevron up
    {"abaixo", 0xf078, kAzul},                          // chevron down
    {"substituir", 0xf0ec, kRoxo},                      // opposite arrows
    {"seguranca", 0xf132, kAzul},                       // shield
    {"abrir", 0xf07c, kAmbar},                          // open folder
    {"log", 0xf022, kCinza},                            // list
    {"adicionar_todos", 0xf101, kVerde},                // double chevron right
    {"importar", 0xf019, kTeal},                        // arrow into a tray
    {"excel", 0xf1c3, 0xff1d6f42},                      // spreadsheet page
    {"remover_todos", 0xf100, kVermelho},               // double chevron left
    {"mover_direita", 0xf061, kAzulClaro},              // arrow right
    {"mover_esquerda", 0xf060, kAzulClaro},             // arrow left
    {"mover_acima", 0xf062, kAzulClaro},                // arrow up
    {"mover_abaixo", 0xf063, kAzulClaro},               // arrow down
    {"voltar", 0xf0a8, kAzul},                          // round arrow back
    {"classificar", 0xf15d, kRoxo},                     // A-Z with arrow
    {"calculadora", 0xf1ec, kCinza},                    // calculator
    {"email", 0xf0e0, kAzul},                           // envelope
    {"internet_conectar", 0xf1e6, kTeal},               // plug
    {"internet_enviar", 0xf0ee, kAzulClaro},            // cloud with arrow up
    {"bloquear", 0xf023, kVermelho},                    // closed padlock
    {"desbloquear", 0xf09c, kVerde},                    // open padlock
    {"filtro", 0xf0b0, kRoxo},                          // funnel
    {"agrupar", 0xf247, kRoxo},                         // grouped shapes
    {"item55", 0xf059, kCinza},                         // question mark (item without action)
    {"ok2", 0xf058, kVerde},                            // check in a disc
    {"fechar2", 0xf057, kVermelho},                     // cross in a disc
    {"info", 0xf05a, kAzulClaro},                       // "i" in a disc
    {"anexo", 0xf0c6, kCinza},                          // paper clip
    {"zoom", 0xf00e, kAzul},                            // magnifier with plus
    {"whatsapp", 0xf232, 0xff1faa50},                   // messenger logo
    {"sent_msg", 0xf1d8, kAzulClaro},                   // paper plane
    {"pdf", 0xf1c1, kVermelho},                         // PDF page
};

// The glyph's outline scaled to fit a square of side lado, centred on centro.
QPainterPath contorno(const QString& familia, char16_t glifo, double lado, QPointF centro)
{
    QFont fonte(familia);
    fonte.setPixelSize(256);
    QPainterPath caminho;
    caminho.addText(0, 0, fonte, QString(QChar(glifo)));
    const QRectF caixa = caminho.boundingRect();
    const double escala = lado / std::max(caixa.width(), caixa.height());
    QTransform t;
    t.translate(centro.x(), centro.y());
    t.scale(escala, escala);
    t.translate(-caixa.center().x(), -caixa.center().y());
    return t.map(caminho);
}

void pintar(QPainter& p, const QPainterPath& caminho, QColor cor)
{
    const QRectF caixa = caminho.boundingRect();
    QLinearGradient gradiente(caixa.topLeft(), caixa.bottomLeft());
    gradiente.setColorAt(0, cor.lighter(135));
    gradiente.setColorAt(1, cor.darker(110));
    p.fillPath(caminho, gradiente);
}

QImage desenhar(const QString& familia, const Desenho& d)
{
    QImage imagem(kLado, kLado, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    pintar(p, contorno(familia, d.glifo, kLado - 1.5, QPointF(kLado / 2.0, kLado / 2.0)),
           QColor::fromRgba(d.cor));
    if (d.selo) {
        const QPainterPath selo = contorno(familia, d.selo, 8.0, QPointF(kLado - 4.5, kLado - 4.5));
        // Clears a ring around the badge so that it stands apart from the main glyph.
        QPainterPathStroker anel;
        anel.setWidth(3.0);
        anel.setJoinStyle(Qt::RoundJoin);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(anel.createStroke(selo).united(selo), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        pintar(p, selo, QColor::fromRgba(d.corSelo));
    }
    p.end();
    return imagem.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication aplicacao(argc, argv);
    QTextStream erro(stderr);
    if (argc != 2) {
        erro << "uso: gerar_imagens_padrao <pasta de saída>\n";
        return 2;
    }
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(kFonte));
    if (id < 0) {
        erro << "fonte não encontrada: " << kFonte << "\n";
        return 1;
    }
    const QString familia = QFontDatabase::applicationFontFamilies(id).value(0);
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    for (const Desenho& d : kDesenhos) {
        const QString caminho = pasta.filePath(QString::fromUtf8(d.arquivo) + ".png");
        if (!desenhar(familia, d).save(caminho, "PNG")) {
            erro << "não foi possível gravar " << caminho << "\n";
            return 1;
        }
    }
    return 0;
}
