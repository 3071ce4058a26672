// The Table source page: a table's columns chosen, filled in by a profile, previewed, and run
// to a file or the result list as ostrel-cli --csv runs it; its choices kept in the settings.
#include "app/MainFormFixture.h"

#include <QCheckBox>
#include <QProcess>
#include <QTreeWidget>

#include "app/TableSourcePage.h"
#include "engine/TableSample.h"

namespace ostrel::test {
namespace {

// Drives the Table source page as a user would: a table is written to the test folder and loaded,
// columns and kinds are chosen, and the run's output is compared with that of the command line
// program for the same choices. The helpers Choose, Tick and Ticked work on the page's widgets,
// while CommandLine runs the program on in.csv in the same folder, so that file has to be written
// first. Other tests cover stopping, refused runs, damaged input, dropped files and the stored
// choices. Page points into the current Form and has to be fetched again whenever the form is
// replaced.
class MainFormTable : public MainForm {
 protected:
  // The base class goes first: the folder and the form used below have to exist before the
  // profiles are copied and the page is opened.
  void SetUp() override {
    MainForm::SetUp();
    // The profiles as they are installed, in the user's own folder (XDG_CONFIG_HOME).
    std::filesystem::create_directories(Dir / "ostrel" / "profiles");
    for (const char* Name : {"google", "google-ec", "meta"})
      std::filesystem::copy_file(std::filesystem::path(OSTREL_SOURCE_DIR) / "resources" / "profiles" /
                                     (std::string(Name) + ".profile"),
                                 Dir / "ostrel" / "profiles" / (std::string(Name) + ".profile"));
    Page = Form->SrcTableTabSheet;
    Form->SourcePageControl->setCurrentWidget(Page);
  }

  // A table of Rows customers: quoted fields with delimiters and line breaks, CR LF rows,
  // e-mail addresses in every case, numbers with and without a country code, empty values.
  static std::string Customers(int Rows) {
    // The literal is split after the byte order mark because E is a hex digit and would be drawn
    // into the last escape.
    std::string Text = "\xEF\xBB\xBF" "Email,Phone,First Name,Zip,Notes\r\n";
    for (int i = 0; i < Rows; ++i) {
      const std::string n = std::to_string(i);
      Text += (i % 7 == 0 ? std::string() : " User." + n + "@GMail.com") + "," +
              (i % 3 == 0 ? "+44 20 7946 " + std::to_string(1000 + i % 9000) : "(212) 565-" + std::to_string(1000 + i % 9000)) +
              ",\"Ann, " + n + "\"," + std::to_string(10000 + i) + ",\"line one\r\nline \"\"two\"\"\"\r\n";
    }
    return Text;
  }

  // The name goes into the edit first, because LoadFile is given no path and takes it from there.
  void OpenTable(const char* Name) {
    Page->TableFileEdit->setText(ToQString(PathOf(Name)));
    Page->LoadFile(true);
  }
  // As a user picks an entry.
  static void Choose(TComboBox* Combo, const QString& Text) {
    const int Index = Combo->findText(Text);
    // Ends this helper only, not the test that called it; the failure is still recorded, and an
    // index of -1 never reaches the combo box.
    ASSERT_GE(Index, 0) << Text.toStdString();
    Combo->setCurrentIndex(Index);
    // Qt emits activated only when a user picks an entry, not from setCurrentIndex, so the signal
    // is sent by hand for the code that listens to it.
    emit Combo->activated(Index);
  }
  static void Tick(TCheckListBox* List, const QString& Text) {
    const auto Items = List->findItems(Text, Qt::MatchExactly);
    // Demands exactly one match, so that a renamed or doubled entry is reported before front() is
    // used.
    ASSERT_EQ(Items.size(), 1) << Text.toStdString();
    Items.front()->setCheckState(Qt::Checked);
  }
  // The columns list as "Name:kind" of each ticked column.
  std::vector<std::string> Ticked() const {
    // Follows the order of the view, which is the order of the table's columns, so the results can
    // be compared as whole vectors.
    std::vector<std::string> Columns;
    for (int i = 0; i < Page->TableColumnsView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* Item = Page->TableColumnsView->topLevelItem(i);
      if (Item->checkState(0) == Qt::Checked)
        Columns.push_back(Item->text(0).toStdString() + ":" + Item->text(1).toStdString());
    }
    return Columns;
  }
  // ostrel-cli's output for the same table and choices.
  std::string CommandLine(const QStringList& Arguments) {
    QProcess Cli;
    // Merges the error output into the standard output, so that readAll in the failure message
    // below shows what the program complained about.
    Cli.setProcessChannelMode(QProcess::MergedChannels);
    Cli.start(QStringLiteral(OSTREL_CLI_PATH),
              QStringList{QStringLiteral("--csv"), QStringLiteral("-q"), QStringLiteral("-o"), ToQString(PathOf("cli.csv"))} +
                  Arguments + QStringList{ToQString(PathOf("in.csv"))});
    // Expectations and not assertions, because an assertion that returns early cannot stand in a
    // function with a result. The wait has to come before exitCode, which is only valid once the
    // process has finished.
    EXPECT_TRUE(Cli.waitForFinished(60000));
    EXPECT_EQ(Cli.exitCode(), 0) << Cli.readAll().toStdString();
    return ReadBytes(Dir / "cli.csv");
  }
  String Status() const { return Text(Form->StatusPanel->findChild<QLabel*>(QStringLiteral("StatusLabel"))); }

