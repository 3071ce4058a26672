// The run command through the window's own controls.
#include "app/MainFormFixture.h"

#include "engine/HashLineComposer.h"

namespace ostrel::test {
namespace {

// Sets the window's controls as a user would, starts a run with Generate(), and compares what
// comes out: the result list, the bytes of a file, the report labels and the messages collected in
// Boxes. Boxes also supplies the answers to questions and file dialogs, so an answer has to be set
// before the action that asks for it. Messages pile up over the runs of a test unless it clears
// them, and the expected counts depend on that. The table of this type covers plain runs to the
// list; the later tests cover files, warnings, failures and the notes about the input.
struct TRunCase {
  const char* Name;
  int HashType;
  int SaltType;
  const char16_t* Salt;
  bool LowerCase;
  bool OutSource;
  const char16_t* Delimiter;
  const char16_t* Expected;  // for the source lines "abc" and ""
};

// The order matters: the test gives the two-line source to the first two entries only, and its
// last check expects the final entry to be SHA-512 with one line. Salt types 3 and 6 write the
// salt before and after the hash, and the salt also enters the digest, which therefore differs
// from the plain MD5 of "abc". The delimiter shows only where the source is written too.
const TRunCase RunCases[] = {
    {"md5 upper", 0, 0, u"", false, false, u",",
     u"900150983CD24FB0D6963F7D28E17F72\r\nD41D8CD98F00B204E9800998ECF8427E\r\n"},
    {"md5 lower with source", 0, 0, u"", true, true, u" | ",
     u"abc | 900150983cd24fb0d6963f7d28e17f72\r\n | d41d8cd98f00b204e9800998ecf8427e\r\n"},
    {"salt before", 0, 3, u"xy", true, false, u",", u"xy78dd244d68d5c272c1f3f1ec49a03c69\r\n"},
    {"salt after", 0, 6, u"xy", true, false, u",", u"0a706843ea945548812667618603f214xy\r\n"},
    {"sha1", 1, 0, u"", true, false, u",", u"a9993e364706816aba3e25717850c26c9cd0d89d\r\n"},
    {"sha256", 2, 0, u"", true, false, u",", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r\n"},
    {"sha384", 3, 0, u"", true, false, u",",
     u"cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7\r\n"},
    {"sha512", 4, 0, u"", true, false, u",",
     u"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643c"
     u"e80e2a9ac94fa54ca49f\r\n"},
};

TEST_F(MainForm, RunToTheListAppliesEveryOptionGroup) {
  // C has to be a reference: its address is compared with RunCases + 2 to choose the source, and a
  // copy would have an address outside the table.
  for (const TRunCase& C : RunCases) {
    SCOPED_TRACE(C.Name);
    // The first two cases add an empty line, digested as the empty message.
    SetSource(&C < RunCases + 2 ? u"abc\r\n\r\n" : u"abc\r\n");
    Form->ComboBox3->setCurrentIndex(C.HashType);
    Form->ComboBox1->setCurrentIndex(C.SaltType);
    Form->Edit1->setText(ToQString(C.Salt));
    Form->CheckBox1->setChecked(C.LowerCase);
    Form->CheckBox2->setChecked(C.OutSource);
    Form->Edit3->setText(ToQString(C.Delimiter));
    Generate();
    EXPECT_EQ(Result(), C.Expected);
  }
  EXPECT_TRUE(Boxes.Messages.empty());
  // Named after the last run's digest, as the HASH Type box names it.
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of SHA-512 (1):");
}

TEST_F(MainForm, TheOtherAlgorithmsAndTheHmacKeyRun) {
  SetSource(u"abc\r\n");
  Form->CheckBox1->setChecked(true);
  // Chooses by title, so the test does not depend on positions in the box. An unknown title gives
  // index -1, which empties the box's current text, and the comparison reports it.
  const auto Select = [this](const char* Title) {
    Form->ComboBox3->setCurrentIndex(Form->ComboBox3->findText(QString::fromLatin1(Title)));
    ASSERT_EQ(Form->ComboBox3->currentText(), QString::fromLatin1(Title));
  };
  // Expected values from Python's hashlib and hmac, message "abc", key "key".
  Select("SHA3-256");
  Generate();
  EXPECT_EQ(Result(), u"3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532\r\n");

  Select("SHA-256");
  EXPECT_TRUE(Form->HmacKeyEdit->isEnabled());
  EXPECT_EQ(Form->HmacKeyEdit->echoMode(), QLineEdit::Password);
  Form->HmacKeyEdit->setText(QStringLiteral("key"));
  Generate();
  EXPECT_EQ(Result(), u"9c196e32dc0175f86f4b1cb89289d6619de6bee699e4c378e68309ed97a1a6ab\r\n");
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of HMAC-SHA-256 (1):");

  // NTLM has no HMAC: the key box is off, and the key is not used.
  Select("NTLM");
  EXPECT_FALSE(Form->HmacKeyEdit->isEnabled());
  // The test does not clear the key it typed for SHA-256, so the plain NTLM value below shows that
  // the key has no effect while its box is off.
  Generate();
  EXPECT_EQ(Result(), u"e0fba38268d0ec66ef1cb452d5885e53\r\n");  // MD4 of "abc" in UTF-16LE
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of NTLM (1):");
  Select("MD5");
  EXPECT_TRUE(Form->HmacKeyEdit->isEnabled());
  EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(MainForm, RandomSaltMakesNewSaltsPerRunAndAppendKeepsEarlierLines) {
  SetSource(u"abc\r\n");
  Form->ComboBox1->setCurrentIndex(3);  // salt written before the hash
  Form->RadioButton2->setChecked(true);
  Form->Edit2->setText(QStringLiteral("8"));
  Form->CheckBox1->setChecked(true);
  Generate();
  const String First = Form->ResultLines()->Get(0);
  // Eight characters of salt and the 32 hex digits of an MD5. The next check covers the whole
  // line, so the generated salt must consist of lower case hex digits as well.
  ASSERT_EQ(First.size(), 8u + 32u);
  EXPECT_EQ(First.find_first_not_of(u"0123456789abcdef"), String::npos);

  Form->CheckBox3->setChecked(true);  // Append
  Generate();
  ASSERT_EQ(Form->ResultLines()->Count(), 2);
  EXPECT_EQ(Form->ResultLines()->Get(0), First);
  // The source line is the same in both runs, so the lines can differ only through the salt.
  EXPECT_NE(Form->ResultLines()->Get(1), First);
}

TEST_F(MainForm, RunToAFileWritesTheChosenFormatAndReportsTheCount) {
  const String Out = PathOf("out.txt");
  SetSource(u"abc\r\n\r\n");
  Form->CheckBox1->setChecked(true);
  Form->ResultPageControl->setCurrentWidget(Form->OutFileTabSheet);
  Form->ResultFileEdit->setText(ToQString(Out));
  Form->OutFileFormatComboBox->setCurrentIndex(1);   // UTF-8 with BOM
  Form->OutFileEndingsComboBox->setCurrentIndex(1);  // Unix
  Generate();
  EXPECT_TRUE(Boxes.Messages.empty());
  // The byte order mark is a literal of its own because a hex escape takes in all hex digits that
  // follow: joined to the hash, \xBF would run on into "9001...".
  EXPECT_EQ(ReadBytes(Dir / "out.txt"),
            "\xEF\xBB\xBF"
            "900150983cd24fb0d6963f7d28e17f72\nd41d8cd98f00b204e9800998ecf8427e\n");
  // isHidden() asks for the label's own state, so the check holds whether or not the window itself
  // is on the screen.
  EXPECT_FALSE(Form->FileCompletedLabel->isHidden());
  EXPECT_EQ(Text(Form->FileCompletedLabel), u"Completed. 2 HASH values generated.");

  // Appending: no second mark, and the count covers this run only.
  SetSource(u"abc\r\n");
  Form->CheckBox3->setChecked(true);
  Generate();
  EXPECT_EQ(ReadBytes(Dir / "out.txt"),
            "\xEF\xBB\xBF"
            "900150983cd24fb0d6963f7d28e17f72\nd41d8cd98f00b204e9800998ecf8427e\n"
            "900150983cd24fb0d6963f7d28e17f72\n");
  EXPECT_EQ(Text(Form->FileCompletedLabel), u"Completed. 1 HASH values generated.");
  EXPECT_EQ(Result(), u"");  // the result list is not a destination
}

// C3 A9 is one character, U+00E9, in UTF-8. Read as two single-byte characters it would be another
// text with another digest. The file has no byte order mark, so the reader must take UTF-8 without
// being told.
TEST_F(MainForm, RunFromASourceFileReadsItAsUtf8) {
  WriteBytes(Dir / "in.txt", "abc\r\n\xC3\xA9\r\n");
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->SourceFileEdit->setText(ToQString(PathOf("in.txt")));
  Form->ComboBox3->setCurrentIndex(1);
  Form->CheckBox1->setChecked(true);
  Generate();
  EXPECT_EQ(Result(), u"a9993e364706816aba3e25717850c26c9cd0d89d\r\nbf15be717ac1b080b4f1c456692825891ff5073d\r\n");
}

TEST_F(MainForm, MissingFileNamesWarnAndChangeNothing) {
  Form->ResultLines()->SetText(u"keep\r\n");
  SetSource(u"abc\r\n");
  struct {
    bool SourceFile;
    const char16_t* Warning;
  } const Cases[] = {{true, u"Please, enter String list file"}, {false, u"Please, enter HASH list file"}};
  // In the first case both file names are missing and only the source's is reported, so the source
  // is checked first and the run stops at the first fault. In the second the source is a list,
  // which leaves the destination's name as the only one missing.
  for (const auto& C : Cases) {
    Boxes.Messages.clear();
    Form->SourcePageControl->setCurrentWidget(C.SourceFile ? Form->SrcFileTabSheet : Form->SrcListTabSheet);
    Form->ResultPageControl->setCurrentWidget(Form->OutFileTabSheet);
    Generate();
    ASSERT_EQ(Boxes.Messages.size(), 1u);
    EXPECT_EQ(Boxes.Messages[0].Text, C.Warning);
    EXPECT_EQ(Boxes.Messages[0].Title, u"Warning");
    EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtWarning);
  }
  EXPECT_EQ(Result(), u"keep\r\n");
  EXPECT_TRUE(Form->FileCompletedLabel->isHidden());
}

// The lengths tried are no number, nothing, 0 just below the range and 1048577 just above it. The
// last case has a valid length, so only the empty source can cause its warning.
TEST_F(MainForm, InvalidInputWarnsBeforeAnyDestinationIsTouched) {
  Form->ComboBox1->setCurrentIndex(1);  // a salt is used: its controls are enabled
  const String SaltLengthWarning = u"Please, enter Salt Length (>= 1, <= 1048576)";
  struct {
    const char16_t* SaltLength;
    const char16_t* Source;
    String Warning;
  } const Cases[] = {
      {u"abc", u"abc\r\n", SaltLengthWarning},   {u"", u"abc\r\n", SaltLengthWarning},
      {u"0", u"abc\r\n", SaltLengthWarning},     {u"1048577", u"abc\r\n", SaltLengthWarning},
      {u"32", u"", u"Please, enter String list"},
  };
  WriteBytes(Dir / "out.txt", "old bytes\n");
  for (const bool ToFile : {false, true}) {
    for (const auto& C : Cases) {
      // A report is put up by hand before each run; otherwise the label could be hidden at the end
      // merely because no run had shown it.
      Form->FileCompletedLabel->setText(QStringLiteral("Completed. 7 HASH values generated."));
      Form->FileCompletedLabel->show();
      SCOPED_TRACE(Utf8Encode(String(C.SaltLength) + u" / " + C.Source + (ToFile ? u" / file" : u" / list")));
      Boxes.Messages.clear();
      Form->ResultLines()->SetText(u"keep\r\n");
      SetSource(C.Source);
      Form->Edit2->setText(ToQString(C.SaltLength));
      if (ToFile) ChooseFileDestination("out.txt");
      else Form->ResultPageControl->setCurrentWidget(Form->OutListTabSheet);
      Generate();
      // With a file chosen, out.txt already exists and would call for the question about replacing
      // it. A single message, and that a warning, shows that the input is checked before the
      // question is asked.
      ASSERT_EQ(Boxes.Messages.size(), 1u);
      EXPECT_EQ(Boxes.Messages[0].Text, C.Warning);
      EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtWarning);
      EXPECT_EQ(Result(), u"keep\r\n");
      EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
      // The last run's report does not stay beside a warning about this one.
      EXPECT_TRUE(Form->FileCompletedLabel->isHidden());
    }
  }
}

TEST_F(MainForm, SaltLengthBoundsAreAccepted) {
  SetSource(u"abc\r\n");
  Form->ComboBox1->setCurrentIndex(3);  // salt written before the hash
  Form->RadioButton2->setChecked(true);
  // Both ends of the range are taken in. The line is the salt followed by 32 hex digits, so length
  // 1 gives 33 characters. The count of 1 also shows that the second run replaces the first one's
  // line.
  for (const int32_t Length : {1, MaxSaltLength}) {
    Form->Edit2->setText(ToQString(IntToStr(Length)));
    Generate();
    ASSERT_EQ(Form->ResultLines()->Count(), 1);
    EXPECT_EQ(Form->ResultLines()->Get(0).size(), static_cast<size_t>(Length) + 32u);
  }
  EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(MainForm, TypedExistingDestinationIsReplacedOnlyAfterConsent) {
  WriteBytes(Dir / "out.txt", "old bytes\n");
  SetSource(u"abc\r\n");
  Form->CheckBox1->setChecked(true);
  ChooseFileDestination("out.txt");
  Form->OutFileEndingsComboBox->setCurrentIndex(0);  // CR LF

  // A refusal must stop the run: the old bytes stay and no completion is reported.
  Boxes.MessageAnswer = false;
  Generate();
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  // This refers to an element of Boxes.Messages, to which the next Generate() adds, so it is read
  // only before that run.
  const TMessageRequest& Asked = Boxes.Messages[0];
  EXPECT_EQ(Asked.Type, TMsgDlgType::mtConfirmation);
  EXPECT_TRUE(Asked.YesNo);
  EXPECT_EQ(Asked.Text, u"File \"" + PathOf("out.txt") + u"\" already exists.\r\nDo you want to replace it?");
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
  EXPECT_TRUE(Form->FileCompletedLabel->isHidden());

  Boxes.MessageAnswer = true;
  Generate();
  // The messages are not cleared in this test, so 2 means the refused question and the accepted
  // one. The number must stay at 2 to the end, through the repeated run and the three that need no
  // question.
  EXPECT_EQ(Boxes.Messages.size(), 2u);
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "900150983cd24fb0d6963f7d28e17f72\r\n");
  Generate();  // agreed once for this name
  EXPECT_EQ(Boxes.Messages.size(), 2u);

  // Not asked: appending, a new file, a name the save dialog chose (it asked itself).
  WriteBytes(Dir / "other.txt", "other\n");
  ChooseFileDestination("other.txt");
  Form->CheckBox3->setChecked(true);
  Generate();
  EXPECT_EQ(ReadBytes(Dir / "other.txt"), "other\n900150983cd24fb0d6963f7d28e17f72\r\n");
  Form->CheckBox3->setChecked(false);
  ChooseFileDestination("new.txt");
  Generate();
  WriteBytes(Dir / "chosen.txt", "chosen\n");
  // The answer has to be queued before the click, as the dialog takes it while the click is being
  // handled.
  Boxes.FileAnswers.push_back(PathOf("chosen.txt"));
  Form->ResultBrowseButton->click();
  Generate();
  EXPECT_EQ(ReadBytes(Dir / "chosen.txt"), "900150983cd24fb0d6963f7d28e17f72\r\n");
  EXPECT_EQ(Boxes.Messages.size(), 2u);
}

TEST_F(MainForm, RunFailingHalfWayLeavesTheExistingDestinationAsItWas) {
  WriteBytes(Dir / "out.txt", "old bytes\n");
  SetSource(NumberedLines(4000));  // about 136 KB of hashes
  ChooseFileDestination("out.txt");
  Form->OutFileEndingsComboBox->setCurrentIndex(0);  // CR LF
  Boxes.FileAnswers.push_back(PathOf("out.txt"));
  Form->ResultBrowseButton->click();  // chosen: no question
  {
    // The run needs 4000 lines of 34 bytes, 136,000 in all, and the limit is 65,536, reached in
    // the 1928th line. The block confines the limit to this one run, so the last run of the test
    // can complete.
    TFileSizeLimit Limit(64 * 1024);
    Generate();
  }
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_NE(Boxes.Messages[0].Text.find(PathOf("out.txt")), String::npos) << Utf8Encode(Boxes.Messages[0].Text);
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "old bytes\n");
  // No partly written or temporary file may be left beside the old one.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"out.txt"});
  EXPECT_TRUE(Form->FileCompletedLabel->isHidden());

