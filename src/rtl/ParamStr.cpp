/*
 * Keeps one process-wide argument list, filled either by SetCommandLine or, at the first question
 * asked before that, from the system. ParamCount and ParamStr work on copies taken through Args,
 * so the lock is held only while the list is read or replaced. The executable's path comes from
 * the system instead, and the recorded program name is its fallback.
 */
#include "rtl/ParamStr.h"

#include <mutex>
#include <string>

#include "rtl/Encoding.h"
#include "rtl/NameBytes.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"

#include <shellapi.h>
#else
#include <climits>
#include <fstream>
#include <iterator>
#include <unistd.h>
#endif

namespace ostrel {

namespace {

struct TCommandLine {
  std::mutex Lock;
  // Separate from Args being empty: a system that tells no arguments is asked once, not at every
  // call.
  bool Set = false;
  std::vector<String> Args;  // Args[0]: the program name as given
};

// Built at first use, so static initialisers of other units may ask for arguments before main.
TCommandLine& State() {
  static TCommandLine state;
  return state;
}

// arg must not be null; SetCommandLine puts an empty string in place of a null entry.
String DecodeArg(const char* arg) {
#ifdef _WIN32
  const std::string s(arg);
  return TEncoding::ANSI()->GetString(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()));
#else
  return NameFromBytes(arg);
#endif
}

// The process's own arguments, where the system tells them.
std::vector<String> SystemArgs() {
  std::vector<String> args;
#if defined(_WIN32)
  // The wide command line, split by the system's own quoting rules: nothing is lost to the
  // ANSI code page that main's arguments went through.
  int count = 0;
  if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      const std::wstring_view arg(argv[i]);
      args.emplace_back(arg.begin(), arg.end());
    }
    ::LocalFree(argv);
  }
#elif defined(__linux__)
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // An unreadable file gives an empty string and so no arguments.
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    // Each argument ends in a NUL, so "prog\0\0-v\0" gives "prog", "" and "-v": an empty argument
    // keeps its place.
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(NameFromBytes(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
#endif
  return args;
}

std::vector<String> Args() {
  TCommandLine& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  if (!s.Set) {
    s.Args = SystemArgs();
    s.Set = true;
  }
  return s.Args;
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
  std::vector<String> args;
  // A null entry still takes a place, so later arguments keep their indexes.
  for (int i = 0; i < argc; ++i) args.push_back(argv[i] ? DecodeArg(argv[i]) : String());
  SetCommandLine(args);
}

void SetCommandLine(const std::vector<String>& Args) {
  TCommandLine& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  s.Args = Args;
  s.Set = true;
}

int32_t ParamCount() {
  const std::vector<String> args = Args();
  // Without the test an empty list would count as -1 arguments.
  return args.empty() ? 0 : static_cast<int32_t>(args.size()) - 1;
}

String ParamStr(int32_t Index) {
  if (Index == 0) return GetModuleFileName();
  const std::vector<String> args = Args();
  if (Index < 0 || static_cast<size_t>(Index) >= args.size()) return String();
  return args[static_cast<size_t>(Index)];
}

String GetModuleFileName() {
#ifdef _WIN32
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) break;
    // A path cut short fills the whole buffer, so only a smaller count proves it complete;
    // otherwise the buffer doubles and the call is repeated.
    if (n < buf.size()) return String(buf.begin(), buf.begin() + n);
    buf.resize(buf.size() * 2);
  }
#else
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) break;
    // readlink cuts silently and writes no NUL: a full buffer may hold part of a path, and the
    // length has to come from n.
    if (static_cast<size_t>(n) < buf.size()) return NameFromBytes(std::string_view(buf.data(), static_cast<size_t>(n)));
    buf.resize(buf.size() * 2);
  }
#endif
  const std::vector<String> args = Args();
  return args.empty() ? String() : args[0];
}

}  // namespace ostrel
