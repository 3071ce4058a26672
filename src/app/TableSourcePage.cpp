/*
 * Lets the user pick a delimited text file, tick the columns to hash and see the first rows before
 * and after. LoadFile reads a short sample into FSample, FillColumns builds the column list from
 * its first row and FChosen, and UpdatePreview runs the sample through the current options. Ticks
 * and kinds flow back from the list into FChosen through TakeColumns; Choices, Encoding and
 * Digests give the result to the caller. FUpdating is set while code changes the controls, so that
 * the handlers testing it do not take those changes for the user's.
 */
#include "app/TableSourcePage.h"

#include <algorithm>
#include <iterator>

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MakeControls.h"
#include "digest/DigestRegistry.h"
#include "engine/HashLineComposer.h"
#include "engine/PhoneNormaliser.h"
#include "engine/ProfileFiles.h"
#include "engine/TablePreview.h"
#include "forms/ControlPersistence.h"
#include "rtl/FileStream.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "ui/Guard.h"
#include "ui/QtString.h"

namespace ostrel {

namespace {

// Rows read for the page: the header and the rows the preview shows.
constexpr size_t kPreviewRows = 5;

// Title is what the list shows, Name what LoadProfile is given; an empty Name means that no
// profile is loaded.
struct TProfileEntry {
  const char16_t* Title;
  const char16_t* Name;
};
// The drop-down list is filled in this order and ProfileNameOfEntry looks up by its index, so
// entries and list positions must stay in step.
constexpr TProfileEntry kProfiles[] = {
    {u"None", u""},         {u"Google", u"google"}, {u"Google enhanced conversions", u"google-ec"},
    {u"Meta", u"meta"},     {u"TikTok", u"tiktok"}, {u"Snap", u"snap"},
    {u"X", u"x"},           {u"UID2", u"uid2"},
};

struct TKindEntry {
  const char16_t* Title;
  TFieldKind Kind;
};
// The position here is also the index in the kind list: the kind handler and ShowKindOf both rely
// on it.
constexpr TKindEntry kKinds[] = {
    {u"Plain text", TFieldKind::Plain},      {u"E-mail address", TFieldKind::Email},
    {u"Phone number", TFieldKind::Phone},    {u"Name", TFieldKind::Name},
    {u"Country code (checked)", TFieldKind::Country}, {u"Kept plain", TFieldKind::Kept},
};

// Encoding casts the list index straight to TDigestEncoding, and ProfileChosen casts the other
// way, so this order must match the enum's. A fifth entry would also need a wider clamp there.
constexpr const char16_t* kEncodings[] = {u"hex", u"HEX", u"Base64", u"Base64url"};
// In the order of the list's entries Comma, Semicolon and Tab.
constexpr uint8_t kDelimiters[] = {',', ';', '\t'};

const char16_t* const SNoRegion = u"None";

// Item data of the columns list: the column as a request names it, and its kind.
constexpr int ColumnRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// A kind that is not in the table gets the first title, "Plain text".
const char16_t* KindTitle(TFieldKind Kind) {
  for (const TKindEntry& k : kKinds)
    if (k.Kind == Kind) return k.Title;
  return kKinds[0].Title;
}

// A drop-down list of no entries yet, as wide as its widest.
TComboBox* MakeList(QWidget* Parent, const char* Name) { return MakeCombo(Parent, Name, {}); }

// The minimum height is Rows lines of text and two more, which leaves room for the header: Rows =
// 4 gives six font heights. The last column takes the spare width.
QTreeWidget* MakeView(QWidget* Parent, const char* Name, const QStringList& Headers, int Rows) {
  auto* V = Make<QTreeWidget>(Parent, Name);
  V->setRootIsDecorated(false);
  V->setHeaderLabels(Headers);
  V->setUniformRowHeights(true);
  V->setAllColumnsShowFocus(true);
  V->header()->setStretchLastSection(true);
  V->setMinimumHeight(V->fontMetrics().height() * (Rows + 2));
  return V;
}

// There is no default case, so a compiler can warn when a note is added to the enum without a
// text; None falls through to the empty string.
String NoteText(TPreviewNote Note) {
  switch (Note) {
    case TPreviewNote::Empty: return u"empty";
    case TPreviewNote::Invalid: return u"invalid";
    case TPreviewNote::AlreadyDigest: return u"already a digest";
    case TPreviewNote::Refused: return u"invalid: the run stops";
    case TPreviewNote::None: break;
  }
  return String();
}

}  // namespace

// An index out of range, such as the -1 of a list without a current entry, gives the same empty
// name as "None".
String ProfileNameOfEntry(int Index) {
  return Index >= 0 && Index < static_cast<int>(std::size(kProfiles)) ? String(kProfiles[Index].Name) : String();
}

// The order matters: the layout needs the controls to exist, and connecting last keeps the
// starting values set in CreateControls from running any handler.
TTableSourcePage::TTableSourcePage(QWidget* Parent) : QWidget(Parent) {
  CreateControls();
  ArrangeControls();
  ConnectEvents();
}

TTableSourcePage::~TTableSourcePage() = default;

void TTableSourcePage::CreateControls() {
  // The controls stand on a panel that scrolls within the page.
  TableScrollArea = Make<QScrollArea>(this, "TableScrollArea");
  auto* P = Make<QWidget>(TableScrollArea->viewport(), "TablePanel");
  // Made in the order Tab visits them (see the main window's keyboard order).
  TableFileLabel = MakeLabel(P, "TableFileLabel", u"Table fil&e:");
  TableFileEdit = Make<TEdit>(P, "TableFileEdit");
  TableFileEdit->setToolTip(QStringLiteral("A CSV or tab-separated file (RFC 4180), UTF-8 with or without a "
                                           "byte-order mark. Only its first rows are read here."));
  TableBrowseButton = MakeButton(P, "TableBrowseButton", u"Br&owse...");
  TableHeaderCheckBox = MakeCheck<TCheckBox>(P, "TableHeaderCheckBox", u"First row is a &header");
  TableHeaderCheckBox->setChecked(true);
  TableDelimiterLabel = MakeLabel(P, "TableDelimiterLabel", u"&Delimiter:");
  TableDelimiterComboBox = MakeList(P, "TableDelimiterComboBox");
  for (const char16_t* Item : {u"Comma", u"Semicolon", u"Tab"}) TableDelimiterComboBox->addItem(ToQString(Item));
  TableProfileLabel = MakeLabel(P, "TableProfileLabel", u"Pl&atform:");
  TableProfileComboBox = MakeList(P, "TableProfileComboBox");
  for (const TProfileEntry& Entry : kProfiles) TableProfileComboBox->addItem(ToQString(Entry.Title));
  TableProfileComboBox->setToolTip(QStringLiteral("The platform's rules for e-mail addresses, phone numbers and "
                                                  "names; it ticks the columns whose header it knows."));
  TableRegionLabel = MakeLabel(P, "TableRegionLabel", u"Phone country:");
  TableRegionComboBox = MakeList(P, "TableRegionComboBox");
  TableRegionComboBox->addItem(ToQString(SNoRegion));
  for (const String& Region : TPhoneNormaliser::KnownRegions()) TableRegionComboBox->addItem(ToQString(Region));
  TableRegionComboBox->setAccessibleName(QStringLiteral("Phone country"));
  TableRegionComboBox->setToolTip(QStringLiteral("The country of telephone numbers written without a country code."));
  // The user's own country, where the system's locale names one.
  const int Own = TableRegionComboBox->findText(QLocale::territoryToCode(QLocale::system().territory()));
  // findText gives -1 for a country that is not listed; max turns that into entry 0, "None".
  TableRegionComboBox->setCurrentIndex(std::max(Own, 0));
  TableColumnsLabel = MakeLabel(P, "TableColumnsLabel", u"Col&umns to hash (tick them):");
  TableColumnsView = MakeView(P, "TableColumnsView", {QStringLiteral("Column"), QStringLiteral("Holds")}, 4);
  TableKindLabel = MakeLabel(P, "TableKindLabel", u"What the column holds:");
  TableKindComboBox = MakeList(P, "TableKindComboBox");
  for (const TKindEntry& Entry : kKinds) TableKindComboBox->addItem(ToQString(Entry.Title));
  // Disabled until a column is current; ShowKindOf switches it on and off.
  TableKindComboBox->setEnabled(false);
  TableProblemLabel = MakeLabel(P, "TableProblemLabel", u"");
  TableProblemLabel->setWordWrap(true);
  TableProblemLabel->hide();
  TablePreviewLabel = MakeLabel(P, "TablePreviewLabel", u"The first rows, before and after:");
  TablePreviewView = MakeView(P, "TablePreviewView",
                              {QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("As read"),
                               QStringLiteral("Normalised"), QStringLiteral("Written")},
                              6);
  TablePreviewView->setAccessibleName(QStringLiteral("Preview of the first rows"));
  TablePreviewView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Then the digests' list and, last, the HASH text box: were a list or tree view the page
  // control's last control, Qt 6.4 could not keep it whole in the focus chain.
  TableDigestsLabel = MakeLabel(P, "TableDigestsLabel", u"Also digest with:");
  TableDigestsList = Make<TCheckListBox>(P, "TableDigestsList");
  TableDigestsList->setAccessibleName(QStringLiteral("Also digest with"));
  TableDigestsList->setToolTip(QStringLiteral("Each digest ticked gets a column of its own beside the HASH Type's, "
                                              "named <column>_<algorithm>."));
  const auto Digests = RegisteredDigests();
  for (size_t i = 0; i < Digests.size(); ++i) {
    // Digests that do not take bytes are skipped, so a row number in this list can differ from the
    // digest's index in the registry.
    if (!DigestTakesBytes(static_cast<uint8_t>(i))) continue;
    auto* Item = new QListWidgetItem(ToQString(Digests[i].Title), TableDigestsList);
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    Item->setCheckState(Qt::Unchecked);
    // Digests reads the type from here rather than from the row, for the reason above.
    Item->setData(Qt::UserRole, static_cast<int>(i));
  }
  // A few lines, scrolled: the spare height goes to the columns and the preview.
  TableDigestsList->setMinimumHeight(
      std::max(TableDigestsList->fontMetrics().height() * 4, TableDigestsList->minimumSizeHint().height()));
  // The list may grow to one and a half times its minimum: 80 pixels at least means 120 at most.
  TableDigestsList->setMaximumHeight(TableDigestsList->minimumHeight() * 3 / 2);
  TableEncodingLabel = MakeLabel(P, "TableEncodingLabel", u"HASH text:");
  TableEncodingComboBox = MakeList(P, "TableEncodingComboBox");
  for (const char16_t* Item : kEncodings) TableEncodingComboBox->addItem(ToQString(Item));
  TableFileLabel->setBuddy(TableFileEdit);
  TableDelimiterLabel->setBuddy(TableDelimiterComboBox);
  TableProfileLabel->setBuddy(TableProfileComboBox);
  TableColumnsLabel->setBuddy(TableColumnsView);
  TableColumnsView->setAccessibleName(QStringLiteral("Columns to hash"));
  TableEncodingComboBox->setAccessibleName(QStringLiteral("HASH text"));
  TableKindComboBox->setAccessibleName(QStringLiteral("What the column holds"));
}

void TTableSourcePage::ArrangeControls() {
  // The panel is kept in no field; it is found by the object name CreateControls gave it, so the
  // two names must agree.
  QWidget* P = TableScrollArea->findChild<QWidget*>(QStringLiteral("TablePanel"));
  auto* L = new QVBoxLayout(P);
  // A style may report a negative spacing when it has no fixed one; max keeps the right margin
  // from going below zero.
  L->setContentsMargins(0, 0, std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing)), 0);
  L->addWidget(TableFileLabel);
  L->addWidget(TableFileEdit);
  L->addLayout(Row({TableBrowseButton, nullptr}));
  auto* Choices = new QFormLayout;
  Choices->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  Choices->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Each caption above its box: the column stays as narrow as the source list's.
  Choices->setRowWrapPolicy(QFormLayout::WrapAllRows);
  Choices->addRow(TableDelimiterLabel, TableDelimiterComboBox);
  Choices->addRow(TableProfileLabel, TableProfileComboBox);
  Choices->addRow(TableRegionLabel, TableRegionComboBox);
  L->addWidget(TableHeaderCheckBox);
  L->addLayout(Choices);
  L->addWidget(TableColumnsLabel);
  // Stretch 1 here against 3 for the preview, so extra height goes mostly to the preview.
  L->addWidget(TableColumnsView, 1);
  L->addWidget(TableKindLabel);
  L->addLayout(Row({TableKindComboBox, nullptr}));
  L->addWidget(TableProblemLabel);
  L->addWidget(TablePreviewLabel);
  L->addWidget(TablePreviewView, 3);
  // How the digests are written, below what they are made of.
  L->addWidget(TableDigestsLabel);
  L->addWidget(TableDigestsList);
  L->addLayout(Row({TableEncodingLabel, TableEncodingComboBox, nullptr}));

  TableScrollArea->setFrameShape(QFrame::NoFrame);
  TableScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TableScrollArea->setWidgetResizable(true);
  // The panel has its layout by now, as QScrollArea requires before it is given a widget; from
  // here on the scroll area owns the panel.
  TableScrollArea->setWidget(P);
  TableScrollArea->setFocusPolicy(Qt::NoFocus);
  // With the horizontal scroll bar off, anything wider than the page would be cut, so the minimum
  // width covers the panel and the vertical scroll bar beside it.
  TableScrollArea->setMinimumWidth(P->minimumSizeHint().width() + TableScrollArea->verticalScrollBar()->sizeHint().width());
  auto* Page = new QVBoxLayout(this);
  Page->addWidget(TableScrollArea);
}

