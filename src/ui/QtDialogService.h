#pragma once
// The dialog service of a real desktop: Qt's message boxes and file dialogs, our credential
// prompt, and the desktop's browser and file manager.
#include "ui/DialogService.h"

namespace ostrel {

class TQtDialogService : public TDialogService {
 public:
  bool MessageBox(const TMessageRequest& Request) override;
  bool FileDialog(const TFileDialogRequest& Request, String& FileName) override;
  bool PromptForCredentials(const TCredentialsRequest& Request, String& UserName, String& Password) override;
  void OpenUrl(const String& Url) override;
  void ShowInFileManager(const String& FileName) override;
  void OpenFolder(const String& Folder) override;
};

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" as Qt's ";;"-separated name filters.
QString QtNameFilters(const String& Filter);

}  // namespace ostrel
