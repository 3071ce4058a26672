#pragma once
// The dialog service of a real desktop: Qt's message boxes and file dialogs, our credential
// prompt, and the desktop's browser and file manager.
#include <QString>

#include "ui/DialogService.h"

namespace ostrel {

class TQtDialogService : public TDialogService {
 public:
  bool MessageBox(const TMessageRequest& Request) override;
  bool FileDialog(const TFileDialogRequest& Request, String& FileName) override;
  bool PromptForCredentials(const TCredentialsRequest& Request, String& UserName, String& Password) override;
  void OpenUrl(const String& Url) override;
  bool ShowInFileManager(const String& FileName) override;
  bool OpenFolder(const String& Folder) override;
};

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" as Qt's ";;"-separated name filters. The
// pattern "*.*" becomes "*": in Qt it would leave out the files without an extension.
QString QtNameFilters(const String& Filter);

// Overwrites every character with 0, keeping the size; the caller then lets the text go.
// Only the caller's copy is wiped: hold the only reference to the text.
void WipeQString(QString& S);

#ifndef _WIN32
// Asks the desktop's file-manager service on the session bus to show the file selected.
// False without a session bus, without the service, or when it answers with an error.
bool ShowItemsOverDBus(const String& FileName);
#endif

}  // namespace ostrel
