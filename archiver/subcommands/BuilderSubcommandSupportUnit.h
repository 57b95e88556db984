// What the builder subcommands share: opening the layout, the archive directory option,
// messages and questions on the console, and the extension rules to work with.
#pragma once

#include "tasks/ArchiveTasksUnit.h"
#include "rules/DescriptionAssignmentUnit.h"
#include "SubcommandUnit.h"
#include "TerminalDialogsUnit.h"

#include <memory>

struct TBuilderConsole {
  TTerminalDialogs Dialogs;  // Dialogs.AnswerYes: answer questions with Yes (--yes)
  std::unique_ptr<TConsoleProgress> Progress;
  TTaskCallbacks Callbacks;
};

// Questions and messages go to Dialogs (information on standard output, warnings as
// "warning: ..." and errors as "error: ..." on standard error, a question printed and answered
// with Dialogs.AnswerYes); a message ends the progress line first. Progress goes to standard error when it is a terminal, one line per stage.
// Ctrl-C, SIGTERM and SIGHUP (a closed terminal) stop the command cleanly at its next file or
// zip block ("The operation was cancelled"), removing what a create or move made; a second
// one ends the program at once.
void SetUpBuilderConsole(TBuilderConsole& AConsole, const QString& AProgressLabel);

// Opens the structure file ("-": read from standard input, its relative paths taken from the
// current directory); --archive-dir (when given) replaces its archive directory.
void OpenBuilderProject(TArchiveProject& AProject, const QString& AFileName, const QString& AArchiveDirectory = QString());
// The description of a LAYOUT.asxml argument that may be "-".
QString LayoutArgumentDescription();

// --archive-dir DIR (read by OpenBuilderProject) and --url-root URL (for FileUrlRoot).
QCommandLineOption ArchiveDirOption();
QCommandLineOption UrlRootOption();
// --defaults: the built-in extension rules only, without Extensions.xml.
QCommandLineOption DefaultRulesOption();
// The built-in rules when --defaults is set, else those of Extensions.xml. False, with the
// error shown, when Extensions.xml cannot be read.
bool LoadCommandRules(const QCommandLineParser& AParser, TExtensionRules& ARules);
