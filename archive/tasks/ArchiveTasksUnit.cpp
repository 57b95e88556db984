/*
 * Runs the create, move, readme and description export commands on a project without needing a
 * window. The first three lock the archive directory and make their checks, then set up a
 * TArchiveSaver through SetUpSaver and let it do the writing. A failed check or a question
 * answered No makes a command return false, while a lock that cannot be had or a leftover that
 * cannot be deleted is thrown as EArchiveError. Questions and messages pass through Ask and Show,
 * which depend on the caller's Dialogs.
 */
#include "tasks/ArchiveTasksUnit.h"

#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "builder/SourceSurveyUnit.h"
#include "builder/UnfinishedMarkUnit.h"
#include "PathHelpersUnit.h"
#include "xml/ProgramXmlUnit.h"
#include "rules/RavelstowSettingsUnit.h"
#include "TextFileUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void Show(const TTaskCallbacks& ACallbacks, TMessageKind AKind, bool ABeep, const QString& AText) {
  if (ACallbacks.Dialogs) {
    if (ABeep) {
      ACallbacks.Dialogs->Beep();
    }
    ACallbacks.Dialogs->Inform(AKind, AText);
  }
}

// Without a dialog service the answer is No, so a run that cannot ask never deletes a leftover
// archive and never goes on past a layout problem.
bool Ask(const TTaskCallbacks& ACallbacks, const QString& AQuestion) {
  return ACallbacks.Dialogs && ACallbacks.Dialogs->AskYesNo(AQuestion, mkInformation);
}

// Removes everything in AFolder (links themselves, never what they point to); the mark last.
void RemoveFolderContents(const QString& AFolder) {
  const QDir Folder(AFolder);
  // Hidden and System have to be asked for: without them hidden files and broken links would be
  // passed over, and the folder would not end up empty.
  for (const QFileInfo& Entry :
       Folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // The mark stays until everything else is gone. If a deletion below throws, the folder is
    // still marked unfinished, and the next run offers the removal again.
    if (Entry.fileName() == UnfinishedMarkName) {
      continue;
    }
    // isDir() follows links, so a link to a folder also counts as a folder. Without the
    // isSymLink() test removeRecursively() would empty the folder it points to; QFile::remove
    // takes away only the link.
    const bool Removed = Entry.isDir() && !Entry.isSymLink() ? QDir(Entry.filePath()).removeRecursively()
                                                             : QFile::remove(Entry.filePath());
    if (!Removed) {
      throw EArchiveError(QStringLiteral("Cannot delete %1").arg(ShownPath(Entry.filePath())));
    }
  }
  QString Error;
  if (!ClearUnfinishedMark(AFolder, Error)) {
    throw EArchiveError(Error);
  }
}

// The layout checks and the archive directory checks of create and move.
bool CheckLayoutAndDirectory(TArchiveProject& AProject, const TTaskCallbacks& ACallbacks) {
  // Layout problems do not refuse the command by themselves: a Yes carries on with them, a No ends
  // it before the directory is touched.
  const QStringList Problems = LayoutProblems(AProject.Layout());
  if (!Problems.isEmpty() && !Ask(ACallbacks, LayoutProblemsQuestion(Problems))) {
    return false;
  }
  const QString Directory = AProject.ArchiveDirectory();
  const QString Unfinished = UnfinishedCommand(Directory);
  // Only marks of "create" and "move" lead to the offer to remove. A folder marked "update" holds
  // an archive made earlier, so its contents are left alone here and ArchiveDirectoryProblem
  // judges it.
  if ((Unfinished == QLatin1String("create") || Unfinished == QLatin1String("move")) &&
      QFileInfo(Directory).isDir()) {
    // What a killed create or move left: named, and removed when the user agrees.
    if (!Ask(ACallbacks, UnfinishedArchiveProblem(Directory) +
                             QStringLiteral(".\n\nDo you want to remove all of it and create the archive again?"))) {
      return false;
    }
    RemoveFolderContents(Directory);
  }
  // Asked after the removal, so that it sees the emptied folder and not the leftovers the user has
  // just agreed to delete.
  const QString DirectoryProblem = ArchiveDirectoryProblem(Directory);
  if (!DirectoryProblem.isEmpty()) {
    Show(ACallbacks, mkError, true, DirectoryProblem);
    return false;
  }
  return true;
}

std::int64_t FreeBytes(const TTaskCallbacks& ACallbacks, const QString& ADirectory) {
  return ACallbacks.FreeSpace ? ACallbacks.FreeSpace(ADirectory) : FreeDiskSpace(ADirectory);
}

}  // namespace

