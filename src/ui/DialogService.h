#pragma once
// Message boxes, file dialogs, the credential prompt and shell calls go through one
// replaceable service, so that tests answer them and record what was asked.
#include <cstdint>

#include <QWidget>

#include "rtl/Types.h"

namespace ostrel {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

struct TMessageRequest {
  QWidget* Owner = nullptr;
  String Text;
  String Title;
  TMsgDlgType Type = TMsgDlgType::mtInformation;
  bool YesNo = false;        // Yes and No buttons, else a single OK
  bool SystemModal = false;  // stays on top of every window of the desktop
  bool DefaultNo = false;    // Yes and No with No as the default: a stray Enter answers No
};

// File dialog options.
constexpr uint32_t ofHideReadOnly = 0x1;
constexpr uint32_t ofFileMustExist = 0x2;
constexpr uint32_t ofOverwritePrompt = 0x4;
constexpr uint32_t ofEnableSizing = 0x8;

struct TFileDialogRequest {
  QWidget* Owner = nullptr;
  bool Save = false;
  String Title;
  String FileName;    // the name proposed
  String Filter;      // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
  String DefaultExt;  // ".txt" or "txt"; added when the chosen name has no extension
  int32_t FilterIndex = 1;
  uint32_t Options = 0;
};

struct TCredentialsRequest {
  QWidget* Owner = nullptr;
  String Caption;
  String Message;
};

class TDialogService {
 public:
  virtual ~TDialogService() = default;
  // True when the user answers Yes (question) or OK.
  virtual bool MessageBox(const TMessageRequest& Request) = 0;
  // True with the chosen name on OK; false on Cancel.
  virtual bool FileDialog(const TFileDialogRequest& Request, String& FileName) = 0;
  // The user name and password typed; false when the prompt was cancelled.
  virtual bool PromptForCredentials(const TCredentialsRequest& Request, String& UserName, String& Password) = 0;
  // Opens a web address in the desktop's browser; shell errors are not reported.
  virtual void OpenUrl(const String& Url) = 0;
  // Shows the file in the desktop's file manager, selected, or else opens its folder.
  // False when the desktop could do neither.
  virtual bool ShowInFileManager(const String& FileName) = 0;
  // Opens a folder in the desktop's file manager; false when the desktop could not.
  virtual bool OpenFolder(const String& Folder) = 0;
};

// The service in force: the Qt one unless a test put its own in place.
TDialogService& DialogService();
// Puts Service in force (not owned); nil restores the Qt one. Answers the previous one.
TDialogService* SetDialogService(TDialogService* Service);

// The shell calls of the service in force; when the desktop cannot do what was asked, a
// warning box owned by Owner (may be nil) says so.
void ShowInFileManagerOrWarn(QWidget* Owner, const String& FileName);
void OpenFolderOrWarn(QWidget* Owner, const String& Folder);

}  // namespace ostrel
