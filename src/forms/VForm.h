#pragma once
// The window base class: control hooks, file dropping onto registered controls, message
// boxes and input checks, and small class-level helpers.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"
#include "ui/Controls.h"
#include "ui/DialogService.h"
#include "ui/ListView.h"

class QEvent;

namespace ostrel {

using TCustomListView = TListView;
// A control's message: every event passes through the control's hooks before its own handling.
using TMessage = QEvent;

class TWinProcHandler;
// True means the message is finished.
using TCustomWndMethod = std::function<bool(TControl* Control, TWinProcHandler* Handler, TMessage* Message)>;

// One hook on one control. Only the newest hook of a control is installed; it leads to the
// older ones, so the newest sees a message first and the oldest hands it to the control.
class TWinProcHandler : public QObject {
 public:
  TWinProcHandler(TControl* AControl, TWinProcHandler* ANextHandler, TCustomWndMethod ACustomWndProc);
  // Takes the hook off the control and frees the older ones.
  ~TWinProcHandler() override;

  virtual bool WndProc(TMessage* Msg);
  virtual bool InheritedWndProc(TMessage* Msg);

  TControl* Control() const { return FControl; }
  TWinProcHandler* NextHandler() const { return FNextHandler; }
  const TCustomWndMethod& CustomWndProc() const { return FCustomWndProc; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QObject* Viewport() const;
  void Hook();
  void Unhook();

  QPointer<TControl> FControl;
  TWinProcHandler* FNextHandler;  // owned
  TCustomWndMethod FCustomWndProc;
};

using TDropFileItemEvent = std::function<void(TCustomListView* ListView, const String& AFileName, bool& AHandled)>;
using TDropFileEvent = std::function<void(TEdit* Edit, const String& AFileName, bool& AHandled)>;
using TDropFilesEvent = std::function<void(TMemo* Memo, TStrings* Files, bool& AHandled)>;
// Files dropped on a control that is neither an edit, a memo nor a list view (a tree of items,
// a page's views): the first of them.
using TDropFileOnEvent = std::function<void(TWinControl* Control, const String& AFileName)>;
using TFileItemDroppedEvent =
    std::function<void(TCustomListView* ListView, const String& AFileName, TListItem* ListItem)>;
using TFileDroppedEvent = std::function<void(TEdit* Edit, const String& AFileName)>;
using TFilesDroppedEvent = std::function<void(TMemo* Memo, TStrings* Files)>;
using TFormEvent = std::function<void(QObject* Sender)>;

class TVForm : public QWidget {
 public:
  explicit TVForm(QWidget* AOwner = nullptr);
  ~TVForm() override;

  // Two-phase life: the application runs DoCreate after construction and DoDestroy
  // before deleting the window.
  virtual void DoCreate();
  virtual void DoDestroy();

  String Caption() const;
  void SetCaption(const String& Value);

  // Hooks
  void SubClass(TControl* Control, TCustomWndMethod CustomWndProc);
  // Drop targets: edits, memos and list views; any other control hands the first file to OnDropFileOn.
  void EnableDroppingFile(TWinControl* Control);
  virtual bool HandleDropFiles(TControl* Control, TWinProcHandler* Handler, TMessage* Msg);

  // A control's resize handler runs, with the control as sender, whenever the control is
  // resized; an empty handler removes it.
  void SetResizeHandler(TControl* Control, TFormEvent Handler);
  TFormEvent ResizeHandler(TControl* Control) const;

  // Events
  TFormEvent OnCreate;
  TFormEvent OnShow;
  TFormEvent OnDestroy;
  TDropFileItemEvent OnDropFileItem;
  TDropFileEvent OnDropFile;
  TDropFilesEvent OnDropFiles;
  TDropFileOnEvent OnDropFileOn;
  TFileItemDroppedEvent OnFileItemDropped;
  TFileDroppedEvent OnFileDropped;
  TFilesDroppedEvent OnFilesDropped;

