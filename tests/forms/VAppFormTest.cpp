// Settings load after creation and save at destruction; first pages when shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "forms/ControlPersistence.h"
#include "forms/VAppForm.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "ui/Application.h"
#include "ui/MemoStrings.h"
#include "ui/TestDialogService.h"
#include "support/SmallFileSystem.h"

namespace ostrel::test {
namespace {

using namespace std::string_literals;

// Takes a window through its settings life cycle with real files: loading after creation, saving
// at destruction, and the handling of files that are missing, damaged or not regular. The test
// window maps its three controls to records and counts the calls it gets, while the fixture
// supplies the path and records message boxes. CreateForm triggers the load and DestroyForms the
// save, so a test prepares the file before the first and reads it after the second. After
// DestroyForms the window pointer is dangling, which is why some state is static.
class TTestAppForm : public TVAppForm {
 public:
  TTestAppForm() {
    Edit = new TEdit(this);
    Edit->setText(QStringLiteral("design"));
    Pages = new TPageControl(this);
    Pages->addTab(new QWidget, QStringLiteral("A"));
    Pages->addTab(new QWidget, QStringLiteral("B"));
    Memo = new TMemo(this);
  }
  void GetSettingsFileName(bool, String& FileName) override { FileName = SettingsFile; }
  void LoadAppSettings(TAppSettings* S, const String&) override {
    ++Loads;
    // Runs before the throw below, so an error while applying still leaves the stored values in
    // the controls.
    LoadControls(S, Records());
    if (!ApplyError.empty()) throw EListError(ApplyError);
  }
  void SaveAppSettings(TAppSettings* S, const String&) override {
    ++Saves;
    ++AllSaves;
    SaveControls(S, Records());
  }
  // One list serves loading and saving, so both use the same names. Its order is also the order of
  // the lines in the file, which some tests compare byte for byte.
  std::vector<TCtrlRec> Records() {
    return {CtrlRec(Edit, u"Edit", 0), CtrlRec(Pages, u"Page", 0), CtrlRec(Memo, u"Strings", 0)};
  }
  // Keeps two counts in one number: an idle call adds 1 and a running call 100. A value of 1
  // therefore means one idle call and no running one.
  void UpdateControlsState(bool Running) override { StateCalls += Running ? 100 : 1; }
  bool ApplySettings() override { return true; }
  void ProgressStart(QObject*) override {}

  // Static because a window asks for its file name while CreateForm is still at work, before a
  // test has a pointer to set anything through.
  static inline String SettingsFile;
  static inline String ApplyError;  // raised by LoadAppSettings after the controls are loaded
  static inline int AllSaves = 0;    // of every window, also of those destroyed since
  TEdit* Edit;
  TPageControl* Pages;
  TMemo* Memo;
  int Loads = 0, Saves = 0, StateCalls = 0;
};

class VAppForm : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    Dir = std::filesystem::temp_directory_path() / ("ostrel-appform-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    TTestAppForm::SettingsFile = Utf8Decode((Dir / "test.ini").string());
    // These statics survive from one test to the next and have to be reset by hand.
    TTestAppForm::ApplyError.clear();
    TTestAppForm::AllSaves = 0;
  }
  void TearDown() override {
    // Has to come before the folder is removed: closing a window writes its settings and would
    // create the folder again.
    Application->DestroyForms();
    std::filesystem::remove_all(Dir);
  }
  static std::string ReadBytes(const std::filesystem::path& Path) {
    // Binary, so that CR LF pairs and the byte order mark are compared as they are on disk.
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  static void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written before a
    // window reads them.
    std::ofstream(Path, std::ios::binary) << Bytes;
  }
  String Name(const char* File) const { return Utf8Decode((Dir / File).string()); }

