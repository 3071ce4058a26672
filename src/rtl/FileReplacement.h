#pragma once
// Replacing a file safely: the new content goes into an exclusively created, unpredictably
// named temporary file in the target's folder, which is renamed over the target only once
// everything was written. Until then, and after any failure, the target keeps its bytes.
#include <cstdint>
#include <memory>

#include "rtl/HandleStream.h"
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
  // writers (and readers that deny writing) until Commit or Discard. An existing target that
  // is not a regular file (a device, a pipe) is written in place, never truncated.
  // EFCreateError naming FileName when the temporary file cannot be made or the target is
  // held by another writer.
  TFileReplacement(const String& FileName, TLinkHandling Links, bool Sync, const String& Suffix = u".tmp");
  // Discards unless committed; never throws.
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Where the content goes. A failed write raises EWriteError naming the target.
  TStream* Stream() const { return FStream.get(); }
  // Writes the target's present content into the temporary file (for appending by way of
  // one); nothing when there is no target or it is written in place.
  void CopyTarget();
  // Flushes to the disk when Sync was asked, gives the temporary file the target's permission
  // bits (and its owner where the process may set it) and renames it over the target. On a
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
  int32_t FSignalSlot = -1;
};

// From now on SIGINT, SIGTERM, SIGHUP and SIGPIPE first remove the temporary files of every
// replacement still in progress, then end the process as they would have. Programs call it
// once at start-up. Nothing on Windows, where a console break ends the process by itself.
void RemoveTemporaryFilesOnSignals();

}  // namespace ostrel
