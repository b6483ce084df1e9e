#pragma once

#include <QByteArray>
#include <QFile>

namespace zelt::bench {

// A field of /proc/self/status in bytes (VmRSS, VmHWM); -1 when it cannot be read.
inline qint64 memoria(const char* campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefixo = QByteArray(campo) + ':';
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(prefixo))
            return linha.mid(prefixo.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace zelt::bench
