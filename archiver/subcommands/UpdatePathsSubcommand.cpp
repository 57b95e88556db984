// ravelstow update-paths LAYOUT.asxml OLD NEW: moves a layout's paths to another folder.
#include "builder/ArchiveChecksUnit.h"
#include "project/PathUpdateUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "PathHelpersUnit.h"
#include "SubcommandUnit.h"

#include <QFileInfo>

namespace {

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), QStringLiteral("structure file, saved again (so not -)"));
  Parser.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("previous model directory"));
  Parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("new model directory"));
  if (!ParseSubcommandArguments(Parser, QStringLiteral("update-paths"), AArgs)) {
    return ecUsage;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (Positional.size() != 3) {
    return ReportUsage(QStringLiteral("update-paths"), QStringLiteral("a structure file, OLD and NEW are needed"));
  }
  if (IsStandardStream(Positional[0])) {
    return ReportUsage(QStringLiteral("update-paths"),
                       QStringLiteral("the structure file is saved again, so it cannot be read from standard input "
                                      "(-); give its file name"));
  }
  // Relative directories are taken from the current directory, as typed.
  const auto Absolute = [](const QString& APath) {
    return APath.isEmpty() ? APath : InternalPath(QFileInfo(APath).absoluteFilePath());
  };
  TArchiveProject Project;
  Project.Open(Positional[0]);
  const QString Error = UpdatePaths(Project, Absolute(Positional[1]), Absolute(Positional[2]));
  if (!Error.isEmpty()) {
    return ReportError(Error);
  }
  Project.Save(Positional[0]);
  // Paths written inside the archive lists are the lists' own and are not rewritten: what
  // is still missing is named, so that the layout is not taken for complete.
  const QStringList Missing = MissingLayoutFiles(Project.Layout());
  if (Missing.isEmpty()) {
    return ecSuccess;
  }
  for (const QString& Line : Missing) {
    PrintErrorLine(QStringLiteral("error: ") + Line);
  }
  PrintErrorLine(QStringLiteral("error: The layout was saved, but %1 of its files and archive lists %2 still missing "
                                "after the rewrite (paths written in the archive lists themselves are not rewritten)")
                     .arg(Missing.size())
                     .arg(Missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
  return ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("update-paths"), QStringLiteral("LAYOUT.asxml OLD NEW"),
     QStringLiteral("replace the folder OLD by NEW at the start of every archive list, model directory and "
                    "file path, read the archive lists again and save; exit 1 naming the files still missing"),
     Run});

}  // namespace
