#include "rtl/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <memory>

#include "rtl/NameBytes.h"
#include "rtl/ParamStr.h"

namespace ostrel {

void* LoadSharedLibrary(const String& FileName, String& Error) {
  void* library = ::dlopen(NameToBytes(FileName).c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    Error = why ? NameFromBytes(why) : u"cannot load " + FileName;
  }
  return library;
}

void* SharedLibrarySymbol(void* Library, const char* Name) { return ::dlsym(Library, Name); }

String SharedObjectFileOf(const void* Address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(Address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) return String();
  // The loader names the executable by no file of its own (dladdr gives argv[0], relative to a
  // folder the process may have left): the system knows its path.
  if (map->l_name == nullptr || map->l_name[0] == '\0') return GetModuleFileName();
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(map->l_name, nullptr), &std::free);
  return NameFromBytes(real ? real.get() : map->l_name);
}

}  // namespace ostrel
