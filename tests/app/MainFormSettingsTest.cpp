// The main window's settings across a close and a new start.
#include "app/MainFormFixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ostrel::test {
namespace {

// Sets the main window's widgets, or writes a settings file by hand, starts the window anew and
// compares both the bytes of the file and the state of the new window. A window writes its
// settings when it is destroyed, so a hand-written file must come after DestroyForms and before
// CreateForm; written earlier, it would be overwritten. A restart replaces Form, so widgets are
// reached through Form again afterwards. Some tests also run the hashing, to show that a restored
// or chosen setting acts on the result and not just on the display.
TEST_F(MainForm, SettingsSurviveARestart) {
  SetSource(u"first\r\n\r\nthird\r\n");
  Form->ComboBox3->setCurrentIndex(4);  // SHA-512
  Form->RadioButton2->setChecked(true);
  Form->OutFileEndingsComboBox->setCurrentIndex(1);  // Unix
  Form->Edit3->clear();                              // empty: not stored, design value returns
  Form->SourceFileEdit->setText(QStringLiteral("in.txt"));
  Form->ResultFileEdit->setText(QStringLiteral("out.txt"));
  Form->CheckBox2->setChecked(true);
  Restart();

  const std::string Ini = ReadBytes(SettingsFile());
  // The three source lines are first, an empty one and third. The empty one gets no key of its
  // own; only the count, StringsN=3, tells the reader that number 2 is missing, so an empty line
  // comes back in its place.
  EXPECT_NE(Ini.find("Strings1=first\r\n"), std::string::npos);
  EXPECT_EQ(Ini.find("Strings2="), std::string::npos);
  EXPECT_NE(Ini.find("StringsN=3\r\n"), std::string::npos);
  EXPECT_NE(Ini.find("SaltR=Random Salt\r\n"), std::string::npos);

  EXPECT_EQ(Form->SourceLines()->Text(), u"first\r\n\r\nthird\r\n");
  EXPECT_EQ(FromQString(Form->ComboBox3->currentText()), u"SHA-512");
  EXPECT_TRUE(Form->RadioButton2->isChecked());
  // Restoring the random salt choice must also bring back what depends on it: the typed salt and
  // its button are disabled as after a click.
  EXPECT_FALSE(Form->Edit1->isEnabled());
  EXPECT_FALSE(Form->Button7->isEnabled());
  EXPECT_EQ(FromQString(Form->OutFileEndingsComboBox->currentText()), u"Unix");
  EXPECT_EQ(Text(Form->Edit3), u",");
  EXPECT_EQ(Text(Form->SourceFileEdit), u"in.txt");
  EXPECT_EQ(Text(Form->ResultFileEdit), u"out.txt");
  EXPECT_TRUE(Form->CheckBox2->isChecked());
  // The count in the caption includes the empty line.
  EXPECT_EQ(Text(Form->SourceListLabel), u"List of strings (3):");
}

TEST_F(MainForm, ANewAlgorithmIsStoredByNameAndTheHmacKeyNever) {
  // Looked up by caption and not by index, so that algorithms can be added to the list without
  // breaking the test; the file stores the same caption.
  Form->ComboBox3->setCurrentIndex(Form->ComboBox3->findText(QStringLiteral("BLAKE2b-512")));
  Form->HmacKeyEdit->setText(QStringLiteral("s3cr3t-k3y"));
  Restart();
  const std::string Ini = ReadBytes(SettingsFile());
  EXPECT_NE(Ini.find("HashType=BLAKE2b-512\r\n"), std::string::npos) << Ini;
  EXPECT_EQ(Ini.find("s3cr3t"), std::string::npos) << "the key, in any form";
  // Not even an empty entry for the key may appear, so the name is searched for as well as the
  // value.
  EXPECT_EQ(Ini.find("Hmac"), std::string::npos);
  EXPECT_EQ(FromQString(Form->ComboBox3->currentText()), u"BLAKE2b-512");
  EXPECT_TRUE(Form->HmacKeyEdit->text().isEmpty());
}

TEST_F(MainForm, NormalisationBoxesSurviveARestartAndAreOffInAnOlderFile) {
  Form->TrimCheckBox->setChecked(true);
  Form->NfcCheckBox->setChecked(true);
  Restart();
  const std::string Ini = ReadBytes(SettingsFile());
  EXPECT_NE(Ini.find("NormaliseTrim=1\r\n"), std::string::npos) << Ini;
  EXPECT_TRUE(Form->TrimCheckBox->isChecked());
  // The box left alone stays off, which shows that the three are stored apart and not as one
  // switch.
  EXPECT_FALSE(Form->LowerTextCheckBox->isChecked());
  EXPECT_TRUE(Form->NfcCheckBox->isChecked());

  // A file written before the boxes were there: every other value is read as before.
  Application->DestroyForms();
  WriteBytes(SettingsFile(), "HashType=SHA-256\r\nLowerCaseMD5=1\r\nOutDelimiter=;\r\n");
  Form = Application->CreateForm<TMD5MainForm>();
  EXPECT_FALSE(Form->TrimCheckBox->isChecked());
  EXPECT_FALSE(Form->LowerTextCheckBox->isChecked());
  EXPECT_FALSE(Form->NfcCheckBox->isChecked());
  // SHA-256 is entry 2 of the list. This check and the next two prove that the file was really
  // read, and that the boxes are off because their keys are absent.
  EXPECT_EQ(Form->ComboBox3->currentIndex(), 2);
  EXPECT_TRUE(Form->CheckBox1->isChecked());
  EXPECT_EQ(Text(Form->Edit3), u";");
  EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(MainForm, PastedSaltGivesTheSameHashesAfterARestart) {
  SetSource(u"abc\r\n");
  Form->ComboBox1->setCurrentIndex(1);  // HASH(String + Salt)
  Form->CheckBox1->setChecked(true);
  // The clipboard text ends in a line break, as text copied from an editor often does. Neither the
  // hash nor the stored value may contain it: a break that counted now but was lost in the file
  // would change the hashes after a restart.
  QGuiApplication::clipboard()->setText(QStringLiteral("salt\r\n"));
  Form->Edit1->paste();
  Generate();
  EXPECT_EQ(Result(), u"1e21f6da01c5047e4bf45b0496bd6937\r\n");  // MD5 of "abcsalt"

  Restart();
  // The line break in front anchors the match at the start of a line, and the one behind shows
  // that nothing follows the four letters.
  EXPECT_NE(ReadBytes(SettingsFile()).find("\r\nSalt=salt\r\n"), std::string::npos);
  Generate();
  EXPECT_EQ(Result(), u"1e21f6da01c5047e4bf45b0496bd6937\r\n");
}

TEST_F(MainForm, LongSaltAndUnusualSpacesComeBackExactly) {
  // Longer than the 32767 characters a QLineEdit takes by default, so a limit left in place would
  // cut the salt.
  const String LongSalt(40000, u'7');
  Form->Edit1->setText(ToQString(LongSalt));
  SetSource(u"a\u00A0b\r\nc\u2028d\r\n");
  Restart();
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
  // would become part of \xA0.
  EXPECT_NE(ReadBytes(SettingsFile()).find("Strings1=a\xC2\xA0" "b\r\n"), std::string::npos);
  EXPECT_EQ(Text(Form->Edit1), LongSalt);
  // U+2028 is the Unicode line separator. It must stay inside its line: were it taken for a line
  // end, there would be three lines here.
  EXPECT_EQ(Form->SourceLines()->Count(), 2);
  EXPECT_EQ(Form->SourceLines()->Get(0), u"a\u00A0b");
  EXPECT_EQ(Form->SourceLines()->Get(1), u"c\u2028d");

  // A stored salt longer than Qt's default edit limit loads whole.
  Application->DestroyForms();
  WriteBytes(SettingsFile(), "Salt=" + std::string(100000, 'x') + "\r\n");
  Form = Application->CreateForm<TMD5MainForm>();
  EXPECT_EQ(Text(Form->Edit1).size(), 100000u);
}

TEST_F(MainForm, WindowOpensOnItsListPagesAlthoughAFilePageWasStored) {
  Application->DestroyForms();
  WriteBytes(SettingsFile(), "\xEF\xBB\xBFSrcType=1\r\nOutType=1\r\nSaltR=random salt\r\n");
  Form = Application->CreateForm<TMD5MainForm>();
  EXPECT_EQ(Form->SourcePageControl->currentIndex(), 1);  // read ...
  Form->show();
  EXPECT_EQ(Form->SourcePageControl->currentWidget(), Form->SrcListTabSheet);  // ... and reset when shown
  EXPECT_EQ(Form->ResultPageControl->currentWidget(), Form->OutListTabSheet);
  EXPECT_TRUE(Form->RadioButton1->isChecked());  // captions compare exactly
}

TEST_F(MainForm, UnreadableSettingsFileIsKeptAsideAndTheWindowStillOpens) {
  Application->DestroyForms();
  // FF and FE never occur in UTF-8, so the file cannot be decoded. The valid HashType line in
  // front of them shows whether a part of the file is used.
  WriteBytes(SettingsFile(), "HashType=SHA1\r\nSalt=\xFF\xFE\r\n");
  Form = Application->CreateForm<TMD5MainForm>();
  ASSERT_EQ(Boxes.Messages.size(), 1u);
  EXPECT_EQ(Boxes.Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_NE(Boxes.Messages[0].Text.find(Utf8Decode(SettingsFile().string())), String::npos);
  // The file is refused as a whole: the default MD5 stands, not the SHA1 from the readable first
  // line.
  EXPECT_EQ(FromQString(Form->ComboBox3->currentText()), u"MD5");

  Application->DestroyForms();
  // The copy keeps the original bytes, so the user's values can still be recovered after the
  // closing window has written a new file under the old name.
  EXPECT_EQ(ReadBytes(SettingsFile().string() + ".bad"), "HashType=SHA1\r\nSalt=\xFF\xFE\r\n");
  EXPECT_NE(ReadBytes(SettingsFile()).find("HashType=MD5"), std::string::npos);
  Form = Application->CreateForm<TMD5MainForm>();
  // Still the one message from before: the file written at the close is readable, so the error
  // does not return at each start.
  EXPECT_EQ(Boxes.Messages.size(), 1u);
}


TEST_F(MainForm, WindowPlacementAndSourceEncodingSurviveARestartOnScreensThatExist) {
  const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
  Form->setGeometry(Area.left() + 10, Area.top() + 60, Form->minimumSizeHint().width(), Form->minimumSizeHint().height());
  Form->SourceEncodingComboBox->setCurrentText(QStringLiteral("Windows-1252"));
  Restart();
  // Back where it was, as far as the screen (800 x 600 offscreen, narrower than the window's
  // smallest width) lets it be; a second restart changes nothing.
  const QRect Restored = Form->geometry();
  // Only the top is compared with the requested place; the left may be moved, because the window
  // is wider than the offscreen screen.
  EXPECT_EQ(Restored.top(), Area.top() + 60);
  EXPECT_EQ(Form->size(), Form->minimumSizeHint());
  EXPECT_EQ(Form->SourceEncodingComboBox->currentText(), QStringLiteral("Windows-1252"));
  Restart();
  // Compares the whole rectangle, so a window that crept a little at each start would fail here.
  EXPECT_EQ(Form->geometry(), Restored);
  // The new keys come after the designed ones.
  const std::string Saved = ReadBytes(SettingsFile());
  EXPECT_LT(Saved.find("SaltR="), Saved.find("SrcEncoding="));
  EXPECT_LT(Saved.find("SrcEncoding="), Saved.find("WindowLeft="));

  // A place on a screen that is gone: the window opens centred on the one there is.
  std::string Moved = Saved;
  const size_t At = Moved.find("WindowLeft=");
  // Replaces up to but not including the LF, so the CR goes too and this one line ends in LF
  // alone, which the reader has to accept.
  Moved.replace(At, Moved.find('\n', At) - At, "WindowLeft=-30000");
  WriteBytes(SettingsFile(), Moved);
  Application->DestroyForms();
  WriteBytes(SettingsFile(), Moved);
  Form = Application->CreateForm<TMD5MainForm>();
  EXPECT_GE(Form->geometry().left(), Area.left());
  EXPECT_GE(Form->geometry().top(), Area.top());

  // A file without the new keys opens as before: "Automatic", the default size.
  Application->DestroyForms();
  WriteBytes(SettingsFile(), "HashType=SHA1\n");
  Form = Application->CreateForm<TMD5MainForm>();
  EXPECT_EQ(Form->SourceEncodingComboBox->currentText(), QStringLiteral("Automatic"));
  EXPECT_EQ(Form->ComboBox3->currentText(), QStringLiteral("SHA1"));
  EXPECT_GE(Form->geometry().left(), Area.left());
  EXPECT_GE(Form->geometry().top(), Area.top());
}

TEST_F(MainForm, ASourceFileIsReadInTheChosenCodePage) {
  // E9 is é in ISO-8859-1, but in UTF-8 it opens a three-byte sequence, which the line feed after
  // it breaks off. The same file thus tells the two readings apart.
  WriteBytes(Dir / "latin1.txt", "caf\xE9\n");
  Form->SourcePageControl->setCurrentWidget(Form->SrcFileTabSheet);
  Form->SourceFileEdit->setText(ToQString(PathOf("latin1.txt")));
  Form->SourceEncodingComboBox->setCurrentText(QStringLiteral("ISO-8859-1"));
  Form->CheckBox2->setChecked(true);
  Generate();
  // MD5 of the UTF-8 bytes of "café".
  EXPECT_EQ(Result(), u"caf\u00E9,07117FE4A1EBD544965DC19573183DA2\r\n");
  Form->SourceEncodingComboBox->setCurrentIndex(0);  // Automatic: UTF-8, the byte is U+FFFD
  Generate();
  // Only the text in front of the delimiter is compared; the digest is left open.
  EXPECT_NE(Result().find(u"caf\uFFFD,"), String::npos);
}

TEST_F(MainForm, AFirstRunWritesFilesWithThePlatformsLineEndAndAStoredOneStillCounts) {
  const std::string Eol = Utf8Encode(PlatformLineBreak());
  // The expected caption is derived from PlatformLineBreak, so the test holds on either platform.
  EXPECT_EQ(Form->OutFileEndingsComboBox->currentText(), Eol == "\n" ? QStringLiteral("Unix") : QStringLiteral("Windows"))
      << "no settings file: the platform's own";
  SetSource(u"abc\r\n");
  Form->CheckBox1->setChecked(true);
  ChooseFileDestination("out.txt");
  Generate();
  EXPECT_EQ(ReadBytes(Dir / "out.txt"), "900150983cd24fb0d6963f7d28e17f72" + Eol);
  Restart();
  EXPECT_NE(ReadBytes(SettingsFile()).find(Eol == "\n" ? "OutFileEndings=Unix\r\n" : "OutFileEndings=Windows\r\n"),
            std::string::npos);

  // A file without the key, as older settings files may be, gets the platform's own too; a
  // stored choice of either is taken.
  for (const auto& [Stored, Written] : {std::pair<std::string, std::string>{"", Eol}, {"Windows", "\r\n"}, {"Unix", "\n"}}) {
    SCOPED_TRACE(Stored);
    Application->DestroyForms();
    // One of the two stored choices always differs from the platform's own line end, so a reader
    // that ignored the key would fail in one of the rounds on any platform.
    WriteBytes(SettingsFile(), "HashType=MD5\r\nLowerCaseMD5=1\r\nStrings1=abc\r\nStringsN=1\r\n" +
                                   (Stored.empty() ? "" : "OutFileEndings=" + Stored + "\r\n"));
    Form = Application->CreateForm<TMD5MainForm>();
    ChooseFileDestination("out.txt");
    // Takes away the file of the round before, so that the bytes compared below can only come from
    // this run.
    std::filesystem::remove(Dir / "out.txt");
    Generate();
    EXPECT_EQ(ReadBytes(Dir / "out.txt"), "900150983cd24fb0d6963f7d28e17f72" + Written);
  }
}

// Every designed key in its designed place, the ones added since after all of them.
TEST_F(MainForm, SavedKeysKeepTheDesignedOrderWithNewOnesAfter) {
  SetSource(u"a\r\nb\r\n");
  // Empty texts are not stored, so the salt and both file names are filled in to make their keys
  // appear in the sequence.
  Form->Edit1->setText(QStringLiteral("salt"));
  Form->SourceFileEdit->setText(QStringLiteral("in.txt"));
  Form->ResultFileEdit->setText(QStringLiteral("out.txt"));
  Form->TrimCheckBox->setChecked(true);
  Restart();
  std::vector<std::string> Keys;
  const std::string Ini = ReadBytes(SettingsFile());
  // Starts behind the byte order mark if there is one. A last line without a line break ends at
  // the file's size, and End + 2 then ends the loop.
  for (size_t At = Ini.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; At < Ini.size();) {
    const size_t End = std::min(Ini.find("\r\n", At), Ini.size());
    std::string Key = Ini.substr(At, Ini.find('=', At) - At);
    // The source list's numbered lines and its count are the one entry "Strings".
    if (Key.rfind("Strings", 0) == 0) Key = "Strings";
    // Only neighbours are merged: Strings1, Strings2 and StringsN give one entry, while a key that
    // turns up again further down is added a second time and caught by the loop at the end.
    if (Keys.empty() || Keys.back() != Key) Keys.push_back(Key);
    At = End + 2;
  }
  const std::vector<std::string> Designed = {"HashType",      "Strings",   "SaltType",     "Salt",    "LowerCaseMD5",
                                             "OutSource",     "SaveDelimiter", "SaltLength", "OutDelimiter",
                                             "Append",        "SrcFileName", "OutFileName", "SrcType", "OutType",
                                             "OutFileFormat", "OutFileEndings", "SaltR"};
  // An assertion that stops the test, since the range built next reads Designed.size() entries
  // from Keys.
  ASSERT_GT(Keys.size(), Designed.size()) << Ini;
  EXPECT_EQ(std::vector<std::string>(Keys.begin(), Keys.begin() + Designed.size()), Designed) << Ini;
  for (size_t i = Designed.size(); i < Keys.size(); ++i)
    EXPECT_EQ(std::find(Designed.begin(), Designed.end(), Keys[i]), Designed.end()) << Keys[i] << " twice";
  EXPECT_NE(std::find(Keys.begin(), Keys.end(), "NormaliseTrim"), Keys.end());
}

}  // namespace
}  // namespace ostrel::test
