/*
 * Owns the program's windows from registration to destruction and runs the Qt event loop between.
 * Run shows the first registered window, blocks in exec, then destroys the windows from the last
 * to the first. Errors raised in a destruction step end up in HandleException, which shows them
 * through the dialog service.
 */
#include "ui/Application.h"

#include <QEventLoop>

#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "ui/DialogService.h"
#include "ui/QtString.h"

namespace ostrel {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : FArgc(argc), FArgv(argv) { Application = this; }

TApplication::~TApplication() {
  // A destructor must not throw, so an error from showing the error box itself stops here. FOwnApp
  // is a member and goes after this body, so the widgets are deleted while the QApplication still
  // exists.
  try {
    DestroyForms();
  } catch (...) {
  }
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (QApplication::instance() == nullptr) FOwnApp = std::make_unique<QApplication>(FArgc, FArgv);
}

void TApplication::SetTitle(const String& Value) {
  FTitle = Value;
}

void TApplication::AddForm(QWidget* Form, std::function<void()> DoDestroy) {
  FForms.push_back({Form, std::move(DoDestroy)});
}

void TApplication::Run() {
  Initialize();
  if (QWidget* Main = MainForm()) {
    Main->show();
    QApplication::exec();
  }
  DestroyForms();
}

void TApplication::ProcessMessages() {
  if (QApplication::instance() != nullptr) QApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::DestroyForms() {
  while (!FForms.empty()) {
    TFormEntry Entry = FForms.back();
    // Removed before its step runs, so a nested call cannot destroy the window twice. For the main
    // window, MainForm is then null and an error box has no owner.
    FForms.pop_back();
    try {
      Entry.DoDestroy();
    } catch (...) {
      HandleException(std::current_exception());
    }
    delete Entry.Widget;
  }
}

String ExceptionMessage(std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const Exception& Ex) {
    return Ex.Message();
  } catch (const std::exception& Ex) {
    return Utf8Decode(Ex.what());
  } catch (...) {
    return u"Unknown error";
  }
}

void TApplication::HandleException(std::exception_ptr E) {
  TMessageRequest Request;
  Request.Owner = MainForm();
  Request.Text = ExceptionMessage(E);
  Request.Title = FTitle;
  Request.Type = TMsgDlgType::mtError;
  DialogService().MessageBox(Request);
}

}  // namespace ostrel
