// The log: batching into the memo, the log file, worker records, and real worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "ProgressTestSupport.h"
#include "progress/Log.h"
#include "rtl/DateUtils.h"
#include "rtl/Unicode.h"
#include "ui/MemoStrings.h"
#include "ui/QtString.h"

namespace ostrel::test {
namespace {

class Logging : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    Dir = std::filesystem::temp_directory_path() / ("ostrel-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Log.SetLogMemo(&Memo);
    Log.SetUpdatePeriod(0);
  }
  void TearDown() override {
    // The log must let go of its file before the folder is removed.
    Log.CloseLogFile();
    std::filesystem::remove_all(Dir);
  }
  // Moves the pending text into the memo now.
  void Update() { Log.TimerTick(nullptr); }
  std::vector<String> MemoLines() {
    TMemoStrings Lines(&Memo);
    std::vector<String> Result;
    for (int32_t i = 0; i < Lines.Count(); ++i) Result.push_back(Lines.Get(i));
    return Result;
  }
  String FileName(const char* Name) { return Utf8Decode((Dir / Name).string()); }
  static std::string ReadFile(const String& Name) {
    // Binary mode leaves CR and LF as they are in the file, which the line break tests compare
    // byte by byte.
    std::ifstream In(Utf8Encode(Name), std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }

  std::filesystem::path Dir;
  TMemo Memo;
  // Declared after Memo, so the log is destroyed first and never holds a memo that is already
  // gone.
  TLog Log;
};

TEST_F(Logging, LineBreaksInTheMemoAndTheFile) {
  const String Name = FileName("breaks.log");
  Log.OpenLogFile(Name, false);
  Log.Log(u"a\n");
  Log.Log(u"b\r\n");
  Log.Log(u"c\r");
  Log.Log(u"x\r\n\r\ny");
  Log.Log(u"");  // ignored
  Update();
  EXPECT_EQ(MemoLines(), (std::vector<String>{u"a", u"b", u"c", u"x", u"y"}));
  EXPECT_EQ(ReadFile(Name), "a\n\r\nb\r\nc\r\nx\r\n\r\ny\r\n");
}

TEST_F(Logging, DatedMessagesCarryTimeAndThreadId) {
  EXPECT_EQ(FormatLogDateTime(EncodeDateTime(2024, 1, 2, 3, 4, 5, 600)), u"2024-01-02 03:04:05");
  const String Before = FormatLogDateTime(Now());
  Log.LogDT(u"x%d", {7});
  const String After = FormatLogDateTime(Now());
  Update();
  const std::vector<String> Lines = MemoLines();
  ASSERT_EQ(Lines.size(), 1u);
  const String Tail = u"] [" + IntToStr(CurrentThreadID()) + u"] x7";
  EXPECT_TRUE(Lines[0] == u"[" + Before + Tail || Lines[0] == u"[" + After + Tail) << Utf8Encode(Lines[0]);
}

TEST_F(Logging, FormatMismatchRaisesBeforeLogging) {
  EXPECT_THROW(Log.Log(u"%d items", {u"many"}), EConvertError);
  EXPECT_THROW(Log.LogDT(u"%s and %s", {u"one"}), EConvertError);
  Update();
  EXPECT_TRUE(MemoLines().empty());
}

TEST_F(Logging, MemoKeepsTheNewestLines) {
  Log.SetMaxLogLines(50);
  for (int i = 1; i <= 45; ++i) Log.Log(u"old" + IntToStr(i));
  Update();
  for (int i = 1; i <= 10; ++i) Log.Log(u"new" + IntToStr(i));
  Update();
  std::vector<String> Lines = MemoLines();
  ASSERT_EQ(Lines.size(), 50u);
  EXPECT_EQ(Lines.front(), u"old6");
  EXPECT_EQ(Lines[39], u"old45");
  EXPECT_EQ(Lines.back(), u"new10");

  // One update bringing more than the limit keeps its newest lines; empty lines take no place.
  for (int i = 1; i <= 60; ++i) Log.Log(u"big" + IntToStr(i) + u"\r\n\r\n");
  Update();
  Lines = MemoLines();
  ASSERT_EQ(Lines.size(), 50u);
  EXPECT_EQ(Lines.front(), u"big11");
  EXPECT_EQ(Lines.back(), u"big60");
}

TEST_F(Logging, TimerMovesMessagesWithPeriodZero) {
  Log.SetUpdateCount(1000);
  Log.Log(u"by the timer");
  ASSERT_TRUE(RunEventsUntil([this] { return MemoLines().size() == 1; }));
}

TEST_F(Logging, CountTriggeredUpdateFromAWorkerBeatsTheTimer) {
  Log.SetUpdatePeriod(3600 * 1000);
  Log.SetUpdateCount(3);
  Update();  // the timer's latest update is now: it stays quiet for an hour
  {
    TThread Worker(false, [this](TThread*) {
      Log.Log(u"one");
      Log.Log(u"two");
    });
    Worker.WaitFor();
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(MemoLines().empty());
  std::atomic<bool> Done{false};
  TThread Worker(false, [&](TThread*) {
    Log.Log(u"three");
    Done = true;
  });
  // The worker waits until the user-interface thread has run the update.
  ASSERT_TRUE(RunEventsUntil([&] { return Done.load(); }));
  EXPECT_EQ(MemoLines(), (std::vector<String>{u"one", u"two", u"three"}));
}

TEST_F(Logging, ExceptionsAreLoggedByTheirOwnMessage) {
  Log.LogException(Exception(u"Boom"));
  Log.LogException(std::runtime_error("Already ended."));
  Log.LogExceptionBuffer(u"Exception EFoo in module x at 0000.\r\nFirst line.\r\n\r\n");
  Log.LogExceptionBuffer(u"No header here\n.\n");
  Update();
  EXPECT_EQ(MemoLines(), (std::vector<String>{u"Boom.", u"Already ended.", u"First line.", u"No header here"}));
}

TEST_F(Logging, ClearLogEmptiesTheFileUnlessAppending) {
  const String Name = FileName("clear.log");
  Log.OpenLogFile(Name, false);
  Log.Log(u"gone");
  Log.ClearLog();
  Log.Log(u"kept");
  Update();
  EXPECT_EQ(ReadFile(Name), "kept\r\n");
  EXPECT_EQ(MemoLines(), (std::vector<String>{u"kept"}));

  Log.OpenLogFile(Name, true);
  Log.Log(u"more");
  Log.ClearLog();
  EXPECT_EQ(ReadFile(Name), "kept\r\nmore\r\n");
  EXPECT_TRUE(MemoLines().empty());
}

TEST_F(Logging, UnopenableLogFileLeavesNoneOpen) {
  const String Name = FileName("first.log");
  Log.OpenLogFile(Name, false);
  EXPECT_ANY_THROW(Log.OpenLogFile(FileName("no-such-folder/x.log"), false));
  Log.Log(u"memo only");
  Update();
  EXPECT_EQ(MemoLines(), (std::vector<String>{u"memo only"}));
  EXPECT_EQ(ReadFile(Name), "");
}

TEST_F(Logging, WorkerRecordsFeedTheThreadView) {
  TListViewEx Four, Five;
  for (const char16_t* C : {u"Id", u"Name", u"Time", u"Status"}) Four.AddColumn(C);
  for (const char16_t* C : {u"Id", u"Name", u"Time", u"Progress", u"Status"}) Five.AddColumn(C);
  Five.SetOwnerData(true);
  Log.SetThreadsView(&Four);
  EXPECT_EQ(Four.ProgressColumn(), -1);
  Log.SetThreadsView(&Five);
  EXPECT_EQ(Five.ProgressColumn(), 3);

  EXPECT_EQ(Log.SetThreadProgress(0.5), -1);  // this thread has no record
  std::atomic<int> Step{0};
  long double First = 0, Second = 0;
  TThread Worker(true, [&](TThread* Self) {
    Log.OnThreadExecute(Self);
    First = Log.SetThreadProgress(0.5);
    Second = Log.SetThreadProgress(0.5);
    Log.Log(u"halfway");
    Step = 1;
    while (Step.load() != 2) std::this_thread::yield();
    Log.OnThreadTerminate(Self);
    Step = 3;
  });
  Log.OnThreadCreate(&Worker, u"copier", 1);
  EXPECT_EQ(Log.ActiveThreads(), 1);
  Worker.Start();
  ASSERT_TRUE(RunEventsUntil([&] { return Step.load() == 1; }));
  EXPECT_EQ(First, -1);
  EXPECT_EQ(Second, 0.5L);

  Update();
  ASSERT_EQ(Five.ItemCount(), 1);
  TListItem* Row = Five.Item(0);
  EXPECT_EQ(Row->Caption(), IntToStr(Worker.ThreadID()));
  ASSERT_EQ(Row->SubItems()->Count(), 4);
  EXPECT_EQ(Row->SubItems()->Get(0), u"copier");
  EXPECT_EQ(Row->SubItems()->Get(2), u"50.0%");
  EXPECT_EQ(Row->SubItems()->Get(3), u"halfway");

  Step = 2;
  ASSERT_TRUE(RunEventsUntil([&] { return Step.load() == 3; }));
  Update();
  EXPECT_EQ(Five.ItemCount(), 0);

  Log.OnThreadTerminate(nullptr);  // never registered: still counted down
  EXPECT_EQ(Log.ActiveThreads(), -1);
}

TEST_F(Logging, ManyWorkersReachTheFileOnceAndInOrder) {
  constexpr int Threads = 4;
  constexpr int Messages = 3000;
  const String Name = FileName("many.log");
  Log.SetUpdateCount(100);
  Log.SetMaxLogLines(200);
  Log.OpenLogFile(Name, false);
  std::atomic<int> Finished{0};
  std::vector<std::unique_ptr<TThread>> Workers;
  for (int t = 0; t < Threads; ++t) {
    Workers.push_back(std::make_unique<TThread>(true, [&, t](TThread* Self) {
      Log.OnThreadExecute(Self);
      for (int i = 0; i < Messages; ++i) Log.Log(u"t%d m%d", {t, i});
      Log.OnThreadTerminate(Self);
      ++Finished;
    }));
    Log.OnThreadCreate(Workers.back().get(), u"worker", t);
  }
  for (auto& W : Workers) W->Start();
  ASSERT_TRUE(RunEventsUntil([&] { return Finished.load() == Threads; }, std::chrono::seconds(120)));
  Workers.clear();
  Update();
  Log.CloseLogFile();

  std::istringstream File(ReadFile(Name));
  std::vector<int> Next(Threads, 0);
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(File, Line);) {
    ASSERT_FALSE(Line.empty());
    ASSERT_EQ(Line.back(), '\r');
    Line.pop_back();
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(Line.c_str(), "t%d m%d", &t, &i), 2) << Line;
    ASSERT_EQ(i, Next[t]++) << "thread " << t;
    Lines.push_back(Line);
  }
  EXPECT_EQ(Next, std::vector<int>(Threads, Messages));
  const std::vector<String> Memo = MemoLines();
  ASSERT_EQ(Memo.size(), 200u);
  for (size_t k = 0; k < Memo.size(); ++k) EXPECT_EQ(Utf8Encode(Memo[k]), Lines[Lines.size() - 200 + k]);
  EXPECT_EQ(Log.ActiveThreads(), 0);
}

}  // namespace
}  // namespace ostrel::test
