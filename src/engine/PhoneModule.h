#pragma once
// The telephone-number module (engine/phone/PhoneLibrary.h), loaded by the first caller that
// needs it. It is looked for beside the executable or Python extension that holds this code
// (the build folder puts it there), then where the installed ones have it (lib/ostrel under
// the prefix, as the build was configured: ../lib/ostrel from bin).
#include <vector>

#include "engine/phone/PhoneLibrary.h"
#include "rtl/Types.h"

namespace ostrel {

class TPhoneModule {
 public:
  // The process's module, looked for in DefaultFolders() by the first call (from any thread).
  static const TPhoneModule& Instance();
  // The folders searched, in order.
  static std::vector<String> DefaultFolders();
  // The module file's name ("libostrel_phone.so").
  static String FileName();

  // Loads the first module file in Folders; where there is none, or it does not load, the
  // module stays unloaded and Problem() says why.
  explicit TPhoneModule(const std::vector<String>& Folders);

  bool Loaded() const { return FProblem.empty(); }
  // The folders looked in, or the file that did not load and the loader's reason; empty
  // when the module is loaded.
  const String& Problem() const { return FProblem; }

  // The module's calls: all set when it is loaded, all null otherwise.
  struct TCalls {
    decltype(&ostrel_phone_parser_new) ParserNew = nullptr;
    decltype(&ostrel_phone_parser_free) ParserFree = nullptr;
    decltype(&ostrel_phone_to_e164) ToE164 = nullptr;
    decltype(&ostrel_phone_is_known_region) IsKnownRegion = nullptr;
    decltype(&ostrel_phone_regions) Regions = nullptr;
  };
  const TCalls& Calls() const { return FCalls; }

 private:
  String FProblem;
  TCalls FCalls;
};

}  // namespace ostrel
