// The main window's controls: captions, items and the layouts that place them, measured from
// the font; their keyboard order and accelerators.
#include <algorithm>
#include <iterator>

#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MD5MainForm.h"
#include "digest/DigestRegistry.h"
#include "digest/PasswordFormat.h"
#include "engine/HashLineComposer.h"
#include "forms/BuddyLabels.h"
#include "forms/MnemonicRouter.h"
#include "app/SourceEncodings.h"
#include "app/MakeControls.h"
#include "app/TableSourcePage.h"
#include "ui/Events.h"
#include "ui/Guard.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

const char16_t* const STextFilesFilter = u"Text files (*.txt)|*.txt|All files (*.*)|*.*";
const char16_t* const STableFilesFilter =
    u"Tables (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|CSV files (*.csv)|*.csv|Text files (*.txt)|*.txt|All files (*.*)|*.*";

TEdit* MakeEdit(QWidget* Parent, const char* Name, const char16_t* Text) {
  auto* E = Make<TEdit>(Parent, Name);
  // Qt's default of 32,767 characters would cut a longer salt without a word.
  E->setMaxLength(MaxSaltLength);
  E->setText(ToQString(Text));
  return E;
}

// A box for short values, just wide enough for Sample in the box's font.
TEdit* MakeShortEdit(QWidget* Parent, const char* Name, const char16_t* Text, const QString& Sample) {
  TEdit* E = MakeEdit(Parent, Name, Text);
  // The line edit keeps a margin of 2 pixels on each side of its text, inside the frame.
  constexpr int TextMargins = 2 * 2;
  QStyleOptionFrame Option;
  Option.initFrom(E);
  Option.lineWidth = E->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, E);
  const QSize Content(E->fontMetrics().horizontalAdvance(Sample) + TextMargins, E->fontMetrics().height());
  E->setFixedWidth(E->style()->sizeFromContents(QStyle::CT_LineEdit, &Option, Content, E).width());
  return E;
}

TMemo* MakeMemo(QWidget* Parent, const char* Name) {
  auto* M = Make<TMemo>(Parent, Name);
  M->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the next control; a tab character would become part of a hashed line.
  M->setTabChangesFocus(true);
  M->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return M;
}

TTabSheet* MakePage(TPageControl* Pages, const char* Name, const char16_t* Caption) {
  auto* Page = new TTabSheet();
  Page->setObjectName(QString::fromLatin1(Name));
  Pages->addTab(Page, ToQString(Caption));
  return Page;
}

// A row of its own, with the control in its middle.
QHBoxLayout* Centred(QWidget* W) { return Row({nullptr, W, nullptr}); }

