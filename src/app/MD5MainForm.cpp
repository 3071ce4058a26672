#include "app/MD5MainForm.h"

#include <algorithm>

#include <QLocale>
#include <QTreeWidget>

#include "OstrelVersion.h"
#include "app/MD5MainFormRun.h"
#include "app/TableSourcePage.h"
#include "digest/DigestRegistry.h"
#include "digest/PasswordFormat.h"
#include "engine/HashLineComposer.h"
#include "engine/HashListEngine.h"
#include "rtl/FileReplacement.h"
#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/Random.h"
#include "rtl/Strings.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "ui/Application.h"
#include "ui/QtString.h"

namespace ostrel {

const char16_t* const SAppTitle = u"DIZI Duza Dorezoduz";
const char16_t* const SProductPageUrl = u"http://www.larkmoor-software.example/ostrel.php?referer=ostrel";
const char16_t* const SAppIconResource = u":/icons/ostrel.svg";

namespace {

// The year the copyright line starts from.
constexpr int32_t CopyrightStartYear = 2024;

}  // namespace

String GroupedCount(int64_t Count) { return FromQString(QLocale().toString(static_cast<qlonglong>(Count))); }

String FormatCaptionVersion(const String& Title, const String& Version) {
  return Version.empty() ? Title : Title + u" " + Version;
}

TMD5MainForm::TMD5MainForm(QWidget* AOwner) : TVAppForm(AOwner) {
  CreateControls();
  CreateStatusControls();
  // Sized once every control is in place, the status line too.
  PlaceCentred();
  FSourceLines = std::make_unique<TMemoStrings>(SourceMemo);
  FResultLines = std::make_unique<TMemoStrings>(ResultMemo);
  ConnectEvents();
  EnableFileDrops();
}

void TMD5MainForm::FormCreate(QObject*) {
  SetCaption(FormatCaptionVersion(Application != nullptr && !Application->Title().empty() ? Application->Title()
                                                                                         : String(SAppTitle),
                                  Str(OSTREL_VERSION)));
  Label3->setText(ToQString(FormatEdition()));
  SourcePageControl->setCurrentWidget(SrcListTabSheet);
  ResultPageControl->setCurrentWidget(OutListTabSheet);
  // Before the settings load: without a stored choice a file gets the platform's own line
  // end, as ostrel-cli writes it ("Windows" is CR LF, "Unix" LF).
  OutFileEndingsComboBox->setCurrentIndex(PlatformLineBreak() == u"\n" ? 1 : 0);
}

void TMD5MainForm::FormShow(QObject*) { Label14->setText(ToQString(FormatCopyright(CopyrightStartYear))); }

bool TMD5MainForm::CheckSaltLength(int32_t& SaltLength) {
  const String Text = FromQString(Edit2->text());
  if (!CheckStrToInt(Text, u"Salt Length", 1, MaxSaltLength)) {
    Edit2->setFocus();
    Edit2->selectAll();
    return false;
  }
  SaltLength = StrToInt(Text);
  return true;
}

void TMD5MainForm::Button2Click(QObject*) { ResultLines()->Clear(); }

void TMD5MainForm::Button3Click(QObject*) {
  ResultSaveDialog->SetFileName(String());
  if (!ResultSaveDialog->Execute()) return;
  String Delimiter;
  GetSaveDelimiter(ComboBox2, Delimiter);
  SaveStringsToFile(ResultLines(), ResultSaveDialog->FileName(), Delimiter);
  const int32_t Count = ResultLines()->Count();
  ShowStatus((Count == 1 ? String(u"Saved 1 line to ") : u"Saved " + GroupedCount(Count) + u" lines to ") +
             DisplayName(ResultSaveDialog->FileName()) + u".");
}

void TMD5MainForm::Button4Click(QObject*) { close(); }

void TMD5MainForm::Button5Click(QObject*) {
  SourceOpenDialog->SetFileName(String());
  if (SourceOpenDialog->Execute()) LoadStringsFromFile(SourceLines(), SourceOpenDialog->FileName());
}

void TMD5MainForm::Button6Click(QObject*) { SourceLines()->Clear(); }

void TMD5MainForm::EnableFileDrops() {
  EnableDroppingFile(SourceMemo);
  EnableDroppingFile(SourceFileEdit);
  EnableDroppingFile(ResultFileEdit);
  OnDropFiles = [this](TMemo* Memo, TStrings* Files, bool& AHandled) { SourceMemoDropFiles(Memo, Files, AHandled); };
  // A table dropped on the Table page, its name box or its lists, is read.
  EnableDroppingFile(SrcTableTabSheet->TableFileEdit);
  EnableDroppingFile(SrcTableTabSheet->TableColumnsView);
  EnableDroppingFile(SrcTableTabSheet->TablePreviewView);
  OnFileDropped = [this](TEdit* Edit, const String&) {
    if (Edit == SrcTableTabSheet->TableFileEdit) SrcTableTabSheet->LoadFile(true);
  };
  OnDropFileOn = [this](TWinControl*, const String& FileName) {
    SrcTableTabSheet->TableFileEdit->setText(ToQString(FileName));
    SrcTableTabSheet->LoadFile(true);
  };
}

void TMD5MainForm::SourceMemoDropFiles(TMemo* Memo, TStrings* Files, bool& AHandled) {
  if (Memo != SourceMemo || Files->Count() == 0) return;
  // As "Load from file...": the list becomes the file's lines. Of several files the first is taken.
  AHandled = true;
  LoadStringsFromFile(SourceLines(), Files->Get(0));
}

void TMD5MainForm::Button7Click(QObject*) {
  Randomize();
  int32_t Count = 0;
  if (!CheckSaltLength(Count)) return;
  String Salt;
  GenerateRandomSalt(Count, CheckBox1->isChecked(), Salt);
  Edit1->setText(ToQString(Salt));
}

void TMD5MainForm::RadioButton1Click(QObject*) { UpdateSaltControls(); }

void TMD5MainForm::RadioButton2Click(QObject*) { UpdateSaltControls(); }

void TMD5MainForm::SourceBrowseButtonClick(QObject*) {
  SourceOpenDialog->SetFileName(FromQString(SourceFileEdit->text()));
  if (SourceOpenDialog->Execute()) SourceFileEdit->setText(ToQString(SourceOpenDialog->FileName()));
}

void TMD5MainForm::SourceExploreButtonClick(QObject*) { ShowFileInExplorer(FromQString(SourceFileEdit->text())); }

void TMD5MainForm::ResultBrowseButtonClick(QObject*) {
  ResultSaveDialog->SetFileName(FromQString(ResultFileEdit->text()));
  if (!ResultSaveDialog->Execute()) return;
  // The dialog asked before choosing an existing file; the run does not ask again.
  FApprovedResultFiles.insert(ResultSaveDialog->FileName());
  ResultFileEdit->setText(ToQString(ResultSaveDialog->FileName()));
}

void TMD5MainForm::ResultExploreButtonClick(QObject*) { ShowFileInExplorer(FromQString(ResultFileEdit->text())); }

void TMD5MainForm::SourceMemoChange(QObject*) {
  // The letter marked goes to the list (the label is its buddy).
  SourceListLabel->setText(ToQString(u"L&ist of strings (" + IntToStr(SourceLines()->Count()) + u"):"));
}

void TMD5MainForm::ResultMemoChange(QObject*) {
  ResultListLabel->setText(
      ToQString(u"L&ist of " + FResultHashName + u" (" + IntToStr(ResultLines()->Count()) + u"):"));
}

void TMD5MainForm::Label15Click(QObject*) { DialogService().OpenUrl(SProductPageUrl); }

void TMD5MainForm::GetSaveDelimiter(TComboBox* ComboBox, String& Delimiter) {
  switch (ComboBox->currentIndex()) {
    case 0: Delimiter = u"\r\n"; break;
    case 1: Delimiter = u","; break;
    case 2: Delimiter = u";"; break;
    default: Delimiter.clear(); break;
  }
}

void TMD5MainForm::LoadStringsFromFile(TStrings* Strings, const String& FileName) {
  // A byte-order mark decides; without one the file is in the system code page.
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  TBytes Bytes(static_cast<size_t>(Stream.Size()));
  if (!Bytes.empty()) Stream.ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  TEncoding* Encoding = nullptr;
  const int32_t Skip =
      TEncoding::GetBufferEncoding(Bytes.data(), static_cast<int32_t>(Bytes.size()), Encoding, TEncoding::ANSI());
  Strings->SetText(Encoding->GetString(Bytes.data() + Skip, static_cast<int32_t>(Bytes.size()) - Skip));
}

void TMD5MainForm::SaveStringsToFile(TStrings* Strings, const String& FileName, const String& Delimiter) {
  // Written beside the file and renamed over it once complete: a failed save leaves the old
  // file as it was.
  TEncoding* Encoding = TEncoding::ANSI();
  const TBytes DelimiterBytes = Encoding->GetBytes(Delimiter);
  TFileReplacement Replacement(FileName, TLinkHandling::FollowLink, /*Sync*/ false);
  TStream* Stream = Replacement.Stream();
  TBytes Buffer = Encoding->GetPreamble();
  const auto Put = [&Buffer](const TBytes& Bytes) { Buffer.insert(Buffer.end(), Bytes.begin(), Bytes.end()); };
  const auto Flush = [&Buffer, Stream] {
    if (!Buffer.empty()) Stream->WriteBuffer(Buffer.data(), static_cast<int64_t>(Buffer.size()));
    Buffer.clear();
  };
  for (int32_t i = 0; i < Strings->Count(); ++i) {
    if (i > 0) Put(DelimiterBytes);
    Put(Encoding->GetBytes(Strings->Get(i)));
    if (Buffer.size() >= static_cast<size_t>(RunBufferSize)) Flush();
  }
  Flush();
  Replacement.Commit();
}

void TMD5MainForm::UpdateSaltControls() {
  // Without a salt nothing of it applies; with one, the salt box and Generate Salt belong to
  // the static salt, Salt Length to the random one and to Generate Salt. A password-storage
  // format makes its own salt for every line and writes it inside its string.
  const bool Format = ChosenPasswordFormat() != nullptr;
  ComboBox1->setEnabled(!Format);
  const bool Salted = !Format && ComboBox1->currentIndex() > 0;
  const bool StaticSalt = Salted && RadioButton1->isChecked();
  RadioButton1->setEnabled(Salted);
  // A table takes a static salt only.
  RadioButton2->setEnabled(Salted && !TableSource());
  Edit1->setEnabled(StaticSalt);
  Button7->setEnabled(StaticSalt);
  Edit2->setEnabled(Salted);
}

const TPasswordFormatInfo* TMD5MainForm::ChosenPasswordFormat() const {
  const int Index = ComboBox3->currentIndex() - static_cast<int>(RegisteredDigests().size());
  const auto Formats = RegisteredPasswordFormats();
  return Index >= 0 && Index < static_cast<int>(Formats.size()) ? &Formats[static_cast<size_t>(Index)] : nullptr;
}

void TMD5MainForm::UpdateCostControls() {
  const TPasswordFormatInfo* Format = ChosenPasswordFormat();
  const bool Costly = Format != nullptr && Format->Cost.Exists();
  // Another format brings its range and default; the same one keeps its value (the one the
  // settings brought, or the user's).
  if (Format != FCostFormat) {
    FCostFormat = Format;
    CostSpinBox->setRange(Costly ? Format->Cost.Min : 0, Costly ? Format->Cost.Max : 0);
    CostSpinBox->setValue(Costly ? Format->Cost.Default : 0);
  }
  CostSpinBox->setEnabled(Costly && !TableSource());
  CostSpinBox->setToolTip(Costly ? ToQString(String(Format->CostName) + u", " + IntToStr(Format->Cost.Min) + u" to " +
                                             IntToStr(Format->Cost.Max) + u"; the format's default is " +
                                             IntToStr(Format->Cost.Default) + u".")
                                 : QStringLiteral("For the password-storage formats that take a cost."));
  // A format's string is case-sensitive: it is written as the format writes it.
  CheckBox1->setEnabled(Format == nullptr && !TableSource());
}

bool TMD5MainForm::TableSource() const { return SourcePageControl->currentWidget() == SrcTableTabSheet; }

void TMD5MainForm::UpdateTableControls() {
  const bool Table = TableSource();
  for (QWidget* W : std::initializer_list<QWidget*>{CheckBox2, Edit3, CheckBox3}) W->setEnabled(!Table);
  UpdateSaltControls();
  UpdateCostControls();
  TableReportButton->setVisible(Table && !FTableReport.empty());
}

void TMD5MainForm::TableReportButtonClick(QObject*) {
  TMessageRequest Request;
  Request.Owner = this;
  Request.Text = FTableReport;
  Request.Title = u"Table report";
  Request.Type = TMsgDlgType::mtInformation;
  DialogService().MessageBox(Request);
}

void TMD5MainForm::UpdateKeyControls() {
  const bool Keyed = ChosenPasswordFormat() == nullptr &&
                     DigestTakesBytes(static_cast<uint8_t>(std::max(ComboBox3->currentIndex(), 0)));
  HmacKeyLabel->setEnabled(Keyed);
  HmacKeyEdit->setEnabled(Keyed);
}

void TMD5MainForm::ShowFileInExplorer(const String& FileName) {
  if (FileName.empty()) return;
  ShowInFileManagerOrWarn(this, FileName);
}

void TMD5MainForm::ShowWarningBox(const String& Text, const String& Title) {
  TMessageRequest Request;
  Request.Owner = this;
  Request.Text = Text;
  Request.Title = Title;
  Request.Type = TMsgDlgType::mtWarning;
  DialogService().MessageBox(Request);
}

void TMD5MainForm::GenerateRandomSalt(int32_t Count, bool LowerCase, String& Salt) {
  ostrel::GenerateRandomSalt(Count, LowerCase, Salt);
}

bool TMD5MainForm::ApplySettings() { return true; }

}  // namespace ostrel
