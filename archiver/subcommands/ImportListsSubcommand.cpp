// ravelstow import-lists OUT.asxml LIST.axml... and ravelstow import-name-files OUT.asxml
// NAMEFILE...: a new layout made from archive lists or name files (both are entries of the
// layout's list of archive lists).
#include "io/ArchiveListUnit.h"
#include "io/ArchiveStructureFileUnit.h"
#include "io/NameFileUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "SubcommandUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Two subcommands share one routine here, and a constant record for each supplies the command
// name, the wording of its messages and whether the name file test applies. RunImport checks every
// argument first, then hands the collected paths to AddArchiveLists in one call and writes the
// result. The output is either a saved project or, for standard output, the layout's bytes alone.
// The records must be initialized before the registrations below them, which read their Command
// fields.
struct TImport {
  QString Command;
  QString Argument;  // the positional argument's name
  QString Noun;      // what is read, in messages
  QString OneNoun;   // the same with its article
  bool NameFiles = false;
};

// Returns the exit code for either command. Each refusal happens before AddArchiveLists and before
// any output, so a bad argument leaves an existing structure file as it was.
int RunImport(const TImport& AImport, const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("OUT.asxml"),
                               QStringLiteral("structure file to write (- for standard output, its paths then "
                                              "relative to the current directory)"));
  Parser.addPositionalArgument(AImport.Argument, AImport.Noun + QStringLiteral("s, in order"));
  Parser.addOption({QStringLiteral("force"), QStringLiteral("replace an existing structure file")});
  if (!ParseSubcommandArguments(Parser, AImport.Command, AArgs)) {
    return ecUsage;
  }
  const QStringList Positional = Parser.positionalArguments();
  // One output and at least one input: with a single argument the loop below would have nothing to
  // add.
  if (Positional.size() < 2) {
    return ReportUsage(AImport.Command,
                       QStringLiteral("a structure file and at least one %1 are needed").arg(AImport.Noun));
  }
  const bool ToStandardOutput = IsStandardStream(Positional[0]);
  TArchiveProject Project;
  QStringList Lists;
  // Index 0 is the output, so the inputs start at 1. They are collected in the order typed, and a
  // path given twice is added twice.
  for (qsizetype I = 1; I < Positional.size(); ++I) {
    if (!QFileInfo(Positional[I]).isFile()) {
      return ReportError(QStringLiteral("the %1 %2 does not exist").arg(AImport.Noun, Positional[I]));
    }
    // Tested for each input and regardless of --force, so that option cannot make the command
    // replace a file it is about to read.
    if (!ToStandardOutput && IsSameFile(Positional[I], Positional[0])) {
      return ReportError(
          QStringLiteral("%1 is %2 to read; the layout would overwrite it").arg(Positional[0], AImport.OneNoun));
    }
    if (AImport.NameFiles && !IsNameFileName(Positional[I])) {
      return ReportError(QStringLiteral("%1 is not a name file (%2)")
                             .arg(ShownPath(Positional[I]), NameFileExtensions().join(QStringLiteral(", "))));
    }
    Lists.append(QFileInfo(Positional[I]).absoluteFilePath());
  }
  // Only an existing file needs --force; a new name or standard output passes without it.
  if (!ToStandardOutput && QFileInfo::exists(Positional[0]) && !Parser.isSet(QStringLiteral("force"))) {
    return ReportError(QStringLiteral("The structure file %1 exists already; --force replaces it")
                           .arg(ShownPath(Positional[0])));
  }
  AddArchiveLists(Project, Lists);
  if (!ToStandardOutput) {
    Project.Save(Positional[0]);
    return ecSuccess;
  }
  // Only the layout: the extension rules stay as they are, since nothing here changed them.
  QString Error;
  // The path handed over only supplies a location: with /work as the current directory, the
  // argument - becomes /work/-, which makes /work the folder that relative paths start from.
  if (!WriteStandardOutput(ArchiveStructureBytes(Project.Layout(), QDir::current().filePath(Positional[0])), Error)) {
    return ReportError(Error);
  }
  return ecSuccess;
}

// The values are matched to TImport's fields by position, so a field added or moved there has to
// be followed in both records.
const TImport Lists{QStringLiteral("import-lists"), QStringLiteral("LIST.axml"), QStringLiteral("archive list"),
                     QStringLiteral("an archive list"), false};
const TImport NameFiles{QStringLiteral("import-name-files"), QStringLiteral("NAMEFILE"), QStringLiteral("name file"),
                        QStringLiteral("a name file"), true};

// The lambda needs no capture because Lists has static storage. It adapts the two-parameter
// RunImport to the one-parameter form that registration takes.
const bool Registered = RegisterSubcommand(
    {Lists.Command, QStringLiteral("OUT.asxml LIST.axml... [--force]"),
     QStringLiteral("make a layout from archive lists (read in order) and save it with the extension rules; an "
                    "existing OUT.asxml is replaced only with --force; OUT.asxml - writes the layout alone to "
                    "standard output"),
     [](const QStringList& AArgs) { return RunImport(Lists, AArgs); }});

const bool RegisteredNameFiles = RegisterSubcommand(
    {NameFiles.Command, QStringLiteral("OUT.asxml NAMEFILE... [--force]"),
     QStringLiteral("make a layout from name files (one model each, read in order) and save it with the extension "
                    "rules; an existing OUT.asxml is replaced only with --force; OUT.asxml - writes the layout "
                    "alone to standard output"),
     [](const QStringList& AArgs) { return RunImport(NameFiles, AArgs); }});

}  // namespace