  TTableSourcePage* Page = nullptr;
};

TEST_F(MainFormTable, AProfileFillsInTheKindsAndTheRunWritesWhatTheCommandLineWrites) {
  WriteBytes(Dir / "in.csv", Customers(3000));
  OpenTable("in.csv");
  EXPECT_EQ(Page->TableDelimiterComboBox->currentText(), QStringLiteral("Comma"));
  EXPECT_TRUE(Page->TableHeaderCheckBox->isChecked());
  EXPECT_EQ(Page->TableColumnsView->topLevelItemCount(), 5);
  // Loading a table ticks nothing, even with an Email header: no column is hashed until the user
  // or a profile chooses it.
  EXPECT_TRUE(Ticked().empty());

  // As --profile without --columns: the columns whose headers it knows, with its kinds.
  Choose(Page->TableProfileComboBox, QStringLiteral("Google enhanced conversions"));
  EXPECT_EQ(Ticked(), (std::vector<std::string>{"Email:E-mail address", "Phone:Phone number", "First Name:Name",
                                                "Zip:Kept plain"}));
  // The profile sets the algorithm as well; without one the window starts on MD5.
  EXPECT_EQ(Form->ComboBox3->currentText(), QStringLiteral("SHA-256"));
  // Two thirds of the phone numbers have no country code and need a region to be completed; the
  // status below expects none to be invalid.
  Choose(Page->TableRegionComboBox, QStringLiteral("US"));
  // An additional digest beside the main algorithm, which is why the command line gets sha256,md5
  // and each hashed column becomes two.
  Tick(Page->TableDigestsList, QStringLiteral("MD5"));

  // The preview: the first rows before and after, as the run makes them.
  const QTreeWidgetItem* Email = Page->TablePreviewView->topLevelItem(3);  // row 3, its first column
  ASSERT_NE(Email, nullptr);
  EXPECT_EQ(Email->text(1), QStringLiteral("Email"));
  EXPECT_EQ(Email->text(2), QStringLiteral(" User.1@GMail.com"));
  // The value that goes into the hash: the space is trimmed, the letters are lower case and the
  // dot in front of the @ is gone.
  EXPECT_EQ(Email->text(3), QStringLiteral("user1@gmail.com"));
  // 64 hex digits of SHA-256, two characters between and 32 hex digits of MD5.
  EXPECT_EQ(Email->text(4).size(), 64 + 2 + 32);

  ChooseFileDestination("out.csv");
  Generate();
  ASSERT_TRUE(Boxes.Messages.empty()) << Utf8Encode(Boxes.Messages[0].Text);
  const std::string Window = ReadBytes(Dir / "out.csv");
  EXPECT_EQ(Window, CommandLine({QStringLiteral("--profile"), QStringLiteral("google-ec"), QStringLiteral("--region"),
                                 QStringLiteral("US"), QStringLiteral("-a"), QStringLiteral("sha256,md5")}));
  // The mark at the start of the input is carried over to the output.
  EXPECT_EQ(Window.substr(0, 3), "\xEF\xBB\xBF");
  // Each hashed column gives way to one column per digest in its own place; Zip, kept plain, and
  // Notes, not ticked, keep their names.
  EXPECT_NE(Window.find("Email_sha256,Email_md5,Phone_sha256,Phone_md5,First Name_sha256,First Name_md5,Zip,Notes\r\n"),
            std::string::npos);
  // 3,000 rows, three columns: 429 addresses empty.
  EXPECT_EQ(Status(), u"Completed. " + GroupedCount(3000) + u" rows: " + GroupedCount(3 * 3000 - 429) +
                          u" hashed, 429 empty, 0 invalid, 0 already digests.");

  EXPECT_EQ(Text(Form->FileCompletedLabel), u"Completed. " + GroupedCount(3000) + u" rows written.");
  // The report: each column's counts.
  ASSERT_TRUE(Form->TableReportButton->isVisibleTo(Form));
  Form->TableReportButton->click();
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  // 3000 - 429 = 2571: the empty addresses all belong to this column, so the phone line further
  // down reports none.
  EXPECT_NE(Boxes.Messages[0].Text.find(u"Email (email): 2571 hashed, 429 empty, 0 invalid, 0 already digests"),
            String::npos);
  EXPECT_NE(Boxes.Messages[0].Text.find(GroupedCount(3000) + u" rows hashed into " + PathOf("out.csv")), String::npos);
  EXPECT_NE(Boxes.Messages[0].Text.find(u"Phone (phone): 3000 hashed, 0 empty, 0 invalid"), String::npos);
  // Shown with the Table page only.
  Form->SourcePageControl->setCurrentWidget(Form->SrcListTabSheet);
  EXPECT_FALSE(Form->TableReportButton->isVisibleTo(Form));
}

TEST_F(MainFormTable, ColumnsChosenByHandWithTheWindowsOptionsRunAsOnTheCommandLine) {
  WriteBytes(Dir / "in.csv", Customers(200));
  OpenTable("in.csv");
  // Kinds picked for the column in the list, a salt and a key, upper-case hex.
  Page->TableColumnsView->setCurrentItem(Page->TableColumnsView->topLevelItem(0));
  Choose(Page->TableKindComboBox, QStringLiteral("E-mail address"));
  Page->TableColumnsView->setCurrentItem(Page->TableColumnsView->topLevelItem(4));
  Page->TableColumnsView->topLevelItem(4)->setCheckState(0, Qt::Checked);  // ticked: plain text
  Form->ComboBox3->setCurrentIndex(Form->ComboBox3->findText(QStringLiteral("SHA1")));
  // Entry 2 of the salt box corresponds to -t 2 on the command line.
  Form->ComboBox1->setCurrentIndex(2);  // HASH(Salt + String)
  Form->Edit1->setText(QStringLiteral("pepper"));
  Form->HmacKeyEdit->setText(QStringLiteral("key"));
  Form->TrimCheckBox->setChecked(true);
  Choose(Page->TableEncodingComboBox, QStringLiteral("HEX"));
  EXPECT_EQ(Ticked(), (std::vector<std::string>{"Email:E-mail address", "Notes:Plain text"}));

  // To the result list: the hashed table's rows.
  Generate();
  ASSERT_TRUE(Boxes.Messages.empty()) << Utf8Encode(Boxes.Messages[0].Text);
  // The program is given the key in a file, so the bytes written here have to equal the text in
  // the key edit, with no line break at the end.
  WriteBytes(Dir / "key.bin", "key");
  const std::string Cli = CommandLine({QStringLiteral("-a"), QStringLiteral("sha1"), QStringLiteral("-t"), QStringLiteral("2"),
                                       QStringLiteral("-s"), QStringLiteral("pepper"), QStringLiteral("--hmac-key-file"),
                                       ToQString(PathOf("key.bin")), QStringLiteral("--normalize-trim"),
                                       QStringLiteral("--digest-encoding"), QStringLiteral("HEX"), QStringLiteral("--columns"),
                                       QStringLiteral("Email:email,Notes:plain")});
  TStringList Rows;
  // Skips the three bytes of the byte order mark, which belong to the file and not to the first
  // row of the list. Both sides are then compared line by line.
  Rows.SetText(Utf8Decode(std::string_view(Cli).substr(3)));
  ASSERT_EQ(Form->ResultLines()->Count(), Rows.Count());
  for (int32_t i = 0; i < Rows.Count(); ++i) EXPECT_EQ(Form->ResultLines()->Get(i), Rows.Get(i)) << i;
  EXPECT_EQ(Text(Form->ResultListLabel), u"List of table rows (" + IntToStr(Rows.Count()) + u"):");
}

TEST_F(MainFormTable, OfTwoColumnsNamedAlikeTheOneTickedIsHashed) {
  WriteBytes(Dir / "in.csv", "Email,email\na@b.co,c@d.co\n");
  OpenTable("in.csv");
  // The second column, whose name differs from the first only in case. A choice passed on by name
  // alone could hit the wrong one, so the command line below names it by its position, 2.
  Page->TableColumnsView->topLevelItem(1)->setCheckState(0, Qt::Checked);
  ChooseFileDestination("out.csv");
  Generate();
  ASSERT_TRUE(Boxes.Messages.empty()) << Utf8Encode(Boxes.Messages[0].Text);
  EXPECT_EQ(ReadBytes(Dir / "out.csv"),
            CommandLine({QStringLiteral("--digest-encoding"), QStringLiteral("hex"), QStringLiteral("--columns"), QStringLiteral("2")}));
  // The address of the first column is still in plain text at the start of its row.
  EXPECT_NE(ReadBytes(Dir / "out.csv").find("\na@b.co,"), std::string::npos);
}

TEST_F(MainFormTable, StopLeavesTheDestinationAsItWas) {
  std::string Text = "Email\n";
  for (int i = 0; i < 50000; ++i) Text += "user" + std::to_string(i) + "@example.com\n";
  WriteBytes(Dir / "in.csv", Text);
  OpenTable("in.csv");
  Page->TableColumnsView->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // A long salt, digested but not written: every core takes seconds over the table, so that
  // the run is still going when it is stopped.
  Form->Edit1->setText(QString(200000, QLatin1Char('s')));
  Form->ComboBox1->setCurrentIndex(1);
  WriteBytes(Dir / "out.csv", "old bytes\n");
  ChooseFileDestination("out.csv");
  Boxes.FileAnswers.push_back(PathOf("out.csv"));
  Form->ResultBrowseButton->click();
  // An assertion inside the helper would end only the helper; the macro ends the test too, so Stop
  // is not clicked when no run got under way.
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForLines());
  Form->Button1->click();  // Stop
  // Checked directly after the click with no wait between, so the click has to return with the run
  // already over.
  EXPECT_FALSE(Form->IsRunning());
  EXPECT_EQ(ReadBytes(Dir / "out.csv"), "old bytes\n");
  // The exact listing shows that no partial or temporary output stays behind; ostrel is the folder
  // with the profiles.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"in.csv", "ostrel", "out.csv"}));
  EXPECT_EQ(Status(), u"Stopped. " + PathOf("out.csv") + u" was left unchanged.");
  EXPECT_FALSE(Form->TableReportButton->isVisibleTo(Form));
}

TEST_F(MainFormTable, TheTableIsNeverItsOwnDestinationNorRunWithOptionsItCannotTake) {
  WriteBytes(Dir / "in.csv", "Email\na@b.co\n");
  OpenTable("in.csv");
  ChooseFileDestination("in.csv");
  Form->Button1->click();  // nothing ticked
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  // The destination is already the table itself, yet the missing columns are reported: that check
  // comes first, and the second click reaches the next one.
  EXPECT_EQ(Boxes.Messages[0].Text, u"Please, tick the columns to hash");
  Page->TableColumnsView->topLevelItem(0)->setCheckState(0, Qt::Checked);
  Form->Button1->click();
  ASSERT_EQ(Boxes.Messages.size(), 2u);
  EXPECT_NE(Boxes.Messages[1].Text.find(u"The table file is the HASH list file"), String::npos);
  // Another name of the same file.
  std::filesystem::create_symlink(Dir / "in.csv", Dir / "link.csv");
  ChooseFileDestination("link.csv");
  Form->Button1->click();
  ASSERT_EQ(Boxes.Messages.size(), 3u);
  EXPECT_NE(Boxes.Messages[2].Text.find(u"The table file is the HASH list file"), String::npos);
  EXPECT_EQ(ReadBytes(Dir / "in.csv"), "Email\na@b.co\n");

  // A random salt is off on this page; a password-storage format is refused.
  Form->ComboBox1->setCurrentIndex(1);
  // Choosing a salt position would otherwise offer the random salt, so the button is checked after
  // a position is set.
  EXPECT_FALSE(Form->RadioButton2->isEnabled());
  Form->ComboBox3->setCurrentIndex(Form->ComboBox3->findText(QStringLiteral("bcrypt ($2b$)")));
  ChooseFileDestination("out.csv");
  Form->Button1->click();
  ASSERT_EQ(Boxes.Messages.size(), 4u);
  EXPECT_EQ(Boxes.Messages[3].Text, u"A table is hashed with a digest, not a password-storage format.");
  // The refusal comes before the destination is opened, so not even an empty file is created.
  EXPECT_FALSE(std::filesystem::exists(Dir / "out.csv"));
}

TEST_F(MainFormTable, ADamagedOrHugeFileIsReadOnlyAtItsStartAndSaysWhatIsWrong) {
  // 1 GiB, of which only the start is read: rows, then a sparse rest.
  std::string Rows = "Email;Name\r\n";
  while (Rows.size() < 2 * TableSampleBytes) Rows += "someone@example.com;Someone\r\n";
  WriteBytes(Dir / "huge.csv", Rows);
  std::filesystem::resize_file(Dir / "huge.csv", std::uintmax_t(1) << 30);
  OpenTable("huge.csv");
  EXPECT_EQ(Page->TableDelimiterComboBox->currentText(), QStringLiteral("Semicolon"));
  EXPECT_EQ(Page->TableColumnsView->topLevelItemCount(), 2);
  EXPECT_TRUE(Page->TableProblemLabel->isHidden());

  struct TCase {
    const char* Bytes;
    // Given separately because one case contains NUL bytes, at which a length taken from the C
    // string would stop: 6 bytes instead of 9.
    size_t Size;
    const char16_t* Problem;
  } Cases[] = {
      {"Email\na@b.co\n\"c@d.co\n", 21, u"This table cannot be hashed: row 3: a quoted field is not closed before the end."},
      {"Email,Name\na@b.co\n", 18, u"This table cannot be hashed: row 2 has 1 fields, the first row 2."},
      {"Email\n\0\0\0", 9, u"the file holds NUL bytes: it is no table of text (UTF-8, CSV or tab-separated)"},
      {"", 0, u"The file is empty."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(Utf8Encode(C.Problem));
    // Each case reuses the same file name, so the page has to read the file again although the
    // path in the edit has not changed.
    WriteBytes(Dir / "bad.csv", std::string(C.Bytes, C.Size));
    OpenTable("bad.csv");
    EXPECT_FALSE(Page->TableProblemLabel->isHidden());
    EXPECT_EQ(FromQString(Page->TableProblemLabel->text()), C.Problem);
  }
  Page->TableFileEdit->setText(ToQString(PathOf("missing.csv")));
  Page->LoadFile(true);
  EXPECT_NE(FromQString(Page->TableProblemLabel->text()).find(u"missing.csv"), String::npos);

  // A run over a damaged table names the row and leaves the destination as it was.
  WriteBytes(Dir / "bad.csv", "Email\na@b.co\n\"c@d.co\n");
  OpenTable("bad.csv");
  // The damaged table still lists its column, so it can be ticked and the run itself has to find
  // the fault.
  Page->TableColumnsView->topLevelItem(0)->setCheckState(0, Qt::Checked);
  WriteBytes(Dir / "out.csv", "old\n");
  ChooseFileDestination("out.csv");
  Generate();
  ASSERT_FALSE(Boxes.Messages.empty());
  // The run reports the reason alone, without the sentence the page puts around it.
  EXPECT_EQ(Boxes.Messages.back().Text, u"row 3: a quoted field is not closed before the end");
  EXPECT_EQ(ReadBytes(Dir / "out.csv"), "old\n");
}

TEST_F(MainFormTable, ATableDroppedOnThePageIsRead) {
  Form->show();
  WriteBytes(Dir / "in.tsv", "Email\tPhone\na@b.co\t1\n");
  for (QWidget* Target : std::initializer_list<QWidget*>{Page->TableColumnsView, Page->TablePreviewView, Page->TableFileEdit}) {
    SCOPED_TRACE(Target->objectName().toStdString());
    // Empties the page before each drop, so that the table from the previous target cannot satisfy
    // the checks.
    Page->TableFileEdit->clear();
    Page->LoadFile(true);
    EXPECT_TRUE(DropFiles(Target, {PathOf("in.tsv")}));
    EXPECT_EQ(Text(Page->TableFileEdit), PathOf("in.tsv"));
    EXPECT_EQ(Page->TableDelimiterComboBox->currentText(), QStringLiteral("Tab"));
    EXPECT_EQ(Page->TableColumnsView->topLevelItemCount(), 2);
  }
  EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(MainFormTable, EveryChoiceOfThePageComesBackAfterARestart) {
  WriteBytes(Dir / "in.csv", "Email,Phone,Name,Other\na@b.co,+12125650000,Bob,x\n");
  OpenTable("in.csv");
  Choose(Page->TableProfileComboBox, QStringLiteral("Meta"));
  Choose(Page->TableDelimiterComboBox, QStringLiteral("Comma"));
  // Ticked by hand on top of the profile's choice. The profile has no kind for this column, so it
  // is hashed as plain text, and the restart has to keep both sorts of choice.
  Page->TableColumnsView->topLevelItem(3)->setCheckState(0, Qt::Checked);
  Choose(Page->TableRegionComboBox, QStringLiteral("DE"));
  Choose(Page->TableEncodingComboBox, QStringLiteral("Base64url"));
  Tick(Page->TableDigestsList, QStringLiteral("SHA1"));
  const std::vector<std::string> Columns = Ticked();
  // Meta knows no "Name": it stays unticked.
  EXPECT_EQ(Columns, (std::vector<std::string>{"Email:E-mail address", "Phone:Phone number", "Other:Plain text"}));

  Restart();
  // The old page went with the old form, so the pointer is fetched before anything else uses it.
  Page = Form->SrcTableTabSheet;
  EXPECT_EQ(Form->SourcePageControl->currentWidget(), Page);
  EXPECT_EQ(Text(Page->TableFileEdit), PathOf("in.csv"));
  EXPECT_EQ(Page->TableProfileComboBox->currentText(), QStringLiteral("Meta"));
  EXPECT_EQ(Page->TableRegionComboBox->currentText(), QStringLiteral("DE"));
  EXPECT_EQ(Page->TableEncodingComboBox->currentText(), QStringLiteral("Base64url"));
  EXPECT_EQ(Page->TableDigestsList->findItems(QStringLiteral("SHA1"), Qt::MatchExactly).front()->checkState(), Qt::Checked);
  EXPECT_EQ(Ticked(), Columns);
  // Stops the test if no profile came back, as the next line dereferences the pointer. The
  // profile's own name is meta; the box shows it as Meta.
  ASSERT_NE(Page->Profile(), nullptr);
  EXPECT_EQ(Page->Profile()->Name(), u"meta");
  EXPECT_GT(Page->TablePreviewView->topLevelItemCount(), 0);

  // Without a header the columns are numbers; the choice and the numbers come back too.
  Page->TableHeaderCheckBox->setChecked(false);
  // Ticked after the header box is cleared, because that turns the named columns into numbered
  // ones and the earlier ticks do not carry over.
  Page->TableColumnsView->topLevelItem(1)->setCheckState(0, Qt::Checked);
  Restart();
  Page = Form->SrcTableTabSheet;
  EXPECT_FALSE(Page->TableHeaderCheckBox->isChecked());
  EXPECT_EQ(Ticked(), (std::vector<std::string>{"Column 2:Plain text"}));
  // The keys follow every earlier one.
  const std::string Ini = ReadBytes(SettingsFile());
  EXPECT_LT(Ini.find("PasswordCost="), Ini.find("TableFileName="));
  // The number in the key counts the chosen columns and the value names the column in the table:
  // the first and only choice is column 2. The line breaks around the pair also show that the two
  // keys stand together.
  EXPECT_NE(Ini.find("\r\nTableColumn1=2\r\nTableKind1=plain\r\n"), std::string::npos);
  EXPECT_NE(Ini.find("\r\nTableColumnN=1\r\n"), std::string::npos);
  EXPECT_EQ(Ini.find("TableColumn2="), std::string::npos);  // the earlier second column went
}

TEST_F(MainFormTable, ASettingsFileOfAnEarlierVersionOpensAsBefore) {
  Application->DestroyForms();
  WriteBytes(SettingsFile(), "HashType=SHA-256\r\nSrcType=1\r\nSrcFileName=/x.txt\r\n");
  Form = Application->CreateForm<TMD5MainForm>();
  Page = Form->SrcTableTabSheet;
  // SrcType=1 still stands for the file page, so the Table page must not have shifted the stored
  // page numbers.
  EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcFileTabSheet);
  EXPECT_EQ(Text(Page->TableFileEdit), u"");
  EXPECT_TRUE(Page->TableHeaderCheckBox->isChecked());
  EXPECT_EQ(Page->TableProfileComboBox->currentIndex(), 0);
  // With no table keys in the file the page starts with nothing chosen, and the missing keys cause
  // no message.
  EXPECT_TRUE(Page->ChosenColumns().empty());
  EXPECT_TRUE(Boxes.Messages.empty());
}

}  // namespace
}  // namespace ostrel::test