// The drop-down lists use activated, which Qt sends only for a user's choice, so setCurrentIndex
// in code runs no handler. toggled and itemChanged are sent for changes by code too, which is why
// the header and column handlers test FUpdating first.
void TTableSourcePage::ConnectEvents() {
  QObject::connect(TableFileEdit, &QLineEdit::editingFinished, this, Guarded([this] {
    // editingFinished also comes when the focus leaves an unchanged box. Comparing with the loaded
    // name avoids reading again, which would detect anew and overwrite a delimiter or header the
    // user has set.
    if (FromQString(TableFileEdit->text()) != FLoadedFile) LoadFile(true);
  }));
  // The user has named the delimiter, so the file is read with it and nothing is detected.
  QObject::connect(TableDelimiterComboBox, &QComboBox::activated, this, Guarded([this](int) { LoadFile(false); }));
  QObject::connect(TableHeaderCheckBox, &QCheckBox::toggled, this, Guarded([this](bool) {
    if (FUpdating) return;
    // The columns are named otherwise now: header names, or numbers.
    FChosen.clear();
    FillColumns();
    UpdatePreview();
  }));
  QObject::connect(TableProfileComboBox, &QComboBox::activated, this, Guarded([this](int) { ProfileChosen(); }));
  for (TComboBox* Combo : {TableRegionComboBox, TableEncodingComboBox})
    QObject::connect(Combo, &QComboBox::activated, this, Guarded([this](int) { UpdatePreview(); }));
  QObject::connect(TableDigestsList, &QListWidget::itemChanged, this, Guarded([this](QListWidgetItem*) { UpdatePreview(); }));
  QObject::connect(TableColumnsView, &QTreeWidget::currentItemChanged, this,
                   Guarded([this](QTreeWidgetItem* Item, QTreeWidgetItem*) { ShowKindOf(Item); }));
  QObject::connect(TableColumnsView, &QTreeWidget::itemChanged, this, Guarded([this](QTreeWidgetItem*, int) {
    if (FUpdating) return;
    // A changed tick is the user's here; it goes into FChosen before the preview, which reads
    // FChosen and not the list.
    TakeColumns();
    UpdatePreview();
  }));
  QObject::connect(TableKindComboBox, &QComboBox::activated, this, Guarded([this](int Index) {
    QTreeWidgetItem* Item = TableColumnsView->currentItem();
    // Without a current column there is nothing to give the kind to.
    if (Item == nullptr || Index < 0) return;
    // Choosing what a column holds means hashing it (or keeping it, as chosen).
    FUpdating = true;
    Item->setData(0, KindRole, static_cast<int>(kKinds[Index].Kind));
    Item->setText(1, ToQString(kKinds[Index].Title));
    Item->setCheckState(0, Qt::Checked);
    // Kind, text and tick now agree, so the columns are taken once. Each of the three changes
    // above sends itemChanged, and without the flag the first would take the column before its
    // tick was set.
    FUpdating = false;
    TakeColumns();
    UpdatePreview();
  }));
}

