// ravelstow update-paths LAYOUT.asxml OLD NEW: moves a layout's paths to another folder.
#include "ArchiveChecksUnit.h"
#include "ArchiveProjectUnit.h"
#include "PathHelpersUnit.h"
#include "SubcommandUnit.h"

#include <QFileInfo>

namespace {

// Works on one project in memory and reaches Save, which writes over the same structure file, only
// when UpdatePaths returned an empty string.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), QStringLiteral("structure file, saved again"));
  Parser.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("previous model directory"));
  Parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("new model directory"));
  if (!ParseSubcommandArguments(Parser, QStringLiteral("update-paths"), AArgs)) {
    return ecUsage;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (Positional.size() != 3) {
    return ReportUsage(QStringLiteral("update-paths"), QStringLiteral("a structure file, OLD and NEW are needed"));
  }
  // Relative directories are taken from the current directory, as typed.
  const auto Absolute = [](const QString& APath) {
    // An empty argument goes on as empty, which leaves it to UpdatePaths to judge. Typed in /data,
    // "models" becomes /data/models before InternalPath gets it.
    return APath.isEmpty() ? APath : InternalPath(QFileInfo(APath).absoluteFilePath());
  };
  TArchiveProject Project;
  Project.Open(Positional[0]);
  const QString Error = UpdatePaths(Project, Absolute(Positional[1]), Absolute(Positional[2]));
  if (!Error.isEmpty()) {
    return ReportError(Error);
  }
  Project.Save(Positional[0]);
  return ecSuccess;
}

// The command registers itself while this constant is initialised at start-up, so main can call
// RunSubcommand without naming it. The usage text here repeats the order in which Run reads its
// arguments: file, OLD, NEW.
const bool Registered = RegisterSubcommand(
    {QStringLiteral("update-paths"), QStringLiteral("LAYOUT.asxml OLD NEW"),
     QStringLiteral("replace the folder OLD by NEW at the start of every archive list, model directory and "
                    "file path, read the archive lists again and save"),
     Run});

}  // namespace