std::unique_ptr<TFolderLock> LockArchiveDirectory(const QString& ADirectory) {
  if (ADirectory.trimmed().isEmpty() || !QFileInfo(ADirectory).isDir()) {
    return nullptr;
  }
  auto Lock = std::make_unique<TFolderLock>(ADirectory);
  if (Lock->Held()) {
    return Lock;
  }
  const QString Shown = ShownPath(QDir::cleanPath(QFileInfo(ADirectory).absoluteFilePath()));
  // A lock held by another command is told apart from one that could not be taken for some other
  // reason, since trying again later is advice for the first case only.
  if (Lock->InUse()) {
    throw EArchiveError(QStringLiteral("The archive directory %1 is in use by another Ravelstow command; try "
                                           "again when it has finished")
                                .arg(Shown));
  }
  throw EArchiveError(QStringLiteral("Cannot lock the archive directory %1: %2").arg(Shown, Lock->Error()));
}

// ConfigureSaver runs last, so it can replace what is set here. What a command sets after this
// call, such as the two append flags in CreateArchiveTask, in turn replaces the hook's choice.
void SetUpSaver(TArchiveSaver& ASaver, const QList<IArchiveNodeInterface*>& ARoots, const QString& AUrlRoot,
                const TTaskCallbacks& ACallbacks) {
  ASaver.SetBaseURL(AUrlRoot);
  ASaver.SetRootNodes(ARoots);
  if (ACallbacks.OnProgress) {
    // The lambda keeps a reference to ACallbacks, not a copy, so the callbacks must live as long
    // as the saver may report progress.
    ASaver.OnProgress = [&ACallbacks](TArchiveSaver*, double AFraction) { ACallbacks.OnProgress(AFraction); };
  }
  if (ACallbacks.FreeSpace) {
    ASaver.FreeSpaceQuery = ACallbacks.FreeSpace;
  }
  ASaver.ZipOptions.ShouldCancel = ACallbacks.ShouldCancel;
  ASaver.PlaceholderRootMessage = ACallbacks.PlaceholderRootMessage;
  if (ACallbacks.ConfigureSaver) {
    ACallbacks.ConfigureSaver(ASaver);
  }
}

// An empty override counts as none given, and the settings are then read anew on each call.
QString FileUrlRoot(const QString& AOverride) {
  return AOverride.isEmpty() ? ReadRavelstowSettings().FileUrlRoot : AOverride;
}

QList<IArchiveNodeInterface*> TopLevelNodes(const TArchiveLayout& ALayout) {
  QList<IArchiveNodeInterface*> Nodes;
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Nodes.append(ALayout.TopLevel(I));
  }
  return Nodes;
}

QString SkippedFilesFileName(const QString& AArchiveDirectory) {
  return IncludeTrailingDelimiter(AArchiveDirectory) + Skeleton::SkippedFiles;
}

bool CreateArchiveTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
  // Taken before the checks and held until the function returns, so that another command using the
  // same lock cannot change the folder between the checks and the last write.
  const auto Lock = LockArchiveDirectory(AProject.ArchiveDirectory());
  if (!CheckLayoutAndDirectory(AProject, ACallbacks)) {
    return false;
  }
  // A record the standard refuses is asked about before anything is packed (a terminal run
  // goes on only with --yes).
  if (const QString Problem = MetadataStandardProblem(AProject.MetadataFileName());
      !Problem.isEmpty() && !Ask(ACallbacks, MetadataStandardQuestion(Problem))) {
    return false;
  }
  // Each source is looked at once, after the questions: the size, the checks before the first
  // copy, the copies, the zips and the listings take what was seen.
  const QList<IArchiveNodeInterface*> Roots = TopLevelNodes(AProject.Layout());
  const TSourceSurvey Survey(Roots);
  const std::int64_t Total = UncompressedArchiveSize(AProject.Layout(), &Survey);
  const QStringList Elsewhere = FilesFromElsewhere(AProject.Layout(), AProject.LayoutFolder(), Survey);
  if (!Elsewhere.isEmpty()) {
    // Named, not refused: models may live elsewhere.
    Show(ACallbacks, mkWarning, false,
         QStringLiteral("These files of the archive come from elsewhere:\n") + Elsewhere.join(QLatin1Char('\n')));
  }
  const QString Directory = AProject.ArchiveDirectory();
  const std::int64_t Free = FreeBytes(ACallbacks, Directory);
  // A negative Free skips this check, and space exactly equal to Total is already refused. With
  // Total 10,240,000 and Free 8,192,000 bytes the message asks for 2,048,000 / 1024 = 2000 KB.
  if (Free >= 0 && Free <= Total) {
    Show(ACallbacks, mkError, true,
         QStringLiteral("There isn't enough free space on the selected drive. You need %1 KB more space.")
             .arg((Total - Free) / 1024));
    return false;
  }
  TArchiveSaver Saver;
  SetUpSaver(Saver, Roots, AUrlRoot, ACallbacks);
  // The saver receives the address of Survey, so Survey has to outlive it; declaring it before
  // Saver ensures that, as locals are destroyed in reverse order.
  Saver.SetSourceSurvey(&Survey);
  Saver.SetAppendFileDescriptions(AProject.AppendDescriptions());
  Saver.SetAppendMetadataFileDescriptions(AProject.AppendMetadataDescriptions());
  Saver.CreateArchive(Directory);
  // Skipped files do not fail the command: the archive stands, the list is written beside it, and
  // the result is still true. Failing to write that list does throw, although the archive has been
  // made by then.
  if (!Saver.SkippedFiles().isEmpty()) {
    const QString FileName = SkippedFilesFileName(Directory);
    TTextFile File;
    File.Encoding = SystemAnsiEncoding();
    File.Lines = SkippedFilesListing(Saver.SkippedFileDetails());
    QString Error;
    if (!WriteTextFile(FileName, File, Error)) {
      throw EArchiveError(Error);
    }
    Show(ACallbacks, mkWarning, true,
         QStringLiteral("This program did not save some files to a zip file. A list of such files and where they "
                        "belong has been saved to ") +
             ShownPath(FileName) + QStringLiteral(". Use another program to add those files to the archive."));
  }
  Show(ACallbacks, mkInformation, true, QStringLiteral("Done"));
  return true;
}

