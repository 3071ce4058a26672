// --log: eight worker threads logging 100,000 messages each into a log with a memo and a
// log file and a worker view, set as the application window sets them (update period 1000 ms, update count
// 1000, 500 memo lines). Reports the throughput, the longest single stretch the
// user-interface thread spent in one round of event processing (the longest it was kept
// from other work) and the worst lateness of a 10 ms timer; then checks that every
// message reached the file exactly once and in order per thread, and that the memo ends
// with the last 500 lines. Options: --threads N, --messages N.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QTimer>

#include "BenchModes.h"
#include "progress/Log.h"
#include "rtl/Unicode.h"
#include "ui/Application.h"
#include "ui/MemoStrings.h"

using namespace ostrel;

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Every line "t<thread> m<index>", per thread in order, each once.
bool CheckFile(const std::string& Path, int Threads, int Messages, std::vector<std::string>& Lines) {
  std::ifstream In(Path, std::ios::binary);
  std::vector<int> Next(static_cast<size_t>(Threads), 0);
  for (std::string Line; std::getline(In, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    int t = -1, i = -1;
    if (std::sscanf(Line.c_str(), "t%d m%d", &t, &i) != 2 || t < 0 || t >= Threads || i != Next[static_cast<size_t>(t)]) {
      std::printf("  file: unexpected line \"%s\"\n", Line.c_str());
      return false;
    }
    ++Next[static_cast<size_t>(t)];
    Lines.push_back(Line);
  }
  for (int t = 0; t < Threads; ++t)
    if (Next[static_cast<size_t>(t)] != Messages) {
      std::printf("  file: thread %d has %d of %d lines\n", t, Next[static_cast<size_t>(t)], Messages);
      return false;
    }
  return true;
}

}  // namespace

int RunLogBench(int argc, char** argv) {
  int Threads = 8;
  int Messages = 100000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--threads") == 0) Threads = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--messages") == 0) Messages = std::max(1, std::atoi(argv[i + 1]));
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication App(argc, argv);
  App.Initialize();

  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("ostrel-log-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir);
  const std::string Path = (Dir / "bench.log").string();

  TMemo Memo;
  std::unique_ptr<TLog> Log = std::make_unique<TLog>();
  Log->SetUpdatePeriod(1000);
  Log->SetUpdateCount(1000);
  Log->SetMaxLogLines(500);
  Log->SetLogMemo(&Memo);
  TListViewEx ThreadsView;  // the worker view, as a window with one would bind it
  for (const char16_t* Caption : {u"Id", u"Name", u"Time", u"Progress", u"Status"}) ThreadsView.AddColumn(Caption);
  ThreadsView.SetOwnerData(true);
  ThreadsView.resize(600, 300);
  ThreadsView.show();
  Memo.resize(600, 300);
  Memo.show();
  Log->SetThreadsView(&ThreadsView);
  Log->OpenLogFile(Utf8Decode(Path), false);

  // A 10 ms timer: how late it fires tells how long the thread was kept busy.
  QTimer Probe;
  Probe.setInterval(10);
  Clock::time_point LastProbe = Clock::now();
  double WorstProbeGap = 0;
  QObject::connect(&Probe, &QTimer::timeout, [&] {
    const Clock::time_point Now = Clock::now();
    WorstProbeGap = std::max(WorstProbeGap, Millis(Now - LastProbe));
    LastProbe = Now;
  });

  std::atomic<int> Finished{0};
  std::vector<std::unique_ptr<TThread>> Workers;
  for (int t = 0; t < Threads; ++t) {
    Workers.push_back(std::make_unique<TThread>(true, [&, t](TThread* Self) {
      Log->OnThreadExecute(Self);
      for (int i = 0; i < Messages; ++i) {
        Log->Log(u"t%d m%d", {t, i});
        if (i % 1000 == 0) Log->SetThreadProgress(static_cast<long double>(i) / Messages);
      }
      Log->OnThreadTerminate(Self);
      ++Finished;
    }));
    Log->OnThreadCreate(Workers.back().get(), u"worker", t);
  }

  const Clock::time_point Start = Clock::now();
  Probe.start();
  LastProbe = Clock::now();
  for (auto& W : Workers) W->Start();
  double WorstRound = 0;
  int64_t Rounds = 0;
  while (Finished.load() != Threads) {
    const Clock::time_point RoundStart = Clock::now();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    WorstRound = std::max(WorstRound, Millis(Clock::now() - RoundStart));
    ++Rounds;
  }
  const double Total = Millis(Clock::now() - Start);
  Probe.stop();
  Workers.clear();
  Log->SetUpdatePeriod(0);
  Log->TimerTick(nullptr);  // the last pending lines
  Log->CloseLogFile();

  std::vector<std::string> Lines;
  const bool FileOk = CheckFile(Path, Threads, Messages, Lines);
  TMemoStrings MemoLines(&Memo);
  bool MemoOk = FileOk && MemoLines.Count() == 500;
  if (!MemoOk) std::printf("  memo has %d lines\n", MemoLines.Count());
  for (int32_t k = 0; MemoOk && k < MemoLines.Count(); ++k)
    if (!(MemoOk = Utf8Encode(MemoLines.Get(k)) == Lines[Lines.size() - 500 + static_cast<size_t>(k)]))
      std::printf("  memo line %d: \"%s\", file: \"%s\"\n", k, Utf8Encode(MemoLines.Get(k)).c_str(),
                  Lines[Lines.size() - 500 + static_cast<size_t>(k)].c_str());

  const double Count = static_cast<double>(Threads) * Messages;
  std::printf("log: %d threads x %d messages, update period 1000 ms, update count 1000, 500 memo lines\n", Threads,
              Messages);
  std::printf("  total           %10.1f ms   %.0f messages/s\n", Total, Count / (Total / 1000.0));
  std::printf("  ui rounds       %10lld\n", static_cast<long long>(Rounds));
  std::printf("  longest round   %10.1f ms   (one round of event processing on the ui thread)\n", WorstRound);
  std::printf("  worst 10 ms tick gap %5.1f ms\n", WorstProbeGap);
  std::printf("  file            %s\n", FileOk ? "every message once, in order per thread" : "WRONG");
  std::printf("  memo            %s\n", MemoOk ? "the last 500 lines" : "WRONG");
  Log.reset();
  std::filesystem::remove_all(Dir);
  return FileOk && MemoOk ? 0 : 1;
}