// No current entry (-1) counts as the first, the comma.
uint8_t TTableSourcePage::ChosenDelimiter() const {
  const int Index = TableDelimiterComboBox->currentIndex();
  return kDelimiters[Index >= 0 && Index < static_cast<int>(std::size(kDelimiters)) ? Index : 0];
}

// A semicolon selects entry 1; a delimiter that is not in the table selects entry 0.
void TTableSourcePage::SetDelimiter(uint8_t Delimiter) {
  const auto* It = std::find(std::begin(kDelimiters), std::end(kDelimiters), Delimiter);
  TableDelimiterComboBox->setCurrentIndex(It == std::end(kDelimiters) ? 0 : static_cast<int>(It - std::begin(kDelimiters)));
}

// An empty text hides the label, so it takes no room in the layout; this is also how UpdatePreview
// clears an earlier message.
void TTableSourcePage::ShowProblem(const String& Text) {
  TableProblemLabel->setText(ToQString(Text));
  TableProblemLabel->setVisible(!Text.empty());
}

// Detect true lets the file decide delimiter and header, as for a newly named file; false keeps
// what the controls say. An empty file name simply empties the page.
void TTableSourcePage::LoadFile(bool Detect) {
  FLoadedFile = FromQString(TableFileEdit->text());
  // Cleared before reading, so that an empty name or a file that cannot be opened leaves no rows
  // of the previous file behind.
  FSample = TTableSample();
  String Problem;
  if (!FLoadedFile.empty()) {
    try {
      TFileStream Stream(FLoadedFile, fmOpenRead | fmShareDenyWrite);
      // A delimiter of 0 asks the reader to find it, and FSample.Delimiter then tells which it
      // was. At most 5 + 1 = 6 rows are asked for, a header and five more.
      FSample = ReadTableSample(Stream, Detect ? 0 : ChosenDelimiter(), kPreviewRows + 1);
      if (FSample.Rows.empty() && FSample.Problem.empty()) Problem = u"The file is empty.";
    } catch (const std::exception& E) {
      FSample = TTableSample();
      Problem = Utf8Decode(E.what());
    }
  }
  // A sample can hold good rows and a problem at once; its columns are still listed below.
  if (!FSample.Problem.empty()) Problem = u"This table cannot be hashed: " + FSample.Problem + u".";
  // Ticking the header box by code would otherwise run its handler, which clears FChosen and so
  // loses columns just loaded from the settings or ticked before.
  FUpdating = true;
  if (Detect && !FSample.Rows.empty()) {
    SetDelimiter(FSample.Delimiter);
    TableHeaderCheckBox->setChecked(FSample.HeaderLikely);
  }
  FUpdating = false;
  FillColumns();
  UpdatePreview();
  // Shown last because UpdatePreview starts by clearing the problem label.
  if (!Problem.empty()) ShowProblem(Problem);
}

