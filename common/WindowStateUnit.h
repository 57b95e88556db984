// What a main window remembers between runs, kept in the program's settings file (section
// "MainWindow"): its size and place (the bytes of QWidget::saveGeometry), the states of its
// splitters (QSplitter::saveState) in a fixed order, and the page it showed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct TWindowState {
  QByteArray Geometry;
  QList<QByteArray> Splitters;
  int Page = -1;  // none
  // Nothing remembered: the window opens at its first-start size.
  bool IsEmpty() const { return Geometry.isEmpty(); }
};

// The state kept in the INI file ASettingsFile; an empty one where it holds none.
TWindowState ReadWindowState(const QString& ASettingsFile);
// False when the file could not be written.
bool WriteWindowState(const QString& ASettingsFile, const TWindowState& AState);
