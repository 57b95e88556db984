// ravelstow check LAYOUT.asxml: what would stop create or leave its archive incomplete,
// found before anything is written: the layout checks, the archive lists and files that do
// not exist (a missing list silently takes its files out of the layout), the files the copy
// would refuse, the files without a description, a metadata record that does not read or
// that the standard refuses (with the count of its errors and the command that lists them),
// and the archive directory.
#include "builder/ArchiveChecksUnit.h"
#include "BuilderSubcommandSupportUnit.h"
#include "builder/DownloadEntriesUnit.h"
#include "tasks/ArchiveCheckUnit.h"

namespace {

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addOption(ArchiveDirOption());
  Parser.addOption(JsonOption());
  if (!ParseSubcommandArguments(Parser, QStringLiteral("check"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("check"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Parser.positionalArguments().first(), Parser.value(ArchiveDirOption()));
  // The download root is given to create and update (--url-root), so it is not checked here.
  // Warnings (files packed from elsewhere) are named, but do not fail the check.
  QStringList Problems;
  QStringList Warnings;
  for (const TCheckItem& Item : ArchiveCheckItems(Project, std::nullopt)) {
    (Item.Warning ? Warnings : Problems).append(Item.Message);
  }
  if (Parser.isSet(JsonOption().names().front())) {
    QList<QJsonObject> Findings;
    for (const QString& Problem : Problems) {
      Findings.append(QJsonObject{{QStringLiteral("problem"), Problem}});
    }
    for (const QString& Warning : Warnings) {
      Findings.append(QJsonObject{{QStringLiteral("warning"), Warning}});
    }
    PrintJsonFindings(Findings);
  } else {
    for (const QString& Problem : Problems) {
      PrintLine(Problem);
    }
    for (const QString& Warning : Warnings) {
      PrintLine(QStringLiteral("warning: ") + Warning);
    }
  }
  return Problems.isEmpty() ? ecSuccess : ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("check"), QStringLiteral("LAYOUT.asxml [--archive-dir DIR] [--json]"),
     QStringLiteral("print what would stop create or leave its archive incomplete: the problems of the required "
                    "files and folders, archive lists and files that do not exist or cannot be read, files that "
                    "would land on one place or on an unsafe name, files without a description, a metadata record "
                    "that does not read or that the standard refuses, and the problems of the archive directory "
                    "(none named, not there, not empty), one a line, then warnings (with --json as objects with the "
                    "field problem or warning); exit 1 when there is any problem"),
     Run});

}  // namespace
