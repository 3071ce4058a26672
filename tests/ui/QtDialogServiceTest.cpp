// The desktop's dialog service: file-dialog filters, wiping typed passwords, and the
// file-manager service on the session bus.
#include <gtest/gtest.h>

#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QUrl>
#include <QWidget>

#include "ui/QtDialogService.h"
#include "ui/QtString.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {
namespace {

TEST(QtDialogService, AllFilesFilterShowsFilesWithoutAnExtension) {
  // The input alternates descriptions and patterns, split by bars; Qt wants entries joined by ";;"
  // with the patterns in parentheses. There "*.*" becomes "*", because it would match only names
  // that contain a dot.
  EXPECT_EQ(QtNameFilters(u"Text files (*.txt)|*.txt|All files (*.*)|*.*"),
            QStringLiteral("Text files (*.txt);;All files (*)"));
  EXPECT_EQ(QtNameFilters(u"All files|*.*"), QStringLiteral("All files (*)"));
  // Only the pattern that means every file changes.
  EXPECT_EQ(QtNameFilters(u"Logs (*.log;*.*.bak)|*.log;*.*.bak"), QStringLiteral("Logs (*.log;*.*.bak)"));
  // A description without patterns gets them appended, with spaces in place of semicolons:
  // "*.dat;*.*" ends as "*.dat *".
  EXPECT_EQ(QtNameFilters(u"Data|*.dat;*.*"), QStringLiteral("Data (*.dat *)"));
  // Patterns already in the description keep their own separators; only "*.*" is replaced.
  EXPECT_EQ(QtNameFilters(u"Data (*.dat;*.*)|*.dat;*.*"), QStringLiteral("Data (*.dat;*)"));
}

TEST(QtDialogService, WipeOverwritesTheTextWhereItLies) {
  // Joining two literals gives the string a buffer of its own. A single literal lies in static
  // data, so writing to it would move the text and the address check below would fail.
  QString Secret = QStringLiteral("pass") + QStringLiteral("word");
  const QChar* Where = Secret.constData();
  WipeQString(Secret);
  // The same address and length show that the characters were overwritten in place; a wiped copy
  // would leave the old text in memory.
  ASSERT_EQ(Secret.constData(), Where);
  ASSERT_EQ(Secret.size(), 8);
  for (const QChar C : Secret) EXPECT_EQ(C.unicode(), 0);
}

TEST(QtDialogService, ShellFailureIsToldInABoxOfTheWindow) {
  TRecordingDialogService Shell;
  QWidget Window;
  Window.setWindowTitle(QStringLiteral("Main"));
  ShowInFileManagerOrWarn(&Window, u"/tmp/shown.txt");
  EXPECT_TRUE(Shell.Messages.empty());
  // The recorder answers true by default, so the first call gave no box. From here each shell call
  // fails and must give one.
  Shell.ShellAnswer = false;
  ShowInFileManagerOrWarn(&Window, u"/tmp/not shown.txt");
  OpenFolderOrWarn(&Window, u"/tmp/no folder");
  // The recorder stores a name before it answers, so the failed call is listed too; the folder
  // goes to OpenedFolders.
  EXPECT_EQ(Shell.ShownFiles, (std::vector<String>{u"/tmp/shown.txt", u"/tmp/not shown.txt"}));
  ASSERT_EQ(Shell.Messages.size(), 2u);
  EXPECT_EQ(Shell.Messages[0].Owner, &Window);
  EXPECT_EQ(Shell.Messages[0].Title, u"Main");
  EXPECT_EQ(Shell.Messages[0].Type, TMsgDlgType::mtWarning);
  EXPECT_NE(Shell.Messages[0].Text.find(u"\"/tmp/not shown.txt\""), String::npos);
  EXPECT_NE(Shell.Messages[1].Text.find(u"\"/tmp/no folder\""), String::npos);
}

// Stands in for the desktop's file manager on the session bus.
class TFakeFileManager : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override {
    // Returning false tells Qt that the message was not handled here.
    if (Message.interface() != QStringLiteral("org.freedesktop.FileManager1") ||
        Message.member() != QStringLiteral("ShowItems"))
      return false;
    // Recorded before the reply is chosen, so a refused call counts as well.
    Items.push_back(Message.arguments().value(0).toStringList());
    Connection.send(Refuse ? Message.createErrorReply(QDBusError::Failed, QStringLiteral("refused"))
                           : Message.createReply());
    return true;
  }
  std::vector<QStringList> Items;
  bool Refuse = false;
};

TEST(QtDialogService, FileManagerServiceGetsTheFileAsOneItem) {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected()) GTEST_SKIP() << "no session bus";
  const QString Service = QStringLiteral("org.freedesktop.FileManager1");
  const QString Path = QStringLiteral("/org/freedesktop/FileManager1");
  // Registering fails when another process holds the name, and the fake could not receive the
  // calls then, so the test is skipped.
  if (!Bus.registerService(Service)) GTEST_SKIP() << "a file manager owns the service already";
  TFakeFileManager FileManager;
  ASSERT_TRUE(Bus.registerVirtualObject(Path, &FileManager));

  const String Name = u"/tmp/a folder/one, two.txt";
  EXPECT_TRUE(ShowItemsOverDBus(Name));
  FileManager.Refuse = true;
  EXPECT_FALSE(ShowItemsOverDBus(Name));
  // Unregistered before the ASSERTs, which leave the test on failure and would keep the name
  // claimed on the shared session connection.
  Bus.unregisterObject(Path);
  Bus.unregisterService(Service);

  ASSERT_EQ(FileManager.Items.size(), 2u);
  // The name holds a space and a comma, yet must arrive as one item; toLocalFile then turns the
  // URL back into the path.
  ASSERT_EQ(FileManager.Items[0].size(), 1);
  EXPECT_EQ(QUrl(FileManager.Items[0][0]).toLocalFile(), ToQString(Name));
}

}  // namespace
}  // namespace ostrel::test
