// ravelstow move LAYOUT.asxml: "Move Files to Archive Directory" (copy without packing).
#include "BuilderSubcommandSupportUnit.h"

namespace {

// Opens the layout, with the archive directory option passed along, and runs MoveFilesTask with a
// console standing in for the dialogs; the task's boolean result becomes the exit code.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addOption(ArchiveDirOption());
  Parser.addOption({QStringLiteral("yes"), QStringLiteral("go on despite layout problems")});
  if (!ParseSubcommandArguments(Parser, QStringLiteral("move"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("move"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Parser.positionalArguments().first(), Parser.value(ArchiveDirOption()));
  TBuilderConsole Console;
  // Without --yes this is false, so a question about layout problems is not answered with yes and
  // the command stops there.
  Console.Dialogs.AnswerYes = Parser.isSet(QStringLiteral("yes"));
  SetUpBuilderConsole(Console, QStringLiteral("Copying"));
  // The callbacks belong to Console, which therefore has to stay alive until the task has
  // returned.
  return MoveFilesTask(Project, FileUrlRoot(), Console.Callbacks) ? ecSuccess : ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("move"), QStringLiteral("LAYOUT.asxml [--archive-dir DIR] [--yes]"),
     QStringLiteral("copy the layout's files into the empty archive directory without packing them, and append the "
                    "descriptions to its readme.txt; layout problems stop it unless --yes"),
     Run});

}  // namespace
