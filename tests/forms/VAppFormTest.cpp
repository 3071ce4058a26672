// Settings load after creation and save at destruction; first pages when shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "forms/VAppFormUnit.h"
#include "rtl/Unicode.h"
#include "settings/uControlPersistence.h"
#include "ui/Application.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {
namespace {

class TTestAppForm : public TVAppForm {
 public:
  TTestAppForm() {
    Edit = new TEdit(this);
    Edit->setText(QStringLiteral("design"));
    Pages = new TPageControl(this);
    Pages->addTab(new QWidget, QStringLiteral("A"));
    Pages->addTab(new QWidget, QStringLiteral("B"));
  }
  void GetSettingsFileName(bool, String& FileName) override { FileName = SettingsFile; }
  void LoadAppSettings(TAppSettings* S, const String&) override {
    ++Loads;
    LoadControls(S, {CtrlRec(Edit, u"Edit", 0), CtrlRec(Pages, u"Page", 0)});
  }
  void SaveAppSettings(TAppSettings* S, const String&) override {
    ++Saves;
    SaveControls(S, {CtrlRec(Edit, u"Edit", 0), CtrlRec(Pages, u"Page", 0)});
  }
  void UpdateControlsState(bool Running) override { StateCalls += Running ? 100 : 1; }
  bool ApplySettings() override { return true; }
  void ProgressStart(QObject*) override {}

  static inline String SettingsFile;
  TEdit* Edit;
  TPageControl* Pages;
  int Loads = 0, Saves = 0, StateCalls = 0;
};

class VAppFormTest : public testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() / ("ostrel-appform-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    TTestAppForm::SettingsFile = Utf8Decode((Dir / "test.ini").string());
  }
  void TearDown() override {
    Application->DestroyForms();
    std::filesystem::remove_all(Dir);
  }
  std::filesystem::path Dir;
  TRecordingDialogService Boxes;
};

TEST_F(VAppFormTest, MissingFileKeepsDesignValuesAndIsWrittenAtTheEnd) {
  auto* Form = Application->CreateForm<TTestAppForm>();
  EXPECT_EQ(Form->Loads, 0);
  EXPECT_EQ(Form->StateCalls, 1);
  EXPECT_EQ(Form->Edit->text(), QStringLiteral("design"));
  Form->Edit->setText(QStringLiteral("changed"));
  Form->Pages->setCurrentIndex(1);
  Application->DestroyForms();
  ASSERT_TRUE(std::filesystem::exists(Dir / "test.ini"));

  Form = Application->CreateForm<TTestAppForm>();
  EXPECT_EQ(Form->Loads, 1);
  EXPECT_FALSE(Form->LoadingSettings());
  EXPECT_EQ(Form->Edit->text(), QStringLiteral("changed"));
  EXPECT_EQ(Form->Pages->currentIndex(), 1);
  Form->show();
  EXPECT_EQ(Form->Pages->currentIndex(), 0);
}

TEST_F(VAppFormTest, EmptyFileNameSkipsLoadAndSave) {
  TTestAppForm::SettingsFile.clear();
  auto* Form = Application->CreateForm<TTestAppForm>();
  Application->DestroyForms();
  EXPECT_TRUE(std::filesystem::is_empty(Dir));
  (void)Form;
}

}  // namespace
}  // namespace ostrel::test
