#pragma once
// The application object: title, the two-phase creation of windows, the message loop and
// the default handler for exceptions that escape an event handler.
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "rtl/Types.h"

namespace ostrel {

class TApplication {
 public:
  // Takes over a QApplication that already exists, else creates one from argc / argv on
  // Initialize. Sets the process-wide Application.
  TApplication(int& argc, char** argv);
  ~TApplication();

  void Initialize();
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value);
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }

  // Constructs the window (its controls are built by the constructor, as a resource load
  // would), then runs its creation step. The first window created is the main window.
  // An error in the creation step frees the window and propagates.
  template <typename T>
  T* CreateForm() {
    Initialize();
    auto* Form = new T();
    try {
      Form->DoCreate();
    } catch (...) {
      delete Form;
      throw;
    }
    AddForm(Form, [Form] { Form->DoDestroy(); });
    return Form;
  }

  QWidget* MainForm() const { return FForms.empty() ? nullptr : FForms.front().Widget; }
  // Shows the main window and runs the message loop until it is closed, then destroys
  // every window (newest first), each after its destruction step.
  void Run();
  void ProcessMessages();
  // Runs the destruction step of every window and frees it; errors go to HandleException.
  void DestroyForms();
  // Shows the message of the exception in an error box; the program goes on.
  void HandleException(std::exception_ptr E);

 private:
  struct TFormEntry {
    QWidget* Widget;
    std::function<void()> DoDestroy;
  };
  void AddForm(QWidget* Form, std::function<void()> DoDestroy);

  int& FArgc;
  char** FArgv;
  std::unique_ptr<QApplication> FOwnApp;
  String FTitle;
  bool FMainFormOnTaskBar = false;
  std::vector<TFormEntry> FForms;
};

// The process's application object; set while a TApplication lives.
extern TApplication* Application;

// The message of an escaping exception, in the user's words.
String ExceptionMessage(std::exception_ptr E);

}  // namespace ostrel
