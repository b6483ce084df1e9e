/*
 * Gathers facts about the workstation into an InfoComputador from /proc, Qt's network, host and
 * screen APIs, the password database and sysconf. Each field stays empty or zero when its source
 * is missing or fails.
 */
#include "platform/InfoComputador.h"

#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QScreen>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace zelt {

QString ipLocal()
{
    // Interfaces are taken in the order Qt lists them, and the first qualifying IPv4 address wins.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto marcas = interface.flags();
        if (!(marcas & QNetworkInterface::IsUp) || (marcas & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entrada : interface.addressEntries())
            if (entrada.ip().protocol() == QAbstractSocket::IPv4Protocol && !entrada.ip().isLoopback())
                return entrada.ip().toString();
    }
    return {};
}

InfoComputador lerInfoComputador()
{
    InfoComputador info;
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // /proc/cpuinfo repeats its lines for each processor. Only the first model name is kept,
        // and only the first cpu MHz that parses to a nonzero number.
        for (const QByteArray& linha : cpuinfo.readAll().split('\n')) {
            const qsizetype doisPontos = linha.indexOf(':');
            if (doisPontos < 0)
                continue;
            const QByteArray chave = linha.left(doisPontos).trimmed();
            const QByteArray valor = linha.mid(doisPontos + 1).trimmed();
            if (info.cpu.isEmpty() && chave == "model name")
                info.cpu = QString::fromUtf8(valor);
            else if (info.cpuFreq == 0 && chave == "cpu MHz")
                info.cpuFreq = valor.toDouble();
        }
    }
    info.ip = ipLocal();
    info.computador = QSysInfo::machineHostName();
    info.grupoTrabalho = QHostInfo::localDomainName();
    // getpwuid gives null for a user id with no entry, which leaves identificacao empty.
    if (const passwd* usuario = getpwuid(geteuid()))
        info.identificacao = QString::fromLocal8Bit(usuario->pw_name);
    const long paginas = sysconf(_SC_PHYS_PAGES);
    const long tamanho = sysconf(_SC_PAGE_SIZE);
    if (paginas > 0 && tamanho > 0)
        info.memoria = qint64(paginas) * tamanho;
    info.sistema = QSysInfo::prettyProductName();
    // A screen exists only in a GUI application, so under a plain QCoreApplication, or with no
    // application object, resolucao stays empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* tela = QGuiApplication::primaryScreen())
            info.resolucao = QStringLiteral("%1x%2").arg(tela->size().width()).arg(tela->size().height());
    return info;
}

} // namespace zelt
