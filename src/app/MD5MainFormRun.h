#pragma once
// What a run of the main window holds while its worker thread goes on.
#include <exception>
#include <memory>
#include <thread>

#include "app/MD5MainForm.h"
#include "engine/HashListEngine.h"
#include "engine/TableHashRun.h"
#include "rtl/MemoryStream.h"

namespace ostrel {

struct TMD5MainForm::TRun {
  uint64_t Serial = 0;
  String ResultFileName;  // empty: the result list
  bool Append = false;
  THashListOptions Options;
  // A source file is read by every core; a copy of the list by the worker alone.
  THashListRunMode Mode;
  String HashName;  // as the HASH Type box names it
  // The share done is measured in bytes of a source file, in lines of the source list.
  int64_t SourceSize = 0;
  int64_t SourceLineCount = 0;
  // The code page of a source file without a byte-order mark (none: UTF-8); outlives Reader.
  std::unique_ptr<TEncoding> SourceEncoding;
  // A table run (the Table page is the source): its options, the profile they point to, the
  // file read, and what the run found; Table is nil for a run of lines.
  std::unique_ptr<TTableProfile> Profile;
  std::unique_ptr<TTableOptions> Table;
  std::unique_ptr<TStream> TableInput;
  std::unique_ptr<TMemoryStream> TableListBytes;  // a list destination's bytes; outlives Writer
  TTableRunResult TableResult;
  String TableFileName;
  std::unique_ptr<TLineReader> Reader;
  std::unique_ptr<TLineWriter> Writer;
  // A list destination's new lines; they replace the result list's only when the run completed.
  std::unique_ptr<TStringList> ResultList;
  THashListRunState State;
  std::thread Worker;
  // Written by the worker, read after it was joined.
  bool Completed = false;
  std::exception_ptr Error;
  // The end is being handled; a second Stop has nothing to do.
  bool Ending = false;

  ~TRun() {
    // Freed before its end was handled (the window going): the destination stays as it was.
    if (Worker.joinable()) {
      State.StopRequested = true;
      Worker.join();
    }
  }
};

}  // namespace ostrel
