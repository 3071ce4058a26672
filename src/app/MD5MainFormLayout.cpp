// The main window's controls as designed: positions, sizes, captions, items and anchors;
// their keyboard order and accelerators.
#include <iterator>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShortcut>

#include "app/MD5MainFormUnit.h"
#include "app/engine/HashLineComposer.h"
#include "ui/Anchors.h"
#include "ui/Events.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

const char16_t* const STextFilesFilter = u"Text files (*.txt)|*.txt|All files (*.*)|*.*";

template <typename T>
T* Make(QWidget* Parent, const char* Name) {
  auto* W = new T(Parent);
  W->setObjectName(QString::fromLatin1(Name));
  return W;
}

// Text boxes, combo boxes, check boxes and labels take the height their font needs.
void Place(QWidget* W, int Left, int Top, int Width = -1, int Height = -1) {
  const QSize Hint = W->sizeHint();
  W->setGeometry(Left, Top, Width >= 0 ? Width : Hint.width(), Height >= 0 ? Height : Hint.height());
}

TLabel* MakeLabel(QWidget* Parent, const char* Name, const char16_t* Caption, int Left, int Top) {
  auto* L = Make<TLabel>(Parent, Name);
  L->setText(ToQString(Caption));
  Place(L, Left, Top);
  return L;
}

TButton* MakeButton(QWidget* Parent, const char* Name, const char16_t* Caption, int Left, int Top, int Width,
                    int Height) {
  auto* B = Make<TButton>(Parent, Name);
  B->setText(ToQString(Caption));
  // Enter presses a focused button, as Space does (Qt does so by default only in dialogs).
  B->setAutoDefault(true);
  Place(B, Left, Top, Width, Height);
  return B;
}

TEdit* MakeEdit(QWidget* Parent, const char* Name, const char16_t* Text, int Left, int Top, int Width) {
  auto* E = Make<TEdit>(Parent, Name);
  // Qt's default of 32,767 characters would cut a longer salt without a word.
  E->setMaxLength(MaxSaltLength);
  E->setText(ToQString(Text));
  Place(E, Left, Top, Width);
  return E;
}

TComboBox* MakeCombo(QWidget* Parent, const char* Name, std::initializer_list<const char16_t*> Items, int Left,
                     int Top, int Width) {
  auto* C = Make<TComboBox>(Parent, Name);
  C->setEditable(false);
  for (const char16_t* Item : Items) C->addItem(ToQString(Item));
  C->setCurrentIndex(0);
  Place(C, Left, Top, Width);
  return C;
}

template <typename T>
T* MakeCheck(QWidget* Parent, const char* Name, const char16_t* Caption, int Left, int Top) {
  auto* C = Make<T>(Parent, Name);
  C->setText(ToQString(Caption));
  Place(C, Left, Top);
  return C;
}

TMemo* MakeMemo(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  auto* M = Make<TMemo>(Parent, Name);
  M->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the next control; a tab character would become part of a hashed line.
  M->setTabChangesFocus(true);
  M->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Place(M, Left, Top, Width, Height);
  return M;
}

// A page's client area at design time: the page control less its frame and tabs. Anchors
// inside the page measure from it.
TTabSheet* MakePage(TPageControl* Pages, const char* Name, const char16_t* Caption) {
  auto* Page = new TTabSheet();
  Page->setObjectName(QString::fromLatin1(Name));
  Pages->addTab(Page, ToQString(Caption));
  Page->resize(Pages->width() - 8, Pages->height() - 28);
  return Page;
}

}  // namespace

