#pragma once
// A dialog service for tests: records every box, dialog and shell call and answers them
// from queues, so no real window opens.
#include <deque>
#include <optional>
#include <vector>

#include "ui/DialogService.h"

namespace ostrel::test {

class TRecordingDialogService : public TDialogService {
 public:
  TRecordingDialogService() { FPrevious = SetDialogService(this); }
  ~TRecordingDialogService() override { SetDialogService(FPrevious); }

  bool MessageBox(const TMessageRequest& Request) override {
    Messages.push_back(Request);
    return MessageAnswer;
  }
  bool FileDialog(const TFileDialogRequest& Request, String& FileName) override {
    FileDialogs.push_back(Request);
    if (FileAnswers.empty()) return false;
    std::optional<String> Answer = FileAnswers.front();
    FileAnswers.pop_front();
    if (!Answer) return false;
    FileName = *Answer;
    return true;
  }
  bool PromptForCredentials(const TCredentialsRequest& Request, String& UserName, String& Password) override {
    CredentialPrompts.push_back(Request);
    if (!CredentialsAnswer) return false;
    UserName = CredentialsAnswer->first;
    Password = CredentialsAnswer->second;
    return true;
  }
  void OpenUrl(const String& Url) override { Urls.push_back(Url); }
  bool ShowInFileManager(const String& FileName) override {
    ShownFiles.push_back(FileName);
    return ShellAnswer;
  }
  bool OpenFolder(const String& Folder) override {
    OpenedFolders.push_back(Folder);
    return ShellAnswer;
  }

  // The texts of the boxes shown so far.
  std::vector<String> Texts() const {
    std::vector<String> Result;
    for (const TMessageRequest& M : Messages) Result.push_back(M.Text);
    return Result;
  }

  bool MessageAnswer = true;  // Yes / OK
  std::deque<std::optional<String>> FileAnswers;  // nullopt: Cancel
  std::optional<std::pair<String, String>> CredentialsAnswer;
  bool ShellAnswer = true;  // the desktop showed the file or folder

  std::vector<TMessageRequest> Messages;
  std::vector<TFileDialogRequest> FileDialogs;
  std::vector<TCredentialsRequest> CredentialPrompts;
  std::vector<String> Urls;
  std::vector<String> ShownFiles;
  std::vector<String> OpenedFolders;

 private:
  TDialogService* FPrevious;
};

}  // namespace ostrel::test