// The controls' places: three columns over the status line, each page laid out in itself.
void ArrangeControls(TMD5MainForm& F) {
  // Source pages: the list grows with the page, its buttons stay below it on the left.
  auto* SourceList = new QVBoxLayout(F.SrcListTabSheet);
  SourceList->addWidget(F.SourceListLabel);
  SourceList->addWidget(F.SourceMemo, 1);
  SourceList->addLayout(Row({F.Button5, F.Button6, nullptr}));
  auto* SourceFile = new QVBoxLayout(F.SrcFileTabSheet);
  SourceFile->addWidget(F.Label7);
  SourceFile->addWidget(F.SourceFileEdit);
  SourceFile->addLayout(Row({F.SourceBrowseButton, F.SourceExploreButton, nullptr}));
  SourceFile->addSpacing(F.fontMetrics().height() / 2);
  SourceFile->addWidget(F.SourceEncodingLabel);
  SourceFile->addLayout(Row({F.SourceEncodingComboBox, nullptr}));
  SourceFile->addStretch(1);

  // Result pages: as the source's; the completion text wraps below the file buttons, the
  // file's format below it.
  auto* ResultList = new QVBoxLayout(F.OutListTabSheet);
  ResultList->addWidget(F.ResultListLabel);
  ResultList->addWidget(F.ResultMemo, 1);
  // Two rows below the list, so that a narrow screen keeps the column narrow.
  ResultList->addLayout(Row({F.Button3, nullptr, F.Button2}));
  ResultList->addLayout(Row({F.Label18, F.ComboBox2, nullptr}));
  auto* ResultFile = new QVBoxLayout(F.OutFileTabSheet);
  ResultFile->addWidget(F.Label6);
  ResultFile->addWidget(F.ResultFileEdit);
  ResultFile->addLayout(Row({F.ResultBrowseButton, F.ResultExploreButton, nullptr}));
  ResultFile->addWidget(F.FileCompletedLabel);
  auto* Format = new QFormLayout;
  Format->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  Format->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Format->addRow(F.Label1, F.OutFileFormatComboBox);
  Format->addRow(F.Label2, F.OutFileEndingsComboBox);
  ResultFile->addSpacing(F.fontMetrics().height() / 2);
  ResultFile->addLayout(Format);
  ResultFile->addStretch(1);

  // Options, top to bottom. The check boxes stand indented under the salt choice, the
  // output delimiter further under "Out source string" to which it belongs.
  const int Indent = F.fontMetrics().height() * 5 / 2;
  QStyleOptionButton CheckOption;
  CheckOption.initFrom(F.CheckBox2);
  const int CheckTextIndent = Indent + F.style()->pixelMetric(QStyle::PM_IndicatorWidth, &CheckOption, F.CheckBox2) +
                              F.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &CheckOption, F.CheckBox2);
  F.Label15->setAlignment(Qt::AlignCenter);
  F.Label3->setAlignment(Qt::AlignCenter);
  F.Label14->setAlignment(Qt::AlignCenter);
  auto* Options = new QVBoxLayout;
  Options->addLayout(Row({F.Label8, F.ComboBox3, nullptr}));
  Options->addLayout(Row({F.CostLabel, F.CostSpinBox, nullptr}));
  Options->addLayout(Row({F.HmacKeyLabel, F.HmacKeyEdit}));
  Options->addLayout(Row({F.SaltTypeLabel, F.ComboBox1}));
  Options->addSpacing(F.fontMetrics().height() / 2);
  Options->addWidget(F.RadioButton1);
  Options->addWidget(F.Edit1);
  Options->addLayout(Row({F.RadioButton2, nullptr, F.Button7}));
  Options->addLayout(Row({nullptr, F.Label5, F.Edit2}));
  Options->addSpacing(F.fontMetrics().height() / 2);
  Options->addWidget(F.NormaliseLabel);
  Options->addLayout(Row({F.TrimCheckBox}, Indent));
  Options->addLayout(Row({F.LowerTextCheckBox}, Indent));
  Options->addLayout(Row({F.NfcCheckBox}, Indent));
  Options->addSpacing(F.fontMetrics().height() / 2);
  Options->addLayout(Row({F.CheckBox1}, Indent));
  Options->addLayout(Row({F.CheckBox2}, Indent));
  Options->addLayout(Row({F.Label4, F.Edit3, nullptr}, CheckTextIndent));
  Options->addLayout(Row({F.CheckBox3}, Indent));
  Options->addSpacing(F.fontMetrics().height() / 2);
  Options->addLayout(Centred(F.Button1));
  Options->addStretch(1);
  Options->addWidget(F.Label15);
  Options->addWidget(F.Label3);
  Options->addWidget(F.Label14);
  Options->addLayout(Centred(F.Button4));

  // The options scroll where the window is lower than they are tall (a small screen, a large
  // scale); they keep their width, with room for the scroll bar.
  auto* Panel = Make<QWidget>(&F, "OptionsPanel");
  Panel->setLayout(Options);
  // A gap between the options and the scroll bar, as between any two controls.
  Options->setContentsMargins(0, 0, std::max(0, F.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing)), 0);
  F.OptionsScrollArea = Make<QScrollArea>(&F, "OptionsScrollArea");
  F.OptionsScrollArea->setFrameShape(QFrame::NoFrame);
  F.OptionsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  F.OptionsScrollArea->setWidgetResizable(true);
  F.OptionsScrollArea->setWidget(Panel);
  F.OptionsScrollArea->setFocusPolicy(Qt::NoFocus);
  const int ScrollBarWidth = F.OptionsScrollArea->verticalScrollBar()->sizeHint().width();
  F.OptionsScrollArea->setFixedWidth(Panel->minimumSizeHint().width() + ScrollBarWidth);
  F.OptionsScrollArea->setMinimumHeight(F.Button1->sizeHint().height() * 3);
  F.OptionsScrollArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

  // The lists share the spare width as they shared the designed one; the options keep theirs.
  auto* Window = new QGridLayout(&F);
  Window->addWidget(F.SourcePageControl, 0, 0);
  Window->addWidget(F.OptionsScrollArea, 0, 1);
  Window->addWidget(F.ResultPageControl, 0, 2);
  Window->addWidget(F.StatusPanel, 1, 0, 1, 3);
  Window->setColumnStretch(0, 1);
  Window->setColumnStretch(2, 2);
  Window->setRowStretch(0, 1);
}

}  // namespace