  // Message boxes (the title is the window's caption when none is given)
  bool Confirm(const String& AQuery);
  bool Confirm(const String& AQueryFormat, const std::vector<FormatArg>& AQueryArgs);
  bool Confirm(const String& ATitle, const String& AQuery);
  bool Confirm(const String& ATitle, const String& AQueryFormat, const std::vector<FormatArg>& AQueryArgs);
  // As Confirm, with No as the default answer: for a question whose Yes destroys something.
  bool ConfirmDefaultNo(const String& AQuery);
  void ErrorMessage(const String& AMsg);
  void ErrorMessage(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  void ErrorMessage(const String& ATitle, const String& AMsg);
  void ErrorMessage(const String& ATitle, const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  void Information(const String& AMsg);
  void Information(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  void Information(const String& ATitle, const String& AMsg);
  void Information(const String& ATitle, const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  void Warning(const String& AMsg);
  void Warning(const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  void Warning(const String& ATitle, const String& AMsg);
  void Warning(const String& ATitle, const String& AMsgFormat, const std::vector<FormatArg>& AMsgArgs);
  bool SysConfirm(const String& ATitle, const String& AQuery);
  void SysErrorMessage(const String& ATitle, const String& AMsg);
  void SysInformation(const String& ATitle, const String& AMsg);
  void SysWarning(const String& ATitle, const String& AMsg);

  // Input checks: a failing value shows a warning and answers false.
  void WarnPleaseEnter(const String& AEnterValues);
  void WarnPleaseEnter(const String& ATitle, const String& AEnterValues);
  bool CheckIf(bool AExpression, const String& AName);
  bool CheckNotEmpty(const String& AValue, const String& AName);
  bool CheckFileExists(const String& AFileName, const String& ATitle);
  bool CheckExpr(bool AExpr, const String& AWarning);
  bool CheckStrToInt(const String& AValue, const String& AName);
  bool CheckStrToInt(const String& AValue, const String& AName, int32_t AMin);
  bool CheckStrToInt(const String& AValue, const String& AName, int32_t AMin, int32_t AMax);
  bool CheckListNotEmpty(TStrings* List, const String& AName, bool ANotEmptyLines);
  // Asks for the user's login and password and checks them with the system, once per process.
  bool CheckUserCredentials(const String& ACaption);

  // Class-level helpers
  static void ExploreToFile(const String& FileName);
  static String BuildFilePath(const String& ADir, const String& AFileName);
  static void EnableControls(bool EnableValue, std::initializer_list<TControl*> Controls);
  static void ShowControls(bool ShowValue, std::initializer_list<TControl*> Controls);
  // Line up a control with its caption label and a button beside it (each may be nil but
  // AControl and ALabel), with small vertical corrections on 96 and 120 pixels-per-inch screens.
  static void SetControlWidth(TControl* AControl, TControl* ALabel, TControl* AButton = nullptr);
  static void SetControlPos(TControl* AControl, TControl* ALabel, TControl* AButton = nullptr);
  static void SetControlPos(TControl* AControl, TControl* ALabel, int32_t AOffs, TControl* AButton);
  // The resolution the layout helpers correct for: the primary screen's, unless set (0 = the screen's).
  static int32_t ScreenPixelsPerInch();
  static void SetScreenPixelsPerInch(int32_t Value);
  static bool SetComboText(TComboBox* ComboBox, const String& Text);
  static bool SetComboIndex(TComboBox* ComboBox, int32_t Index);
  static String FormatCopyright(int32_t StartYear);
  static String FormatCopyright(int32_t StartYear, const String& CompanyName);
  static String FormatEdition();
  static String FormatAppTitleVersion(const String& AppTitle, const String& AppVersion, bool No64DebugInfo);

  // List views: rows kept as name=value entries, items, checks and selection.
  static String EncodeValue(const String& AValue);
  static String DecodeValue(const String& AValue);
  void SaveListView(TListView* ListView, TStringList* lst, const String& AName);
  void LoadListView(TListView* ListView, TStringList* lst, const String& AName);
  static TListItem* AddListItem(TListView* ListView, const std::vector<String>& AValues);
  static void UpdateSelected(TListView* ListView, const std::vector<String>& AValues);
  static int32_t FindListItem(TListView* ListView, const String& ACaption, bool Insensitive);
  bool DeleteSelected(TListView* ListView, const String& AConfirmTitle);
  static void FillCheckedListView(TListView* ListView, TStringList* ACheckedItems, TStringList* AAllItems);
  static void GetAllListItems(TListView* ListView, TStringList* AAllItems);
  static void GetCheckedListItems(TListView* ListView, TStringList* ACheckedItems);
  static void DeleteAllListItems(TListView* ListView);
  static void DeleteCheckedListItems(TListView* ListView);
  static void CheckAllListItems(TListView* ListView);
  static void UnCheckAllListItems(TListView* ListView);
  static void SelectAllListItems(TListView* ListView);
  static void UnSelectAllListItems(TListView* ListView);
  static int32_t CheckedCount(TListView* ListView);
  static int32_t CheckedCount(TCheckListBox* ListBox);
  bool CheckListItemNotExists(TListView* ListView, int32_t ItemIndex, const String& ACaption, bool Insensitive,
                              const String& AName);
  bool CheckListItemsChecked(TListView* ListView, const String& AWarning);
  void ListViewSelectItem(TListView* ListView, int32_t& SelectedItemIndex, TListItem* Item, bool Selected);
  void ListViewChange(QObject* Sender, TListItem* Item, int32_t Change);

 protected:
  virtual void DoShow();
  virtual void DoDropFileItem(TCustomListView* ListView, const String& AFileName);
  virtual void DoDropFile(TEdit* Edit, const String& AFileName);
  virtual void DoDropFiles(TMemo* Memo, TStrings* Files);
  virtual void DoFileItemDropped(TCustomListView* ListView, const String& AFileName, TListItem* ListItem);
  virtual void DoFileDropped(TEdit* Edit, const String& AFileName);
  virtual void DoFilesDropped(TMemo* Memo, TStrings* Files);

  void showEvent(QShowEvent* Event) override;

  bool ShowBox(const String& Title, const String& Text, TMsgDlgType Type, bool YesNo, bool SystemModal,
               bool DefaultNo = false);

  std::vector<TWinProcHandler*> fSubClassedCtrls;  // owned: the newest hook per control
  std::vector<TWinControl*> fDropFileCtrls;        // registration order; not owned

 private:
  void HookDropTarget(TWinControl* Control);
  // Every control but the drop targets refuses dropped files: Qt's editors would otherwise
  // take the files' URLs as text.
  void RefuseFileDrops();
  std::set<TWinControl*> FDropHooked;  // carries the drop hook already
  std::map<TControl*, TFormEvent> FResizeHandlers;
  bool FFileDropsRefused = false;
};

// True after the first successful CheckUserCredentials of the process.
bool CredentialsVerified();

}  // namespace ostrel
