// Where a program's help pages are: the folder the help window shows, and what
// `--help-folder` prints.
#pragma once

#include <QString>

// The program whose pages the help windows show.
struct THelpProgram {
  QString Name;          // "ravelstow": the folder under share/
  QString Title;         // "Ravelstow Help": the help window's caption
  QString SourceFolder;  // "help": where the pages are kept in the source tree
};
// Ravelstow's pages.
THelpProgram RavelstowHelp();
// The running program's pages: Ravelstow's until a program names its own.
const THelpProgram& HelpProgram();
void SetHelpProgram(const THelpProgram& AProgram);

// The help folder for a program in AProgramDir: "Help" beside it; else the installed share
// folder (share/<name>/Help beside bin/); else the nearest folder above the program that
// holds share/<name>/Help (a build folder, wherever it is, keeps a copy of the pages there)
// or <source folder> (the source tree, for a program built inside it). A folder counts only
// when it holds index.html; when none does, AProgramDir/Help (where the pages belong).
QString FindHelpFolder(const QString& AProgramDir, const THelpProgram& AProgram = HelpProgram());
// A data file kept beside a program's help pages (the standard's schema beside Ravelstow's):
// AFileName in the first of the folders FindHelpFolder looks at that holds it; empty when
// none does.
QString FindHelpDataFile(const QString& AProgramDir, const THelpProgram& AProgram, const QString& AFileName);
