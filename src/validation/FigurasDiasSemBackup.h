#pragma once

#include <QImage>
#include <QList>

namespace zelt {

// The seven pictures of the "Dias Sem Backup" counter, 73 x 233 pixels each: a thermometer whose
// column rises and turns from green to red, under a sign that goes from a tick to a warning.
QList<QImage> FigurasDiasSemBackup();

} // namespace zelt
