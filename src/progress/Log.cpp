#include "progress/Log.h"

#include <algorithm>
#include <thread>

#include <QCoreApplication>
#include <QScrollBar>
#include <QThread>

#include "rtl/DateUtils.h"
#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "textio/LineWriter.h"
#include "ui/Application.h"
#include "ui/Guard.h"
#include "ui/MemoStrings.h"

namespace ostrel {

thread_local TThreadInfo* CurrentThreadInfo = nullptr;

namespace {

const char16_t* const SExceptionHeader = u"Exception %s in module %s at %p.";
constexpr size_t MaxExceptionText = 1024;

bool IsMainThread() {
  QCoreApplication* App = QCoreApplication::instance();
  return App == nullptr || QThread::currentThread() == App->thread();
}

void ProcessPending() {
  if (Application != nullptr) Application->ProcessMessages();
}

// Lines of Text; a break is CR, LF or CR LF.
std::vector<String> SplitLines(const String& Text) {
  std::vector<String> Lines;
  size_t Start = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != u'\r' && Text[i] != u'\n') continue;
    Lines.emplace_back(Text, Start, i - Start);
    if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    Start = i + 1;
  }
  if (Start < Text.size()) Lines.emplace_back(Text, Start);
  return Lines;
}

// The locks are not fair: with many busy workers the user-interface thread could wait for
// one for long stretches. It announces itself, and workers step aside while it waits.
std::unique_lock<TCriticalSection> LockFirst(TCriticalSection& CS, std::atomic<int32_t>& Waiting) {
  Waiting.fetch_add(1);
  std::unique_lock Lock(CS);
  Waiting.fetch_sub(1);
  return Lock;
}

std::unique_lock<TCriticalSection> LockAfter(TCriticalSection& CS, const std::atomic<int32_t>& Waiting) {
  while (Waiting.load() != 0) std::this_thread::yield();
  return std::unique_lock(CS);
}

}  // namespace

String FormatLogDateTime(TDateTime Value) {
  int32_t Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
  DecodeDate(Value, Y, M, D);
  DecodeTime(Value, H, N, S, MS);
  return Format(u"%.4d-%.2d-%.2d %.2d:%.2d:%.2d", Y, M, D, H, N, S);
}

TThreadInfo::TThreadInfo(TThread* AThread, const String& AThreadName, int32_t AThreadNumber)
    : FThread(AThread),
      FThreadID(AThread != nullptr ? AThread->ThreadID() : 0),
      FThreadName(AThreadName),
      FThreadNumber(AThreadNumber),
      FStatusTime(Now()) {}

TThreadInfo::TThreadInfo(const TThreadInfo& Other)
    : TObject(),
      FThread(Other.FThread),
      FThreadID(Other.FThreadID),
      FThreadName(Other.FThreadName),
      FThreadNumber(Other.FThreadNumber),
      FThreadStatus(Other.FThreadStatus),
      FStatusTime(Other.FStatusTime),
      FProgress(Other.FProgress) {}

TLog::TLog() : FTimer(std::make_unique<TTimer>()) {
  FTimer->setInterval(100);
  QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), Guarded([this](auto&&...) { TimerTick(FTimer.get()); }));
  FTimer->start();
}

TLog::~TLog() {
  try {
    FLogWriter.reset();
  } catch (...) {
    // A destructor never throws; the last lines were flushed when they were written.
  }
  FTimer.reset();
}

void TLog::Log(const String& AMsg) {
  if (AMsg.empty()) return;
  SetThreadStatus(AMsg);
  AddLogMsg(AMsg);
}

void TLog::Log(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) { Log(FormatV(AMsgFormat, AMsgArgs)); }

void TLog::LogDT(const String& AMsg) {
  if (AMsg.empty()) return;
  const String Text = u"[" + FormatLogDateTime(Now()) + u"] [" + IntToStr(CurrentThreadID()) + u"] " + AMsg;
  SetThreadStatus(AMsg);
  AddLogMsg(Text);
}

void TLog::LogDT(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs) {
  LogDT(FormatV(AMsgFormat, AMsgArgs));
}

void TLog::LogException(const std::exception& ExceptObject, const void* ExceptAddr) {
  String Message;
  if (const auto* E = dynamic_cast<const Exception*>(&ExceptObject))
    Message = E->Message();
  else
    Message = Utf8Decode(ExceptObject.what());
  if (Message.empty() || Message.back() != u'.') Message += u'.';
  String Text = Format(SExceptionHeader, Utf8Decode(typeid(ExceptObject).name()), u"ostrel", ExceptAddr) +
                u"\n" + Message;
  if (Text.size() > MaxExceptionText) Text.resize(MaxExceptionText);
  LogExceptionBuffer(Text.c_str());
}