bool MoveFilesTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
  const auto Lock = LockArchiveDirectory(AProject.ArchiveDirectory());
  // A false here means that a message was shown or a question was not answered Yes, and no saver
  // has been created yet.
  if (!CheckLayoutAndDirectory(AProject, ACallbacks)) {
    return false;
  }
  TArchiveSaver Saver;
  SetUpSaver(Saver, TopLevelNodes(AProject.Layout()), AUrlRoot, ACallbacks);
  Saver.MoveFilesToArchive(AProject.ArchiveDirectory());
  Show(ACallbacks, mkInformation, true, QStringLiteral("Done"));
  return true;
}

// AShowMessages false drops only the replace question and the closing "Done". The refusals below
// still go to the dialogs, because UpdateAndCloseTask learns no more than true or false from the
// result.
bool UpdateReadmeTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks,
                         bool AShowMessages) {
  const QString Readme = AProject.ReadmeFileName();
  if (Readme.isEmpty() || !QFileInfo(Readme).isFile()) {
    Show(ACallbacks, mkError, true, QStringLiteral("The readme.txt file has not been specified correctly."));
    return false;
  }
  const QString Directory = AProject.ArchiveDirectory();
  if (Directory.isEmpty() || !QFileInfo(Directory).isDir()) {
    Show(ACallbacks, mkError, true, QStringLiteral("The archive directory has not been specified correctly."));
    return false;
  }
  // Locked only once the directory is known to exist. UpdateAndCloseTask calls this function while
  // still holding its own lock on the same directory.
  const auto Lock = LockArchiveDirectory(Directory);
  const QString Target = ArchiveReadmeFileName(Directory);
  const QString Linked = ReadmeLinkProblem(Directory);
  if (!Linked.isEmpty()) {
    Show(ACallbacks, mkError, true, Linked);
    return false;
  }
  if (IsSameExistingFile(Readme, Target)) {
    // Copying it onto itself and appending would grow the user's own readme on every run.
    Show(ACallbacks, mkError, true,
         QStringLiteral("The readme.txt of the layout, %1, is the readme.txt of the archive directory; the archive "
                        "directory must be another folder")
             .arg(ShownPath(Readme)));
    return false;
  }
  const QString NotAnArchive = NotAnArchiveProblem(AProject.Layout(), Directory);
  if (!NotAnArchive.isEmpty()) {
    Show(ACallbacks, mkError, true, NotAnArchive);
    return false;
  }
  // Asked only when there is a readme to lose; a first readme is written without a question. It
  // comes after the refusals, so the user is not asked about an update that cannot be made.
  if (AShowMessages && QFileInfo::exists(Target) &&
      !Ask(ACallbacks, QStringLiteral("The readme.txt file in the archive directory will be replaced by a new "
                                      "version. Do you want to continue?"))) {
    return false;
  }
  // The project's readme with the listings replaces the archive's in one rename.
  TArchiveSaver Saver;
  SetUpSaver(Saver, TopLevelNodes(AProject.Layout()), AUrlRoot, ACallbacks);
  Saver.WriteReadmeWithListings(Readme, Target);
  if (AShowMessages) {
    Show(ACallbacks, mkInformation, false, QStringLiteral("Done"));
  }
  return true;
}

// The saver is set up by hand and not through SetUpSaver, as there are no callbacks here: no
// progress, cancelling or ConfigureSaver applies. No lock is taken either, since the output goes
// to ATextFileName.
void ExportDescriptionsTask(TArchiveProject& AProject, const QString& AUrlRoot, const QString& ATextFileName,
                               TDescriptionWriting AWhatToWrite) {
  // The same walk as the readme's: every top-level node, so that the user's categories and
  // the models of every category are listed as the archive holds them.
  TArchiveSaver Saver;
  Saver.SetBaseURL(AUrlRoot);
  Saver.SetRootNodes(TopLevelNodes(AProject.Layout()));
  Saver.WriteFileDescriptions(ATextFileName, AWhatToWrite);
}
