// One application object for every window test, created before the first test runs.
#include <gtest/gtest.h>

#include "ui/Application.h"

namespace {

class TQtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int Argc = 1;
    static char Name[] = "ostrel_ui_tests";
    static char* Argv[] = {Name, nullptr};
    FApp = new ostrel::TApplication(Argc, Argv);
    FApp->Initialize();
    FApp->SetTitle(u"DIZI Duza Dorezoduz");  // as the program sets it
  }
  void TearDown() override { delete FApp; }

 private:
  ostrel::TApplication* FApp = nullptr;
};

[[maybe_unused]] testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