void TLog::LogExceptionBuffer(const Char* Buffer) {
  String Text = Buffer != nullptr ? String(Buffer) : String();
  while (!Text.empty()) {
    const Char Last = Text.back();
    if (Last == u'\r' || Last == u'\n' || (Last == u'.' && Text.size() >= 2 && Text[Text.size() - 2] == u'\n'))
      Text.pop_back();
    else
      break;
  }
  const size_t LF = Text.find(u'\n');
  if (LF != String::npos && LF + 1 < Text.size() && String(Text, 0, LF).find(u" at ") != String::npos)
    Text.erase(0, LF + 1);
  Log(Text);
}


void TLog::AddLogMsg(const String& AMsg) {
  bool Reached = false;
  {
    auto Lock = LockAfter(FLogCS, FLogCSWaiting);
    FLogMsg += AMsg;
    if (AMsg.back() != u'\n') FLogMsg += u"\r\n";
    ++FLogCount;
    Reached = FLogCount >= FUpdateCount;
    if (FLogWriter) {
      StringView Line(AMsg);
      if (Line.size() >= 2 && Line.substr(Line.size() - 2) == u"\r\n")
        Line.remove_suffix(2);
      else if (Line.back() == u'\r')
        Line.remove_suffix(1);
      FLogWriter->WriteLine(Line);
    }
  }
  if (!Reached) return;
  if (FLogRef.fetch_add(1) == 0) {
    try {
      RunOnMainThread([this] { UpdateLogView(); });
    } catch (...) {
      FLogRef.fetch_sub(1);
      throw;
    }
  }
  FLogRef.fetch_sub(1);
}

void TLog::RunOnMainThread(const std::function<void()>& Proc) {
  if (IsMainThread()) {
    Proc();
    return;
  }
  std::exception_ptr Error;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          Proc();
        } catch (...) {
          Error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (Error) std::rethrow_exception(Error);
}

void TLog::UpdateLogView() {
  String Taken;
  {
    auto Lock = LockFirst(FLogCS, FLogCSWaiting);
    Taken.swap(FLogMsg);
    FLogCount = 0;
  }
  if (FLogMemo != nullptr && !Taken.empty()) {
    const int FirstVisible = FLogMemo->verticalScrollBar()->value();
    std::vector<String> NewLines = SplitLines(Taken);
    // Empty lines stay in the log file only.
    NewLines.erase(std::remove_if(NewLines.begin(), NewLines.end(), [](const String& L) { return L.empty(); }),
                   NewLines.end());
    const size_t Max = static_cast<size_t>(std::max(FMaxLogLines, 0));
    TMemoStrings Lines(FLogMemo);
    Lines.BeginUpdate();
    try {
      // The memo keeps the newest lines only, also when one batch alone brings more.
      if (NewLines.size() >= Max) {
        Lines.Clear();
      } else {
        const int64_t Excess = static_cast<int64_t>(NewLines.size()) + Lines.Count() - static_cast<int64_t>(Max);
        if (Excess > 0) {
          TStringList Kept;
          for (int32_t i = static_cast<int32_t>(Excess); i < Lines.Count(); ++i) Kept.Add(Lines.Get(i));
          Lines.Clear();
          Lines.AddStrings(Kept);
        }
      }
      for (size_t i = NewLines.size() > Max ? NewLines.size() - Max : 0; i < NewLines.size(); ++i)
        Lines.Add(NewLines[i]);
    } catch (...) {
      Lines.EndUpdate();
      throw;
    }
    Lines.EndUpdate();
    FLogMemo->verticalScrollBar()->setValue(FirstVisible);
    ProcessPending();
  }
  if (FThreadsView != nullptr) {
    const int32_t Active = ActiveThreads();
    if (FThreadsView->ItemCount() != Active) {
      FThreadsView->SetItemCount(Active);
      FThreadsInvalidate = true;
    }
    if (FThreadsInvalidate.exchange(false)) FThreadsView->viewport()->update();
  }
}

void TLog::TimerTick(QObject*) {
  const TDateTime Current = Now();
  if (FUpdatePeriod != 0 && DateTimeToMilliseconds(Current) - DateTimeToMilliseconds(FLogTime) < FUpdatePeriod) return;
  UpdateLogView();
  FLogTime = Now();
}

void TLog::ClearLog() {
  {
    auto Lock = LockFirst(FLogCS, FLogCSWaiting);
    if (FLogWriter && !FAppendLogFile) FLogWriter->Clear();
  }
  RunOnMainThread([this] { DoClearLog(); });
}

void TLog::DoClearLog() {
  {
    auto Lock = LockFirst(FLogCS, FLogCSWaiting);
    FLogMsg.clear();
    FLogCount = 0;
  }
  if (FLogMemo != nullptr) {
    FLogMemo->setPlainText(QString());
    ProcessPending();
  }
}

