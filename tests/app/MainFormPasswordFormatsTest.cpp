// The password-storage formats in the main window: after the digests in the HASH Type box,
// with their cost and without the salt controls; lists read back by libxcrypt.
#include "app/MainFormFixture.h"

#include <crypt.h>

#include <QApplication>
#include <QTest>

#include "digest/DigestRegistry.h"
#include "digest/PasswordFormat.h"

namespace ostrel::test {
namespace {

// Finds where a password format sits in the HASH Type box by adding its own index to the number of
// digests, and uses that position to choose formats in the tests below. One test compares the cost
// range and the enabled controls with a table, one recomputes the strings of a run with
// crypt_rn(), and one takes a format and its cost through the settings file. The positions hold
// only while the box lists the digests first and in registry order, which the first test checks.
int FormatIndex(const char16_t* Name) {
  return static_cast<int>(RegisteredDigests().size()) + PasswordFormatIndex(FindPasswordFormat(Name));
}

// The count and the titles are checked first, since FormatIndex() and the fixed index 2 for
// SHA-256 rely on that order. The SHA-256 case comes last in the table, so it also shows that the
// salt, lower case and HMAC controls come back on when a digest follows a format.
TEST_F(MainForm, FormatsFollowTheDigestsWithTheirCostAndWithoutTheSalt) {
  const auto Digests = RegisteredDigests();
  const auto Formats = RegisteredPasswordFormats();
  ASSERT_EQ(Form->ComboBox3->count(), static_cast<int>(Digests.size() + Formats.size()));
  for (size_t i = 0; i < Digests.size(); ++i)
    EXPECT_EQ(FromQString(Form->ComboBox3->itemText(static_cast<int>(i))), Digests[i].Title);
  for (size_t i = 0; i < Formats.size(); ++i)
    EXPECT_EQ(FromQString(Form->ComboBox3->itemText(static_cast<int>(Digests.size() + i))), Formats[i].Title);

  Form->ComboBox1->setCurrentIndex(1);  // a salt, so that its controls are on for a digest
  const std::vector<QWidget*> SaltControls = {Form->SaltTypeLabel, Form->ComboBox1, Form->RadioButton1,
                                              Form->RadioButton2, Form->Edit1, Form->Button7, Form->Edit2,
                                              Form->Label5};
  struct TCase {
    const char16_t* Format;  // nullptr: SHA-256
    int Min, Max, Default;   // the cost; 0, 0, 0: none
  } const Cases[] = {
      {u"bcrypt", 4, 31, 10}, {u"sha512crypt", 1000, 999999999, 5000}, {u"md5crypt", 0, 0, 0},
      {u"argon2id", 1, 2147483647, 3}, {u"pbkdf2-sha256", 1, 2147483647, 600000}, {nullptr, 0, 0, 0},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Format != nullptr ? Utf8Encode(c.Format) : "SHA-256");
    Form->ComboBox3->setCurrentIndex(c.Format != nullptr ? FormatIndex(c.Format) : 2);
    const bool Format = c.Format != nullptr;
    // A maximum of 0 marks a case without a cost: md5crypt and SHA-256 must leave the box off with
    // its range at 0 to 0, while bcrypt must give 4 to 31 and start at 10.
    EXPECT_EQ(Form->CostSpinBox->isEnabled(), c.Max != 0);
    EXPECT_EQ(Form->CostLabel->isEnabled(), c.Max != 0);
    EXPECT_EQ(Form->CostSpinBox->minimum(), c.Min);
    EXPECT_EQ(Form->CostSpinBox->maximum(), c.Max);
    EXPECT_EQ(Form->CostSpinBox->value(), c.Default);
    for (QWidget* W : SaltControls) EXPECT_EQ(W->isEnabled(), !Format) << W->objectName().toStdString();
    EXPECT_EQ(Form->CheckBox1->isEnabled(), !Format) << "Lower case HASH";
    EXPECT_EQ(Form->HmacKeyEdit->isEnabled(), !Format);
  }