// Rebuilds the list from the sample's first row, ticks again the columns found in FChosen and then
// cuts FChosen down to those. For a header row "Mail, id, Mail" the columns are named "1", "id"
// and "3".
void TTableSourcePage::FillColumns() {
  FUpdating = true;
  TableColumnsView->clear();
  // Without rows FChosen stays as it is, so a file that cannot be read for now does not cost the
  // user the chosen columns.
  if (!FSample.Rows.empty()) {
    const bool Header = TableHeaderCheckBox->isChecked();
    // A column is named by its header, or by its number where the header is not one of its
    // own (two columns named alike) or there is none.
    std::vector<String> Headers, Names;
    // Read even when the first row is data: its length gives the number of columns.
    for (const std::string& Value : FSample.Rows.front()) Headers.push_back(Utf8Decode(Value));
    for (size_t i = 0; i < Headers.size(); ++i) {
      const bool Unique = std::count_if(Headers.begin(), Headers.end(), [&](const String& H) { return SameText(H, Headers[i]); }) == 1;
      Names.push_back(Header && Unique ? Headers[i] : IntToStr(static_cast<int64_t>(i + 1)));
    }
    std::vector<TTableColumnRequest> Kept;
    for (size_t i = 0; i < Names.size(); ++i) {
      auto* Item = new QTreeWidgetItem(TableColumnsView);
      // The text shown and the name requested can differ. A repeated header "Mail" is shown as
      // "Mail" but requested by number, and without a header row "Column 2" is requested as "2".
      Item->setText(0, ToQString(Header ? Headers[i] : u"Column " + Names[i]));
      Item->setData(0, ColumnRole, ToQString(Names[i]));
      Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
      TFieldKind Kind = TFieldKind::Plain;
      // The profile only suggests a kind; one stored with a chosen column replaces it below.
      if (FProfile && Header) FProfile->KindOfHeader(Headers[i], Kind);
      bool Ticked = false;
      // Under a header row, a column that had to take its number is matched exactly; the others go
      // through SameText. The first match ends the search, so a column is kept once even if
      // FChosen names it twice.
      for (const TTableColumnRequest& Chosen : FChosen)
        if (Header && Names[i] != Headers[i] ? Chosen.Column == Names[i] : SameText(Chosen.Column, Names[i])) {
          Ticked = true;
          if (Chosen.Kind) Kind = *Chosen.Kind;
          // Kept holds the kind that was settled on, so a request that came without one has one
          // from now on.
          Kept.push_back({Names[i], Kind});
          break;
        }
      Item->setCheckState(0, Ticked ? Qt::Checked : Qt::Unchecked);
      Item->setData(0, KindRole, static_cast<int>(Kind));
      Item->setText(1, ToQString(KindTitle(Kind)));
    }
    // Columns this file does not have are no longer chosen.
    FChosen = std::move(Kept);
  }
  TableColumnsView->resizeColumnToContents(0);
  if (TableColumnsView->topLevelItemCount() > 0) TableColumnsView->setCurrentItem(TableColumnsView->topLevelItem(0));
  FUpdating = false;
  // Called for the empty list as well: the current item is then null and the kind list is
  // disabled.
  ShowKindOf(TableColumnsView->currentItem());
}