void TLog::OpenLogFile(const String& AFileName, bool AAppend) {
  std::lock_guard Lock(FLogCS);
  FLogWriter.reset();
  FAppendLogFile = AAppend;
  // A log is written where it lies, line by line, so that it can be watched and keeps what
  // was logged if the program ends early: not by way of a temporary file, as other files are.
  std::unique_ptr<TStream> File;
  if (AAppend && FileExists(AFileName)) {
    File = std::make_unique<TFileStream>(AFileName, fmOpenReadWrite | fmShareDenyWrite);
    File->Seek(0, TSeekOrigin::soEnd);
  } else {
    File = std::make_unique<TFileStream>(AFileName, fmCreate | fmShareDenyWrite);
  }
  auto Writer = std::make_unique<TLineWriter>(File.get(), true, nullptr, 1024, true);
  File.release();
  Writer->SetAutoFlush(true);
  FLogWriter = std::move(Writer);
}

void TLog::CloseLogFile() {
  std::lock_guard Lock(FLogCS);
  FLogWriter.reset();
}

void TLog::SetThreadsView(TListViewEx* Value) {
  if (Value == FThreadsView) return;
  FThreadsView = Value;
  if (Value == nullptr) return;
  // One row per worker, produced on demand.
  if (!Value->OwnerData()) Value->SetOwnerData(true);
  Value->OnData = [this](TListView* Sender, TListItem* Item) { ThreadsViewData(Sender, Item); };
  Value->SetProgressColumn(Value->ColumnCount() >= 5 ? 3 : -1);
}

int32_t TLog::ActiveThreads() const {
  auto Lock = LockFirst(FThreadCS, FThreadCSWaiting);
  return FActiveThreads;
}

void TLog::OnThreadCreate(TThread* Thread, const String& AThreadName, int32_t AThreadNumber) {
  std::lock_guard Lock(FThreadCS);
  FThreadInfoList.push_back(std::make_unique<TThreadInfo>(Thread, AThreadName, AThreadNumber));
  ++FActiveThreads;
  FThreadsInvalidate = true;
}

void TLog::OnThreadExecute(TThread*) {
  std::lock_guard Lock(FThreadCS);
  const uint32_t Id = CurrentThreadID();
  CurrentThreadInfo = nullptr;
  for (const auto& Info : FThreadInfoList) {
    if (Info->ThreadID() == Id) {
      CurrentThreadInfo = Info.get();
      break;
    }
  }
}

void TLog::OnThreadTerminate(TThread* Thread) {
  std::lock_guard Lock(FThreadCS);
  --FActiveThreads;
  for (auto It = FThreadInfoList.begin(); It != FThreadInfoList.end(); ++It) {
    if ((*It)->Thread() == Thread) {
      // A worker that unregisters itself must not keep pointing at the freed record.
      if (CurrentThreadInfo == It->get()) CurrentThreadInfo = nullptr;
      FThreadInfoList.erase(It);
      break;
    }
  }
  FThreadsInvalidate = true;
}

void TLog::SetThreadStatus(const String& AStatus) {
  auto Lock = LockAfter(FThreadCS, FThreadCSWaiting);
  if (CurrentThreadInfo == nullptr) return;
  CurrentThreadInfo->SetThreadStatus(AStatus);
  CurrentThreadInfo->SetStatusTime(Now());
  FThreadsInvalidate = true;
}

long double TLog::SetThreadProgress(long double AProgress) {
  auto Lock = LockAfter(FThreadCS, FThreadCSWaiting);
  if (CurrentThreadInfo == nullptr) return -1;
  const long double Previous = CurrentThreadInfo->Progress();
  if (AProgress != Previous) {
    CurrentThreadInfo->SetProgress(AProgress);
    CurrentThreadInfo->SetStatusTime(Now());
    FThreadsInvalidate = true;
  }
  return Previous;
}

bool TLog::GetThreadInfo(int32_t Index, std::unique_ptr<TThreadInfo>& Info) {
  auto Lock = LockFirst(FThreadCS, FThreadCSWaiting);
  if (Index < 0 || static_cast<size_t>(Index) >= FThreadInfoList.size()) return false;
  Info = std::make_unique<TThreadInfo>(*FThreadInfoList[static_cast<size_t>(Index)]);
  return true;
}

void TLog::ThreadsViewData(TListView* Sender, TListItem* Item) {
  std::unique_ptr<TThreadInfo> Info;
  if (!GetThreadInfo(Item->Index(), Info)) return;
  Item->SetCaption(IntToStr(Info->ThreadID()));
  TStringList* Sub = Item->SubItems();
  Sub->Add(Info->ThreadName());
  Sub->Add(FormatLogDateTime(Info->StatusTime()));
  if (Sender->ColumnCount() >= 5)
    Sub->Add(Info->Progress() >= 0 ? Format(u"%.1f%%", static_cast<double>(Info->Progress() * 100)) : String());
  Sub->Add(Info->ThreadStatus());
}

}  // namespace ostrel
