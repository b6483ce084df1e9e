#pragma once

#include <QApplication>
#include <exception>

namespace zelt {

// Shows an error that reached a boundary: the application's default error report.
void relatarErro(const std::exception& erro);

// The application object. Exceptions that escape an event handler are shown by the default
// error report and the program keeps running.
class AplicacaoZelt : public QApplication
{
    Q_OBJECT
public:
    AplicacaoZelt(int& argc, char** argv);
    bool notify(QObject* destino, QEvent* evento) override;
};

} // namespace zelt
