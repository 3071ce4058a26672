#pragma once
// Open and save dialogs as components of a window: the settings are kept between runs,
// Execute asks the dialog service.
#include <cstdint>

#include <QObject>
#include <QWidget>

#include "rtl/Types.h"
#include "ui/DialogService.h"

namespace ostrel {

class TFileDialogBase : public QObject {
 public:
  TFileDialogBase(QWidget* Owner, bool Save) : QObject(Owner), FOwner(Owner), FSave(Save) {}

  const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  const String& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  int32_t FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int32_t Value) { FFilterIndex = Value; }
  uint32_t Options() const { return FOptions; }
  void SetOptions(uint32_t Value) { FOptions = Value; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }

  // True when the user chose a file; FileName then holds it. Cancel changes nothing.
  bool Execute();

 private:
  QWidget* FOwner;
  bool FSave;
  String FFileName;
  String FFilter;
  String FDefaultExt;
  String FTitle;
  int32_t FFilterIndex = 1;
  uint32_t FOptions = 0;
};

class TOpenDialog : public TFileDialogBase {
 public:
  explicit TOpenDialog(QWidget* Owner) : TFileDialogBase(Owner, false) {}
};

class TSaveDialog : public TFileDialogBase {
 public:
  explicit TSaveDialog(QWidget* Owner) : TFileDialogBase(Owner, true) {}
};

}  // namespace ostrel
