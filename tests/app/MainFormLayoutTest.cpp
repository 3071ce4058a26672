// The main window measured from its font: at each scale and with a large font every caption
// and every combo entry is shown whole, no control lies outside the window or on another,
// and the spare room of a larger window goes to the lists.
#include "app/MainFormFixture.h"
#include "app/TableSourcePage.h"

#include "engine/HashLineComposer.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>

namespace ostrel::test {
namespace {

std::string NameOf(const QWidget* W) { return W->objectName().toStdString(); }

std::string SizeText(const QSize& S) { return std::to_string(S.width()) + "x" + std::to_string(S.height()); }

// The x of the text cursor at Position, as the box shows it (painting scrolls the text so
// that the cursor is in view).
int CursorX(QLineEdit* Edit, int Position) {
  Edit->setCursorPosition(Position);
  Edit->grab();
  return Edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
}

// What is cut of a control's text, or empty when it is shown whole.
std::string CutText(QWidget* W) {
  const QSize Size = W->size();
  if (auto* Label = qobject_cast<QLabel*>(W); Label != nullptr && Label->wordWrap()) {
    if (Size.height() < Label->heightForWidth(Size.width()))
      return "wrapped text needs height " + std::to_string(Label->heightForWidth(Size.width()));
  } else if (auto* Combo = qobject_cast<QComboBox*>(W)) {
    // So measured, the box's size hint holds its widest entry.
    if (Combo->sizeAdjustPolicy() != QComboBox::AdjustToContents) return "measured from its first entries only";
    if (Size.width() < W->sizeHint().width() || Size.height() < W->sizeHint().height())
      return "widest entry needs " + SizeText(W->sizeHint());
  } else if (auto* Edit = qobject_cast<QLineEdit*>(W)) {
    if (Size.height() < Edit->sizeHint().height()) return "needs height " + std::to_string(Edit->sizeHint().height());
    const int Advance = Edit->fontMetrics().horizontalAdvance(Edit->text());
    const int Shown = CursorX(Edit, static_cast<int>(Edit->text().size())) - CursorX(Edit, 0);
    if (Shown + 1 < Advance) return "shows " + std::to_string(Shown) + " of " + std::to_string(Advance) + " pixels of text";
  } else if (qobject_cast<QLabel*>(W) != nullptr || qobject_cast<QAbstractButton*>(W) != nullptr) {
    if (Size.width() < W->sizeHint().width() || Size.height() < W->sizeHint().height())
      return "needs " + SizeText(W->sizeHint());
  } else if (Size.width() < W->minimumSizeHint().width() || Size.height() < W->minimumSizeHint().height()) {
    return "needs at least " + SizeText(W->minimumSizeHint());
  }
  return std::string();
}

class MainFormLayout : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    Prepare();
  }

  // The window shown with the longest texts its labels and boxes take at a run.
  void Prepare() {
    Form->show();
    Form->ResultListLabel->setText(QStringLiteral("List of SHA-512 (1000000):"));
    Form->FileCompletedLabel->setText(
        QStringLiteral("Completed. 1000000 HASH values generated.\n2 lines over 65,535 characters were split."));
    Form->FileCompletedLabel->show();
    Form->Edit2->setText(QString::number(MaxSaltLength));
    Form->Edit3->setText(QStringLiteral(" | "));
    // A table run's outcome and its report button.
    Form->StatusPanel->findChild<QLabel*>(QStringLiteral("StatusLabel"))
        ->setText(QStringLiteral("Completed. 1,000,000 rows: 2,999,000 hashed, 1,000 empty, 1,000 invalid, 1,000 already "
                                 "digests."));
    Form->TableReportButton->show();
    Settle();
  }

  void Settle() const {
    QApplication::processEvents();
    Form->layout()->activate();
  }

  // The window's own controls (not the parts Qt builds inside them) that are shown.
  std::vector<QWidget*> ShownControls() const {
    std::vector<QWidget*> Controls;
    for (QWidget* W : Form->findChildren<QWidget*>())
      if (!W->objectName().isEmpty() && !W->objectName().startsWith(QStringLiteral("qt_")) && W->isVisibleTo(Form))
        Controls.push_back(W);
    return Controls;
  }

