// Headless subcommands shared by ravelstow and quenmark: a registry that the command
// files fill at start-up, the dispatcher, and the output conventions (results on standard
// output, "error: ..." on standard error, progress on standard error when it is a terminal).
#pragma once

#include "HelpFolderUnit.h"

#include <QCommandLineParser>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

enum TExitCode { ecSuccess = 0, ecFailure = 1, ecUsage = 2 };

struct TSubcommand {
  QString Name;
  QString Synopsis;  // arguments after the name, e.g. "LAYOUT.asxml [--names]"
  QString Summary;   // one line for --help
  // Runs the command with the arguments after its name; returns the exit code.
  std::function<int(const QStringList& AArgs)> Run;
};

// Adds a subcommand to the program's table; command files call it from a static
// initialiser: static const bool Registered = RegisterSubcommand({...});
bool RegisterSubcommand(TSubcommand ACommand);

struct TProgramInfo {
  QString Executable;   // "ravelstow"
  QString Version;      // "Ravelstow 1.0"
  QString Purpose;      // first line of --help
  QString Description;  // the manual page's description: paragraphs separated by blank lines
  QString SeeAlso;      // the other program, for the manual page
  THelpProgram Help;    // the program's help pages
};

// Runs a subcommand named by argv[1] on a QCoreApplication, or --help / --version.
// Returns -1 when argv names no subcommand and no option, so that the caller opens its window:
// also when the first argument is one of Qt's own options (-platform, -style, ...), which
// the window's QApplication takes, or "--" (what follows is a file even if it starts with
// "-").
// --help-folder prints the folder of the help pages the window shows (exit 1 when it holds
// no contents page). Two options are for the build: --man-page [DATADIR] prints the manual
// page and --bash-completion the completion script, both made from the table
// (CommandReferenceUnit).
int RunSubcommand(int argc, char** argv, const TProgramInfo& AInfo);

// Whether AArgument is one of Qt's own command-line options ("-style", "--platform=xcb").
bool IsQtOption(const QString& AArgument);
// The file the window opens from its arguments after the program's name (Qt's options
// already removed by QApplication): the first one, or the one after a leading "--"; empty
// when there is none.
QString WindowFileArgument(const QStringList& AArguments);

// Output helpers.
void PrintLine(const QString& AText);        // standard output, UTF-8, "\n"
void PrintErrorLine(const QString& AText);   // standard error, UTF-8, "\n"
int ReportError(const QString& AMessage);    // "error: <message>" on standard error; returns 1
int ReportUsage(const QString& ACommand, const QString& AMessage);  // returns 2
bool StandardErrorIsTerminal();
// Whether two paths name one existing file (links followed), so that an output would
// overwrite an input.
bool IsSameFile(const QString& A, const QString& B);

// Parses AArgs (the arguments after the subcommand name) with AParser. On failure prints the
// parser's message and the command's synopsis and returns false; the caller returns ecUsage.
// Every command accepts --help (-h, -?): its usage, summary, options and arguments are
// printed and the command ends there with exit 0 (through TSubcommandHelpShown, which
// RunSubcommand catches).
bool ParseSubcommandArguments(QCommandLineParser& AParser, const QString& ACommand,
                              const QStringList& AArgs);

// The checks' --json: their findings as JSON instead of text lines.
QCommandLineOption JsonOption();
// Prints AFindings as one JSON array (empty when there are none), one object a line, each
// with the fields of the finding's text line.
void PrintJsonFindings(const QList<QJsonObject>& AFindings);

// The conventions of "-": as a file to read it is standard input, as a file to write
// standard output (a file named "-" is "./-").
bool IsStandardStream(const QString& AFileName);
// Reads all of standard input (at most AMaxBytes); false with a message when it cannot or
// when there is more.
bool ReadStandardInput(QByteArray& ABytes, qint64 AMaxBytes, QString& AError);
// Writes ABytes to standard output; false with a message when it cannot.
bool WriteStandardOutput(const QByteArray& ABytes, QString& AError);

// Ends a subcommand whose --help has been printed; RunSubcommand answers ecSuccess.
struct TSubcommandHelpShown {};

// The --help text of a command: usage line, summary, and the options and arguments of
// AParser (which must hold the command's options).
QString SubcommandHelpText(QCommandLineParser& AParser, const QString& ACommand);

// Progress of a long operation, written on one line of standard error while it is a
// terminal; silent otherwise.
class TConsoleProgress {
 public:
  explicit TConsoleProgress(QString ALabel);
  ~TConsoleProgress();
  void Report(double AFraction);  // 0 to 1
 private:
  QString FLabel;
  int FLastPercent = -1;
  bool FEnabled;
};
