#pragma once
// Which file a name or an open descriptor stands for: a run refuses to write the file it
// reads, and writes names such as /dev/stdout to the descriptor they stand for.
#include <cstdint>

#include "rtl/Types.h"

namespace ostrel {

// The open descriptor that Path names by way of the process's descriptor folder
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, and links or other
// spellings that lead there), or -1 when it names an ordinary file. Always -1 on Windows.
int32_t DescriptorNamedBy(const String& Path);

struct TFileIdentity {
  bool Known = false;  // false: no such file, or the system cannot say
  bool Regular = false;
  uint64_t Device = 0;
  uint64_t Inode = 0;
};

// The file Path leads to, links followed. On Windows the volume serial number and file index
// stand for the device and inode.
TFileIdentity IdentityOfPath(const String& Path);
TFileIdentity IdentityOfDescriptor(int32_t Descriptor);

// Both are one regular file. Terminals, pipes and devices may be input and output at once.
bool SameRegularFile(const TFileIdentity& A, const TFileIdentity& B);

}  // namespace ostrel
