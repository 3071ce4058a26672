#pragma once
// Conversions between the run-time layer's UTF-16 strings and Qt's. Both are UTF-16, so
// these are plain copies.
#include <QString>

#include "rtl/Types.h"

namespace ostrel {

inline QString ToQString(StringView S) {
  return QString::fromUtf16(S.data(), static_cast<qsizetype>(S.size()));
}

inline String FromQString(const QString& S) {
  return String(reinterpret_cast<const Char*>(S.utf16()), static_cast<size_t>(S.size()));
}

}  // namespace ostrel
