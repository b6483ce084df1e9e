#pragma once

// Questions about Qt's value types that the driver and the client dataset both ask.

#include <QMetaType>

namespace zelt {

// Whether a QVariant type id is one of Qt's integer types; bool is not one of them.
inline bool ehTipoInteiro(int tipoMeta)
{
    switch (tipoMeta) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace zelt
