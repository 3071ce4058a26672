#pragma once
// A main window created as the program creates it, with its settings in a temporary
// folder and every box answered by the recording service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>

#include "app/MD5MainFormUnit.h"
#include "rtl/ParamStr.h"
#include "settings/uAppSettingsLocation.h"
#include "ui/Application.h"
#include "rtl/Unicode.h"
#include "ui/QtString.h"
#include "ui/TestDialogService.h"

namespace ostrel::test {

class MainFormTest : public testing::Test {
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

  void SetSource(const String& Text) { Form->SourceLines()->SetText(Text); }
  String Result() const { return Form->ResultLines()->Text(); }
  static String Text(const QWidget* W) {
    if (auto* L = qobject_cast<const QLabel*>(W)) return FromQString(L->text());
    if (auto* E = qobject_cast<const QLineEdit*>(W)) return FromQString(E->text());
    return String();
  }

  std::filesystem::path Dir;
  TRecordingDialogService Boxes;
  TMD5MainForm* Form = nullptr;
};

}  // namespace ostrel::test
