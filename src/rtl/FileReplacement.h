#pragma once
// Replacing a file safely: the new content goes into an exclusively created, unpredictably
// named temporary file in the target's folder, which is renamed over the target only once
// everything was written. Until then, and after any failure, the target keeps its bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "rtl/HandleStream.h"
#include "rtl/SignalCleanup.h"
#include "rtl/Types.h"

namespace ostrel {

enum class TLinkHandling {
  // A target that is a symbolic link stays one: the file it points to gets the new content.
  FollowLink,
  // The link itself is replaced by the new file; the file it pointed to is never touched.
  ReplaceLink,
};

class TFileReplacement {
 public:
  // Creates the temporary file: the target's name, a dot, random characters and Suffix, in
  // the folder of the file that will be replaced. An existing target is locked against other
  // writers (and readers that deny writing) until Commit or Discard; where there is none, an
  // empty file is made at its name and locked so, and removed again unless Commit puts the
  // content there. A terminating signal removes the temporary file and such an empty one
  // (RemoveTemporaryFilesOnSignals). An existing target that is not a regular file (a device,
  // a pipe) is written in place, never truncated. EFCreateError naming FileName when the
  // temporary file cannot be made (the message says when it is the folder that refuses), the
  // target is held by another writer, or the target belongs to another user or group that
  // the new file could not be given.
  TFileReplacement(const String& FileName, TLinkHandling Links, bool Sync, const String& Suffix = u".tmp");
  // Discards unless committed; never throws.
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Where the content goes. A failed write raises EWriteError naming the target.
  THandleStream* Stream() const { return FStream.get(); }
  // Writes the target's present content into the temporary file (for appending by way of
  // one); nothing when there is no target or it is written in place.
  void CopyTarget();
  // Flushes to the disk when Sync was asked and renames the temporary file (which has the
  // target's permission bits, owner and group from the start) over the target. On a
  // failure the temporary file is removed, the target keeps its bytes, and the error (naming
  // the target) is raised. Committing twice does nothing.
  void Commit();
  // Removes the temporary file; the target keeps its bytes. Never throws.
  void Discard() noexcept;

  const String& FileName() const { return FFileName; }
  // The temporary file; empty when the target is written in place or after Commit / Discard.
  const String& TempFileName() const { return FTempFileName; }
  bool InPlace() const { return FInPlace; }

 private:
  String FFileName;      // as the caller named it
  String FTargetName;    // the file that is replaced (a link's destination when followed)
  String FTempFileName;
  std::unique_ptr<THandleStream> FStream;
  intptr_t FTargetLock = -1;  // the existing target, held while the replacement is written
  bool FSync;
  bool FInPlace = false;
  bool FDone = false;
  bool FMadeTarget = false;  // the target is the empty file made to hold the name
  int32_t FSignalSlot = -1;
  int32_t FMadeSlot = -1;

  void RemoveMadeTarget() noexcept;
#ifndef _WIN32
  // Puts Temp in the place of the empty file made to hold Target, where the system can swap
  // two names; false when it cannot, or the target was not made here.
  bool ExchangeWithMadeTarget(const std::string& Temp, const std::string& Target);
#endif
};

}  // namespace ostrel
