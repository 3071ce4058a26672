#include "app/MD5MainFormUnit.h"

#include "app/engine/uHashListEngine.h"
#include "rtl/Classes.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "ui/Application.h"
#include "ui/QtString.h"

namespace ostrel {

const char16_t* const SAppTitle = u"DIZI Duza Dorezoduz";
const char16_t* const SProductPageUrl = u"http://www.larkmoor-software.example/ostrel.php?referer=ostrel";

namespace {

// The year the copyright line starts from.
constexpr int32_t CopyrightStartYear = 2024;
// Bytes per read and write of a run's files: large enough that a file run keeps pace with
// the command-line front end (1 KiB blocks cost a system call every few dozen lines).
constexpr int32_t RunBufferSize = 65536;

}  // namespace

String FormatCaptionVersion(const String& Title, const String& Version) {
  uint32_t Parts[4] = {0, 0, 0, 0};
  size_t Start = 0;
  for (int i = 0; i < 4 && Start <= Version.size(); ++i) {
    size_t Dot = Version.find(u'.', Start);
    if (Dot == String::npos) Dot = Version.size();
    int32_t Value = 0;
    if (!TryStrToInt(StringView(Version).substr(Start, Dot - Start), Value) || Value < 0 || Value > 0xFFFF)
      return Title;
    Parts[i] = static_cast<uint32_t>(Value);
    Start = Dot + 1;
    if (Dot == Version.size()) break;
  }
  return Title + u" " + IntToStr(Parts[0]) + u"." + IntToStr(Parts[1]) + u" (build " + IntToStr(Parts[2]) + u"." +
         IntToStr(Parts[3]) + u")";
}

TMD5MainForm::TMD5MainForm(QWidget* AOwner) : TVAppForm(AOwner) {
  CreateControls();
  FSourceLines = std::make_unique<TMemoStrings>(SourceMemo);
  FResultLines = std::make_unique<TMemoStrings>(ResultMemo);
  ConnectEvents();
}

TMD5MainForm::~TMD5MainForm() = default;

void TMD5MainForm::FormCreate(QObject*) {
#ifdef OSTREL_VERSION
  SetCaption(FormatCaptionVersion(Application != nullptr && !Application->Title().empty() ? Application->Title()
                                                                                         : String(SAppTitle),
                                  Str(OSTREL_VERSION)));
#endif
  Label3->setText(ToQString(FormatEdition()));
  SourcePageControl->setCurrentWidget(SrcListTabSheet);
  ResultPageControl->setCurrentWidget(OutListTabSheet);
}

void TMD5MainForm::FormShow(QObject*) { Label14->setText(ToQString(FormatCopyright(CopyrightStartYear))); }

// The run command.
void TMD5MainForm::Button1Click(QObject*) {
  Randomize();
  String SourceFileName;
  if (SourcePageControl->currentWidget() == SrcFileTabSheet) {
    SourceFileName = FromQString(SourceFileEdit->text());
    if (SourceFileName.empty()) {
      ShowWarningBox(u"Please, enter String list file", u"Warning");
      return;
    }
  }
  String ResultFileName;
  if (ResultPageControl->currentWidget() == OutFileTabSheet) {
    ResultFileName = FromQString(ResultFileEdit->text());
    if (ResultFileName.empty()) {
      ShowWarningBox(u"Please, enter HASH list file", u"Warning");
      return;
    }
  }
  FileCompletedLabel->hide();
  if (Application != nullptr) Application->ProcessMessages();

  TStrings* Results = ResultLines();
  Results->BeginUpdate();
  std::unique_ptr<TLineReader> Reader;
  std::unique_ptr<TLineWriter> Writer;
  try {
    if (SourceFileName.empty()) Reader = std::make_unique<TLineReader>(SourceLines(), false);
    else Reader = std::make_unique<TLineReader>(SourceFileName, RunBufferSize);

    const bool Append = CheckBox3->isChecked();
    if (ResultFileName.empty()) {
      Writer = std::make_unique<TLineWriter>(Results, Append, nullptr, false);
    } else {
      Writer = std::make_unique<TLineWriter>(ResultFileName, Append, String(), nullptr, RunBufferSize);
      Writer->SetWriteBOM(OutFileFormatComboBox->currentIndex() == 1);
      if (OutFileEndingsComboBox->currentIndex() == 1) Writer->SetLineBreak(u"\n");
    }

    const int HashIndex = ComboBox3->currentIndex();
    const auto HashType = static_cast<uint8_t>(HashIndex >= 1 && HashIndex <= 4 ? HashIndex : 0);
    const String Salt = FromQString(Edit1->text());
    const int32_t SaltType = ComboBox1->currentIndex();
    const bool RandomSalt = RadioButton2->isChecked();
    const int32_t SaltLength = StrToInt(FromQString(Edit2->text()));
    const bool LowerCase = CheckBox1->isChecked();
    const bool OutSource = CheckBox2->isChecked();
    const String Delimiter = FromQString(Edit3->text());
    GenerateHashList(HashType, TEncoding::UTF8(), Reader.get(), Writer.get(), Salt, SaltType, RandomSalt, SaltLength,
                     LowerCase, OutSource, Delimiter);

    const int32_t Count = Writer->LineIndex();
    // Closed here, not by the destructor, so that a failed write reaches the user.
    Writer->Close();
    Reader->Close();
    if (!ResultFileName.empty()) {
      FileCompletedLabel->setText(ToQString(u"Completed. " + IntToStr(Count) + u" HASH values generated."));
      FileCompletedLabel->adjustSize();
      FileCompletedLabel->show();
    }
  } catch (...) {
    Results->EndUpdate();
    throw;
  }
  Results->EndUpdate();
}

void TMD5MainForm::Button2Click(QObject*) { ResultLines()->Clear(); }

void TMD5MainForm::Button3Click(QObject*) {
  ResultSaveDialog->SetFileName(String());
  if (!ResultSaveDialog->Execute()) return;
  String Delimiter;
  GetSaveDelimiter(ComboBox2, Delimiter);
  SaveStringsToFile(ResultLines(), ResultSaveDialog->FileName(), Delimiter);
}

// Goes through Qt's close event, so closeEvent still runs before the window goes.
void TMD5MainForm::Button4Click(QObject*) { close(); }

void TMD5MainForm::Button5Click(QObject*) {
  SourceOpenDialog->SetFileName(String());
  if (SourceOpenDialog->Execute()) LoadStringsFromFile(SourceLines(), SourceOpenDialog->FileName());
}

void TMD5MainForm::Button6Click(QObject*) { SourceLines()->Clear(); }

void TMD5MainForm::Button7Click(QObject*) {
  Randomize();
  const int32_t Count = StrToInt(FromQString(Edit2->text()));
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
  if (ResultSaveDialog->Execute()) ResultFileEdit->setText(ToQString(ResultSaveDialog->FileName()));
}

void TMD5MainForm::ResultExploreButtonClick(QObject*) { ShowFileInExplorer(FromQString(ResultFileEdit->text())); }

void TMD5MainForm::SourceMemoChange(QObject*) {
  SourceListLabel->setText(ToQString(u"List of strings (" + IntToStr(SourceLines()->Count()) + u"):"));
  SourceListLabel->adjustSize();
}

void TMD5MainForm::ResultMemoChange(QObject*) {
  ResultListLabel->setText(ToQString(u"List of MD5 (" + IntToStr(ResultLines()->Count()) + u"):"));
  ResultListLabel->adjustSize();
}

void TMD5MainForm::Label15Click(QObject*) { DialogService().OpenUrl(SProductPageUrl); }

// Any other index, including -1 for no selection, gives an empty delimiter: the entries a and b
// are saved as "a,b" for index 1 but as "ab" here.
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
  // The whole file is held in memory, so that the mark can be examined and the text decoded in one
  // piece.
  TBytes Bytes(static_cast<size_t>(Stream.Size()));
  if (!Bytes.empty()) Stream.ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  TEncoding* Encoding = nullptr;
  // Skip is the length of the byte-order mark. A UTF-8 file of 6 bytes with a 3-byte mark gives
  // Skip 3, and the remaining 3 bytes are decoded.
  const int32_t Skip =
      TEncoding::GetBufferEncoding(Bytes.data(), static_cast<int32_t>(Bytes.size()), Encoding, TEncoding::ANSI());
  // The list is replaced only now, so an error while opening or reading leaves the old lines in
  // place.
  Strings->SetText(Encoding->GetString(Bytes.data() + Skip, static_cast<int32_t>(Bytes.size()) - Skip));
}

