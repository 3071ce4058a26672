#include "ui/MemoStrings.h"

#include <algorithm>

#include <QTextDocument>

#include "rtl/SysUtils.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// The characters that end a paragraph when a text is put into the memo.
bool BecomesLineEnd(QChar C) {
  const char16_t U = C.unicode();
  return U == u'\r' || U == u'\n' || U == 0x2029 || U == 0xFDD0 || U == 0xFDD1;
}

}  // namespace

TMemoStrings::TMemoStrings(TMemo* Memo) : FMemo(Memo) {
  FConnection = QObject::connect(Memo, &QPlainTextEdit::textChanged, [this] {
    if (!FWriting) FValid = false;
  });
}

TMemoStrings::~TMemoStrings() { QObject::disconnect(FConnection); }

void TMemoStrings::Snapshot() const {
  if (FValid) return;
  FLines.clear();
  // The document's own text: toPlainText() would turn no-break spaces into spaces and line
  // separators (U+2028) into line feeds. Only paragraph separators end lines.
  const QString Text = FMemo->document()->toRawText();
  const Char* P = reinterpret_cast<const Char*>(Text.utf16());
  const size_t N = static_cast<size_t>(Text.size());
  size_t Start = 0;
  for (size_t i = 0; i < N; ++i) {
    if (P[i] == QChar::ParagraphSeparator) {
      FLines.emplace_back(P + Start, i - Start);
      Start = i + 1;
    }
  }
  if (Start < N) FLines.emplace_back(P + Start, N - Start);
  FValid = true;
}

void TMemoStrings::CheckIndex(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FLines.size()) Error(SListIndexError, Index);
}

int32_t TMemoStrings::Count() const {
  Snapshot();
  return static_cast<int32_t>(FLines.size());
}

String TMemoStrings::Get(int32_t Index) const {
  Snapshot();
  CheckIndex(Index);
  return FLines[static_cast<size_t>(Index)];
}

void TMemoStrings::Put(int32_t Index, const String& S) {
  Snapshot();
  CheckIndex(Index);
  FLines[static_cast<size_t>(Index)] = S;
  Changed();
}

void TMemoStrings::Insert(int32_t Index, const String& S) {
  Snapshot();
  if (Index < 0 || static_cast<size_t>(Index) > FLines.size()) Error(SListIndexError, Index);
  FLines.insert(FLines.begin() + Index, S);
  Changed();
}

int32_t TMemoStrings::Add(const String& S) {
  Snapshot();
  FLines.push_back(S);
  Changed();
  return static_cast<int32_t>(FLines.size()) - 1;
}

void TMemoStrings::AddStrings(const TStrings& Strings) {
  BeginUpdate();
  try {
    for (int32_t i = 0; i < Strings.Count(); ++i) Add(Strings.Get(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TMemoStrings::Delete(int32_t Index) {
  Snapshot();
  CheckIndex(Index);
  FLines.erase(FLines.begin() + Index);
  Changed();
}

void TMemoStrings::Clear() {
  FLines.clear();
  FValid = true;
  Changed();
}

String TMemoStrings::Text() const {
  Snapshot();
  String Result;
  size_t Size = 0;
  for (const String& S : FLines) Size += S.size() + 2;
  Result.reserve(Size);
  for (const String& S : FLines) {
    Result += S;
    Result += u"\r\n";
  }
  return Result;
}

void TMemoStrings::SetText(const String& Value) {
  // Split as the platform does: at CR LF, a lone CR or a lone LF.
  FLines.clear();
  size_t Start = 0;
  const size_t N = Value.size();
  size_t i = 0;
  while (i < N) {
    const Char C = Value[i];
    if (C == u'\r' || C == u'\n') {
      FLines.emplace_back(Value, Start, i - Start);
      i += (C == u'\r' && i + 1 < N && Value[i + 1] == u'\n') ? 2 : 1;
      Start = i;
    } else {
      ++i;
    }
  }
  if (Start < N) FLines.emplace_back(Value, Start, N - Start);
  FValid = true;
  Changed();
}

void TMemoStrings::Changed() {
  if (UpdateCount() > 0) {
    FDirty = true;
    return;
  }
  // One text for the whole list: every line followed by a line feed, so that an empty last
  // line survives the round trip through the memo.
  size_t Size = 0;
  for (const String& S : FLines) Size += S.size() + 1;
  QString Text;
  Text.reserve(static_cast<qsizetype>(Size));
  // A line that holds a line end becomes several lines in the memo; only then are the lines
  // read back, so that a long list is not split again after every change.
  bool Breaks = false;
  for (const String& S : FLines) {
    const QStringView Line(S.data(), static_cast<qsizetype>(S.size()));
    Text.append(Line);
    Text.append(u'\n');
    if (!Breaks) Breaks = std::any_of(Line.begin(), Line.end(), BecomesLineEnd);
  }
  FWriting = true;
  try {
    FMemo->setPlainText(Text);
  } catch (...) {
    FWriting = false;
    throw;
  }
  FWriting = false;
  FDirty = false;
  FValid = !Breaks;
}

void TMemoStrings::SetUpdateState(bool Updating) {
  if (Updating) {
    Snapshot();
    FDirty = false;
  } else if (FDirty) {
    Changed();
  }
}

}  // namespace ostrel
