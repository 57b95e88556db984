// ravelstow check LAYOUT.asxml: the layout checks made before an archive is written, and
// the archive lists and files of the layout that do not exist (a missing file would stop
// the builder; a missing list silently takes its files out of the layout).
#include "ArchiveChecksUnit.h"
#include "ArchiveProjectUnit.h"
#include "MetadataUpdateUnit.h"
#include "SubcommandUnit.h"

namespace {

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), QStringLiteral("structure file"));
  if (!ParseSubcommandArguments(Parser, QStringLiteral("check"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("check"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  Project.Open(Parser.positionalArguments().first());
  QStringList Problems = LayoutProblems(Project.Layout());
  Problems.append(MissingLayoutFiles(Project.Layout()));
  const QString RecordProblem = MetadataRecordProblem(Project);
  if (!RecordProblem.isEmpty()) {
    Problems.append(RecordProblem);  // create would stop at it
  }
  if (!Project.ArchiveDirectory().isEmpty()) {
    const QString DirectoryProblem = ArchiveDirectoryProblem(Project.ArchiveDirectory());
    if (!DirectoryProblem.isEmpty()) {
      Problems.append(DirectoryProblem);
    }
  }
  for (const QString& Problem : Problems) {
    PrintLine(Problem);
  }
  return Problems.isEmpty() ? ecSuccess : ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("check"), QStringLiteral("LAYOUT.asxml"),
     QStringLiteral("print the problems of the required files and folders, the layout's archive lists and "
                    "files that do not exist and the problems of the archive directory; exit 1 when there is any"),
     Run});

}  // namespace
