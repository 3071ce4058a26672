/*
 * Lets a line writer treat standard output like a file it opened, above all by giving it a
 * position that also works on a pipe. The start position is taken once, in the constructor, and
 * from then on the stream counts its own writes instead of asking the system.
 */
#include "cli/StdStreams.h"

#include "rtl/HandleStream.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "rtl/WriteBehind.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "rtl/WindowsApi.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ostrel {

namespace {

#ifdef _WIN32
intptr_t StdHandle(DWORD Which) { return reinterpret_cast<intptr_t>(GetStdHandle(Which)); }
#endif

// Where the output stands before anything is written: a disk file's current position (its
// size when it is open for appending); 0 for a pipe or a terminal.
int64_t StartPosition(intptr_t Handle) {
#ifdef _WIN32
  const HANDLE h = reinterpret_cast<HANDLE>(Handle);
  if (GetFileType(h) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER zero{}, pos{};
  return SetFilePointerEx(h, zero, &pos, FILE_CURRENT) ? pos.QuadPart : 0;
#else
  const int fd = static_cast<int>(Handle);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const int flags = ::fcntl(fd, F_GETFL);
  // With O_APPEND the descriptor's offset can still be 0 before the first write, although the
  // bytes will land at the end. Appending to a file of 500 bytes must report 500, or the writer
  // would take the output for an empty one.
  if (flags != -1 && (flags & O_APPEND) != 0) return st.st_size;
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  return pos < 0 ? 0 : pos;
#endif
}

}  // namespace

void UseBinaryStdStreams() {
#ifdef _WIN32
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
#endif
}

void PutText(std::FILE* Stream, const std::string& Utf8) {
#ifdef _WIN32
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(Stream)));
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console, so redirected output takes the fputs path below.
  if (h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode)) {
    // WriteConsoleW bypasses the C buffer; text still waiting there would otherwise appear after
    // this one.
    std::fflush(Stream);
    const String text = Utf8Decode(Utf8);
    DWORD written = 0;
    if (::WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
  }
#endif
  std::fputs(Utf8.c_str(), Stream);
}

#ifdef _WIN32
TStdInputStream::TStdInputStream() : THandleStream(StdHandle(STD_INPUT_HANDLE), u"standard input") {}
TStdOutputStream::TStdOutputStream() : TStdOutputStream(StdHandle(STD_OUTPUT_HANDLE), u"standard output") {}
#else
TStdInputStream::TStdInputStream() : THandleStream(STDIN_FILENO, u"standard input") {}
TStdOutputStream::TStdOutputStream() : TStdOutputStream(STDOUT_FILENO, u"standard output") {}
#endif

TStdOutputStream::TStdOutputStream(intptr_t Handle, const String& Name)
    : THandleStream(Handle, Name), FPosition(StartPosition(Handle)) {
  SetWriteBehind(DefaultWriteBehindWindow);
}

int32_t TStdOutputStream::Write(const void* Buffer, int32_t Count) {
  const int32_t put = THandleStream::Write(Buffer, Count);
  // Adds what the base class reports as written, not Count, so a short write keeps the position
  // right.
  FPosition += put;
  return put;
}

int64_t TStdOutputStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Only the question of the current position is answered, from the counter. Any other move gives
  // -1, even one to the place where the stream already stands.
  if (Offset == 0 && Origin == TSeekOrigin::soCurrent) return FPosition;
  return -1;
}

void TStdOutputStream::SetSize(int64_t) { throw EStreamError(u"Standard output cannot be truncated"); }

}  // namespace ostrel
