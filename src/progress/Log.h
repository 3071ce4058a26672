#pragma once
// A log fed from any thread and shown on the user-interface thread: messages collect in a
// pending text and move into a memo in batches (by a timer, or at once when many are
// pending), optionally also into a log file. Worker threads register to show their status
// and progress in an owner-data list view, one row per worker.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/ListViewEx.h"
#include "progress/Thread.h"
#include "rtl/CriticalSection.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"
#include "ui/Controls.h"

namespace ostrel {

class TLineWriter;

class TThreadInfo : public TObject {
 public:
  TThreadInfo(TThread* AThread, const String& AThreadName, int32_t AThreadNumber);
  TThreadInfo(const TThreadInfo& Other);

  TThread* Thread() const { return FThread; }
  uint32_t ThreadID() const { return FThreadID; }
  const String& ThreadName() const { return FThreadName; }
  int32_t ThreadNumber() const { return FThreadNumber; }
  const String& ThreadStatus() const { return FThreadStatus; }
  void SetThreadStatus(const String& Value) { FThreadStatus = Value; }
  TDateTime StatusTime() const { return FStatusTime; }
  void SetStatusTime(TDateTime Value) { FStatusTime = Value; }
  long double Progress() const { return FProgress; }
  void SetProgress(long double Value) { FProgress = Value; }

 private:
  TThread* FThread;
  uint32_t FThreadID;
  String FThreadName;
  int32_t FThreadNumber;
  String FThreadStatus;
  TDateTime FStatusTime;
  long double FProgress = -1;
};

// In a worker that announced itself with OnThreadExecute: its record; elsewhere nil.
extern thread_local TThreadInfo* CurrentThreadInfo;

// "yyyy-mm-dd hh:nn:ss"
String FormatLogDateTime(TDateTime Value);

class TLog : public TObject {
 public:
  TLog();
  ~TLog() override;

  void Log(const String& AMsg);
  void Log(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  void LogDT(const String& AMsg);
  void LogDT(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  // Logs the exception's own message (the description's header line is dropped).
  void LogException(const std::exception& ExceptObject, const void* ExceptAddr = nullptr);
  void LogExceptionBuffer(const Char* Buffer);
  void ClearLog();
  void OpenLogFile(const String& AFileName, bool AAppend);
  void CloseLogFile();

  TMemo* LogMemo() const { return FLogMemo; }
  void SetLogMemo(TMemo* Value) { FLogMemo = Value; }
  TListViewEx* ThreadsView() const { return FThreadsView; }
  void SetThreadsView(TListViewEx* Value);
  int64_t UpdatePeriod() const { return FUpdatePeriod; }
  void SetUpdatePeriod(int64_t Value) { FUpdatePeriod = Value; }
  int32_t UpdateCount() const { return FUpdateCount; }
  void SetUpdateCount(int32_t Value) { FUpdateCount = Value; }
  int32_t MaxLogLines() const { return FMaxLogLines; }
  void SetMaxLogLines(int32_t Value) { FMaxLogLines = Value; }
  int32_t ActiveThreads() const;

  void OnThreadCreate(TThread* Thread, const String& AThreadName, int32_t AThreadNumber);
  void OnThreadExecute(TThread* Thread);
  void OnThreadTerminate(TThread* Thread);
  void SetThreadStatus(const String& AStatus);
  long double SetThreadProgress(long double AProgress);

  virtual void TimerTick(QObject* Sender);

 protected:
  void AddLogMsg(const String& AMsg);
  // Main thread only; other threads go through RunOnMainThread.
  void UpdateLogView();
  void DoClearLog();
  // Runs Proc on the user-interface thread and waits for it; its error passes to the caller.
  void RunOnMainThread(const std::function<void()>& Proc);
  void ThreadsViewData(TListView* Sender, TListItem* Item);
  // A copy of the record at Index, taken under the lock; false when there is none.
  bool GetThreadInfo(int32_t Index, std::unique_ptr<TThreadInfo>& Info);

 private:
  std::unique_ptr<TTimer> FTimer;
  TMemo* FLogMemo = nullptr;
  TListViewEx* FThreadsView = nullptr;
  TCriticalSection FLogCS;
  String FLogMsg;
  int64_t FUpdatePeriod = 500;
  TDateTime FLogTime = 0;
  int32_t FUpdateCount = 1000;
  int32_t FLogCount = 0;
  std::atomic<int32_t> FLogRef{0};
  // The user-interface thread waits for FLogCS / FThreadCS: workers let it go first.
  mutable std::atomic<int32_t> FLogCSWaiting{0};
  mutable std::atomic<int32_t> FThreadCSWaiting{0};
  int32_t FMaxLogLines = 50;
  int32_t FActiveThreads = 0;
  std::vector<std::unique_ptr<TThreadInfo>> FThreadInfoList;
  mutable TCriticalSection FThreadCS;
  std::atomic<bool> FThreadsInvalidate{false};
  std::unique_ptr<TLineWriter> FLogWriter;
  bool FAppendLogFile = false;
};

}  // namespace ostrel
