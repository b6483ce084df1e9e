#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <exception>
#include <functional>
#include <thread>

namespace zelt {

// Runs trabalho on a thread of its own and waits for it in a local event loop, so a window keeps
// painting through work that reads hundreds of megabytes (a file's hash). An exception raised by
// trabalho is raised again here.
inline void executarEmSegundoPlano(const std::function<void()>& trabalho)
{
    QEventLoop laco;
    QObject contexto;
    bool terminou = false;
    std::exception_ptr erro;
    std::thread linha([&] {
        try {
            trabalho();
        } catch (...) {
            erro = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &contexto,
            [&] {
                terminou = true;
                laco.quit();
            },
            Qt::QueuedConnection);
    });
    while (!terminou) {
        laco.exec();
        if (!terminou)
            break; // the application is quitting: wait below without an event loop
    }
    linha.join();
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace zelt
