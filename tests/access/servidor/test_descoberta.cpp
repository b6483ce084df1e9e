// The search for the access server: the UDP listener and the data side of the waiting panel.
#include "access/servidor/DescobertaZeltServer.h"
#include "access/servidor/OuvinteUdp.h"
#include "config/ArquivoIni.h"
#include "support/PastaInstalacaoTeste.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace zelt {
namespace {

// A generous bound in milliseconds. The waits end as soon as their condition holds, so it matters
// only when a datagram never arrives.
constexpr int kLimiteEspera = 15000;

void enviar(quint16 porta, const QByteArray& datagrama)
{
    QUdpSocket socket;
    // An ASSERT inside this void helper ends only the helper; the calling test goes on.
    ASSERT_EQ(socket.writeDatagram(datagrama, QHostAddress::LocalHost, porta), datagrama.size());
}

TEST(DescobertaZeltServer, HostAsksForTheSearchWithAQuestionMark)
{
    const struct
    {
        QString host;
        bool procura;
    } casos[] = {{"?", true},   {" ? ", true},  {"\t?\r\n", true},       {"", false},
                 {"??", false}, {"? x", false}, {"10.0.0.5:8080", false}};
    for (const auto& caso : casos)
        EXPECT_EQ(DescobertaZeltServer::HostPedeDescoberta(caso.host), caso.procura)
            << caso.host.toStdString();
}

TEST(DescobertaZeltServer, TheFirstAnnouncementFillsTheListAndLaterOnesAreIgnored)
{
    DescobertaZeltServer descoberta(0);
    QSignalSpy listados(&descoberta, &DescobertaZeltServer::servidoresListados);

    // Fed directly, with no socket. An untagged datagram and one whose tag is in lower case both
    // leave the list unmarked, emit nothing and keep the preselection at -1.
    descoberta.tratarDatagrama("HELLO");
    descoberta.tratarDatagrama(R"(zeltserver"10.0.0.1|":8080)");
    EXPECT_FALSE(descoberta.listado());
    EXPECT_EQ(listados.count(), 0);
    EXPECT_EQ(descoberta.indicePreselecionado(), -1);

    // A tagged datagram without a quoted list shows the (empty) list and is not the last word.
    descoberta.tratarDatagrama("ZELTSERVER");
    EXPECT_TRUE(descoberta.listado());
    EXPECT_TRUE(descoberta.servidores().isEmpty());
    EXPECT_EQ(listados.count(), 1);

    // The expected list shows where the port lands: without a trailing "|" only the first host
    // gets ":8080", while the UDP test below, with a trailing "|", gets it on both.
    descoberta.tratarDatagrama(R"(ZELTSERVER"10.0.0.5|10.0.0.6":8080)");
    EXPECT_EQ(descoberta.servidores(), QStringList({"10.0.0.5:8080", "10.0.0.6"}));
    EXPECT_EQ(descoberta.indicePreselecionado(), 0);
    EXPECT_EQ(listados.count(), 2);

    // Once a non-empty list has been shown, later announcements change neither the list nor the
    // signal count.
    descoberta.tratarDatagrama(R"(ZELTSERVER"10.9.9.9|":9000)");
    EXPECT_EQ(descoberta.servidores(), QStringList({"10.0.0.5:8080", "10.0.0.6"}));
    EXPECT_EQ(listados.count(), 2);
}

TEST(DescobertaZeltServer, AnnouncementsArriveOverUdp)
{
    DescobertaZeltServer descoberta(0);
    ASSERT_TRUE(descoberta.iniciar()) << descoberta.mensagemErro().toStdString();
    ASSERT_NE(descoberta.porta(), 0);
    QSignalSpy listados(&descoberta, &DescobertaZeltServer::servidoresListados);

    // The datagram that is not an announcement goes first, so the signal awaited below must come
    // from the tagged one.
    enviar(descoberta.porta(), "not an announcement");
    enviar(descoberta.porta(), R"(ZELTSERVER"10.0.0.5|10.0.0.6|":8080)");
    EXPECT_TRUE(listados.wait(kLimiteEspera));
    EXPECT_EQ(descoberta.servidores(), QStringList({"10.0.0.5:8080", "10.0.0.6:8080"}));
}

TEST(DescobertaZeltServer, GravarWritesTheChosenHost)
{
    teste::PastaInstalacaoTeste pasta;
    // Only ZELTSERVER/HOST should change; the [Banco] entry is checked to stay put.
    pasta.escreverParametros("[Banco]\nBanco=FireBird\n[ZELTSERVER]\nHOST= ? \n");
    DescobertaZeltServer::Gravar(QStringLiteral("10.0.0.5:8080"));
    {
        const ArquivoIni ini(pasta.arquivo(QStringLiteral("Parametros.ini")));
        EXPECT_EQ(ini.lerTexto("ZELTSERVER", "HOST", "x"), "10.0.0.5:8080");
        EXPECT_EQ(ini.lerTexto("Banco", "Banco", "x"), "FireBird");
    }
    // With nothing chosen, the key is written empty rather than removed: the fallback "x" would
    // show a missing key.
    DescobertaZeltServer::Gravar(QString()); // nothing selected
    EXPECT_EQ(ArquivoIni(pasta.arquivo(QStringLiteral("Parametros.ini")))
                  .lerTexto("ZELTSERVER", "HOST", "x"),
              "");
}

TEST(OuvinteUdp, HandsEveryDatagramToTheOwnersThread)
{
    OuvinteUdp ouvinte(0);
    EXPECT_FALSE(ouvinte.ativo());
    ASSERT_TRUE(ouvinte.iniciar()) << ouvinte.mensagemErro().toStdString();
    EXPECT_TRUE(ouvinte.ativo());

    QList<QByteArray> recebidos;
    bool foraDoDono = false;
    QObject::connect(&ouvinte, &OuvinteUdp::datagramaRecebido, [&](const QByteArray& dados) {
        foraDoDono = foraDoDono || QThread::currentThread() != ouvinte.thread();
        recebidos << dados;
    });
    // An empty datagram, a 4000-byte one and one with NUL and 0xFF bytes check that datagrams
    // arrive unaltered and in order.
    const QList<QByteArray> enviados{"um", QByteArray(), QByteArray(4000, 'x'),
                                     QByteArray("\0\xff", 2)};
    for (const QByteArray& datagrama : enviados)
        enviar(ouvinte.porta(), datagrama);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return recebidos.size() == enviados.size(); }, kLimiteEspera));
    EXPECT_EQ(recebidos, enviados);
    EXPECT_FALSE(foraDoDono);

    ouvinte.parar();
    EXPECT_FALSE(ouvinte.ativo());
}

