// ravelstow export-descriptions LAYOUT.asxml (--all | --models) OUT.txt: the two exports.
#include "BuilderSubcommandSupportUnit.h"

namespace {

// Turns the command line into one ExportDescriptionsTask call, with all argument checks finished
// before the project is opened.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addPositionalArgument(QStringLiteral("OUT.txt"), QStringLiteral("text file to write"));
  Parser.addOption({QStringLiteral("all"), QStringLiteral("every packed category, model and file")});
  Parser.addOption({QStringLiteral("models"), QStringLiteral("only the models of \"model\"")});
  if (!ParseSubcommandArguments(Parser, QStringLiteral("export-descriptions"), AArgs)) {
    return ecUsage;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (Positional.size() != 2) {
    return ReportUsage(QStringLiteral("export-descriptions"), QStringLiteral("a structure file and an output file are needed"));
  }
  const bool All = Parser.isSet(QStringLiteral("all"));
  // Equal values mean that neither or both options were given. Past this test exactly one is set,
  // so All alone can choose between dwAll and dwModel below.
  if (All == Parser.isSet(QStringLiteral("models"))) {
    return ReportUsage(QStringLiteral("export-descriptions"), QStringLiteral("give either --all or --models"));
  }
  // This has to come before the export, which would otherwise replace the layout it was made from.
  // A layout read from standard input has no file to compare, so it skips the test.
  if (!IsStandardStream(Positional[0]) && IsSameFile(Positional[1], Positional[0])) {
    return ReportError(QStringLiteral("%1 is the structure file; the listing would overwrite it").arg(Positional[1]));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Positional[0]);
  ExportDescriptionsTask(Project, FileUrlRoot(), Positional[1], All ? dwAll : dwModel);
  return ecSuccess;
}

// The constant exists for its initializer, which registers Run during static initialization, with
// no call from elsewhere in the file.
const bool Registered = RegisterSubcommand(
    {QStringLiteral("export-descriptions"), QStringLiteral("LAYOUT.asxml (--all | --models) OUT.txt"),
     QStringLiteral("write the description listing of the whole layout (--all) or of the models (--models) to a "
                    "text file"),
     Run});

}  // namespace
