#pragma once
// Keeps a secret out of core dumps: while any scope lives the process is not dumpable (on
// Linux also not traceable by other processes of its user, and its /proc entries belong to
// root). The last scope to end gives the process back what it had before the first.
namespace ostrel {

class TNoDumpScope {
 public:
  TNoDumpScope();
  ~TNoDumpScope();
  TNoDumpScope(const TNoDumpScope&) = delete;
  TNoDumpScope& operator=(const TNoDumpScope&) = delete;

  // Whether the system would write a core file of the process now (true where it cannot say).
  static bool ProcessDumpable();
};

}  // namespace ostrel
