/*
 * Fits windows into the free area of their screen, and saves and restores their geometry,
 * splitters and page number. ResizeWithinScreen limits the size, KeepWithinScreen also moves a
 * visible window, and ApplyWindowState ends with KeepWithinScreen after restoring. Without a known
 * screen area nothing is limited or moved.
 */
#include "WindowSizeUnit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

namespace {

// Room for the title bar the window manager draws above a window not yet shown (its side
// borders are a few pixels at most).
constexpr int FrameWidth = 0;
constexpr int FrameHeight = 40;

QRect AvailableArea(const QWidget* AWindow) {
  const QScreen* Screen = AWindow->screen();
  if (!Screen) {
    Screen = QGuiApplication::primaryScreen();
  }
  return Screen ? Screen->availableGeometry() : QRect();
}

QSize FrameExtra(const QWidget* AWindow) {
  if (AWindow->isVisible()) {
    const QSize Extra = AWindow->frameGeometry().size() - AWindow->geometry().size();
    // A frame reported smaller than the window inside it would give a negative size, which counts
    // as no frame.
    return Extra.isValid() ? Extra : QSize(0, 0);
  }
  return {FrameWidth, FrameHeight};
}

}  // namespace

void ResizeWithinScreen(QWidget* AWindow, int AWidth, int AHeight) {
  const QRect Area = AvailableArea(AWindow);
  if (Area.isEmpty()) {
    AWindow->resize(AWidth, AHeight);
    return;
  }
  const QSize Extra = FrameExtra(AWindow);
  // The frame must fit too: in an area 1920 by 1040, a hidden window asked for at 1200 by 1100
  // becomes 1200 by 1000.
  AWindow->resize(std::min(AWidth, Area.width() - Extra.width()), std::min(AHeight, Area.height() - Extra.height()));
}

void KeepWithinScreen(QWidget* AWindow) {
  const QRect Area = AvailableArea(AWindow);
  if (Area.isEmpty()) {
    return;
  }
  ResizeWithinScreen(AWindow, AWindow->width(), AWindow->height());
  if (!AWindow->isVisible()) {
    return;
  }
  QRect Frame = AWindow->frameGeometry();
  Frame.moveRight(std::min(Frame.right(), Area.right()));
  Frame.moveBottom(std::min(Frame.bottom(), Area.bottom()));
  // Left and top are set after right and bottom so that they win: a frame larger than the area
  // keeps its upper left corner, and with it the title bar, on the screen.
  Frame.moveLeft(std::max(Frame.left(), Area.left()));
  Frame.moveTop(std::max(Frame.top(), Area.top()));
  AWindow->move(Frame.topLeft());
}

TWindowState CaptureWindowState(const QWidget* AWindow, const QList<QSplitter*>& ASplitters, int APage) {
  TWindowState State;
  State.Geometry = AWindow->saveGeometry();
  for (const QSplitter* Splitter : ASplitters) {
    State.Splitters.append(Splitter->saveState());
  }
  State.Page = APage;
  return State;
}

bool ApplyWindowState(QWidget* AWindow, const QList<QSplitter*>& ASplitters, const TWindowState& AState) {
  if (AState.IsEmpty() || !AWindow->restoreGeometry(AState.Geometry)) {
    return false;
  }
  // Goes only as far as the shorter list, so splitters without a saved state keep their sizes. The
  // page is not applied here; it is left to the caller.
  for (int I = 0; I < ASplitters.size() && I < AState.Splitters.size(); ++I) {
    ASplitters[I]->restoreState(AState.Splitters[I]);
  }
  // The screen may be smaller than the one the window was closed on.
  KeepWithinScreen(AWindow);
  return true;
}
