#include "engine/PhoneModule.h"

#include <type_traits>

#include "OstrelPhoneModule.h"  // written by the build: the installed places
#include "rtl/Files.h"
#include "rtl/ParamStr.h"
#include "rtl/SharedLibrary.h"
#include "rtl/Unicode.h"

namespace ostrel {

const TPhoneModule& TPhoneModule::Instance() {
  static const TPhoneModule module(DefaultFolders());
  return module;
}

String TPhoneModule::FileName() { return u"" OSTREL_PHONE_MODULE_FILE; }

std::vector<String> TPhoneModule::DefaultFolders() {
  // This code is in a program, or in a shared object: the Python extension.
  const String holder = SharedObjectFileOf(reinterpret_cast<const void*>(&TPhoneModule::Instance));
  const String own = ExtractFileDir(holder);
  const char* const place =
      holder == GetModuleFileName() ? OSTREL_PHONE_MODULE_FROM_PROGRAMS : OSTREL_PHONE_MODULE_FROM_EXTENSION;
  std::vector<String> folders{own};
  if (place[0] != '\0') folders.push_back(FromPath(ToPath(own + u"/" + Utf8Decode(place)).lexically_normal()));
  return folders;
}

TPhoneModule::TPhoneModule(const std::vector<String>& Folders) {
  String looked;
  for (const String& folder : Folders) {
    const String file = folder + u"/" + FileName();
    if (!FileExists(file)) {
      looked += (looked.empty() ? u"" : u", ") + folder;
      continue;
    }
    String error;
    void* library = LoadSharedLibrary(file, error);
    if (library == nullptr) {
      FProblem = u"cannot load " + file + u": " + error;
      return;
    }
    String missing;
    const auto symbol = [&](auto& Call, const char* Name) {
      Call = reinterpret_cast<std::remove_reference_t<decltype(Call)>>(SharedLibrarySymbol(library, Name));
      if (Call == nullptr && missing.empty()) missing = Utf8Decode(Name);
    };
    TCalls calls;
    symbol(calls.ParserNew, "ostrel_phone_parser_new");
    symbol(calls.ParserFree, "ostrel_phone_parser_free");
    symbol(calls.ToE164, "ostrel_phone_to_e164");
    symbol(calls.IsKnownRegion, "ostrel_phone_is_known_region");
    symbol(calls.Regions, "ostrel_phone_regions");
    if (missing.empty()) FCalls = calls;
    else FProblem = u"cannot use " + file + u": it has no " + missing;
    return;
  }
  FProblem = u"there is no " + FileName() + u" in " + (looked.empty() ? String(u"any folder") : looked);
}

}  // namespace ostrel
