#include "ui/QtMessageFilter.h"

#include <QString>
#include <QtGlobal>

namespace ostrel {

namespace {

QtMessageHandler PreviousHandler = nullptr;

void FilterMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  if (Type == QtWarningMsg && Message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  if (PreviousHandler != nullptr) PreviousHandler(Type, Context, Message);
}

}  // namespace

void InstallQtMessageFilter() {
  const QtMessageHandler Previous = qInstallMessageHandler(FilterMessage);
  // Installed twice, the filter must not hand messages to itself.
  if (Previous != FilterMessage) PreviousHandler = Previous;
}

}  // namespace ostrel
