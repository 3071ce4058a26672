#include "ui/QtDialogService.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/SysUtils.h"
#include "ui/QtPath.h"
#include "ui/QtString.h"

#ifndef _WIN32
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#ifdef _WIN32
#include <QProcess>
#include "rtl/WindowsApi.h"

#include <objbase.h>
#include <wincred.h>
#endif

namespace ostrel {

namespace {

TQtDialogService QtService;
TDialogService* CurrentService = &QtService;

}  // namespace

TDialogService& DialogService() { return *CurrentService; }

// Returns the service that was current, so a caller can put it back later; null selects the
// built-in Qt service. The pointer is only borrowed, so a service must outlive its time as the
// current one.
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
  // A file name's bytes that are not UTF-8 show as \xHH.
  QMessageBox Box(Icon, ToQString(Request.Title), ToQString(DisplayName(Request.Text)),
                  Request.YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, Request.Owner);
  if (Request.YesNo && Request.DefaultNo) Box.setDefaultButton(QMessageBox::No);
  if (Request.SystemModal) {
    Box.setWindowModality(Qt::ApplicationModal);
    Box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  const int Answer = Box.exec();
  return Request.YesNo ? Answer == QMessageBox::Yes : true;
}

// Turns a filter of description and pattern pairs separated by bars into Qt's form.
// "Text|*.txt;*.log|All files (*.*)|*.*" becomes "Text (*.txt *.log);;All files (*)". A last
// description without a pattern is dropped.
QString QtNameFilters(const String& Filter) {
  const QStringList Parts = ToQString(Filter).split(QLatin1Char('|'));
  QStringList Filters;
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
    QString Patterns = Parts[i + 1];
    Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The description usually names the patterns already; Qt reads them from the parentheses.
    QString Description = Parts[i];
    // As a glob, *.* matches only names with a dot, so it is replaced by a plain *. The expression
    // takes it only as a whole pattern. The lookahead does not consume the separator behind it, so
    // that can still introduce the next pattern.
    const QRegularExpression AllFiles(QStringLiteral("(^|[ (;])\\*\\.\\*(?=$|[ );])"));
    Patterns.replace(AllFiles, QStringLiteral("\\1*"));
    Description.replace(AllFiles, QStringLiteral("\\1*"));
    if (!Description.contains(QLatin1Char('('))) Description += QStringLiteral(" (") + Patterns + u')';
    Filters << Description;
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
  if (!Request.FileName.empty()) Dialog.selectFile(ToQPath(Request.FileName));
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
  FileName = FromQPath(QDir::toNativeSeparators(Dialog.selectedFiles().front()));
  return true;
}

#ifdef _WIN32
namespace {

// The system's credential prompt from credui.dll, loaded at run time.
bool WindowsCredentialPrompt(const TCredentialsRequest& Request, String& UserName, String& Password) {
  // The error mode belongs to the whole process, so it is changed only around the load and put
  // back at once.
  const UINT OldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE Library = LoadLibraryW(L"credui.dll");
  SetErrorMode(OldMode);
  if (Library == nullptr) return false;
  // Unloads the library on every way out from here, including the exceptions below. The two
  // function pointers must not be used after that.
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
  // The prompt needs a top-level window as its parent, so the handle comes from the owner's window
  // and not from the owner itself.
  Info.hwndParent = Request.Owner != nullptr ? reinterpret_cast<HWND>(Request.Owner->window()->winId()) : nullptr;
  Info.pszMessageText = reinterpret_cast<PCWSTR>(Request.Message.c_str());
  Info.pszCaptionText = reinterpret_cast<PCWSTR>(Request.Caption.c_str());
  ULONG Package = 0;
  LPVOID OutBuffer = nullptr;
  ULONG OutSize = 0;
  BOOL Save = FALSE;
  const DWORD Result =
      Prompt(&Info, 0, &Package, nullptr, 0, &OutBuffer, &OutSize, &Save, CREDUIWIN_ENUMERATE_CURRENT_USER);
  // Cancelling leaves both out parameters untouched, as does a failed unpacking further down.
  if (Result == ERROR_CANCELLED) return false;
  if (Result != 0) throw Exception(u"CredUIPromptForWindowsCredentials failed");
  wchar_t User[256], Domain[256], Secret[256];
  // The lengths go in as the capacity of each buffer in characters; a value that does not fit
  // makes the unpacking fail.
  DWORD UserLen = 256, DomainLen = 256, SecretLen = 256;
  const bool Ok = Unpack(CRED_PACK_PROTECTED_CREDENTIALS, OutBuffer, OutSize, User, &UserLen, Domain, &DomainLen,
                         Secret, &SecretLen) != FALSE;
  // The packed buffer still holds the credentials, so it is wiped after unpacking and before it is
  // freed. SecureZeroMemory is used because a compiler may drop an ordinary fill of memory that is
  // not read again.
  SecureZeroMemory(OutBuffer, OutSize);
  CoTaskMemFree(OutBuffer);
  if (Ok) {
    UserName.assign(reinterpret_cast<const Char*>(User), wcsnlen(User, 256));
    Password.assign(reinterpret_cast<const Char*>(Secret), wcsnlen(Secret, 256));
  }
  // Runs whether or not the unpacking worked, and only after the password has been copied out.
  SecureZeroMemory(Secret, sizeof(Secret));
  return Ok;
}

}  // namespace
#endif

void WipeQString(QString& S) {
  if (S.isEmpty()) return;
  // data() copies only when the text is shared: a copy elsewhere keeps its characters.
  volatile char16_t* P = reinterpret_cast<volatile char16_t*>(S.data());
  // The writes go through a volatile pointer so that the compiler cannot leave them out. The
  // string keeps its length and then holds only zero characters.
  for (qsizetype i = 0; i < S.size(); ++i) P[i] = 0;
}

bool TQtDialogService::PromptForCredentials(const TCredentialsRequest& Request, String& UserName,
                                            String& Password) {
#ifdef _WIN32
  return WindowsCredentialPrompt(Request, UserName, Password);
#else
  QDialog Dialog(Request.Owner);
  Dialog.setWindowTitle(ToQString(Request.Caption));
  auto* Layout = new QVBoxLayout(&Dialog);
  Layout->addWidget(new QLabel(ToQString(Request.Message), &Dialog));
  // The form layout starts without a parent; addLayout below hands it to the dialog's layout,
  // which then owns it.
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
  // The dialog lives on the stack, so its edits can still be read after exec returns.
  const bool Ok = Dialog.exec() == QDialog::Accepted;
  // The password leaves the dialog only through the out parameter. The edit lets go of its
  // text first, so that ours is the only reference and is overwritten where it lies.
  QString Typed = PasswordEdit->text();
  PasswordEdit->setText(QString());
  if (Ok) {
    UserName = FromQString(UserEdit->text());
    Password = FromQString(Typed);
  }
  // The typed text is wiped after a cancel too, and only once the out parameter has been filled
  // from it.
  WipeQString(Typed);
  Typed.clear();
  return Ok;
#endif
}

void TQtDialogService::OpenUrl(const String& Url) { QDesktopServices::openUrl(QUrl(ToQString(Url))); }

#ifdef _WIN32
namespace {

// Passes the parameters word for word, because QProcess would otherwise apply its own quoting,
// while here the quotes must follow the comma, as in /select,"C:\a b.txt". True means that
// Explorer was started, not that it found the path.
bool StartExplorer(const QString& Parameters) {
  QProcess Explorer;
  Explorer.setProgram(QStringLiteral("explorer.exe"));
  Explorer.setNativeArguments(Parameters);
  return Explorer.startDetached();
}

}  // namespace

bool TQtDialogService::ShowInFileManager(const String& FileName) {
  return StartExplorer(QStringLiteral("/select,\"") + QDir::toNativeSeparators(ToQString(FileName)) + u'"');
}

bool TQtDialogService::OpenFolder(const String& Folder) {
  return StartExplorer(QStringLiteral("/open,\"") + QDir::toNativeSeparators(ToQString(Folder)) + u'"');
}
#else
namespace {

// Long enough for the service to be started on demand; the window waits for the answer.
constexpr int ShowItemsTimeoutMs = 10000;

}  // namespace

bool ShowItemsOverDBus(const String& FileName) {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected()) return false;
  QDBusMessage Call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  const QString Uri = ToFileUrl(FileName).toString(QUrl::FullyEncoded);
  // The items are a list of URIs and the second argument a startup notification id.
  Call << QStringList{Uri} << QString();
  return Bus.call(Call, QDBus::Block, ShowItemsTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool TQtDialogService::ShowInFileManager(const String& FileName) {
  if (ShowItemsOverDBus(FileName)) return true;
  return OpenFolder(ExtractFileDir(ExpandFileName(FileName)));
}

bool TQtDialogService::OpenFolder(const String& Folder) {
  return QDesktopServices::openUrl(ToFileUrl(Folder));
}
#endif

namespace {

// The warning goes through the current service, so a replacement set by SetDialogService receives
// it too. Its title is that of the owner's top-level window, or the application's display name
// without an owner.
void WarnShell(QWidget* Owner, const String& Text) {
  TMessageRequest Request;
  Request.Owner = Owner;
  Request.Text = Text;
  Request.Title = Owner != nullptr ? FromQString(Owner->window()->windowTitle())
                                   : FromQString(QGuiApplication::applicationDisplayName());
  Request.Type = TMsgDlgType::mtWarning;
  DialogService().MessageBox(Request);
}

}  // namespace

// The warning appears only when the service returns false; outside Windows the Qt service does so
// after both the bus call and the folder fallback have failed.
void ShowInFileManagerOrWarn(QWidget* Owner, const String& FileName) {
  if (DialogService().ShowInFileManager(FileName)) return;
  WarnShell(Owner, Format(u"Cannot show \"%s\": no file manager answered and its folder could not be opened.",
                          FileName));
}

void OpenFolderOrWarn(QWidget* Owner, const String& Folder) {
  if (DialogService().OpenFolder(Folder)) return;
  WarnShell(Owner, Format(u"Cannot open the folder \"%s\": the desktop has no program that opens folders.", Folder));
}

}  // namespace ostrel