  std::filesystem::path Dir;
  TRecordingDialogService Boxes;
};

TEST_F(VAppForm, MissingFileKeepsDesignValuesAndIsWrittenAtTheEnd) {
  auto* Form = Application->CreateForm<TTestAppForm>();
  // With no file there is nothing to load, so LoadAppSettings is not even called.
  EXPECT_EQ(Form->Loads, 0);
  EXPECT_EQ(Form->StateCalls, 1);
  EXPECT_EQ(Form->Edit->text(), QStringLiteral("design"));
  Form->Edit->setText(QStringLiteral("changed"));
  Form->Pages->setCurrentIndex(1);
  Application->DestroyForms();
  ASSERT_TRUE(std::filesystem::exists(Dir / "test.ini"));

  // A second window, as the first is gone. Its constructor sets the text to "design" and adds the
  // pages afresh, so "changed" and page 1 can only come from the file.
  Form = Application->CreateForm<TTestAppForm>();
  EXPECT_EQ(Form->Loads, 1);
  EXPECT_FALSE(Form->LoadingSettings());
  EXPECT_EQ(Form->Edit->text(), QStringLiteral("changed"));
  EXPECT_EQ(Form->Pages->currentIndex(), 1);
  // The stored page was 1, yet showing the window turns back to the first page.
  Form->show();
  EXPECT_EQ(Form->Pages->currentIndex(), 0);
}

TEST_F(VAppForm, ShowingLetsEveryPageRunItsResizeHandlerOnce) {
  auto* Form = Application->CreateForm<TTestAppForm>();
  Form->Pages->setCurrentIndex(1);
  std::vector<QObject*> Senders;
  for (int i = 0; i < Form->Pages->count(); ++i)
    Form->SetResizeHandler(Form->Pages->widget(i), [&](QObject* Sender) { Senders.push_back(Sender); });
  Form->show();
  EXPECT_EQ(Form->Pages->currentIndex(), 0);
  // The pages may also have been resized while the window was laid out; each is called at least once.
  for (int i = 0; i < Form->Pages->count(); ++i)
    EXPECT_GE(std::count(Senders.begin(), Senders.end(), Form->Pages->widget(i)), 1) << i;
  // From here on counts are exact: only what the second showing does is recorded.
  Senders.clear();
  // A null handler takes the page off the list, so showing again reports page 0 alone.
  Form->SetResizeHandler(Form->Pages->widget(1), nullptr);
  Form->hide();
  Form->show();
  EXPECT_EQ(Senders, std::vector<QObject*>{Form->Pages->widget(0)});

  // A handler also runs when its page changes size.
  Senders.clear();
  // Ten pixels are added to the current size, so that this really is a change and a resize event
  // follows.
  Form->Pages->widget(0)->resize(Form->Pages->widget(0)->size() + QSize(10, 10));
  EXPECT_EQ(Senders, std::vector<QObject*>{Form->Pages->widget(0)});
}

TEST_F(VAppForm, EmptyFileNameSkipsLoadAndSave) {
  TTestAppForm::SettingsFile.clear();
  auto* Form = Application->CreateForm<TTestAppForm>();
  Application->DestroyForms();
  // Neither a settings file nor a copy set aside may appear.
  EXPECT_TRUE(std::filesystem::is_empty(Dir));
  (void)Form;
}

TEST_F(VAppForm, ADamagedListCountOpensTheWindowWithWhatTheFileHolds) {
  for (const char* Count : {"200000000", "20000000"}) {
    Boxes.Messages.clear();
    // Left from the previous round, this copy would hold the name, and the new one would be put
    // under another.
    std::filesystem::remove(Dir / "test.ini.bad");
    const std::string Damaged = std::string("Edit=stored\r\nStrings1=a\r\nStrings3=c\r\nStringsN=") + Count + "\r\n";
    WriteBytes(Dir / "test.ini", Damaged);
    auto* Form = Application->CreateForm<TTestAppForm>();
    EXPECT_EQ(Form->Edit->text(), QStringLiteral("stored"));
    // The highest entry found, 3, takes the place of the impossible count, and the gap at 2
    // becomes an empty line.
    EXPECT_EQ(TMemoStrings(Form->Memo).Text(), u"a\r\n\r\nc\r\n");
    ASSERT_EQ(Boxes.Messages.size(), 1u);
    EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtError);
    const String& Text = Boxes.Messages[0].Text;
    EXPECT_EQ(Text.rfind(u"The settings file \"" + Name("test.ini") + u"\" is damaged;", 0), 0u) << Utf8Encode(Text);
    EXPECT_NE(Text.find(u"\"" + Name("test.ini.bad") + u"\""), String::npos);
    EXPECT_NE(Text.find(u"\"StringsN=" + Utf8Decode(Count) + u"\""), String::npos);

    Application->DestroyForms();
    // The copy holds the bytes as they were found, wrong count included.
    EXPECT_EQ(ReadBytes(Dir / "test.ini.bad"), Damaged);
    EXPECT_EQ(ReadBytes(Dir / "test.ini"), "\xEF\xBB\xBF" "Edit=stored\r\nPage=0\r\nStrings1=a\r\nStrings3=c\r\nStringsN=3\r\n");
  }
}

TEST_F(VAppForm, ANulEndsWhatIsReadAndTheFileIsKeptAside) {
  // The s suffix makes a std::string of the full length; built from a plain char pointer it would
  // end at the NUL.
  const std::string Damaged = "Edit=stored\r\nStrings1=be\0ta\r\nStringsN=1\r\nPage=1\r\n"s;
  WriteBytes(Dir / "test.ini", Damaged);
  auto* Form = Application->CreateForm<TTestAppForm>();
  EXPECT_EQ(Form->Edit->text(), QStringLiteral("stored"));
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  const String& Text = Boxes.Messages[0].Text;
  EXPECT_EQ(Text.rfind(u"The settings file \"" + Name("test.ini") + u"\" is damaged;", 0), 0u) << Utf8Encode(Text);
  EXPECT_NE(Text.find(u"\"" + Name("test.ini.bad") + u"\""), String::npos);
  EXPECT_NE(Text.find(u"Line 2 holds a NUL character"), String::npos) << Utf8Encode(Text);
  Application->DestroyForms();
  EXPECT_EQ(ReadBytes(Dir / "test.ini.bad"), Damaged);
}