  // Every fault of the controls shown on every pair of pages: a text cut, a control outside
  // its parent or the window, two controls on one another.
  std::vector<std::string> Faults() {
    std::vector<std::string> Found;
    for (QWidget* Source : {Form->SrcListTabSheet, Form->SrcFileTabSheet, static_cast<QWidget*>(Form->SrcTableTabSheet)})
      for (QWidget* Result : {Form->OutListTabSheet, Form->OutFileTabSheet}) {
        Form->SourcePageControl->setCurrentWidget(Source);
        Form->ResultPageControl->setCurrentWidget(Result);
        Settle();
        const std::vector<QWidget*> Controls = ShownControls();
        for (QWidget* W : Controls) {
          if (const std::string Cut = CutText(W); !Cut.empty())
            Found.push_back(NameOf(W) + " is " + SizeText(W->size()) + ", " + Cut);
          // The options column and the Table page scroll: their controls lie in their panels,
          // reached by scrolling.
          QWidget* Panel = Form->OptionsScrollArea->widget();
          if (Form->SrcTableTabSheet->TableScrollArea->widget()->isAncestorOf(W))
            Panel = Form->SrcTableTabSheet->TableScrollArea->widget();
          if (W == Form->OptionsScrollArea->widget() || W == Form->SrcTableTabSheet->TableScrollArea->widget()) continue;
          const bool Scrolled = Panel->isAncestorOf(W);
          const QRect InWindow(W->mapTo(Scrolled ? Panel : Form, QPoint(0, 0)), W->size());
          if (!W->parentWidget()->rect().contains(W->geometry()) ||
              !(Scrolled ? Panel->rect() : Form->rect()).contains(InWindow))
            Found.push_back(NameOf(W) + " lies outside its page or the window");
          for (QWidget* Other : Controls)
            if (W < Other && Other->parentWidget() == W->parentWidget() && W->geometry().intersects(Other->geometry()))
              Found.push_back(NameOf(W) + " and " + NameOf(Other) + " overlap");
        }
      }
    std::sort(Found.begin(), Found.end());
    Found.erase(std::unique(Found.begin(), Found.end()), Found.end());
    return Found;
  }

  // The middle column's extent as shown: the options, from the digest's box to "Close", scroll
  // within it.
  QRect OptionsColumn() const { return Form->OptionsScrollArea->geometry(); }
};

TEST_F(MainFormLayout, EveryTextShownWholeAtTheSmallestSize) {
  Form->resize(1, 1);
  Settle();
  EXPECT_EQ(Form->size(), Form->layout()->minimumSize());
  EXPECT_EQ(Faults(), std::vector<std::string>{});
  // The status line is the bottom row, below both columns.
  const QRect Status = Form->StatusPanel->geometry();
  EXPECT_GE(Status.top(), Form->SourcePageControl->geometry().bottom());
  EXPECT_GE(Status.top(), Form->ResultPageControl->geometry().bottom());
  EXPECT_GE(Status.top(), OptionsColumn().bottom());
  EXPECT_EQ(Status.width(), Form->SourcePageControl->geometry().united(Form->ResultPageControl->geometry()).width());
}