// The way back from FillColumns: FChosen becomes the ticked columns in the list's order, named by
// ColumnRole and not by the text shown.
void TTableSourcePage::TakeColumns() {
  FChosen.clear();
  for (int i = 0; i < TableColumnsView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* Item = TableColumnsView->topLevelItem(i);
    if (Item->checkState(0) != Qt::Checked) continue;
    FChosen.push_back({FromQString(Item->data(0, ColumnRole).toString()),
                       static_cast<TFieldKind>(Item->data(0, KindRole).toInt())});
  }
}

// FillColumns drops the names this file does not have, but only once a sample is loaded. A column
// given without a kind gets the profile's, or plain text.
void TTableSourcePage::SetChosenColumns(const std::vector<TTableColumnRequest>& Columns) {
  FChosen = Columns;
  FillColumns();
  UpdatePreview();
}

void TTableSourcePage::ShowKindOf(QTreeWidgetItem* Item) {
  TableKindComboBox->setEnabled(Item != nullptr);
  if (Item == nullptr) return;
  const auto Kind = static_cast<TFieldKind>(Item->data(0, KindRole).toInt());
  // setCurrentIndex does not send activated, so showing a column's kind neither ticks the column
  // nor changes it.
  for (size_t i = 0; i < std::size(kKinds); ++i)
    if (kKinds[i].Kind == Kind) TableKindComboBox->setCurrentIndex(static_cast<int>(i));
}