void TMD5MainForm::CreateControls() {
  setObjectName(QStringLiteral("MD5MainForm"));
  SetCaption(SAppTitle);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  resize(945, 550);

  // Left column: the source.
  SourcePageControl = Make<TPageControl>(this, "SourcePageControl");
  Place(SourcePageControl, 14, 22, 212, 508);
  SrcListTabSheet = MakePage(SourcePageControl, "SrcListTabSheet", u"List");
  SourceListLabel = MakeLabel(SrcListTabSheet, "SourceListLabel", u"List of strings (0):", 8, 11);
  SourceMemo = MakeMemo(SrcListTabSheet, "SourceMemo", 8, 30, 185, 404);
  Button5 = MakeButton(SrcListTabSheet, "Button5", u"&Load from file...", 8, 440, 105, 32);
  Button6 = MakeButton(SrcListTabSheet, "Button6", u"Cl&ear", 119, 440, 74, 32);
  SrcFileTabSheet = MakePage(SourcePageControl, "SrcFileTabSheet", u"File");
  Label7 = MakeLabel(SrcFileTabSheet, "Label7", u"S&tring list file:", 8, 11);
  SourceFileEdit = MakeEdit(SrcFileTabSheet, "SourceFileEdit", u"", 8, 30, 185);
  SourceBrowseButton = MakeButton(SrcFileTabSheet, "SourceBrowseButton", u"&Browse...", 8, 57, 75, 32);
  SourceExploreButton = MakeButton(SrcFileTabSheet, "SourceExploreButton", u"E&xplore to file", 89, 57, 96, 32);

  // Middle column: the options.
  Label8 = MakeLabel(this, "Label8", u"HASH T&ype:", 248, 25);
  ComboBox3 = MakeCombo(this, "ComboBox3", {u"MD5", u"SHA1", u"SHA-256", u"SHA-384", u"SHA-512"}, 312, 22, 109);
  ComboBox1 = MakeCombo(this, "ComboBox1",
                        {u"Don't use Salt", u"HASH(String + Salt)", u"HASH(Salt + String)",
                         u"Salt + HASH(String + Salt)", u"Salt + HASH(Salt + String)", u"HASH(String + Salt) + Salt",
                         u"HASH(Salt + String) + Salt"},
                        276, 54, 145);
  RadioButton1 = MakeCheck<TRadioButton>(this, "RadioButton1", u"Static Salt", 248, 86);
  RadioButton1->setChecked(true);
  Edit1 = MakeEdit(this, "Edit1", u"", 248, 108, 210);
  Button7 = MakeButton(this, "Button7", u"Generate &Salt", 360, 135, 98, 29);
  RadioButton2 = MakeCheck<TRadioButton>(this, "RadioButton2", u"Random Salt", 248, 147);
  Label5 = MakeLabel(this, "Label5", u"Salt Length:", 360, 178);
  Edit2 = MakeEdit(this, "Edit2", u"32", 424, 175, 24);
  CheckBox1 = MakeCheck<TCheckBox>(this, "CheckBox1", u"Lower case &HASH", 292, 206);
  CheckBox2 = MakeCheck<TCheckBox>(this, "CheckBox2", u"&Out source string", 292, 237);
  Label4 = MakeLabel(this, "Label4", u"&Delimiter:", 312, 263);
  Edit3 = MakeEdit(this, "Edit3", u",", 363, 260, 24);
  CheckBox3 = MakeCheck<TCheckBox>(this, "CheckBox3", u"&Append", 292, 296);
  Button1 = MakeButton(this, "Button1", u"&Generate >>", 292, 327, 113, 32);
  Label15 = MakeLabel(this, "Label15", u"Larkmoor Software", 267, 417);
  Label15->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  Label15->setStyleSheet(QStringLiteral("color: blue;"));
  Label15->setCursor(Qt::PointingHandCursor);
  Label15->setAlignment(Qt::AlignCenter);
  Place(Label15, 267, 417, 163, 22);
  Label3 = MakeLabel(this, "Label3", u"32-Bit Edition", 267, 445);
  Label3->setAlignment(Qt::AlignCenter);
  Place(Label3, 267, 445, 163);
  Label14 = MakeLabel(this, "Label14", u"", 267, 463);
  Label14->setAlignment(Qt::AlignCenter);
  Place(Label14, 267, 463, 163);
  Button4 = MakeButton(this, "Button4", u"&Close", 292, 487, 113, 32);

  // Right column: the result.
  ResultPageControl = Make<TPageControl>(this, "ResultPageControl");
  Place(ResultPageControl, 480, 22, 449, 508);
  OutListTabSheet = MakePage(ResultPageControl, "OutListTabSheet", u"List");
  ResultListLabel = MakeLabel(OutListTabSheet, "ResultListLabel", u"List of HASH (0):", 8, 11);
  ResultMemo = MakeMemo(OutListTabSheet, "ResultMemo", 8, 30, 421, 404);
  Button3 = MakeButton(OutListTabSheet, "Button3", u"Sa&ve to file...", 8, 440, 105, 32);
  Label18 = MakeLabel(OutListTabSheet, "Label18", u"Deli&miter:", 119, 448);
  ComboBox2 = MakeCombo(OutListTabSheet, "ComboBox2", {u"End-Of-Line", u"Comma", u"Semicolon"}, 170, 445, 81);
  Button2 = MakeButton(OutListTabSheet, "Button2", u"Clea&r", 356, 440, 75, 32);
  OutFileTabSheet = MakePage(ResultPageControl, "OutFileTabSheet", u"File");
  Label6 = MakeLabel(OutFileTabSheet, "Label6", u"HASH l&ist file:", 8, 11);
  ResultFileEdit = MakeEdit(OutFileTabSheet, "ResultFileEdit", u"", 8, 30, 421);
  ResultBrowseButton = MakeButton(OutFileTabSheet, "ResultBrowseButton", u"Bro&wse...", 8, 57, 75, 32);
  ResultExploreButton = MakeButton(OutFileTabSheet, "ResultExploreButton", u"Ex&plore to file", 89, 57, 96, 32);
  FileCompletedLabel = MakeLabel(OutFileTabSheet, "FileCompletedLabel", u"Completed.", 208, 65);
  FileCompletedLabel->setWordWrap(true);
  FileCompletedLabel->hide();
  Label1 = MakeLabel(OutFileTabSheet, "Label1", u"&Format:", 14, 109);
  OutFileFormatComboBox =
      MakeCombo(OutFileTabSheet, "OutFileFormatComboBox", {u"UTF-8 without BOM", u"UTF-8"}, 58, 106, 119);
  Label2 = MakeLabel(OutFileTabSheet, "Label2", u"Li&ne Endings:", 14, 136);
  OutFileEndingsComboBox = MakeCombo(OutFileTabSheet, "OutFileEndingsComboBox", {u"Windows", u"Unix"}, 83, 133, 94);

  SetKeyboardOrder();

  // Dialogs
  SourceOpenDialog = new TOpenDialog(this);
  SourceOpenDialog->setObjectName(QStringLiteral("SourceOpenDialog"));
  SourceOpenDialog->SetFilter(STextFilesFilter);
  SourceOpenDialog->SetOptions(ofHideReadOnly | ofFileMustExist | ofEnableSizing);
  ResultSaveDialog = new TSaveDialog(this);
  ResultSaveDialog->setObjectName(QStringLiteral("ResultSaveDialog"));
  ResultSaveDialog->SetFilter(STextFilesFilter);
  ResultSaveDialog->SetDefaultExt(u".txt");
  ResultSaveDialog->SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);

  // Anchors: the left column keeps its width and follows the height, the middle keeps its
  // place, the right column follows both.
  SetAnchors(SourcePageControl, akLeft | akTop | akBottom);
  SetAnchors(SourceMemo, akLeft | akTop | akRight | akBottom);
  SetAnchors(Button5, akLeft | akBottom);
  SetAnchors(Button6, akLeft | akBottom);
  SetAnchors(SourceFileEdit, akLeft | akTop | akRight);
  SetAnchors(ResultPageControl, akLeft | akTop | akRight | akBottom);
  SetAnchors(ResultMemo, akLeft | akTop | akRight | akBottom);
  SetAnchors(Button3, akLeft | akBottom);
  SetAnchors(Label18, akLeft | akBottom);
  SetAnchors(ComboBox2, akLeft | akBottom);
  SetAnchors(Button2, akRight | akBottom);
  SetAnchors(ResultFileEdit, akLeft | akTop | akRight);

  // Centred on the screen.
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    const QRect Area = Screen->availableGeometry();
    move(Area.center() - QPoint(width() / 2, height() / 2));
  }

  // The status line: filled with the run's progress controls; empty until then.
  StatusPanel = Make<QWidget>(this, "StatusPanel");
  new QHBoxLayout(StatusPanel);
  StatusPanel->layout()->setContentsMargins(0, 0, 0, 0);
  Place(StatusPanel, 14, 530, 917, 20);
}

