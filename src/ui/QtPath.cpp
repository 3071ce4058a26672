/*
 * Converts file names between the run-time layer's strings and Qt's. Outside Windows the way to Qt
 * goes through the name's bytes, which Qt then decodes itself. U+FFFD cannot be undone from the
 * text alone, so FromQPath rebuilds the path part by part and has EntryShownAs search the disk for
 * the entry that decodes to the same text. On Windows ToQPath and FromQPath only convert the
 * string.
 */
#include "ui/QtPath.h"

#include <filesystem>
#include <system_error>

#include <QFile>

#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/Unicode.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

#ifndef _WIN32
// The entry of Folder that Qt shows as Shown; Shown itself when there is none or more than one.
String EntryShownAs(const String& Folder, const String& Shown) {
  const QString Wanted = ToQString(Shown);
  String Found;
  int Matches = 0;
  std::error_code Ec;
  for (std::filesystem::directory_iterator It(ToPath(Folder.empty() ? String(u".") : Folder), Ec), End;
       !Ec && It != End; It.increment(Ec)) {
    const std::string Bytes = It->path().filename().string();
    if (QFile::decodeName(QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size()))) != Wanted) continue;
    Found = NameFromBytes(Bytes);
    if (++Matches > 1) return Shown;
  }
  return Matches == 1 ? Found : Shown;
}
#endif

}  // namespace

QString ToQPath(const String& Name) {
#ifdef _WIN32
  return ToQString(Name);
#else
  const std::string Bytes = NameToBytes(Name);
  return QFile::decodeName(QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
#endif
}

QUrl ToFileUrl(const String& Name) {
#ifdef _WIN32
  return QUrl::fromLocalFile(ToQString(ExpandFileName(Name)));
#else
  const std::string Bytes = NameToBytes(ExpandFileName(Name));
  return QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())), "/"));
#endif
}

String FromQPath(const QString& Path) {
  const String Given = FromQString(Path);
#ifdef _WIN32
  return Given;
#else
  // A file whose name really contains U+FFFD exists as given, so it is answered here without a
  // search.
  if (Given.find(kReplacementChar) == String::npos || FileKindOf(Given) != TFileKind::Missing) return Given;
  // Folder by folder, from the root or the current folder.
  String Result;
  size_t Start = 0;
  if (!Given.empty() && Given[0] == u'/') {
    Result = u"/";
    Start = 1;
  }
  // The <= gives a path ending in a slash one last empty part: "a/" yields "a", then "", whose
  // pass puts the slash back.
  while (Start <= Given.size()) {
    size_t End = Given.find(u'/', Start);
    if (End == String::npos) End = Given.size();
    const String Part = Given.substr(Start, End - Start);
    const String Folder = Result;
    if (!Result.empty() && Result.back() != u'/') Result += u'/';
    Result += Part.find(kReplacementChar) == String::npos ? Part : EntryShownAs(Folder, Part);
    Start = End + 1;
  }
  return Result;
#endif
}

}  // namespace ostrel