void TMD5MainForm::CreateControls() {
  setObjectName(QStringLiteral("MD5MainForm"));
  SetCaption(SAppTitle);

  // Left column: the source.
  SourcePageControl = Make<TPageControl>(this, "SourcePageControl");
  SrcListTabSheet = MakePage(SourcePageControl, "SrcListTabSheet", u"List");
  SourceListLabel = MakeLabel(SrcListTabSheet, "SourceListLabel", u"L&ist of strings (0):");
  SourceMemo = MakeMemo(SrcListTabSheet, "SourceMemo");
  Button5 = MakeButton(SrcListTabSheet, "Button5", u"L&oad from file...");
  Button6 = MakeButton(SrcListTabSheet, "Button6", u"Cl&ear");
  SrcFileTabSheet = MakePage(SourcePageControl, "SrcFileTabSheet", u"File");
  Label7 = MakeLabel(SrcFileTabSheet, "Label7", u"String list &file:");
  SourceFileEdit = MakeEdit(SrcFileTabSheet, "SourceFileEdit", u"");
  SourceBrowseButton = MakeButton(SrcFileTabSheet, "SourceBrowseButton", u"Br&owse...");
  SourceExploreButton = MakeButton(SrcFileTabSheet, "SourceExploreButton", u"E&xplore to file");
  SourceEncodingLabel = MakeLabel(SrcFileTabSheet, "SourceEncodingLabel", u"&Encoding:");
  SourceEncodingComboBox = MakeCombo(SrcFileTabSheet, "SourceEncodingComboBox", {});
  for (const char16_t* Name : SourceEncodingNames()) SourceEncodingComboBox->addItem(ToQString(Name));
  SourceEncodingComboBox->setCurrentIndex(0);
  SourceEncodingComboBox->setToolTip(QStringLiteral("How the file's bytes are read. Automatic: as its byte-order "
                                                    "mark says, UTF-8 without one."));
  // Made in the window, so that its controls join the window's focus chain as they are made.
  SrcTableTabSheet = new TTableSourcePage(SourcePageControl);
  SrcTableTabSheet->setObjectName(QStringLiteral("SrcTableTabSheet"));
  SourcePageControl->addTab(SrcTableTabSheet, QStringLiteral("Table"));

  // Middle column: the options.
  Label8 = MakeLabel(this, "Label8", u"HASH T&ype:");
  ComboBox3 = MakeCombo(this, "ComboBox3", {});
  // The five first, in their old places, then the other digests, then the password-storage
  // formats (settings store the title).
  for (const TDigestRegistration& Digest : RegisteredDigests()) ComboBox3->addItem(ToQString(Digest.Title));
  for (const TPasswordFormatInfo& Format : RegisteredPasswordFormats()) ComboBox3->addItem(ToQString(Format.Title));
  ComboBox3->setCurrentIndex(0);
  CostLabel = MakeLabel(this, "CostLabel", u"Ad&just cost:");
  CostSpinBox = Make<TUpDown>(this, "CostSpinBox");
  CostSpinBox->setAccessibleName(QStringLiteral("Cost"));
  // As wide as the largest cost of any format, so the column need not grow when one is chosen.
  int32_t MaxCost = 0;
  for (const TPasswordFormatInfo& Format : RegisteredPasswordFormats()) MaxCost = std::max(MaxCost, Format.Cost.Max);
  CostSpinBox->setRange(0, MaxCost);
  CostSpinBox->setFixedWidth(CostSpinBox->sizeHint().width());
  CostSpinBox->setRange(0, 0);
  CostSpinBox->setEnabled(false);
  HmacKeyLabel = MakeLabel(this, "HmacKeyLabel", u"HMAC &key:");
  HmacKeyEdit = MakeEdit(this, "HmacKeyEdit", u"");
  HmacKeyEdit->setEchoMode(QLineEdit::Password);
  HmacKeyEdit->setToolTip(QStringLiteral("Empty: a plain digest. Otherwise every string is hashed as HMAC under "
                                         "this key. The key is never stored."));
  SaltTypeLabel = MakeLabel(this, "SaltTypeLabel", u"Salt &position:");
  ComboBox1 = MakeCombo(this, "ComboBox1",
                        {u"Don't use Salt", u"HASH(String + Salt)", u"HASH(Salt + String)",
                         u"Salt + HASH(String + Salt)", u"Salt + HASH(Salt + String)", u"HASH(String + Salt) + Salt",
                         u"HASH(Salt + String) + Salt"});
  RadioButton1 = MakeCheck<TRadioButton>(this, "RadioButton1", u"Static Sa&lt");
  RadioButton1->setChecked(true);
  Edit1 = MakeEdit(this, "Edit1", u"");
  Button7 = MakeButton(this, "Button7", u"Generate &Salt");
  RadioButton2 = MakeCheck<TRadioButton>(this, "RadioButton2", u"Random Sal&t");
  Label5 = MakeLabel(this, "Label5", u"Salt Le&ngth:");
  // Room for the longest Salt Length there is.
  Edit2 = MakeShortEdit(this, "Edit2", u"32", QString(QString::number(MaxSaltLength).size(), QLatin1Char('0')));
  NormaliseLabel = MakeLabel(this, "NormaliseLabel", u"Before hashing each string:");
  TrimCheckBox = MakeCheck<TCheckBox>(this, "TrimCheckBox", u"Trim &blanks");
  TrimCheckBox->setToolTip(QStringLiteral("Drops white space at both ends. Trim and lower case together are the "
                                          "e-mail rule of advertising platforms."));
  LowerTextCheckBox = MakeCheck<TCheckBox>(this, "LowerTextCheckBox", u"Unicode lo&wer case");
  LowerTextCheckBox->setToolTip(QStringLiteral("Lower-cases every letter, not only A to Z. Trim and lower case "
                                               "together are the e-mail rule of advertising platforms."));
  NfcCheckBox = MakeCheck<TCheckBox>(this, "NfcCheckBox", u"Normali&ze to NFC");
  NfcCheckBox->setToolTip(QStringLiteral("Unicode normalisation form C: composed characters, so that text typed "
                                         "in different ways hashes alike."));
  CheckBox1 = MakeCheck<TCheckBox>(this, "CheckBox1", u"Lower case &HASH");
  CheckBox2 = MakeCheck<TCheckBox>(this, "CheckBox2", u"Out so&urce string");
  Label4 = MakeLabel(this, "Label4", u"&Delimiter:");
  Edit3 = MakeShortEdit(this, "Edit3", u",", QStringLiteral("MMMM"));
  CheckBox3 = MakeCheck<TCheckBox>(this, "CheckBox3", u"&Append");
  Button1 = MakeButton(this, "Button1", u"&Generate >>");
  Label15 = MakeLabel(this, "Label15", u"Larkmoor Software");
  Label15->setCursor(Qt::PointingHandCursor);
  Label3 = MakeLabel(this, "Label3", u"32-Bit Edition");
  Label14 = MakeLabel(this, "Label14", u"");
  // Its line is kept from the start: the text comes when the window is shown, after its size
  // was chosen.
  Label14->setMinimumHeight(Label14->fontMetrics().height());
  Button4 = MakeButton(this, "Button4", u"&Close");

  // Right column: the result.
  ResultPageControl = Make<TPageControl>(this, "ResultPageControl");
  OutListTabSheet = MakePage(ResultPageControl, "OutListTabSheet", u"List");
  ResultListLabel = MakeLabel(OutListTabSheet, "ResultListLabel", u"L&ist of HASH (0):");
  ResultMemo = MakeMemo(OutListTabSheet, "ResultMemo");
  // Digests in columns: the system's fixed-width font; the source list keeps the window's.
  ResultMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Button3 = MakeButton(OutListTabSheet, "Button3", u"Sa&ve to file...");
  Label18 = MakeLabel(OutListTabSheet, "Label18", u"Deli&miter:");
  ComboBox2 = MakeCombo(OutListTabSheet, "ComboBox2", {u"End-Of-Line", u"Comma", u"Semicolon"});
  Button2 = MakeButton(OutListTabSheet, "Button2", u"Clea&r");
  OutFileTabSheet = MakePage(ResultPageControl, "OutFileTabSheet", u"File");
  Label6 = MakeLabel(OutFileTabSheet, "Label6", u"HASH list &file:");
  ResultFileEdit = MakeEdit(OutFileTabSheet, "ResultFileEdit", u"");
  ResultBrowseButton = MakeButton(OutFileTabSheet, "ResultBrowseButton", u"B&rowse...");
  ResultExploreButton = MakeButton(OutFileTabSheet, "ResultExploreButton", u"E&xplore to file");
  FileCompletedLabel = MakeLabel(OutFileTabSheet, "FileCompletedLabel", u"Completed.");
  FileCompletedLabel->setWordWrap(true);
  // Room for the completion and both notes wrapped at the narrowest page: a page control does
  // not ask its pages' wrapped labels for their height.
  FileCompletedLabel->setMinimumHeight(FileCompletedLabel->fontMetrics().lineSpacing() * 4);
  FileCompletedLabel->hide();
  Label1 = MakeLabel(OutFileTabSheet, "Label1", u"For&mat:");
  OutFileFormatComboBox = MakeCombo(OutFileTabSheet, "OutFileFormatComboBox", {u"UTF-8 without BOM", u"UTF-8"});
  Label2 = MakeLabel(OutFileTabSheet, "Label2", u"Li&ne Endings:");
  OutFileEndingsComboBox = MakeCombo(OutFileTabSheet, "OutFileEndingsComboBox", {u"Windows", u"Unix"});

  // The status line: filled with the run's progress controls; empty until then.
  StatusPanel = Make<QWidget>(this, "StatusPanel");
  new QHBoxLayout(StatusPanel);
  StatusPanel->layout()->setContentsMargins(0, 0, 0, 0);

  ArrangeControls(*this);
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
}

