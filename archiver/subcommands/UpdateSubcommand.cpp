// ravelstow update LAYOUT.asxml: "Update Archive" and "Update and Close". Compares the
// archive, zip entries included, with the layout; --dry-run lists every file with its state,
// otherwise the default checks are applied (files of the categories no longer in the layout
// included, unless --keep-removed) and the archive is brought in line.
#include "update/ArchiveUpdateUnit.h"
#include "tasks/UpdateTasksUnit.h"
#include "BuilderSubcommandSupportUnit.h"

#include <QDir>

namespace {

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addOption(ArchiveDirOption());
  Parser.addOption(UrlRootOption());
  Parser.addOption({QStringLiteral("dry-run"), QStringLiteral("only list the files and what would be done")});
  Parser.addOption({QStringLiteral("delete-removed"),
                    QStringLiteral("delete the files no longer in the layout that lie in a category's folder or zip "
                                   "(the default)")});
  Parser.addOption({QStringLiteral("keep-removed"),
                    QStringLiteral("leave the files no longer in the layout in the archive; they are reported, since "
                                   "readme.txt and the metadata no longer describe them")});
  if (!ParseSubcommandArguments(Parser, QStringLiteral("update"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("update"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Parser.positionalArguments().first(), Parser.value(ArchiveDirOption()));
  if (Project.ArchiveDirectory().trimmed().isEmpty()) {
    return ReportUsage(QStringLiteral("update"), QStringLiteral("the layout names no archive directory; give --archive-dir"));
  }
  const QString UrlRoot = FileUrlRoot(Parser.value(UrlRootOption()));
  // Held from the comparison to the end of the update, so that no other command changes the
  // archive in between.
  const auto Lock = LockArchiveDirectory(Project.ArchiveDirectory());
  TBuilderConsole Console;
  SetUpBuilderConsole(Console, QStringLiteral("Comparing"));
  const std::unique_ptr<TArchiveComparison> Comparison = UpdateArchiveTask(Project, UrlRoot, Console.Callbacks);
  Console.Progress.reset();
  if (Parser.isSet(QStringLiteral("keep-removed"))) {
    if (Parser.isSet(QStringLiteral("delete-removed"))) {
      return ReportUsage(QStringLiteral("update"), QStringLiteral("--keep-removed and --delete-removed exclude each other"));
    }
    CheckRemovedFilesOfCategories(*Comparison, Project.Layout(), false);
  }
  for (const TExistingArchiveItem* Leaf : Comparison->Leaves()) {
    if (Leaf->Unsafe()) {
      PrintErrorLine(QStringLiteral("warning: %1: the name leads out of its folder; it is left alone")
                         .arg(Leaf->DisplayPath()));
    }
  }

  if (Parser.isSet(QStringLiteral("dry-run"))) {
    for (const TExistingArchiveItem* Leaf : Comparison->Leaves()) {
      if (Leaf->State() == usNone) {
        continue;  // an empty folder entry of a zip
      }
      PrintLine(UpdateStateName(Leaf->State()) + QLatin1Char('\t') +
                (Leaf->Checked() ? QStringLiteral("checked") : QStringLiteral("unchecked")) + QLatin1Char('\t') +
                Leaf->DisplayPath());
    }
    for (const QString& Leftover : Comparison->Leftovers()) {
      PrintLine(QStringLiteral("removed\tchecked\t") + Leftover);  // a temporary file of an interrupted run
    }
    return ecSuccess;
  }

  SetUpBuilderConsole(Console, QStringLiteral("Updating"));
  const auto PrintActions = [&Console](const TArchiveUpdateResult& AResult) {
    Console.Progress.reset();
    for (const TUpdateAction& Action : AResult.Actions) {
      QString Line = UpdateActionName(Action.Kind) + QLatin1Char('\t') + Action.Path;
      if (!Action.Detail.isEmpty()) {
        Line += QLatin1Char('\t') + Action.Detail;
      }
      PrintLine(Line);
    }
  };
  const TArchiveUpdateResult Result =
      UpdateAndCloseTask(Project, *Comparison, UrlRoot, Console.Callbacks, PrintActions);
  // A file left out is a failure, also when everything else was done.
  const QString NotInLine = NotInLineMessage(Result);
  if (!NotInLine.isEmpty()) {
    PrintErrorLine(QStringLiteral("error: ") + NotInLine);
  }
  return Console.Dialogs.ErrorShown() || !NotInLine.isEmpty() || !Result.ReadmeUpdated || !Result.MetadataUpdated ? ecFailure
                                                                                                  : ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("update"), QStringLiteral("LAYOUT.asxml [--archive-dir DIR] [--url-root URL] [--delete-removed | --keep-removed] [--dry-run]"),
     QStringLiteral("compare the archive (zip entries included) with the layout; --dry-run lists every file as "
                    "state, checked or unchecked, path; otherwise adds, replaces and deletes (unless --keep-removed) "
                    "as checked, packs folders without zip, then updates readme.txt and the metadata"),
     Run});

}  // namespace
