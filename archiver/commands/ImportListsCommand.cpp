// ravelstow import-lists OUT.asxml LIST.axml...: a new layout made from archive lists.
#include "io/ArchiveListUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "SubcommandUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Checks every list and the output path first, and only then fills the project and saves it, so a
// refused command line leaves an existing OUT.asxml as it was.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("OUT.asxml"), QStringLiteral("structure file to write"));
  Parser.addPositionalArgument(QStringLiteral("LIST.axml"), QStringLiteral("archive lists, in order"));
  Parser.addOption({QStringLiteral("force"), QStringLiteral("replace an existing structure file")});
  if (!ParseSubcommandArguments(Parser, QStringLiteral("import-lists"), AArgs)) {
    return ecUsage;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (Positional.size() < 2) {
    return ReportUsage(QStringLiteral("import-lists"), QStringLiteral("a structure file and at least one archive list are needed"));
  }
  TArchiveProject Project;
  QStringList Lists;
  // Starts at 1 because position 0 is the structure file to write. The lists keep the order in
  // which they were typed.
  for (qsizetype I = 1; I < Positional.size(); ++I) {
    if (!QFileInfo(Positional[I]).isFile()) {
      return ReportError(QStringLiteral("the archive list %1 does not exist").arg(Positional[I]));
    }
    // Tested for each list and without regard to --force, so "import-lists a.axml a.axml --force"
    // is refused here instead of replacing its own input.
    if (IsSameFile(Positional[I], Positional[0])) {
      return ReportError(QStringLiteral("%1 is an archive list to read; the layout would overwrite it").arg(Positional[0]));
    }
    // The absolute path makes the stored name independent of the current directory.
    Lists.append(QFileInfo(Positional[I]).absoluteFilePath());
  }
  // exists() is also true for a folder, so a folder named as the output is stopped here too unless
  // --force is given.
  if (QFileInfo::exists(Positional[0]) && !Parser.isSet(QStringLiteral("force"))) {
    return ReportError(QStringLiteral("The structure file %1 exists already; --force replaces it")
                           .arg(NativePath(Positional[0])));
  }
  // Project has not been opened from a file, so with --force the old structure file is replaced
  // and not merged: its content is never read here.
  AddArchiveLists(Project, Lists);
  Project.Save(Positional[0]);
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("import-lists"), QStringLiteral("OUT.asxml LIST.axml... [--force]"),
     QStringLiteral("make a layout from archive lists (read in order) and save it with the extension rules; an "
                    "existing OUT.asxml is replaced only with --force"),
     Run});

}  // namespace
