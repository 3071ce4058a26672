#include "forms/VForm.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QUrl>

#include "controls/ListViewEx.h"
#include "rtl/StringList.h"
#include "ui/Guard.h"
#include "ui/MemoStrings.h"
#include "ui/QtPath.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

QStringList LocalFiles(const QMimeData* Data) {
  QStringList Files;
  if (Data == nullptr || !Data->hasUrls()) return Files;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile()) Files << QDir::toNativeSeparators(Url.toLocalFile());
  return Files;
}

bool IsDragOrDrop(const QEvent* Event) {
  const QEvent::Type Type = Event->type();
  return Type == QEvent::DragEnter || Type == QEvent::DragMove || Type == QEvent::Drop;
}

// Turns dropped files away from the controls it watches.
class TFileDropRefusal : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (!IsDragOrDrop(Event)) return false;
    auto* Drag = static_cast<QDropEvent*>(Event);
    if (LocalFiles(Drag->mimeData()).isEmpty()) return false;
    Drag->ignore();
    return true;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Hooks

TWinProcHandler::TWinProcHandler(TControl* AControl, TWinProcHandler* ANextHandler, TCustomWndMethod ACustomWndProc)
    : FControl(AControl), FNextHandler(ANextHandler), FCustomWndProc(std::move(ACustomWndProc)) {
  // The older hook now receives the control's messages through this one.
  if (FNextHandler != nullptr) FNextHandler->Unhook();
  Hook();
}

TWinProcHandler::~TWinProcHandler() {
  Unhook();
  delete FNextHandler;
}

// A scrolling control (memo, list view) receives its mouse and drop messages on its viewport;
// both are the control's messages.
QObject* TWinProcHandler::Viewport() const {
  auto* Area = qobject_cast<QAbstractScrollArea*>(FControl.data());
  return Area != nullptr ? Area->viewport() : nullptr;
}

void TWinProcHandler::Hook() {
  FControl->installEventFilter(this);
  if (QObject* V = Viewport()) V->installEventFilter(this);
}

void TWinProcHandler::Unhook() {
  if (FControl == nullptr) return;
  FControl->removeEventFilter(this);
  if (QObject* V = Viewport()) V->removeEventFilter(this);
}

bool TWinProcHandler::eventFilter(QObject* Watched, QEvent* Event) {
  if (FControl == nullptr || (Watched != FControl && Watched != Viewport())) return false;
  return WndProc(Event);
}

bool TWinProcHandler::WndProc(TMessage* Msg) {
  if (FCustomWndProc && FCustomWndProc(FControl, this, Msg)) return true;
  return InheritedWndProc(Msg);
}

bool TWinProcHandler::InheritedWndProc(TMessage* Msg) {
  // Without an older hook the message goes on to the control's own handling.
  return FNextHandler != nullptr ? FNextHandler->WndProc(Msg) : false;
}

// ---------------------------------------------------------------------------------------
// Window

TVForm::TVForm(QWidget* AOwner) : QWidget(AOwner, Qt::Window) {}

TVForm::~TVForm() {
  // Unhook every control before the controls go.
  for (TWinProcHandler*& Handler : fSubClassedCtrls) {
    delete Handler;
    Handler = nullptr;
  }
  fSubClassedCtrls.clear();
  fDropFileCtrls.clear();
}

void TVForm::DoCreate() {
  // The window's designed content is in place: list views finish their set-up.
  // (The list view classes declare no meta-object of their own, so they are told by dynamic_cast.)
  for (QTreeView* View : findChildren<QTreeView*>())
    if (auto* ListView = dynamic_cast<TListViewEx*>(View)) ListView->Loaded();
  if (OnCreate) OnCreate(this);
}

void TVForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

String TVForm::Caption() const { return FromQString(windowTitle()); }

void TVForm::SetCaption(const String& Value) { setWindowTitle(ToQString(Value)); }

void TVForm::SubClass(TControl* Control, TCustomWndMethod CustomWndProc) {
  for (TWinProcHandler*& Handler : fSubClassedCtrls) {
    if (Handler->Control() == Control) {
      Handler = new TWinProcHandler(Control, Handler, std::move(CustomWndProc));
      return;
    }
  }
  fSubClassedCtrls.push_back(new TWinProcHandler(Control, nullptr, std::move(CustomWndProc)));
}

void TVForm::EnableDroppingFile(TWinControl* Control) {
  if (std::find(fDropFileCtrls.begin(), fDropFileCtrls.end(), Control) != fDropFileCtrls.end()) return;
  fDropFileCtrls.push_back(Control);
  if (isVisible()) HookDropTarget(Control);
}

void TVForm::HookDropTarget(TWinControl* Control) {
  // A window shown again keeps the hooks it has: a second drop hook would handle each drop twice.
  if (!FDropHooked.insert(Control).second) return;
  Control->setAcceptDrops(true);
  // List views and memos take drops on their viewport.
  if (auto* Area = qobject_cast<QAbstractScrollArea*>(Control)) Area->viewport()->setAcceptDrops(true);
  SubClass(Control, [this](TControl* C, TWinProcHandler* H, TMessage* M) {
    try {
      return HandleDropFiles(C, H, M);
    } catch (...) {
      // A drop that failed (a file that does not read) is still finished: it must not reach
      // the control's own text drop.
      HandleGuardedException(std::current_exception());
      return IsDragOrDrop(M);
    }
  });
}

