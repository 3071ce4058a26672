#pragma once
// A main window created as the program creates it, with its settings in a temporary
// folder and every box answered by the recording service.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include "app/MD5MainForm.h"
#include "progress/Progress.h"
#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/AppSettingsLocation.h"
#include "support/FileSizeLimit.h"
#include "ui/Application.h"
#include "ui/QtString.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {

using test_support::TFileSizeLimit;

class MainForm : public testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() /
          ("ostrel-window-" + std::to_string(::getpid()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    ::setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
    SetCommandLine(std::vector<String>{u"ostrel"});
    ResetAppSettingsLocation();
    Form = Application->CreateForm<TMD5MainForm>();
  }

  void TearDown() override {
    Application->DestroyForms();
    std::filesystem::remove_all(Dir);
  }

  // Closes the window as the program ends (saving its settings) and starts a new one.
  void Restart() {
    Application->DestroyForms();
    Form = Application->CreateForm<TMD5MainForm>();
  }

  std::filesystem::path SettingsFile() const { return Dir / "Ostrel" / "ostrel.ini"; }
  String PathOf(const char* Name) const { return Utf8Decode((Dir / Name).string()); }

  static std::string ReadBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  static void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes) {
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
  }

  // The names in the test's folder but the settings folder, sorted: a failed write leaves
  // no temporary file.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
      if (Entry.path().filename() != "Ostrel") Names.push_back(Entry.path().filename());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  // Lines "line1" .. "lineN", each ending in CR LF.
  static String NumberedLines(int Count) {
    String Text;
    for (int i = 1; i <= Count; ++i) Text += u"line" + IntToStr(i) + u"\r\n";
    return Text;
  }

  // Lets the event loop run until the window's run has ended: a click on Generate returns
  // while the worker is still at it. False if it has not ended within TimeoutMs.
  bool WaitForRun(int TimeoutMs = 60000) {
    QDeadlineTimer Deadline(TimeoutMs);
    while (Form->IsRunning() && !Deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !Form->IsRunning();
  }
  // Starts the run and lets the event loop go until the worker has written lines.
  void StartAndWaitForLines() {
    Form->Button1->click();
    ASSERT_TRUE(Form->IsRunning());
    QDeadlineTimer Deadline(30000);
    while (Form->Progress()->Processed() == 0 && Form->IsRunning() && !Deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(Form->IsRunning()) << "the run ended before it could be stopped";
    ASSERT_GT(Form->Progress()->Processed(), 0);
  }
  // Generate, waited for.
  void Generate() {
    Form->Button1->click();
    EXPECT_TRUE(WaitForRun());
  }

  void SetSource(const String& Text) { Form->SourceLines()->SetText(Text); }
  void ChooseFileDestination(const char* Name) {
    Form->ResultPageControl->setCurrentWidget(Form->OutFileTabSheet);
    Form->ResultFileEdit->setText(ToQString(PathOf(Name)));
  }
  String Result() const { return Form->ResultLines()->Text(); }
  // Drags the files over the control as the desktop does and answers whether the control
  // accepted them; the drop is delivered even when refused, to show it changes nothing.
  static bool DropFiles(QWidget* Target, const std::vector<String>& Files) {
    QMimeData Data;
    QList<QUrl> Urls;
    for (const String& F : Files) Urls << QUrl::fromLocalFile(ToQString(F));
    Data.setUrls(Urls);
    QWidget* Receiver = Target;
    if (auto* Area = qobject_cast<QAbstractScrollArea*>(Target)) Receiver = Area->viewport();
    const QPoint At = Receiver->rect().center();
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Receiver, &Enter);
    QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Receiver, &Drop);
    return Enter.isAccepted();
  }

  // A label's text as shown: without the mark of its Alt+letter.
  static String Text(const QWidget* W) {
    if (auto* L = qobject_cast<const QLabel*>(W)) {
      QString Shown = L->text();
      if (L->buddy() != nullptr) Shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
      return FromQString(Shown);
    }
    if (auto* E = qobject_cast<const QLineEdit*>(W)) return FromQString(E->text());
    return String();
  }

  std::filesystem::path Dir;
  TRecordingDialogService Boxes;
  TMD5MainForm* Form = nullptr;
};

}  // namespace ostrel::test