// Nothing that is not a regular file is read or replaced, and nothing waits for it: a FIFO's
// open would block until a writer came.
TEST_F(VAppForm, ASettingsFileThatIsNoRegularFileIsNamedAndLeftAlone) {
  // Make puts the object at the path, and Type is what must still be there afterwards. For the
  // device that is the symbolic link itself, not its target.
  struct {
    const char* What;
    std::function<void(const std::filesystem::path&)> Make;
    std::filesystem::file_type Type;
  } const cases[] = {
      {"a FIFO", [](const auto& P) { ASSERT_EQ(::mkfifo(P.c_str(), 0600), 0); }, std::filesystem::file_type::fifo},
      {"a folder", [](const auto& P) { std::filesystem::create_directory(P); }, std::filesystem::file_type::directory},
      {"a device", [](const auto& P) { std::filesystem::create_symlink("/dev/null", P); },
       std::filesystem::file_type::symlink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Boxes.Messages.clear();
    const auto Path = Dir / "test.ini";
    // Works for each kind left by the previous round: a folder goes with its contents, and of a
    // link only the link is removed.
    std::filesystem::remove_all(Path);
    c.Make(Path);
    auto* Form = Application->CreateForm<TTestAppForm>();
    EXPECT_EQ(Form->Loads, 0);
    ASSERT_EQ(Boxes.Messages.size(), 1u);
    EXPECT_EQ(Boxes.Messages[0].Text, Format(SSettingsNotAFile, Name("test.ini"), Utf8Decode(c.What)));
    Form->SaveSettings();  // as when a run starts: not told twice
    Application->DestroyForms();  // Form is gone
    // Asked of the static count, since the window and its own counters no longer exist.
    EXPECT_EQ(TTestAppForm::AllSaves, 0);
    EXPECT_EQ(Boxes.Messages.size(), 1u);
    // symlink_status does not follow links, so a link replaced by a regular file would be noticed.
    EXPECT_EQ(std::filesystem::symlink_status(Path).type(), c.Type);
    EXPECT_FALSE(std::filesystem::exists(Dir / "test.ini.bad"));
  }
}

// One that becomes a FIFO while the window is open is not written either, and the user is told.
TEST_F(VAppForm, ASettingsFileThatTurnsIntoAFifoIsNotSaved) {
  Application->CreateForm<TTestAppForm>();
  // Made only after the window opened without a file, so the check at creation had nothing to
  // object to and the one at saving must catch it.
  ASSERT_EQ(::mkfifo((Dir / "test.ini").c_str(), 0600), 0);
  Application->DestroyForms();  // Form is gone
  EXPECT_EQ(TTestAppForm::AllSaves, 0);
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Text, Format(SSettingsNotAFile, Name("test.ini"), String(u"a FIFO")));
  EXPECT_EQ(Boxes.Messages[0].Owner, nullptr);
}

TEST_F(VAppForm, AnErrorWhileApplyingTheFileIsReportedAndTheFileKeptAside) {
  WriteBytes(Dir / "test.ini", "Edit=stored\r\n");
  // The file itself is in order; the error is raised by the override once the controls have their
  // values.
  TTestAppForm::ApplyError = u"List capacity out of bounds (200000000)";
  auto* Form = Application->CreateForm<TTestAppForm>();
  EXPECT_EQ(Form->Edit->text(), QStringLiteral("stored"));
  EXPECT_EQ(Form->StateCalls, 1);  // creation went on to its end
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_NE(Boxes.Messages[0].Text.find(u"List capacity out of bounds (200000000)"), String::npos);
  Application->DestroyForms();
  EXPECT_EQ(ReadBytes(Dir / "test.ini.bad"), "Edit=stored\r\n");
  // The original is in the .bad copy by now, so a new settings file can be written in its place.
  EXPECT_TRUE(std::filesystem::exists(Dir / "test.ini"));
}

