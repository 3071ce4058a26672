#pragma once
// File names between the run-time layer and Qt's file classes and dialogs. Qt reads a POSIX
// name's bytes as UTF-8 and shows each byte that is not as U+FFFD, which loses it; the
// run-time layer keeps such bytes (NameBytes.h). Coming back from Qt, a name that holds
// U+FFFD and names nothing is looked up in its folders: the one entry there that Qt shows so
// is the name meant. Where two entries look alike to Qt, the name is answered as Qt gave it.
#include <QString>
#include <QUrl>

#include "rtl/Types.h"

namespace ostrel {

QString ToQPath(const String& Name);
String FromQPath(const QString& Path);
// A file: URL of the name made absolute, with its bytes exactly (percent-encoded).
QUrl ToFileUrl(const String& Name);

}  // namespace ostrel