void TMD5MainForm::SetKeyboardOrder() {
  // Alt+letter of a caption goes to the control the caption names.
  SourceListLabel->setBuddy(SourceMemo);
  ResultListLabel->setBuddy(ResultMemo);
  Label8->setBuddy(ComboBox3);
  CostLabel->setBuddy(CostSpinBox);
  HmacKeyLabel->setBuddy(HmacKeyEdit);
  SaltTypeLabel->setBuddy(ComboBox1);
  Label5->setBuddy(Edit2);
  Label4->setBuddy(Edit3);
  Label18->setBuddy(ComboBox2);
  Label7->setBuddy(SourceFileEdit);
  SourceEncodingLabel->setBuddy(SourceEncodingComboBox);
  Label6->setBuddy(ResultFileEdit);
  Label1->setBuddy(OutFileFormatComboBox);
  Label2->setBuddy(OutFileEndingsComboBox);
  // Controls without a caption of their own are named for a screen reader.
  Edit1->setAccessibleName(QStringLiteral("Static salt"));
  SourcePageControl->tabBar()->setAccessibleName(QStringLiteral("Source"));
  ResultPageControl->tabBar()->setAccessibleName(QStringLiteral("Destination"));
  SourcePageControl->setAccessibleName(QStringLiteral("Source"));
  ResultPageControl->setAccessibleName(QStringLiteral("Destination"));
  Label15->setAccessibleName(Label15->text());
  LabelsFollowBuddies(this);
  // Alt+letter of a control on a page not shown turns to its page; no Alt+letter is typed.
  new TMnemonicRouter(this);

  // Tab follows the reading order: the source pages, the options from top to bottom, the
  // result pages. Controls of a page not shown are passed over. The Table page makes its
  // controls in this order, so that none is moved: Qt 6.4 breaks the focus chain's way back
  // when it moves a list or tree view (a view and its parts) to another place in it.
  QWidget* const Order[] = {
      SourcePageControl, SourceMemo, Button5, Button6, SourceFileEdit, SourceBrowseButton, SourceExploreButton,
      SourceEncodingComboBox, SrcTableTabSheet->TableFileEdit, SrcTableTabSheet->TableBrowseButton,
      SrcTableTabSheet->TableHeaderCheckBox, SrcTableTabSheet->TableDelimiterComboBox,
      SrcTableTabSheet->TableProfileComboBox, SrcTableTabSheet->TableRegionComboBox,
      SrcTableTabSheet->TableColumnsView, SrcTableTabSheet->TableKindComboBox, SrcTableTabSheet->TablePreviewView,
      SrcTableTabSheet->TableDigestsList, SrcTableTabSheet->TableEncodingComboBox, ComboBox3, CostSpinBox, HmacKeyEdit, ComboBox1, RadioButton1, Edit1, Button7, RadioButton2, Edit2,
      TrimCheckBox, LowerTextCheckBox, NfcCheckBox, CheckBox1, CheckBox2, Edit3,
      CheckBox3, Button1, Button4,
      ResultPageControl, ResultMemo, Button3, ComboBox2, Button2, ResultFileEdit, ResultBrowseButton,
      ResultExploreButton, OutFileFormatComboBox, OutFileEndingsComboBox};
  for (size_t i = 1; i < std::size(Order); ++i)
    QWidget::setTabOrder(Order[i - 1], Order[i]);

  // Ctrl+PgDn and Ctrl+Tab turn the pages of the page control that holds the focus, round in
  // a circle, Ctrl+PgUp and Ctrl+Shift+Tab back; as shortcuts, so that no control of a page
  // (a combo box, a list) keeps them for itself.
  for (TPageControl* Pages : {SourcePageControl, ResultPageControl}) {
    const auto Turn = [Pages](int Step) {
      const int Count = Pages->count();
      if (Count > 0) Pages->setCurrentIndex((Pages->currentIndex() + Step + Count) % Count);
    };
    for (const QKeySequence& Key : {QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_Tab)})
      new QShortcut(Key, Pages, [Turn] { Turn(1); }, Qt::WidgetWithChildrenShortcut);
    for (const QKeySequence& Key : {QKeySequence(Qt::CTRL | Qt::Key_PageUp), QKeySequence(Qt::CTRL | Qt::Key_Backtab),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)})
      new QShortcut(Key, Pages, [Turn] { Turn(-1); }, Qt::WidgetWithChildrenShortcut);
  }
  // Esc stops a run, as Stop does; it does nothing otherwise.
  FStopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { StopRun(); }, Qt::WindowShortcut);
  FStopShortcut->setEnabled(false);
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
  QObject::connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] {
    UpdateKeyControls();
    if (IsRunning()) return;
    UpdateCostControls();
    UpdateSaltControls();
  });
  QObject::connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
    if (!IsRunning()) UpdateSaltControls();
  });
  // The Table page: its file, the choices of the middle column its preview takes, and the
  // options that do not apply to a table.
  SrcTableTabSheet->HashOptions = [this] { return TableHashOptions(); };
  SrcTableTabSheet->OnProfileAlgorithm = [this](uint8_t HashType) { ComboBox3->setCurrentIndex(HashType); };
  SetOnClick(SrcTableTabSheet->TableBrowseButton, [this](QObject*) {
    SourceOpenDialog->SetFileName(FromQString(SrcTableTabSheet->TableFileEdit->text()));
    SourceOpenDialog->SetFilter(STableFilesFilter);
    const bool Chosen = SourceOpenDialog->Execute();
    SourceOpenDialog->SetFilter(STextFilesFilter);
    if (!Chosen) return;
    SrcTableTabSheet->TableFileEdit->setText(ToQString(SourceOpenDialog->FileName()));
    SrcTableTabSheet->LoadFile(true);
  });
  QObject::connect(SourcePageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (!IsRunning()) UpdateTableControls();
    // A table's preview wants the width: with the Table page the source takes more of it.
    if (auto* Grid = qobject_cast<QGridLayout*>(layout())) Grid->setColumnStretch(0, TableSource() ? 3 : 1);
  });
  const auto Preview = [this](auto&&...) {
    if (!IsRunning()) SrcTableTabSheet->UpdatePreview();
  };
  QObject::connect(ComboBox3, &QComboBox::currentIndexChanged, this, Guarded(Preview));
  QObject::connect(ComboBox1, &QComboBox::currentIndexChanged, this, Guarded(Preview));
  for (TEdit* Edit : {Edit1, HmacKeyEdit}) QObject::connect(Edit, &QLineEdit::textChanged, this, Guarded(Preview));
  for (TCheckBox* Box : {TrimCheckBox, LowerTextCheckBox, NfcCheckBox})
    QObject::connect(Box, &QCheckBox::toggled, this, Guarded(Preview));
  for (TRadioButton* Radio : {RadioButton1, RadioButton2})
    QObject::connect(Radio, &QRadioButton::toggled, this, Guarded(Preview));
  for (TEdit* Edit : {Edit1, Edit2, Edit3, HmacKeyEdit, SourceFileEdit, ResultFileEdit, SrcTableTabSheet->TableFileEdit})
    QObject::connect(Edit, &QLineEdit::returnPressed, Button1, &QAbstractButton::click);
}

}  // namespace ostrel
