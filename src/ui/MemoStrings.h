#pragma once
// The lines of a memo as a string list. Lines are read from a copy of the text taken once
// per change; between BeginUpdate and EndUpdate changes collect in that copy and the memo's
// text is set once at the end, so its change event fires once.
#include <vector>

#include <QMetaObject>

#include "rtl/Strings.h"
#include "ui/Controls.h"

namespace ostrel {

class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TMemo* Memo);
  ~TMemoStrings() override;

  int32_t Count() const override;
  String Get(int32_t Index) const override;
  void Put(int32_t Index, const String& S) override;
  void Insert(int32_t Index, const String& S) override;
  int32_t Add(const String& S) override;
  void Delete(int32_t Index) override;
  void Clear() override;
  String Text() const override;
  void SetText(const String& Value) override;
  void AddStrings(const TStrings& Strings) override;

  TMemo* Memo() const { return FMemo; }

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  // Lines of the memo's text, exactly as it holds them: split at paragraph ends; a last
  // empty line is no line.
  void Snapshot() const;
  void CheckIndex(int32_t Index) const;
  // Puts the lines into the memo now, or at the end of the update.
  void Changed();

  TMemo* FMemo;
  QMetaObject::Connection FConnection;
  mutable std::vector<String> FLines;
  mutable bool FValid = false;
  bool FDirty = false;        // lines changed during an update
  bool FWriting = false;      // setting the memo's text ourselves
};

}  // namespace ostrel
