// The size a window opens at: its designed size, or less where the screen's available area
// (without panels and task bars) is smaller, so that its buttons are never off screen; a
// window is never made smaller than its layout needs.
#pragma once

class QWidget;

// Resizes AWindow to AWidth x AHeight, shrunk to fit the available area of its screen with
// room for the window frame.
void ResizeWithinScreen(QWidget* AWindow, int AWidth, int AHeight);
// Shrinks and moves an already sized AWindow so that it lies within its screen's available
// area (a window sized from its contents, or shown where its parent put it).
void KeepWithinScreen(QWidget* AWindow);