TEST(OuvinteUdp, AFloodWaitsNoMoreThanTheLimit)
{
    OuvinteUdp ouvinte(0);
    ASSERT_TRUE(ouvinte.iniciar());
    int recebidos = 0;
    QObject::connect(&ouvinte, &OuvinteUdp::datagramaRecebido, [&] { ++recebidos; });

    // The test's thread runs no events while sending and sleeping, as a busy window would not.
    for (int i = 0; i < 3 * OuvinteUdp::kMaximoPendentes; ++i)
        enviar(ouvinte.porta(), "ZELTSERVER" + QByteArray::number(i));
    QThread::msleep(500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recebidos > 0; }, kLimiteEspera));
    QTest::qWait(100);
    EXPECT_LE(recebidos, OuvinteUdp::kMaximoPendentes);

    // Once the owner has caught up, datagrams pass again.
    const int antes = recebidos;
    enviar(ouvinte.porta(), "depois");
    EXPECT_TRUE(QTest::qWaitFor([&] { return recebidos == antes + 1; }, kLimiteEspera));
}

TEST(OuvinteUdp, APortInUseIsReported)
{
    QUdpSocket ocupante;
    ASSERT_TRUE(ocupante.bind(QHostAddress::Any, 0)); // exclusive: no address sharing
    // A listener on the port already held must fail, stay inactive and name the port in its
    // message.
    OuvinteUdp ouvinte(ocupante.localPort());
    EXPECT_FALSE(ouvinte.iniciar());
    EXPECT_FALSE(ouvinte.ativo());
    EXPECT_TRUE(ouvinte.mensagemErro().contains(QString::number(ocupante.localPort())));
}

TEST(OuvinteUdp, ListensOnTheAnnouncementPortByDefault)
{
    // Pins the default port that a listener built without an argument uses.
    EXPECT_EQ(OuvinteUdp().porta(), 9733);
}

} // namespace
} // namespace zelt