void TMD5MainForm::SetKeyboardOrder() {
  // Alt+letter of a caption goes to the control the caption names.
  Label8->setBuddy(ComboBox3);
  Label4->setBuddy(Edit3);
  Label18->setBuddy(ComboBox2);
  Label7->setBuddy(SourceFileEdit);
  Label6->setBuddy(ResultFileEdit);
  Label1->setBuddy(OutFileFormatComboBox);
  Label2->setBuddy(OutFileEndingsComboBox);

  // Tab follows the reading order: the source pages, the options from top to bottom, the
  // result pages. Controls of a page not shown are passed over.
  QWidget* const Order[] = {
      SourcePageControl, SourceMemo, Button5, Button6, SourceFileEdit, SourceBrowseButton, SourceExploreButton,
      ComboBox3, ComboBox1, RadioButton1, Edit1, Button7, RadioButton2, Edit2, CheckBox1, CheckBox2, Edit3,
      CheckBox3, Button1, Button4,
      ResultPageControl, ResultMemo, Button3, ComboBox2, Button2, ResultFileEdit, ResultBrowseButton,
      ResultExploreButton, OutFileFormatComboBox, OutFileEndingsComboBox};
  for (size_t i = 1; i < std::size(Order); ++i)
    QWidget::setTabOrder(Order[i - 1], Order[i]);

  // Ctrl+PgDn and Ctrl+PgUp turn the pages of the page control that holds the focus, round
  // in a circle as Ctrl+Tab and Ctrl+Shift+Tab do (those Qt's page control handles itself).
  for (TPageControl* Pages : {SourcePageControl, ResultPageControl}) {
    const auto Turn = [Pages](int Step) {
      const int Count = Pages->count();
      if (Count > 0) Pages->setCurrentIndex((Pages->currentIndex() + Step + Count) % Count);
    };
    new QShortcut(
        QKeySequence(Qt::CTRL | Qt::Key_PageDown), Pages, [Turn] { Turn(1); }, Qt::WidgetWithChildrenShortcut);
    new QShortcut(
        QKeySequence(Qt::CTRL | Qt::Key_PageUp), Pages, [Turn] { Turn(-1); }, Qt::WidgetWithChildrenShortcut);
  }
}

