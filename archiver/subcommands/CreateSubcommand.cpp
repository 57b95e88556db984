// ravelstow create LAYOUT.asxml: "Create Archive" with the layout's stored options.
#include "BuilderSubcommandSupportUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>

namespace {

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addOption(ArchiveDirOption());
  Parser.addOption(UrlRootOption());
  Parser.addOption({QStringLiteral("yes"), QStringLiteral("go on despite layout problems")});
  if (!ParseSubcommandArguments(Parser, QStringLiteral("create"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("create"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  // Run does not catch the EArchiveLayoutError thrown when standard input cannot be read; it
  // passes to the caller.
  OpenBuilderProject(Project, Parser.positionalArguments().first(), Parser.value(ArchiveDirOption()));
  TBuilderConsole Console;
  Console.Dialogs.AnswerYes = Parser.isSet(QStringLiteral("yes"));
  // The callbacks keep a pointer to Console, so it must stay in place until the task returns.
  // "Copying" labels the progress until the first folder is zipped, when "Packing " and the
  // folder's name replace it.
  SetUpBuilderConsole(Console, QStringLiteral("Copying"));
  // A false result becomes the failure exit code, and the line naming the archive directory is
  // then not printed.
  if (!CreateArchiveTask(Project, FileUrlRoot(Parser.value(UrlRootOption())), Console.Callbacks)) {
    return ecFailure;
  }
  PrintLine(QStringLiteral("Archive created in %1").arg(ShownPath(Project.ArchiveDirectory())));
  return ecSuccess;
}

// Initialising this constant is what registers the command, so no other code here has to call Run.
const bool Registered = RegisterSubcommand(
    {QStringLiteral("create"), QStringLiteral("LAYOUT.asxml [--archive-dir DIR] [--url-root URL] [--yes]"),
     QStringLiteral("create the archive: copy the files, pack the folders into zips, append the descriptions to "
                    "readme.txt and the download entries to the metadata; layout problems stop it unless --yes"),
     Run});

}  // namespace