  // Alt+J reaches the cost.
  Form->ComboBox3->setCurrentIndex(FormatIndex(u"bcrypt"));
  Form->show();
  QApplication::setActiveWindow(Form);
  // The key press below names no widget, so it goes to wherever the application's keyboard input
  // is directed; without an active window the shortcut would not reach the form.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_J, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Form->CostSpinBox);
}

// Each line gets its own salt, the cost chosen, and the salt controls' values are not used: the
// strings are read back by libxcrypt, from the list and from a file, on every core.
TEST_F(MainForm, ListsInACryptFormatAreReadBackByLibxcrypt) {
  // "abc" stands at 0 and 3 so that two salts can be compared for one text. The others cover UTF-8
  // beyond ASCII, the empty password, and 80 characters, more than the 72 bytes bcrypt uses.
  const std::vector<std::string> Plain = {"abc", "p\xC3\xA4ssword", "", "abc", std::string(80, 'x')};
  String Source;
  for (const std::string& Line : Plain) Source += Utf8Decode(Line) + u"\r\n";
  SetSource(Source);
  Form->ComboBox1->setCurrentIndex(1);
  Form->Edit1->setText(QStringLiteral("not-a-salt$"));
  Form->CheckBox1->setChecked(true);  // lower case: not for a format's string
  Form->CheckBox2->setChecked(true);
  Form->Edit3->setText(QStringLiteral("\t"));
  Form->OutFileEndingsComboBox->setCurrentIndex(0);  // CR LF in the file, as in the list
  struct TCase {
    const char16_t* Format;
    int Cost;
    const char* Prefix;
    bool ToFile;
  } const Cases[] = {
      {u"bcrypt", 4, "$2b$04$", false},
      {u"sha512crypt", 1000, "$6$rounds=1000$", true},
  };
  // The prefix shows the cost reaching the string: 4 becomes "04" in bcrypt's two digits, and 1000
  // becomes "rounds=1000".
  for (const TCase& c : Cases) {
    SCOPED_TRACE(Utf8Encode(c.Format));
    Form->ComboBox3->setCurrentIndex(FormatIndex(c.Format));
    Form->CostSpinBox->setValue(c.Cost);
    Form->ResultPageControl->setCurrentWidget(Form->OutListTabSheet);
    if (c.ToFile) ChooseFileDestination("out.txt");
    Generate();
    ASSERT_TRUE(Boxes.Messages.empty()) << Utf8Encode(Boxes.Messages[0].Text);
    const std::string Written = c.ToFile ? ReadBytes(Dir / "out.txt") : Utf8Encode(Result());
    std::vector<std::string> Hashes;
    size_t At = 0;
    // Walks the output in step with the source, At being the start of the next line. For "abc" the
    // first 4 characters must be "abc" and the tab, and the hash starts at 4; for the empty line
    // the tab is at 0 and the hash starts at 1.
    for (const std::string& Line : Plain) {
      const size_t End = Written.find("\r\n", At);
      ASSERT_NE(End, std::string::npos);
      const std::string Out = Written.substr(At, End - At);
      At = End + 2;
      ASSERT_EQ(Out.substr(0, Line.size() + 1), Line + "\t") << "source order";
      const std::string Hash = Out.substr(Line.size() + 1);
      EXPECT_EQ(Hash.rfind(c.Prefix, 0), 0u) << Hash;
      crypt_data Data{};
      // The finished string serves as the setting: it holds the method, the cost and the salt, so
      // hashing the same line again must give the same string. A null result is compared as an
      // empty string and so fails the check.
      const char* Again = crypt_rn(Line.c_str(), Hash.c_str(), &Data, sizeof Data);
      EXPECT_EQ(std::string(Again != nullptr ? Again : ""), Hash);
      Hashes.push_back(Hash);
    }
    // Nothing may follow the fifth line.
    EXPECT_EQ(At, Written.size());
    EXPECT_NE(Hashes[0], Hashes[3]) << "a salt of its own for each line";
    if (!c.ToFile) {
      EXPECT_EQ(Text(Form->ResultListLabel), u"List of " + String(FindPasswordFormat(c.Format)->Title) + u" (5):");
    }
  }
}

TEST_F(MainForm, AFormatAndItsCostSurviveARestartAndOlderFilesKeepTheirDigest) {
  Form->ComboBox3->setCurrentIndex(FormatIndex(u"sha512crypt"));
  Form->CostSpinBox->setValue(20000);
  Restart();
  const std::string Ini = ReadBytes(SettingsFile());
  EXPECT_NE(Ini.find("HashType=sha512crypt ($6$)\r\n"), std::string::npos) << Ini;
  EXPECT_NE(Ini.find("PasswordCost=20000\r\n"), std::string::npos) << Ini;
  // A missing WindowLeft would fail here too, as npos is larger than the position found for
  // PasswordCost.
  EXPECT_LT(Ini.find("WindowLeft="), Ini.find("PasswordCost=")) << "the new key after the others";
  EXPECT_EQ(Form->ComboBox3->currentIndex(), FormatIndex(u"sha512crypt"));
  EXPECT_EQ(Form->CostSpinBox->value(), 20000);
  EXPECT_FALSE(Form->ComboBox1->isEnabled());

  // Files of older versions choose the digests as they did; a cost outside the format's range
  // leaves its default.
  for (const auto& [Stored, Index, Cost] : std::vector<std::tuple<std::string, int, int>>{
           {"HashType=SHA-256\r\nPasswordCost=12\r\n", 2, 0},
           {"HashType=SHA1\r\n", 1, 0},
           {"HashType=RIPEMD-160\r\n", static_cast<int>(RegisteredDigests().size()) - 1, 0},
           {"HashType=bcrypt ($2b$)\r\nPasswordCost=99\r\n", FormatIndex(u"bcrypt"), 10}}) {
    SCOPED_TRACE(Stored);
    // The old form goes before the file is written, so nothing it does while closing can alter
    // what the new form reads. The stored 12 has no effect with SHA-256, which has no cost, and 99
    // is above bcrypt's 31, so its default of 10 stays.
    Application->DestroyForms();
    WriteBytes(SettingsFile(), Stored);
    Form = Application->CreateForm<TMD5MainForm>();
    EXPECT_EQ(Form->ComboBox3->currentIndex(), Index);
    EXPECT_EQ(Form->CostSpinBox->value(), Cost);
    EXPECT_TRUE(Boxes.Messages.empty());
  }
}

}  // namespace
}  // namespace ostrel::test
