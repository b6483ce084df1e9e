#pragma once

#include <QObject>
#include <QVariant>

namespace zelt {

// The integer Tag the suite's windows and controls carry for a few framework rules.
inline constexpr int kTagSubstituto = 99;     // minimised-window tiles
inline constexpr int kTagRestaurando = 100;   // a window being shown again by its tile
inline constexpr int kTagEnterParado = 88889; // Enter in this control does not move the focus

inline int tagDe(const QObject* objeto)
{
    return objeto ? objeto->property("Tag").toInt() : 0;
}

inline void definirTag(QObject* objeto, int tag)
{
    objeto->setProperty("Tag", tag);
}

// A plain edit whose own key handling takes Enter (the framework then leaves Enter alone).
inline void marcarTratadorTecla(QObject* edit, bool tem = true)
{
    edit->setProperty("TemTratadorTecla", tem);
}

} // namespace zelt