TEST_F(MainFormLayout, EveryTextShownWholeWithALargeFont) {
  struct TFontGuard {
    QFont Normal = QApplication::font();
    ~TFontGuard() { QApplication::setFont(Normal); }
  } Font;
  QFont Large = Font.Normal;
  Large.setPointSizeF(Font.Normal.pointSizeF() * 2);
  QApplication::setFont(Large);
  Restart();
  Prepare();
  Form->resize(1, 1);
  Settle();
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

TEST_F(MainFormLayout, ALargerWindowGrowsBothListsAndKeepsTheOptionsWidth) {
  Form->resize(1, 1);
  Settle();
  const QSize Source = Form->SourceMemo->size();
  const QSize Result = Form->ResultMemo->size();
  const int OptionsWidth = OptionsColumn().width();
  Form->resize(Form->width() + 300, Form->height() + 200);
  Settle();
  EXPECT_GT(Form->SourceMemo->width(), Source.width());
  EXPECT_GT(Form->SourceMemo->height(), Source.height());
  EXPECT_GT(Form->ResultMemo->width(), Result.width());
  EXPECT_GT(Form->ResultMemo->height(), Result.height());
  EXPECT_EQ(OptionsColumn().width(), OptionsWidth);
  EXPECT_EQ(Form->StatusPanel->geometry().bottom(), Form->rect().bottom() - Form->layout()->contentsMargins().bottom());
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// The window opens within the screen's free area, whatever its size and scale; the options
// that do not fit scroll into view.
// Run on the screens of MainFormLayoutScreen below only, in processes of their own: the
// offscreen default screen (800 x 600) is narrower than the window's smallest width. Left out
// of the ordinary listing (tests/CMakeLists.txt), so that it is not reported as skipped there.
class MainFormScreen : public MainFormLayout {};

TEST_F(MainFormScreen, OpensWithinTheScreenAndEveryOptionScrollsIntoView) {
  const char* Screen = std::getenv("OSTREL_TEST_SCREEN");
  ASSERT_NE(Screen, nullptr) << "runs on the screens of MainFormLayoutScreen";
  // The screen is the one asked for, in physical pixels.
  const QScreen* Primary = QGuiApplication::primaryScreen();
  const QSizeF Physical = QSizeF(Primary->geometry().size()) * Primary->devicePixelRatio();
  int Width = 0, Height = 0;
  ASSERT_EQ(std::sscanf(Screen, "%dx%d", &Width, &Height), 2) << Screen;
  EXPECT_NEAR(Physical.width(), Width, 2) << Screen;
  EXPECT_NEAR(Physical.height(), Height, 2) << Screen;
  Restart();
  Prepare();
  const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(Form->width(), Area.width());
  EXPECT_LE(Form->height(), Area.height());
  EXPECT_LE(Form->minimumSizeHint().width(), Area.width());
  EXPECT_LE(Form->minimumSizeHint().height(), Area.height());
  EXPECT_TRUE(Area.contains(Form->geometry())) << SizeText(Form->size()) << " on " << SizeText(Area.size());
  EXPECT_EQ(Faults(), std::vector<std::string>{});
  // Each option can be brought into the column's view.
  for (QWidget* W : std::initializer_list<QWidget*>{Form->ComboBox3, Form->Edit2, Form->CheckBox3, Form->Button1,
                                                   Form->Button4}) {
    Form->OptionsScrollArea->ensureWidgetVisible(W);
    Settle();
    const QRect Shown(W->mapTo(Form->OptionsScrollArea, QPoint(0, 0)), W->size());
    EXPECT_TRUE(Form->OptionsScrollArea->rect().contains(Shown)) << NameOf(W);
  }
  // At the default size the result list shows a SHA-256 digest whole, in a fixed-width font,
  // on the pages the window opens with (the Table page gives the source more of the width).
  Form->SourcePageControl->setCurrentWidget(Form->SrcListTabSheet);
  Form->ResultPageControl->setCurrentWidget(Form->OutListTabSheet);
  Settle();
  const QFontMetrics Fixed(Form->ResultMemo->font());
  EXPECT_TRUE(QFontInfo(Form->ResultMemo->font()).fixedPitch());
  EXPECT_FALSE(QFontInfo(Form->SourceMemo->font()).fixedPitch());
  // (A screen of 960 logical pixels, 1920 at scale 2, has no room for it beside the source list.)
  if (Area.width() >= 1200) {
    EXPECT_GE(Form->ResultMemo->viewport()->width(), Fixed.horizontalAdvance(QString(64, QLatin1Char('F'))));
  }
}

// The scale the environment asks for is the one the window is drawn at; the tests above
// run again in processes of their own at each scale (below).
TEST_F(MainFormLayout, DrawnAtTheScaleAsked) {
  double Expected = 1;
  if (const char* Dpi = std::getenv("QT_FONT_DPI")) Expected *= std::atof(Dpi) / 96;
  if (const char* Factor = std::getenv("QT_SCALE_FACTOR")) Expected *= std::atof(Factor);
  EXPECT_DOUBLE_EQ(Form->devicePixelRatioF(), Expected);
}

// Qt fixes the scale when the application starts, so each scale gets a process of its own.
TEST(MainFormLayoutScale, LayoutTestsPassAtEachScale) {
  struct TScale {
    const char* Variable;
    const char* Value;
  };
  for (const TScale& Scale : {TScale{"QT_FONT_DPI", "144"}, TScale{"QT_SCALE_FACTOR", "1.5"},
                              TScale{"QT_SCALE_FACTOR", "2"}}) {
    SCOPED_TRACE(std::string(Scale.Variable) + "=" + Scale.Value);
    QProcess Tests;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(QStringLiteral("QT_FONT_DPI"));
    Environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Environment.insert(QString::fromLatin1(Scale.Variable), QString::fromLatin1(Scale.Value));
    Tests.setProcessEnvironment(Environment);
    Tests.setProcessChannelMode(QProcess::MergedChannels);
    Tests.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MainFormLayout.*")});
    ASSERT_TRUE(Tests.waitForFinished(120000));
    const std::string Output = Tests.readAll().toStdString();
    EXPECT_EQ(Tests.exitCode(), 0) << Output;
    EXPECT_NE(Output.find("[  PASSED  ]"), std::string::npos) << Output;
    EXPECT_EQ(Output.find("[  PASSED  ] 0 tests"), std::string::npos) << Output;
  }
}

// Screens of the size and scale laptops have: each a process of its own on an offscreen screen
// of that size, each its own test.
struct TLayoutScreen {
  int Width, Height;
  const char* Variable;
  const char* Value;
};

void PrintTo(const TLayoutScreen& Screen, std::ostream* Out) {
  *Out << Screen.Width << "x" << Screen.Height << " " << Screen.Variable << "=" << Screen.Value;
}

class MainFormLayoutScreen : public testing::TestWithParam<TLayoutScreen> {};

TEST_P(MainFormLayoutScreen, LayoutTestsPassOnTheScreen) {
  const TLayoutScreen& Screen = GetParam();
  QTemporaryFile Config;
  ASSERT_TRUE(Config.open());
  Config.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                              "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                   .arg(Screen.Width)
                   .arg(Screen.Height)
                   .toUtf8());
  Config.flush();
  QProcess Tests;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.remove(QStringLiteral("QT_FONT_DPI"));
  Environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
  Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + Config.fileName());
  Environment.insert(QString::fromLatin1(Screen.Variable), QString::fromLatin1(Screen.Value));
  Environment.insert(QStringLiteral("OSTREL_TEST_SCREEN"), QStringLiteral("%1x%2").arg(Screen.Width).arg(Screen.Height));
  Tests.setProcessEnvironment(Environment);
  Tests.setProcessChannelMode(QProcess::MergedChannels);
  Tests.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=MainFormLayout.*:MainFormScreen.*")});
  ASSERT_TRUE(Tests.waitForFinished(120000));
  const std::string Output = Tests.readAll().toStdString();
  EXPECT_EQ(Tests.exitCode(), 0) << Output;
  // The screen's own test ran and passed there; nothing was skipped.
  EXPECT_NE(Output.find("[       OK ] MainFormScreen.OpensWithinTheScreenAndEveryOptionScrollsIntoView"),
            std::string::npos)
      << Output;
  EXPECT_NE(Output.find("[  PASSED  ] 5 tests"), std::string::npos) << Output;
  EXPECT_EQ(Output.find("[  SKIPPED ]"), std::string::npos) << Output;
}

INSTANTIATE_TEST_SUITE_P(Laptops, MainFormLayoutScreen,
                         testing::Values(TLayoutScreen{1920, 1080, "QT_SCALE_FACTOR", "2"},
                                         TLayoutScreen{1366, 768, "QT_SCALE_FACTOR", "1"},
                                         TLayoutScreen{1280, 800, "QT_FONT_DPI", "144"}),
                         [](const testing::TestParamInfo<TLayoutScreen>& Info) {
                           std::string Name = std::to_string(Info.param.Width) + "x" +
                                              std::to_string(Info.param.Height) + "_" + Info.param.Variable + "_" +
                                              Info.param.Value;
                           std::replace(Name.begin(), Name.end(), '.', '_');
                           return Name;
                         });

}  // namespace
}  // namespace ostrel::test
