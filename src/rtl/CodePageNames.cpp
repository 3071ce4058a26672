#include "rtl/CodePageNames.h"

#include <cstdlib>
#include <string>

namespace ostrel {

namespace {

struct TNamedCodePage {
  const char* Name;
  int32_t CodePage;
};

const TNamedCodePage kNames[] = {
    {"utf-8", 65001},  {"utf8", 65001},        {"latin1", 28591},  {"latin-1", 28591}, {"l1", 28591},
    {"ascii", 20127},  {"us-ascii", 20127},    {"koi8-r", 20866},  {"koi8-u", 21866},
};

// A name in lower case and ASCII; empty when it holds anything else.
std::string LowerAscii(StringView Name) {
  std::string out;
  for (const Char c : Name) {
    if (c >= 0x80) return std::string();
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
  }
  return out;
}

// The number after Prefix when Name is Prefix and digits alone; 0 otherwise.
int32_t NumberAfter(const std::string& Name, const std::string& Prefix) {
  if (Name.size() <= Prefix.size() || Name.compare(0, Prefix.size(), Prefix) != 0 || Name.size() - Prefix.size() > 5)
    return 0;
  for (size_t i = Prefix.size(); i < Name.size(); ++i)
    if (Name[i] < '0' || Name[i] > '9') return 0;
  return std::atoi(Name.c_str() + Prefix.size());
}

}  // namespace

int32_t CodePageOfName(StringView Name) {
  const std::string name = LowerAscii(Name);
  if (name.empty()) return 0;
  for (const auto& n : kNames)
    if (name == n.Name) return n.CodePage;
  // ISO 8859 part N is code page 28590 + N. Parts 1 to 11 and 13 to 16 exist; part 12 was
  // abandoned before it was published.
  for (const char* prefix : {"iso-8859-", "iso8859-", "iso_8859-"}) {
    const int32_t part = NumberAfter(name, prefix);
    if (part >= 1 && part <= 16 && part != 12) return 28590 + part;
  }
  for (const char* prefix : {"cp", "windows-", "ibm"}) {
    const int32_t page = NumberAfter(name, prefix);
    if (page > 0 && page != 65000 && page != 1200 && page != 1201) return page;
  }
  return 0;
}

const char16_t* CodePageNamesHelp() {
  return u"utf-8, latin1, iso-8859-N (N 1-11, 13-16), cpNNNN, windows-NNNN, ascii, koi8-r, koi8-u";
}

}  // namespace ostrel
