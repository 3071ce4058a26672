// The main window as a window: the size it opens with, where it goes on the screens there
// are, what it keeps of that in its settings, the focus it starts with and the colour of its link.
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>

#include "app/MD5MainForm.h"
#include "settings/AppSettings.h"

namespace ostrel {

namespace {

// The window's size as designed; it grows where the font needs more.
const QSize DesignSize(945, 550);

// The room the window system's frame takes around the window, guessed before the window is
// shown: a title bar of about two lines of text and a thin border.
QMargins FrameGuess(const QFontMetrics& Metrics) {
  const int Border = 4;
  return QMargins(Border, Metrics.height() * 2 + Border, Border, Border);
}

const char16_t* const SWindowLeft = u"WindowLeft";
const char16_t* const SWindowTop = u"WindowTop";
const char16_t* const SWindowWidth = u"WindowWidth";
const char16_t* const SWindowHeight = u"WindowHeight";
const char16_t* const SWindowMaximized = u"WindowMaximized";

// The longest digest of the common ones, SHA-256 in hex: the result list shows it whole at
// the window's default size.
constexpr int DigestChars = 64;

}  // namespace

QSize TMD5MainForm::DefaultSize(const QRect& Area) {
  QSize Size = DesignSize.expandedTo(sizeHint());
  resize(Size);
  layout()->activate();
  // The result list's text area, as wide as a digest and the cursor after it.
  const QFontMetrics Fixed(ResultMemo->font());
  const int Wanted = Fixed.horizontalAdvance(QString(DigestChars, QLatin1Char('0'))) +
                     static_cast<int>(2 * ResultMemo->document()->documentMargin()) + ResultMemo->cursorWidth() + 1;
  const int Shown = ResultMemo->viewport()->width();
  if (Shown < Wanted) Size.rwidth() += Wanted - Shown;
  if (Area.isValid()) Size = Size.boundedTo(Area.size()).expandedTo(minimumSizeHint());
  return Size;
}

void TMD5MainForm::PlaceCentred() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const QRect Area = Screen != nullptr ? Screen->availableGeometry() - FrameGuess(fontMetrics()) : QRect();
  resize(DefaultSize(Area));
  if (!Area.isValid()) return;
  const QPoint Centred = Area.center() - QPoint(width() / 2, height() / 2);
  move(std::max(Centred.x(), Area.left()), std::max(Centred.y(), Area.top()));
}

void TMD5MainForm::SaveWindowPlacement(TAppSettings* AppSettings) {
  TStrings* Strings = AppSettings->Strings();
  const bool Maximized = isMaximized();
  // The size and place it goes back to from maximised.
  const QRect Normal = Maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
  SetIntValue(Strings, SWindowLeft, Normal.x());
  SetIntValue(Strings, SWindowTop, Normal.y());
  SetIntValue(Strings, SWindowWidth, Normal.width());
  SetIntValue(Strings, SWindowHeight, Normal.height());
  SetBoolValue(Strings, SWindowMaximized, Maximized);
}

void TMD5MainForm::LoadWindowPlacement(TAppSettings* AppSettings) {
  TStrings* Strings = AppSettings->Strings();
  constexpr int32_t Far = 1 << 20;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  if (TryGetIntValue(Strings, SWindowWidth, Width, 1, Far) && TryGetIntValue(Strings, SWindowHeight, Height, 1, Far)) {
    QRect Wanted(0, 0, Width, Height);
    const bool Placed =
        TryGetIntValue(Strings, SWindowLeft, Left, -Far, Far) && TryGetIntValue(Strings, SWindowTop, Top, -Far, Far);
    // The screen the window's top middle (where its title bar is) was on, if it is still there.
    const QScreen* Screen = nullptr;
    if (Placed) {
      Wanted.moveTopLeft(QPoint(Left, Top));
      Screen = QGuiApplication::screenAt(QPoint(Wanted.center().x(), Wanted.top()));
    }
    const QScreen* Primary = QGuiApplication::primaryScreen();
    const QRect Area = (Screen != nullptr ? Screen : Primary) != nullptr
                           ? (Screen != nullptr ? Screen : Primary)->availableGeometry() - FrameGuess(fontMetrics())
                           : QRect();
    QSize Size = Wanted.size().expandedTo(minimumSizeHint());
    if (Area.isValid()) Size = Size.boundedTo(Area.size()).expandedTo(minimumSizeHint());
    resize(Size);
    if (Screen != nullptr && Area.isValid()) {
      // Wholly on that screen: a window that reached over its edge is moved in.
      QRect Placement(Wanted.topLeft(), size());
      if (Placement.right() > Area.right()) Placement.moveRight(Area.right());
      if (Placement.bottom() > Area.bottom()) Placement.moveBottom(Area.bottom());
      if (Placement.left() < Area.left()) Placement.moveLeft(Area.left());
      if (Placement.top() < Area.top()) Placement.moveTop(Area.top());
      move(Placement.topLeft());
    } else if (Area.isValid()) {
      move(Area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  bool Maximized = false;
  if (TryGetBoolValue(Strings, SWindowMaximized, Maximized) && Maximized)
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TMD5MainForm::DoShow() {
  TVAppForm::DoShow();
  if (FShownOnce) return;
  FShownOnce = true;
  // The first keys typed go into the source list.
  SourceMemo->setFocus(Qt::OtherFocusReason);
}

void TMD5MainForm::ColourLink() {
  QPalette Palette = Label15->palette();
  Palette.setColor(QPalette::WindowText, palette().color(QPalette::Link));
  Label15->setPalette(Palette);
}

bool TMD5MainForm::event(QEvent* Event) {
  const bool Result = TVAppForm::event(Event);
  if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::ApplicationPaletteChange ||
      Event->type() == QEvent::Polish)
    ColourLink();
  return Result;
}

}  // namespace ostrel