void TMD5MainForm::ConnectEvents() {
  OnCreate = [this](QObject* Sender) { FormCreate(Sender); };
  OnShow = [this](QObject* Sender) { FormShow(Sender); };
  SetOnClick(Button1, [this](QObject* S) { Button1Click(S); });
  SetOnClick(Button2, [this](QObject* S) { Button2Click(S); });
  SetOnClick(Button3, [this](QObject* S) { Button3Click(S); });
  SetOnClick(Button4, [this](QObject* S) { Button4Click(S); });
  SetOnClick(Button5, [this](QObject* S) { Button5Click(S); });
  SetOnClick(Button6, [this](QObject* S) { Button6Click(S); });
  SetOnClick(Button7, [this](QObject* S) { Button7Click(S); });
  SetOnClick(RadioButton1, [this](QObject* S) { RadioButton1Click(S); });
  SetOnClick(RadioButton2, [this](QObject* S) { RadioButton2Click(S); });
  SetOnClick(SourceBrowseButton, [this](QObject* S) { SourceBrowseButtonClick(S); });
  SetOnClick(SourceExploreButton, [this](QObject* S) { SourceExploreButtonClick(S); });
  SetOnClick(ResultBrowseButton, [this](QObject* S) { ResultBrowseButtonClick(S); });
  SetOnClick(ResultExploreButton, [this](QObject* S) { ResultExploreButtonClick(S); });
  SetOnChange(SourceMemo, [this](QObject* S) { SourceMemoChange(S); });
  SetOnChange(ResultMemo, [this](QObject* S) { ResultMemoChange(S); });
  SetOnClick(Label15, [this](QObject* S) { Label15Click(S); });
  // Enter in a single-line box runs the command, as the default button of a dialog would.
  for (TEdit* Edit : {Edit1, Edit2, Edit3, SourceFileEdit, ResultFileEdit})
    QObject::connect(Edit, &QLineEdit::returnPressed, Button1, &QAbstractButton::click);
}

}  // namespace ostrel
