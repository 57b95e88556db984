// The size a window opens at: its designed size, or less where the screen's available area
// (without panels and task bars) is smaller, so that its buttons are never off screen; a
// window is never made smaller than its layout needs.
//
// A main window also remembers its size and place, its splitters and its page between runs
// (TWindowState, kept in the program's settings file): taken when it closes and given back
// when the program opens it again, within the screen it opens on.
#pragma once

#include "WindowStateUnit.h"

#include <QList>

class QSplitter;
class QWidget;

// Resizes AWindow to AWidth x AHeight, shrunk to fit the available area of its screen with
// room for the window frame.
void ResizeWithinScreen(QWidget* AWindow, int AWidth, int AHeight);
// Shrinks and moves an already sized AWindow so that it lies within its screen's available
// area (a window sized from its contents, or shown where its parent put it).
void KeepWithinScreen(QWidget* AWindow);

// The state of AWindow: its geometry, the states of ASplitters in their order, APage.
TWindowState CaptureWindowState(const QWidget* AWindow, const QList<QSplitter*>& ASplitters, int APage);
// Gives AWindow and ASplitters what AState holds (a splitter state that is missing or does
// not fit is left out), shrunk and moved to lie within the screen. False when AState holds
// nothing: the window keeps its first-start size.
bool ApplyWindowState(QWidget* AWindow, const QList<QSplitter*>& ASplitters, const TWindowState& AState);