  Generate();  // the same run without the limit completes
  EXPECT_EQ(std::filesystem::file_size(Dir / "out.txt"), 4000u * 34u);
  EXPECT_EQ(Text(Form->FileCompletedLabel), u"Completed. 4000 HASH values generated.");
}

TEST_F(MainForm, LinesSplitByTheReaderAreReported) {
  WriteBytes(Dir / "in.txt", std::string(70000, 'a') + "\r\nabc\r\n" + std::string(65536, 'b') + "\r\n");
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->SourceFileEdit->setText(ToQString(PathOf("in.txt")));
  Generate();
  // 70,000 characters become pieces of 65,535 and 4,465, "abc" stays one line, and 65,536, the
  // shortest length that is split, becomes 65,535 and 1: five lines from three, two of them split.
  EXPECT_EQ(Form->ResultLines()->Count(), 5);
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of MD5 (5): 2 lines over 65,535 characters were split.");

  WriteBytes(Dir / "in.txt", std::string(70000, 'a') + "\r\nabc\r\n");
  ChooseFileDestination("out.txt");
  Generate();
  EXPECT_EQ(Text(Form->FileCompletedLabel),
            u"Completed. 3 HASH values generated.\n1 line over 65,535 characters was split.");
  // The list run's note went when this run started; the list's own count stays.
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of MD5 (5):");

  Form->SourcePageControl->setCurrentWidget(Form->SrcListTabSheet);
  SetSource(u"abc\r\n");
  ChooseFileDestination("out2.txt");
  Generate();
  // A run without split lines must not repeat the note of the run before it.
  EXPECT_EQ(Text(Form->FileCompletedLabel), u"Completed. 1 HASH values generated.");
  EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(MainForm, NormalisationBoxesChangeTheDigestNotTheSourceWritten) {
  // Digests by Python's hashlib.sha256: "foo@example.com", "e\u0301le\u0300ve" (lower-cased only)
  // and "\u00e9l\u00e8ve" (composed too).
  struct Case {
    bool Trim, Lower, Nfc;
    const char16_t* Expected;
  };
  const Case Cases[] = {
      {true, true, false,
       u" Foo@Example.COM ,321ba197033e81286fedb719d60d4ed5cecaed170733cb4a92013811afc0e3b6\r\n"
       u"E\u0301le\u0300ve,13123024286dbf23eec60c92dde7973e3f0e52694d7d8ab2154dbd5ece66798c\r\n"},
      {true, true, true,
       u" Foo@Example.COM ,321ba197033e81286fedb719d60d4ed5cecaed170733cb4a92013811afc0e3b6\r\n"
       u"E\u0301le\u0300ve,a9991c64d5fcc01960dc982eb8803e0222b9d4c73a10f3739995e63d1e946517\r\n"},
  };
  // The first line has blanks and capitals but nothing to compose, so its digest is the same in
  // both cases. The second has a letter followed by a combining accent, and only composing changes
  // its digest. The source column keeps the blanks, the capitals and the separate accents
  // throughout.
  SetSource(u" Foo@Example.COM \r\nE\u0301le\u0300ve\r\n");
  Form->ComboBox3->setCurrentIndex(2);  // SHA-256
  Form->CheckBox1->setChecked(true);
  Form->CheckBox2->setChecked(true);
  for (const Case& C : Cases) {
    Form->TrimCheckBox->setChecked(C.Trim);
    Form->LowerTextCheckBox->setChecked(C.Lower);
    Form->NfcCheckBox->setChecked(C.Nfc);
    Generate();
    EXPECT_EQ(Result(), C.Expected);
  }
}

TEST_F(MainForm, LinesThatAreNotUtf8AreReportedAfterAFileRun) {
  // E9 opens a sequence that the line end cuts short, and FF occurs nowhere in UTF-8. The last
  // line has three such bytes but counts once, since the report counts lines: 2 of 3. FF FE stands
  // away from the start of the file, so it is no UTF-16 mark there.
  WriteBytes(Dir / "in.txt", "caf\xE9\r\nok\r\n\xFF\xFE\xFD\r\n");
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->SourceFileEdit->setText(ToQString(PathOf("in.txt")));
  ChooseFileDestination("out.txt");
  Generate();
  EXPECT_EQ(Text(Form->FileCompletedLabel),
            u"Completed. 3 HASH values generated.\n2 lines held bytes that are not UTF-8 (hashed as U+FFFD).");
  const auto* Status = Form->StatusPanel->findChild<TLabel*>(QStringLiteral("StatusLabel"));
  ASSERT_NE(Status, nullptr);
  EXPECT_EQ(Text(Status), u"Completed. 3 HASH values generated; 2 lines were not UTF-8.");

  // The same source run to the list must carry the same note on the list's label, after its count.
  Form->ResultPageControl->setCurrentWidget(Form->OutListTabSheet);
  Generate();
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of MD5 (3): 2 lines held bytes that are not UTF-8 (hashed as U+FFFD).");
  EXPECT_TRUE(Boxes.Messages.empty());
}

// The eleven bytes are the mark FF FE, "a", the surrogate D800 stored as 00 D8, a line feed, "b",
// and a single byte "c" that is half a unit. The length is given because the text holds zero
// bytes, at the first of which a plain literal would end. The mark is a separate literal so that
// its last escape does not take in the "a".
TEST_F(MainForm, LinesThatAreNotUtf16AreReportedInItsTerms) {
  // A lone high surrogate on the first line, an odd last byte on the second.
  WriteBytes(Dir / "in.txt", std::string("\xFF\xFE" "a\0\0\xD8\n\0b\0c", 11));
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->SourceFileEdit->setText(ToQString(PathOf("in.txt")));
  ChooseFileDestination("out.txt");
  Generate();
  EXPECT_EQ(Text(Form->FileCompletedLabel),
            u"Completed. 2 HASH values generated.\n2 lines held bytes that are not UTF-16LE (hashed as U+FFFD).");
  const auto* Status = Form->StatusPanel->findChild<TLabel*>(QStringLiteral("StatusLabel"));
  ASSERT_NE(Status, nullptr);
  EXPECT_EQ(Text(Status), u"Completed. 2 HASH values generated; 2 lines were not UTF-16LE.");
}

// Qt's toPlainText() turns U+00A0 into a space and U+2028 into a line break. Text fetched that way
// would give three lines and other digests, so the count of 2 and the values below guard the way
// the list is read.
TEST_F(MainForm, ListTextIsDigestedExactlyAsTyped) {
  // No-break space and line separator stay what they are: one line each.
  SetSource(u"a\u00A0b\r\nc\u2028d\r\n");
  EXPECT_EQ(Text(Form->SourceListLabel), u"List of strings (2):");
  Form->CheckBox1->setChecked(true);
  Form->CheckBox2->setChecked(true);
  Generate();
  EXPECT_EQ(Result(), u"a\u00A0b,7570c04097240e0563415b8d354c4607\r\nc\u2028d,c35defba605cae65578b4895f1b78dd1\r\n");
}

TEST_F(MainForm, FailedWriteReachesTheUserAndIsNotReportedAsCompleted) {
  // Writing to this Linux device fails as if the disk were full, which gives a write error without
  // filling anything.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  SetSource(u"abc\r\n");
  Form->ResultPageControl->setCurrentWidget(Form->OutFileTabSheet);
  Form->ResultFileEdit->setText(QStringLiteral("/dev/full"));
  // Appending asks no question about an existing name, so the one message expected is the error
  // itself.
  Form->CheckBox3->setChecked(true);
  Generate();
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Form->FileCompletedLabel->isHidden());
}

TEST_F(MainForm, UnopenableSourceFileShowsTheOpenError) {
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->SourceFileEdit->setText(ToQString(PathOf("missing.txt")));
  Generate();
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  // rfind() from position 0 matches only at the start, so the text may go on after the file name,
  // and that part is left open.
  EXPECT_EQ(Boxes.Messages[0].Text.rfind(u"Cannot open file \"" + PathOf("missing.txt") + u"\".", 0), 0u)
      << Utf8Encode(Boxes.Messages[0].Text);
}

}  // namespace
}  // namespace ostrel::test
