// --window: the main window's run command, offscreen.
//  1. 1,000,000 lines, list to list, MD5: the whole run command beside Qt's own
//     QPlainTextEdit::setPlainText of the same result text into the same memo.
//  2. The same lines file to file through the run command beside `ostrel-cli -j 1`
//     (found next to the benchmark's folder; skipped when it is not there), and the longest
//     time the event loop went without a turn while those runs went on.
//  3. 1,000,000 rows of a table, file to file from the Table page under the google profile
//     (e-mail and name columns), beside `ostrel-cli --csv -j 1` with the same choices.
// A click on Generate returns at once; each round waits for the run's end as the window
// sees it. The window is created as the program creates it, its settings in a scratch folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include "BenchModes.h"
#include "app/MD5MainForm.h"
#include "app/TableSourcePage.h"
#include "rtl/Unicode.h"
#include "ui/Application.h"
#include "ui/QtString.h"

using namespace ostrel;

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename F>
double Best(int Rounds, F&& Run) {
  double Result = 1e9;
  for (int i = 0; i < Rounds; ++i) {
    const auto Start = std::chrono::steady_clock::now();
    Run();
    Result = std::min(Result, Seconds(std::chrono::steady_clock::now() - Start));
  }
  return Result;
}

std::string MakeSource(int Lines) {
  std::mt19937 Rng(2026);
  std::uniform_int_distribution<int> Length(6, 16), Ch(0x21, 0x7E);
  std::string Text;
  Text.reserve(static_cast<size_t>(Lines) * 13);
  for (int i = 0; i < Lines; ++i) {
    const int N = Length(Rng);
    for (int k = 0; k < N; ++k) Text.push_back(static_cast<char>(Ch(Rng)));
    Text += "\r\n";
  }
  return Text;
}

std::filesystem::path CliPath() {
  std::error_code Ec;
  const auto Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
  if (Ec) return {};
  const auto Cli = Self.parent_path().parent_path() / "ostrel-cli";
  return std::filesystem::exists(Cli) ? Cli : std::filesystem::path();
}

// Clicks Generate and lets the event loop run until the run has ended.
void RunAndWait(TMD5MainForm& Form) {
  Form.Button1Click(Form.Button1);
  while (Form.IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// The longest interval between two turns of the event loop while it is armed, seen by a
// timer that asks for a turn every 10 ms.
class TLoopGapMeter {
 public:
  TLoopGapMeter() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      const auto Now = std::chrono::steady_clock::now();
      if (FArmed) FLongest = std::max(FLongest, Seconds(Now - FLast));
      FLast = Now;
    });
    FTimer.start();
  }
  void Arm() {
    FLast = std::chrono::steady_clock::now();
    FArmed = true;
  }
  void Disarm() { FArmed = false; }
  double Longest() const { return FLongest; }

 private:
  QTimer FTimer;
  bool FArmed = false;
  std::chrono::steady_clock::time_point FLast;
  double FLongest = 0;
};

std::string FileBytes(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

}  // namespace