TEST_F(VAppForm, AnOlderDamagedFileIsNeverReplaced) {
  WriteBytes(Dir / "test.ini.bad", "older");
  // A folder takes up a name just as a file does: .bad and .bad1 are both in use, which makes
  // .bad2 the first free one.
  std::filesystem::create_directory(Dir / "test.ini.bad1");
  // The byte FF cannot occur in UTF-8, which is what makes this file damaged.
  WriteBytes(Dir / "test.ini", "Edit=\xFF\r\n");
  Application->CreateForm<TTestAppForm>();
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_NE(Boxes.Messages[0].Text.find(u"keeps the file as \"" + Name("test.ini.bad2") + u"\""), String::npos)
      << Utf8Encode(Boxes.Messages[0].Text);
  Application->DestroyForms();
  EXPECT_EQ(ReadBytes(Dir / "test.ini.bad"), "older");
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "test.ini.bad1"));
  EXPECT_EQ(ReadBytes(Dir / "test.ini.bad2"), "Edit=\xFF\r\n");
  // The damaged line was not applied, so the design text is saved, and the empty memo is written
  // as a count of 0.
  EXPECT_EQ(ReadBytes(Dir / "test.ini"), "\xEF\xBB\xBF" "Edit=design\r\nPage=0\r\nStringsN=0\r\n");
}

TEST_F(VAppForm, WhenTheDamagedFileCannotBeKeptNothingIsSaved) {
  WriteBytes(Dir / "test.ini", "Edit=\xFF\r\n");
  auto* Form = Application->CreateForm<TTestAppForm>();
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  // The name announced is taken before the window closes.
  WriteBytes(Dir / "test.ini.bad", "someone else's");
  // The first of two attempts to save, the second being the destruction below. Both must leave the
  // two files untouched, and together they may add only one message.
  Form->SaveSettings();  // as when a run starts
  Application->DestroyForms();
  EXPECT_EQ(ReadBytes(Dir / "test.ini"), "Edit=\xFF\r\n");
  EXPECT_EQ(ReadBytes(Dir / "test.ini.bad"), "someone else's");
  // One from opening the damaged file and one about the settings not being saved.
  ASSERT_EQ(Boxes.Messages.size(), 2u);  // told once
  EXPECT_EQ(Boxes.Messages[1].Owner, nullptr);
  EXPECT_EQ(Boxes.Messages[1].Type, TMsgDlgType::mtError);
  EXPECT_EQ(Boxes.Messages[1].Text,
            Format(SSettingsNotSaved, Name("test.ini"), Name("test.ini.bad"), Name("test.ini")));
}

TEST_F(VAppForm, ADamagedFileInAFolderThatCannotKeepItIsNotPromisedACopy) {
  // Root writes into any folder it may not: a read-only file system stops it as well.
  test_support::TSmallFileSystem Small(64);
  std::filesystem::path Folder = Dir / "ro";
  if (Small.Mounted()) {
    Folder = Small.Path("");
  } else {
    std::filesystem::create_directory(Folder);
  }
  // Written while the folder still accepts files; it is made read-only only afterwards.
  WriteBytes(Folder / "test.ini", "Edit=\xFF\r\n");
  if (Small.Mounted()) {
    ASSERT_TRUE(Small.MakeReadOnly());
  } else {
    // Permission bits do not hold root back, so without the mounted file system the case cannot be
    // set up and the test is skipped.
    if (::geteuid() == 0) GTEST_SKIP() << Small.Reason();
    std::filesystem::permissions(Folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  TTestAppForm::SettingsFile = FromPath(Folder / "test.ini");
  Application->CreateForm<TTestAppForm>();
  Application->DestroyForms();
  // Gives the rights back, since TearDown could not remove the file from a folder without write
  // permission.
  if (!Small.Mounted()) std::filesystem::permissions(Folder, std::filesystem::perms::owner_all);
  ASSERT_EQ(Boxes.Messages.size(), 1u);  // told once, at start, and truly
  EXPECT_EQ(Boxes.Messages[0].Text.find(u"keeps the file"), String::npos) << Utf8Encode(Boxes.Messages[0].Text);
  EXPECT_NE(Boxes.Messages[0].Text.find(u"does not let it be kept"), String::npos) << Utf8Encode(Boxes.Messages[0].Text);
  EXPECT_EQ(ReadBytes(Folder / "test.ini"), "Edit=\xFF\r\n");
  EXPECT_FALSE(std::filesystem::exists(Folder / "test.ini.bad"));
}

TEST_F(VAppForm, AMissingSettingsFolderIsCreatedAtSaving) {
  // Two folder levels are missing, so creating just the last one would not be enough.
  TTestAppForm::SettingsFile = Name("gone/deeper/test.ini");
  Application->CreateForm<TTestAppForm>();
  Application->DestroyForms();
  // The first 16 bytes are 3 for the byte order mark, 11 for "Edit=design" and 2 for the line end.
  EXPECT_EQ(ReadBytes(Dir / "gone" / "deeper" / "test.ini").substr(0, 16), "\xEF\xBB\xBF" "Edit=design\r\n");
  EXPECT_TRUE(Boxes.Messages.empty());
}

}  // namespace
}  // namespace ostrel::test
