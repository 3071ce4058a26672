#include "ui/QtDialogService.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <QVBoxLayout>

#include "rtl/SysUtils.h"
#include "ui/QtString.h"

#ifdef _WIN32
#include <windows.h>
#include <wincred.h>
#include <objbase.h>
#endif

namespace ostrel {

namespace {

TQtDialogService QtService;
TDialogService* CurrentService = &QtService;

}  // namespace

TDialogService& DialogService() { return *CurrentService; }

TDialogService* SetDialogService(TDialogService* Service) {
  TDialogService* Previous = CurrentService;
  CurrentService = Service != nullptr ? Service : &QtService;
  return Previous;
}

bool TQtDialogService::MessageBox(const TMessageRequest& Request) {
  QMessageBox::Icon Icon = QMessageBox::Information;
  switch (Request.Type) {
    case TMsgDlgType::mtWarning: Icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: Icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: Icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: Icon = QMessageBox::Question; break;
  }
  QMessageBox Box(Icon, ToQString(Request.Title), ToQString(Request.Text),
                  Request.YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, Request.Owner);
  if (Request.SystemModal) {
    Box.setWindowModality(Qt::ApplicationModal);
    Box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  const int Answer = Box.exec();
  return Request.YesNo ? Answer == QMessageBox::Yes : true;
}

QString QtNameFilters(const String& Filter) {
  const QStringList Parts = ToQString(Filter).split(QLatin1Char('|'));
  QStringList Filters;
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
    QString Patterns = Parts[i + 1];
    Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The description usually names the patterns already; Qt reads them from the parentheses.
    Filters << (Parts[i].contains(QLatin1Char('(')) ? Parts[i] : Parts[i] + QStringLiteral(" (") + Patterns + u')');
  }
  return Filters.join(QStringLiteral(";;"));
}

bool TQtDialogService::FileDialog(const TFileDialogRequest& Request, String& FileName) {
  QFileDialog Dialog(Request.Owner, ToQString(Request.Title));
  Dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  Dialog.setFileMode(Request.Save ? QFileDialog::AnyFile
                                  : ((Request.Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile));
  Dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Request.Options & ofOverwritePrompt));
  const QString Filters = QtNameFilters(Request.Filter);
  if (!Filters.isEmpty()) {
    Dialog.setNameFilters(Filters.split(QStringLiteral(";;")));
    const QStringList List = Filters.split(QStringLiteral(";;"));
    if (Request.FilterIndex >= 1 && Request.FilterIndex <= List.size())
      Dialog.selectNameFilter(List[Request.FilterIndex - 1]);
  }
  if (!Request.DefaultExt.empty()) {
    QString Suffix = ToQString(Request.DefaultExt);
    if (Suffix.startsWith(u'.')) Suffix.remove(0, 1);
    Dialog.setDefaultSuffix(Suffix);
  }
  if (!Request.FileName.empty()) Dialog.selectFile(ToQString(Request.FileName));
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
  FileName = FromQString(QDir::toNativeSeparators(Dialog.selectedFiles().front()));
  return true;
}

