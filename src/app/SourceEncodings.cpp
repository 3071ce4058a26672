/*
 * Builds the list of source encodings to offer and turns a chosen entry back into its code page.
 * Both ways go through CodePageOfName, so a listed name leads back to the page it was checked
 * with.
 */
#include "app/SourceEncodings.h"

#include "rtl/CodePageNames.h"
#include "rtl/Encoding.h"

namespace ostrel {

const char16_t* const SAutomaticEncoding = u"Automatic";

namespace {

// Spelled as people know them; each is a name CodePageOfName knows.
const char16_t* const SCodePages[] = {
    u"UTF-8",        u"Windows-1252", u"ISO-8859-1",   u"ISO-8859-15",  u"Windows-1250", u"Windows-1251",
    u"Windows-1253", u"Windows-1254", u"Windows-1255", u"Windows-1256", u"Windows-1257", u"Windows-1258",
    u"ISO-8859-2",   u"ISO-8859-3",   u"ISO-8859-4",   u"ISO-8859-5",   u"ISO-8859-6",   u"ISO-8859-7",
    u"ISO-8859-8",   u"ISO-8859-9",   u"ISO-8859-13",  u"CP437",        u"CP850",        u"CP866",
    u"KOI8-R",       u"KOI8-U",       u"ASCII"};

}  // namespace

std::vector<const char16_t*> SourceEncodingNames() {
  std::vector<const char16_t*> Names{SAutomaticEncoding};
  for (const char16_t* Name : SCodePages) {
    const int32_t CodePage = CodePageOfName(Name);
    // UTF-8 (65001) is listed without asking for a decoder; another page is left out when its
    // decoder is not available here.
    if (CodePage != 0 && (CodePage == 65001 || TMBCSEncoding(CodePage).Available())) Names.push_back(Name);
  }
  return Names;
}

int32_t SourceEncodingCodePage(const String& Name) { return Name == SAutomaticEncoding ? 0 : CodePageOfName(Name); }

}  // namespace ostrel