void TTableSourcePage::LoadChosenProfile() {
  // Dropped first, so a profile that fails to load leaves none, as "None" does, and not the one
  // chosen before.
  FProfile.reset();
  const String Name = ProfileNameOfEntry(TableProfileComboBox->currentIndex());
  if (Name.empty()) return;
  try {
    FProfile = std::make_unique<TTableProfile>(LoadProfile(Name));
  } catch (const std::exception& E) {
    ShowProblem(Utf8Decode(E.what()));
  }
}

// A loaded profile replaces the ticks and may set the encoding and the algorithm. With "None" the
// ticked columns keep their kinds, and only the unticked ones lose the kind the profile suggested.
void TTableSourcePage::ProfileChosen() {
  LoadChosenProfile();
  if (FProfile) {
    // As --profile without --columns: the columns whose header it knows, with its kinds.
    FChosen.clear();
    if (!FSample.Rows.empty() && TableHeaderCheckBox->isChecked()) {
      std::vector<String> Header;
      for (const std::string& Value : FSample.Rows.front()) Header.push_back(Utf8Decode(Value));
      // Kinds runs parallel to Header; an entry without a value is a column the profile does not
      // know, and it stays unticked.
      const auto Kinds = ProfileKinds(*FProfile, Header);
      for (size_t i = 0; i < Kinds.size(); ++i)
        if (Kinds[i]) FChosen.push_back({Header[i], *Kinds[i]});
    }
    if (FProfile->Encoding()) TableEncodingComboBox->setCurrentIndex(static_cast<int>(*FProfile->Encoding()));
    // The algorithm is chosen outside this page, so it is passed on through the callback, if one
    // is set.
    if (FProfile->HashType() && OnProfileAlgorithm) OnProfileAlgorithm(*FProfile->HashType());
  }
  FillColumns();
  UpdatePreview();
}