#ifdef _WIN32
namespace {

// The system's credential prompt from credui.dll, loaded at run time.
bool WindowsCredentialPrompt(const TCredentialsRequest& Request, String& UserName, String& Password) {
  const UINT OldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE Library = LoadLibraryW(L"credui.dll");
  SetErrorMode(OldMode);
  if (Library == nullptr) return false;
  struct TUnload {
    HMODULE H;
    ~TUnload() { FreeLibrary(H); }
  } Unload{Library};
  using TPrompt = DWORD(WINAPI*)(PCREDUI_INFOW, DWORD, ULONG*, LPCVOID, ULONG, LPVOID*, ULONG*, BOOL*, DWORD);
  using TUnpack = BOOL(WINAPI*)(DWORD, PVOID, DWORD, LPWSTR, DWORD*, LPWSTR, DWORD*, LPWSTR, DWORD*);
  auto Prompt = reinterpret_cast<TPrompt>(GetProcAddress(Library, "CredUIPromptForWindowsCredentialsW"));
  auto Unpack = reinterpret_cast<TUnpack>(GetProcAddress(Library, "CredUnPackAuthenticationBufferW"));
  if (Prompt == nullptr || Unpack == nullptr) RaiseLastOSError();
  CREDUI_INFOW Info{};
  Info.cbSize = sizeof(Info);
  Info.hwndParent = Request.Owner != nullptr ? reinterpret_cast<HWND>(Request.Owner->window()->winId()) : nullptr;
  Info.pszMessageText = reinterpret_cast<PCWSTR>(Request.Message.c_str());
  Info.pszCaptionText = reinterpret_cast<PCWSTR>(Request.Caption.c_str());
  ULONG Package = 0;
  LPVOID OutBuffer = nullptr;
  ULONG OutSize = 0;
  BOOL Save = FALSE;
  const DWORD Result =
      Prompt(&Info, 0, &Package, nullptr, 0, &OutBuffer, &OutSize, &Save, CREDUIWIN_ENUMERATE_CURRENT_USER);
  if (Result == ERROR_CANCELLED) return false;
  if (Result != 0) throw Exception(u"CredUIPromptForWindowsCredentials failed");
  wchar_t User[256], Domain[256], Secret[256];
  DWORD UserLen = 256, DomainLen = 256, SecretLen = 256;
  const bool Ok = Unpack(CRED_PACK_PROTECTED_CREDENTIALS, OutBuffer, OutSize, User, &UserLen, Domain, &DomainLen,
                         Secret, &SecretLen) != FALSE;
  SecureZeroMemory(OutBuffer, OutSize);
  CoTaskMemFree(OutBuffer);
  if (Ok) {
    UserName.assign(reinterpret_cast<const Char*>(User), wcsnlen(User, 256));
    Password.assign(reinterpret_cast<const Char*>(Secret), wcsnlen(Secret, 256));
  }
  SecureZeroMemory(Secret, sizeof(Secret));
  return Ok;
}

}  // namespace
#endif

bool TQtDialogService::PromptForCredentials(const TCredentialsRequest& Request, String& UserName,
                                            String& Password) {
#ifdef _WIN32
  return WindowsCredentialPrompt(Request, UserName, Password);
#else
  QDialog Dialog(Request.Owner);
  Dialog.setWindowTitle(ToQString(Request.Caption));
  auto* Layout = new QVBoxLayout(&Dialog);
  Layout->addWidget(new QLabel(ToQString(Request.Message), &Dialog));
  auto* Form = new QFormLayout();
  auto* UserEdit = new QLineEdit(&Dialog);
  auto* PasswordEdit = new QLineEdit(&Dialog);
  PasswordEdit->setEchoMode(QLineEdit::Password);
  Form->addRow(QStringLiteral("User name:"), UserEdit);
  Form->addRow(QStringLiteral("Password:"), PasswordEdit);
  Layout->addLayout(Form);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
  QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Layout->addWidget(Buttons);
  const bool Ok = Dialog.exec() == QDialog::Accepted;
  if (Ok) {
    UserName = FromQString(UserEdit->text());
    Password = FromQString(PasswordEdit->text());
  }
  // The password leaves the dialog only through the out parameter.
  PasswordEdit->clear();
  return Ok;
#endif
}

void TQtDialogService::OpenUrl(const String& Url) { QDesktopServices::openUrl(QUrl(ToQString(Url))); }

void TQtDialogService::ShowInFileManager(const String& FileName) {
  const QString Name = ToQString(FileName);
#ifdef _WIN32
  QProcess Explorer;
  Explorer.setProgram(QStringLiteral("explorer.exe"));
  Explorer.setNativeArguments(QStringLiteral("/select,\"") + QDir::toNativeSeparators(Name) + u'"');
  Explorer.startDetached();
#else
  // The desktop's file-manager service selects the file; without one, open its folder.
  const QString Uri = QUrl::fromLocalFile(QFileInfo(Name).absoluteFilePath()).toString();
  const bool Started = QProcess::startDetached(
      QStringLiteral("dbus-send"),
      {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
       QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
       QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + Uri,
       QStringLiteral("string:")});
  if (!Started) OpenFolder(FromQString(QFileInfo(Name).absolutePath()));
#endif
}

void TQtDialogService::OpenFolder(const String& Folder) {
#ifdef _WIN32
  QProcess Explorer;
  Explorer.setProgram(QStringLiteral("explorer.exe"));
  Explorer.setNativeArguments(QStringLiteral("/open,\"") + QDir::toNativeSeparators(ToQString(Folder)) + u'"');
  Explorer.startDetached();
#else
  QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(Folder)));
#endif
}

}  // namespace ostrel
