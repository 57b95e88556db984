// ravelstow update-readme LAYOUT.asxml: "Update Readme.txt", answering its question with Yes.
#include "BuilderSubcommandSupportUnit.h"

namespace {

// Opens the layout, with the archive directory option passed along, and runs UpdateReadmeTask,
// whose boolean result becomes the exit code.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addOption(ArchiveDirOption());
  if (!ParseSubcommandArguments(Parser, QStringLiteral("update-readme"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("update-readme"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Parser.positionalArguments().first(), Parser.value(ArchiveDirOption()));
  TBuilderConsole Console;
  // Set unconditionally, unlike an option, because the command has no --yes: running it already
  // counts as consent. It must be in place before the task starts, since the task may ask its
  // question at once.
  Console.Dialogs.AnswerYes = true;
  SetUpBuilderConsole(Console, QStringLiteral("Listing"));
  return UpdateReadmeTask(Project, FileUrlRoot(), Console.Callbacks) ? ecSuccess : ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("update-readme"), QStringLiteral("LAYOUT.asxml [--archive-dir DIR]"),
     QStringLiteral("copy the layout's readme.txt over the archive's and append the description listings"), Run});

}  // namespace
