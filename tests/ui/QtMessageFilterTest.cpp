// Qt's messages pass through the program's filter.
#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include "ui/QtMessageFilter.h"

namespace ostrel::test {
namespace {

QStringList Received;

void Record(QtMsgType, const QMessageLogContext&, const QString& Message) { Received << Message; }

TEST(QtMessageFilter, DropsOnlyTheSizeHintsWarning) {
  Received.clear();
  const QtMessageHandler Original = qInstallMessageHandler(Record);
  InstallQtMessageFilter();
  InstallQtMessageFilter();
  {
    // What the offscreen platform says when a shown window's limits change.
    QWidget Window;
    Window.show();
    Window.setMinimumSize(300, 200);
    Window.setMaximumSize(900, 700);
  }
  qWarning("This plugin does not support propagateSizeHints()");
  qWarning("another warning");
  qInfo("This plugin does not support propagateSizeHints()");
  qInstallMessageHandler(Original);
  EXPECT_EQ(Received, (QStringList{"another warning", "This plugin does not support propagateSizeHints()"}))
      << "every other message reaches the handler before the filter, once";
}

}  // namespace
}  // namespace ostrel::test
