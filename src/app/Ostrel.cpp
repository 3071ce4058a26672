// The program entry: the application object, its title and the main window, then the
// message loop. "--screenshot FILE" renders the main window, as designed and with a small
// sample run, into a PNG file without touching the settings.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryFile>
#include <QThread>

#include "app/MD5MainForm.h"
#include "rtl/FileReplacement.h"
#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/ParamStr.h"
#include "ui/Application.h"
#include "ui/QtMessageFilter.h"
#include "ui/QtString.h"

namespace {

bool HasDisplay() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  const auto Set = [](const char* Name) {
    const char* V = std::getenv(Name);
    return V != nullptr && *V != '\0';
  };
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
#endif
}

// The command-line front end beside this program (build/ostrel-cli in a build tree,
// /usr/bin/ostrel-cli installed), as a shell takes it; its bare name when it is not there.
std::string SiblingCli() {
  using namespace ostrel;
  const String Path = ExtractFilePath(GetModuleFileName()) + u"ostrel-cli";
  if (!FileExists(Path)) return "ostrel-cli";
  const std::string Bytes = NameToBytes(Path);
  if (Bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") ==
      std::string::npos)
    return Bytes;
  std::string Quoted = "'";
  for (const char C : Bytes) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

int Screenshot(ostrel::TApplication& App, const char* FileName) {
  using namespace ostrel;
  App.Initialize();
  TMD5MainForm Form;
  Form.FormCreate(&Form);
  Form.SourceLines()->SetText(u"alpha\r\nbravo\r\ncharlie\r\ndelta\r\n");
  Form.ComboBox1->setCurrentIndex(1);
  Form.Edit1->setText(QStringLiteral("pepper"));
  Form.CheckBox1->setChecked(true);
  Form.show();
  Form.Button1Click(Form.Button1);
  // The run goes on a worker; the picture shows its outcome.
  QElapsedTimer Waited;
  Waited.start();
  while (Form.IsRunning() && Waited.elapsed() < 10000) {
    App.ProcessMessages();
    QThread::msleep(5);
  }
  App.ProcessMessages();
  if (!Form.grab().save(QString::fromLocal8Bit(FileName), "PNG")) {
    std::fprintf(stderr, "ostrel: cannot write %s\n", FileName);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ostrel;
  RemoveTemporaryFilesOnSignals();
#ifndef _WIN32
  // Windows gives the arguments whole through GetCommandLineW, which ParamStr reads itself.
  SetCommandLine(argc, argv);
#endif
  const char* ScreenshotFile = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) ScreenshotFile = argv[i + 1];
  // The picture is taken on a screen of a common desktop's size: the offscreen platform's own
  // is 800 pixels wide, narrower than the window's default size.
  QTemporaryFile ScreenConfig;
  if (ScreenshotFile != nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    if (ScreenConfig.open()) {
      ScreenConfig.write(R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1080,)"
                         R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
      ScreenConfig.flush();
      qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + ScreenConfig.fileName()).toLocal8Bit());
    } else {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "ostrel: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "Use the command-line front end instead, for example:\n"
                 "  %s --help\n",
                 SiblingCli().c_str());
    return 1;
  }
  InstallQtMessageFilter();

  TApplication App(argc, argv);
#ifdef OSTREL_APP_ID
  // The desktop finds the window's entry and icon by this name (the Wayland app id).
  QGuiApplication::setDesktopFileName(QStringLiteral(OSTREL_APP_ID));
#endif
  App.Initialize();
  App.SetMainFormOnTaskBar(true);
  App.SetTitle(SAppTitle);
  QApplication::setWindowIcon(QIcon(ToQString(SAppIconResource)));
  if (ScreenshotFile != nullptr) return Screenshot(App, ScreenshotFile);
  try {
    App.CreateForm<TMD5MainForm>();
  } catch (...) {
    App.HandleException(std::current_exception());
    return 1;
  }
  App.Run();
  return 0;
}