void TVForm::RefuseFileDrops() {
  if (FFileDropsRefused) return;
  FFileDropsRefused = true;
  auto* Refusal = new TFileDropRefusal(this);
  const auto IsDropTarget = [this](const QWidget* W) {
    for (TWinControl* Control : fDropFileCtrls) {
      if (W == Control) return true;
      auto* Area = qobject_cast<QAbstractScrollArea*>(Control);
      if (Area != nullptr && W == Area->viewport()) return true;
    }
    return false;
  };
  for (QWidget* W : findChildren<QWidget*>())
    if (!IsDropTarget(W)) W->installEventFilter(Refusal);
}

void TVForm::SetResizeHandler(TControl* Control, TFormEvent Handler) {
  const bool Hooked = FResizeHandlers.count(Control) != 0;
  FResizeHandlers[Control] = std::move(Handler);
  if (Hooked) return;
  SubClass(Control, [this](TControl* C, TWinProcHandler*, TMessage* M) {
    if (M->type() != QEvent::Resize) return false;
    if (TFormEvent Handler = ResizeHandler(C)) Guarded(Handler)(C);
    return false;
  });
}

TFormEvent TVForm::ResizeHandler(TControl* Control) const {
  const auto Found = FResizeHandlers.find(Control);
  return Found != FResizeHandlers.end() ? Found->second : TFormEvent();
}

void TVForm::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (!Event->spontaneous()) DoShow();
}

void TVForm::DoShow() {
  RefuseFileDrops();
  for (TWinControl* Control : fDropFileCtrls) HookDropTarget(Control);
  if (OnShow) OnShow(this);
}

bool TVForm::HandleDropFiles(TControl* Control, TWinProcHandler*, TMessage* Msg) {
  const QEvent::Type Type = Msg->type();
  if (Type == QEvent::DragEnter || Type == QEvent::DragMove) {
    auto* Drag = static_cast<QDragMoveEvent*>(Msg);
    if (LocalFiles(Drag->mimeData()).isEmpty()) return false;
    Drag->acceptProposedAction();
    return true;
  }
  if (Type != QEvent::Drop) return false;
  auto* Drop = static_cast<QDropEvent*>(Msg);
  const QStringList Files = LocalFiles(Drop->mimeData());
  if (Files.isEmpty()) return false;
  TStringList MemoFiles;
  auto* ListView = dynamic_cast<TCustomListView*>(Control);
  auto* Edit = qobject_cast<TEdit*>(Control);
  auto* Memo = qobject_cast<TMemo*>(Control);
  for (const QString& File : Files) {
    if (ListView != nullptr) DoDropFileItem(ListView, FromQPath(File));
    else if (Edit != nullptr) DoDropFile(Edit, FromQPath(File));
    else if (Memo != nullptr) MemoFiles.Add(FromQPath(File));
  }
  if (Memo != nullptr) DoDropFiles(Memo, &MemoFiles);
  if (ListView == nullptr && Edit == nullptr && Memo == nullptr) {
    if (!OnDropFileOn) return false;
    OnDropFileOn(Control, FromQPath(Files.front()));
  }
  Drop->acceptProposedAction();
  // Finished here: the control's own drop handling would insert the names as text again.
  return true;
}

void TVForm::DoDropFileItem(TCustomListView* ListView, const String& AFileName) {
  bool AHandled = false;
  if (OnDropFileItem) OnDropFileItem(ListView, AFileName, AHandled);
  if (AHandled || ListView->OwnerData()) return;
  TListItem* Item = ListView->AddItem();
  Item->SetCaption(AFileName);
  DoFileItemDropped(ListView, AFileName, Item);
}

void TVForm::DoDropFile(TEdit* Edit, const String& AFileName) {
  bool AHandled = false;
  if (OnDropFile) OnDropFile(Edit, AFileName, AHandled);
  if (AHandled) return;
  Edit->setText(ToQString(AFileName));
  DoFileDropped(Edit, AFileName);
}

void TVForm::DoDropFiles(TMemo* Memo, TStrings* Files) {
  bool AHandled = false;
  if (OnDropFiles) OnDropFiles(Memo, Files, AHandled);
  if (AHandled) return;
  TMemoStrings Lines(Memo);
  Lines.AddStrings(*Files);
  DoFilesDropped(Memo, Files);
}

void TVForm::DoFileItemDropped(TCustomListView* ListView, const String& AFileName, TListItem* ListItem) {
  if (OnFileItemDropped) OnFileItemDropped(ListView, AFileName, ListItem);
}

void TVForm::DoFileDropped(TEdit* Edit, const String& AFileName) {
  if (OnFileDropped) OnFileDropped(Edit, AFileName);
}

void TVForm::DoFilesDropped(TMemo* Memo, TStrings* Files) {
  if (OnFilesDropped) OnFilesDropped(Memo, Files);
}

}  // namespace ostrel