void TMD5MainForm::SaveStringsToFile(TStrings* Strings, const String& FileName, const String& Delimiter) {
  TEncoding* Encoding = TEncoding::ANSI();
  const TBytes DelimiterBytes = Encoding->GetBytes(Delimiter);
  TFileStream Stream(FileName, fmCreate);
  const TBytes Preamble = Encoding->GetPreamble();
  if (!Preamble.empty()) Stream.WriteBuffer(Preamble.data(), static_cast<int64_t>(Preamble.size()));
  for (int32_t i = 0; i < Strings->Count(); ++i) {
    if (i > 0 && !DelimiterBytes.empty())
      Stream.WriteBuffer(DelimiterBytes.data(), static_cast<int64_t>(DelimiterBytes.size()));
    const TBytes Line = Encoding->GetBytes(Strings->Get(i));
    if (!Line.empty()) Stream.WriteBuffer(Line.data(), static_cast<int64_t>(Line.size()));
  }
}

// Also called when a run ends, to bring back the state that the run's blanket disabling overrode.
void TMD5MainForm::UpdateSaltControls() {
  const bool StaticSalt = RadioButton1->isChecked();
  Edit1->setEnabled(StaticSalt);
  Button7->setEnabled(StaticSalt);
}

void TMD5MainForm::ShowFileInExplorer(const String& FileName) {
  if (FileName.empty()) return;
  DialogService().ShowInFileManager(FileName);
}

void TMD5MainForm::ShowWarningBox(const String& Text, const String& Title) {
  TMessageRequest Request;
  Request.Owner = this;
  Request.Text = Text;
  Request.Title = Title;
  Request.Type = TMsgDlgType::mtWarning;
  DialogService().MessageBox(Request);
}

void TMD5MainForm::GenerateHashList(uint8_t HashType, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                                    const String& Salt, int32_t SaltType, bool RandomSalt, int32_t SaltLength,
                                    bool LowerCase, bool OutSource, const String& Delimiter) {
  // The ostrel:: prefix is needed: without it the name would find this method, which would call
  // itself without end.
  ostrel::GenerateHashList(HashType, Encoding, Reader, Writer, Salt, SaltType, RandomSalt, SaltLength, LowerCase,
                           OutSource, Delimiter);
}

void TMD5MainForm::GenerateRandomSalt(int32_t Count, bool LowerCase, String& Salt) {
  // Qualified for the same reason as in GenerateHashList.
  ostrel::GenerateRandomSalt(Count, LowerCase, Salt);
}

void TMD5MainForm::UpdateControlsState(bool) {}

bool TMD5MainForm::ApplySettings() { return true; }

void TMD5MainForm::ProgressStart(QObject*) {}

}  // namespace ostrel
