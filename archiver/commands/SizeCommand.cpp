// ravelstow size LAYOUT.asxml: the uncompressed size of the archive a layout makes.
#include "builder/ArchiveChecksUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "SubcommandUnit.h"

namespace {

// Only reads the layout: nothing is saved, and no archive directory is asked for, as the size is
// worked out from the layout alone.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), QStringLiteral("structure file"));
  if (!ParseSubcommandArguments(Parser, QStringLiteral("size"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("size"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  // Opens the project directly and not through OpenBuilderProject, since there is no --archive-dir
  // value to pass along.
  Project.Open(Parser.positionalArguments().first());
  // The first call computes the size, the second turns it into the text to print.
  PrintLine(UncompressedArchiveSizeText(UncompressedArchiveSize(Project.Layout())));
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("size"), QStringLiteral("LAYOUT.asxml"),
     QStringLiteral("print the uncompressed size of the layout's existing files"), Run});

}  // namespace