// Collects the page's state for MakeTableOptions. Columns come from FChosen, which the handlers
// keep in step with the list.
TTableChoices TTableSourcePage::Choices() const {
  TTableChoices Choices;
  Choices.Delimiter = ChosenDelimiter();
  Choices.Header = TableHeaderCheckBox->isChecked();
  Choices.Columns = FChosen;
  // Entry 0 is "None" and leaves Region as it was made; its caption must not be passed on as a
  // country.
  if (TableRegionComboBox->currentIndex() > 0) Choices.Region = FromQString(TableRegionComboBox->currentText());
  // The window always names its algorithm: the profile's became the HASH Type when it was chosen.
  Choices.AlgorithmGiven = true;
  return Choices;
}

// The clamp turns the -1 of a list without a current entry into 0, the first encoding.
TDigestEncoding TTableSourcePage::Encoding() const {
  return static_cast<TDigestEncoding>(std::clamp(TableEncodingComboBox->currentIndex(), 0, 3));
}

// The main type comes first and is not repeated: HashType 3 with 1, 3 and 5 ticked gives 3, 1, 5.
std::vector<uint8_t> TTableSourcePage::Digests(uint8_t HashType) const {
  std::vector<uint8_t> Types{HashType};
  for (int i = 0; i < TableDigestsList->count(); ++i) {
    const QListWidgetItem* Item = TableDigestsList->item(i);
    const auto Type = static_cast<uint8_t>(Item->data(Qt::UserRole).toInt());
    if (Item->checkState() == Qt::Checked && Type != HashType) Types.push_back(Type);
  }
  return Types;
}

// Rebuilds the preview from nothing each time. Old rows and the old message go first, so an early
// return leaves an empty preview and not one that no longer fits the options.
void TTableSourcePage::UpdatePreview() {
  TablePreviewView->clear();
  ShowProblem(String());
  // HashOptions is a callback and may not be set yet; without it, without rows or without chosen
  // columns there is nothing to show.
  if (FSample.Rows.empty() || FChosen.empty() || !HashOptions) return;
  THashListOptions Hash = HashOptions();
  const String HashProblem = TableHashProblem(Hash);
  // Hash options that do not suit a table are reported before the table's own options are built
  // from them.
  if (!HashProblem.empty()) {
    ShowProblem(HashProblem);
    return;
  }
  TTablePreview Preview;
  try {
    // FProfile may be null here, which stands for no profile. Options that cannot be used arrive
    // as an exception and become the message on the page.
    Preview = PreviewTable(MakeTableOptions(Hash, Choices(), FProfile.get()), FSample);
  } catch (const std::exception& E) {
    ShowProblem(Utf8Decode(E.what()));
    return;
  }
  for (const TPreviewCell& Cell : Preview.Cells) {
    auto* Item = new QTreeWidgetItem(TablePreviewView);
    Item->setText(0, QString::number(Cell.Row));
    Item->setText(1, ToQString(Preview.Layout.Columns()[Cell.Column].Name));
    Item->setText(2, ToQString(Utf8Decode(Cell.Read)));
    String Normalised = Utf8Decode(Cell.Normalised);
    // The note follows the value in brackets: "x" marked invalid shows as "x (invalid)", an empty
    // value as just "(invalid)".
    if (Cell.Note != TPreviewNote::None) Normalised += (Normalised.empty() ? u"(" : u" (") + NoteText(Cell.Note) + u")";
    Item->setText(3, ToQString(Normalised));
    Item->setText(4, ToQString(Utf8Decode(Cell.Written)));
  }
  // The fifth column is left out, since MakeView lets the last one stretch.
  for (int c = 0; c < 4; ++c) TablePreviewView->resizeColumnToContents(c);
  // Said again here because the label was cleared above, and most callers do not come through
  // LoadFile.
  if (!FSample.Problem.empty()) ShowProblem(u"This table cannot be hashed: " + FSample.Problem + u".");
}