int RunWindowBench(int argc, char** argv) {
  int Lines = 1000000;
  int Rounds = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--lines") Lines = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--rounds") Rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto Dir = std::filesystem::temp_directory_path() / ("ostrel-window-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir);
  setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
  TApplication App(argc, argv);
  App.Initialize();
  App.SetTitle(SAppTitle);

  TMD5MainForm& Form = *App.CreateForm<TMD5MainForm>();
  Form.show();
  App.ProcessMessages();
  const std::string Source = MakeSource(Lines);
  Form.SourceMemo->setPlainText(QString::fromUtf8(Source.data(), static_cast<qsizetype>(Source.size())));

  // 1. List to list.
  const double Run = Best(Rounds, [&] {
    Form.ResultLines()->Clear();
    App.ProcessMessages();
    RunAndWait(Form);
    App.ProcessMessages();
  });
  const QString ResultText = Form.ResultMemo->toPlainText();
  const double SetText = Best(Rounds, [&] {
    Form.ResultMemo->clear();
    App.ProcessMessages();
    Form.ResultMemo->setPlainText(ResultText);
    App.ProcessMessages();
  });
  std::printf("window list-to-list lines=%d run=%.3fs setPlainText=%.3fs ratio=%.2f (target <= 2.00)\n", Lines, Run,
              SetText, Run / SetText);

  // 2. File to file.
  const auto In = Dir / "in.txt", OutWindow = Dir / "out-window.txt", OutCli = Dir / "out-cli.txt";
  std::ofstream(In, std::ios::binary) << Source;
  Form.SourcePageControl->setCurrentWidget(Form.SrcFileTabSheet);
  Form.ResultPageControl->setCurrentWidget(Form.OutFileTabSheet);
  Form.SourceFileEdit->setText(QString::fromStdString(In.string()));
  Form.ResultFileEdit->setText(QString::fromStdString(OutWindow.string()));
  // Each round writes a new file, as the command-line rounds do: the window asks before it
  // replaces a file that was typed in, and nobody is here to answer.
  TLoopGapMeter Gaps;
  const double FileRun = Best(Rounds, [&] {
    std::filesystem::remove(OutWindow);
    Gaps.Arm();
    RunAndWait(Form);
    Gaps.Disarm();
  });
  std::printf("window file run longest event-loop gap=%.1fms (target <= 100)\n", Gaps.Longest() * 1000);
  const auto Cli = CliPath();
  if (Cli.empty()) {
    std::printf("window file-to-file lines=%d run=%.3fs (ostrel-cli not found beside the benchmark)\n", Lines,
                FileRun);
  } else {
    // The line break the window writes, which follows the platform unless set otherwise.
    const char* Ending = Form.OutFileEndingsComboBox->currentIndex() == 1 ? "lf" : "crlf";
    const std::string Command = "'" + Cli.string() + "' -j 1 -q --line-ending " + Ending + " -o '" + OutCli.string() +
                                "' '" + In.string() + "'";
    int Status = 0;
    const double CliRun = Best(Rounds, [&] {
      std::filesystem::remove(OutCli);
      Status = std::system(Command.c_str());
    });
    const bool Same = Status == 0 && FileBytes(OutCli) == FileBytes(OutWindow);
    std::printf("window file-to-file lines=%d run=%.3fs ostrel-cli-j1=%.3fs ratio=%.2f (target <= 1.10)%s\n", Lines,
                FileRun, CliRun, FileRun / CliRun, Same ? "" : " [outputs differ]");
  }
  // 3. A table, file to file.
  if (!Cli.empty()) {
    std::filesystem::create_directories(Dir / "ostrel" / "profiles");
    std::filesystem::copy_file(Cli.parent_path() / "profiles" / "google.profile", Dir / "ostrel" / "profiles" / "google.profile");
    const auto Table = Dir / "table.csv", TableWindow = Dir / "table-window.csv", TableCli = Dir / "table-cli.csv";
    {
      std::string Text = "Email,First Name,Zip,Notes\r\n";
      Text.reserve(static_cast<size_t>(Lines) * 60);
      for (int i = 0; i < Lines; ++i)
        Text += " User." + std::to_string(i) + "@Example.com,Ann " + std::to_string(i % 100) + "," +
                std::to_string(10000 + i % 90000) + ",\"a, b\"\r\n";
      std::ofstream(Table, std::ios::binary) << Text;
    }
    TTableSourcePage& Page = *Form.SrcTableTabSheet;
    Form.SourcePageControl->setCurrentWidget(&Page);
    Page.TableFileEdit->setText(QString::fromStdString(Table.string()));
    Page.LoadFile(true);
    const int Google = Page.TableProfileComboBox->findText(QStringLiteral("Google"));
    Page.TableProfileComboBox->setCurrentIndex(Google);
    emit Page.TableProfileComboBox->activated(Google);
    Page.SetChosenColumns({{u"Email", TFieldKind::Email}, {u"First Name", TFieldKind::Name}});
    Form.ResultFileEdit->setText(QString::fromStdString(TableWindow.string()));
    const double TableRun = Best(Rounds, [&] {
      std::filesystem::remove(TableWindow);
      RunAndWait(Form);
    });
    const std::string Command = "'" + Cli.string() + "' --csv -j 1 -q --profile google --columns 'Email:email,First Name:name' -o '" +
                                TableCli.string() + "' '" + Table.string() + "'";
    int Status = 0;
    const double CliRun = Best(Rounds, [&] {
      std::filesystem::remove(TableCli);
      Status = std::system(Command.c_str());
    });
    const bool Same = Status == 0 && FileBytes(TableCli) == FileBytes(TableWindow);
    std::printf("window table file-to-file rows=%d run=%.3fs ostrel-cli-csv-j1=%.3fs ratio=%.2f (target <= 1.10)%s\n",
                Lines, TableRun, CliRun, TableRun / CliRun, Same ? "" : " [outputs differ]");
  }
  // The source list goes to the scratch folder's settings with the window.
  Form.SourceLines()->Clear();
  App.DestroyForms();
  std::filesystem::remove_all(Dir);
  return 0;
}
