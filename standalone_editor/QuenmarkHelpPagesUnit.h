// Quenmark's help pages (standalone_editor/help, installed as share/quenmark/Help), by the
// file names the window opens them with. The tests check that every name is a page there.
#pragma once

#include "frmHelpUnit.h"

#include <QString>
#include <QStringList>

namespace QuenmarkHelpPages {

inline const QString Contents = QStringLiteral("index.html");
inline const QString MainWindow = QStringLiteral("main_window.htm");
inline const QString EditorPanel = QStringLiteral("editor_panel.htm");
inline const QString Search = QStringLiteral("search.htm");
inline const QString Validation = QStringLiteral("validation.htm");
inline const QString FillFromDataSet = QStringLiteral("fill.htm");
inline const QString Subcommands = QStringLiteral("subcommands.htm");

inline const QStringList& AllPages() {
  static const QStringList Pages{Contents, MainWindow, EditorPanel, Search, Validation, FillFromDataSet, Subcommands};
  return Pages;
}

}  // namespace QuenmarkHelpPages

// The help windows of Quenmark show its own pages.
inline THelpProgram QuenmarkHelp() {
  return {QStringLiteral("quenmark"), QStringLiteral("Quenmark Help"), QStringLiteral("standalone_editor/help")};
}