// The order counts: controls first, then the profile, which FillColumns asks for kinds, then
// FChosen, and last the file, whose loading ticks the chosen columns.
void TTableSourcePage::LoadSettings(TAppSettings* AppSettings) {
  FUpdating = true;
  LoadControls(AppSettings, {CtrlRec(TableFileEdit, u"TableFileName", 0), CtrlRec(TableDelimiterComboBox, u"TableDelimiter", 0),
                             CtrlRec(TableHeaderCheckBox, u"TableHeader", 0), CtrlRec(TableProfileComboBox, u"TableProfile", 0),
                             CtrlRec(TableRegionComboBox, u"TableRegion", 0),
                             CtrlRec(TableEncodingComboBox, u"TableEncoding", 0),
                             CtrlRec(TableDigestsList, u"TableDigests", 0)});
  FUpdating = false;
  TStrings* Strings = AppSettings->Strings();
  std::vector<TTableColumnRequest> Columns;
  // The clamp keeps a damaged count from making the loop run for a very long time or below zero.
  const int32_t Count = std::clamp(GetIntValueDef(Strings, u"TableColumnN", 0), 0, 65536);
  for (int32_t i = 1; i <= Count; ++i) {
    TTableColumnRequest Column;
    // Entries are numbered from 1; a missing or empty one is skipped and the rest still load.
    if (!TryGetStringValue(Strings, u"TableColumn" + IntToStr(i), Column.Column) || Column.Column.empty()) continue;
    TFieldKind Kind;
    // An unknown kind name leaves Kind without a value, so FillColumns settles it from the profile
    // or as plain text.
    if (FieldKindOfName(GetStringValue(Strings, u"TableKind" + IntToStr(i)), Kind)) Column.Kind = Kind;
    Columns.push_back(std::move(Column));
  }
  // Not ProfileChosen, which would put the profile's columns and encoding in place of the stored
  // ones.
  LoadChosenProfile();
  FChosen = Columns;
  // The stored delimiter and header stand; the file is read with them.
  LoadFile(false);
}

// The names and controls must stay the same as in LoadSettings, or a setting is written that is
// not read back.
void TTableSourcePage::SaveSettings(TAppSettings* AppSettings) {
  SaveControls(AppSettings, {CtrlRec(TableFileEdit, u"TableFileName", 0), CtrlRec(TableDelimiterComboBox, u"TableDelimiter", 0),
                             CtrlRec(TableHeaderCheckBox, u"TableHeader", 0), CtrlRec(TableProfileComboBox, u"TableProfile", 0),
                             CtrlRec(TableRegionComboBox, u"TableRegion", 0),
                             CtrlRec(TableEncodingComboBox, u"TableEncoding", 0),
                             CtrlRec(TableDigestsList, u"TableDigests", 0)});
  TStrings* Strings = AppSettings->Strings();
  // A value never holds a line break: a header name with one (quoted) is not kept.
  std::vector<TTableColumnRequest> Kept;
  for (const TTableColumnRequest& Column : FChosen)
    if (Column.Column.find_first_of(u"\r\n") == String::npos) Kept.push_back(Column);
  // Fewer columns than last time: the names beyond the count go.
  const int32_t Old = std::max(GetIntValueDef(Strings, u"TableColumnN", 0), 0);
  // With 5 columns stored and 3 kept, entries 4 and 5 are emptied. The limit of 65536 is the one
  // LoadSettings reads up to.
  for (int32_t i = static_cast<int32_t>(Kept.size()) + 1; i <= std::min(Old, 65536); ++i) {
    SetStringValue(Strings, u"TableColumn" + IntToStr(i), String());
    SetStringValue(Strings, u"TableKind" + IntToStr(i), String());
  }
  for (size_t i = 0; i < Kept.size(); ++i) {
    const String Number = IntToStr(static_cast<int64_t>(i + 1));
    SetStringValue(Strings, u"TableColumn" + Number, Kept[i].Column);
    // A column without a kind stores an empty name, which also overwrites a kind left there by an
    // earlier save.
    SetStringValue(Strings, u"TableKind" + Number, Kept[i].Kind ? String(FieldKindName(*Kept[i].Kind)) : String());
  }
  // Written after the clean-up above, which needs the old count.
  SetIntValue(Strings, u"TableColumnN", static_cast<int32_t>(Kept.size()));
}

}  // namespace ostrel
