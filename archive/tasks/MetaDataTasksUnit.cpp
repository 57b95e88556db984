/*
 * Checks the project's metadata record and writes the download entries into the archive's copy of
 * it. UpdateMetadataTask reports an unsuitable project or directory in a message and returns
 * false, then calls CheckMetadataUpdate, which throws, before it creates a folder or lets a saver
 * write. UpdateAndCloseTask makes that same check before its first write, and
 * MetadataRecordProblem gives the record's part of it as text for a list of problems.
 */
#include "tasks/MetaDataTasksUnit.h"

#include "FileWriteUnit.h"
#include "PathHelpersUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchiveRecordUnit.h"
#include "builder/ArchiveSaveUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CheckMetadataUpdate(TArchiveProject& AProject, const QString& AUrlRoot, const QString& APlaceholderMessage) {
  const QString MetadataFile = AProject.MetadataFileName();
  if (!AProject.AppendMetadataDescriptions() || MetadataFile.isEmpty() || !QFileInfo(MetadataFile).isFile()) {
    return;  // no entries are written
  }
  // This saver writes nothing; it serves only to put the root through the saver's own test, with
  // the caller's wording for the refusal.
  TArchiveSaver Saver;
  Saver.SetBaseURL(AUrlRoot);
  Saver.PlaceholderRootMessage = APlaceholderMessage;
  Saver.CheckDownloadRoot();
  CheckMetadataRecord(MetadataFile);
}

QString MetadataRecordProblem(const TArchiveProject& AProject) {
  const QString MetadataFile = AProject.MetadataFileName();
  if (MetadataFile.isEmpty() || !QFileInfo(MetadataFile).isFile()) {
    return QString();  // a missing file is named with the other missing files
  }
  // Only EArchiveError becomes text. An exception of another kind passes through to the caller.
  try {
    CheckMetadataRecord(MetadataFile);
  } catch (const EArchiveError& E) {
    return E.Message();
  }
  return QString();
}

bool UpdateMetadataTask(TArchiveProject& AProject, const QString& AUrlRoot, const TTaskCallbacks& ACallbacks) {
  auto Show = [&ACallbacks](TMessageKind AKind, const QString& AText) {
    if (ACallbacks.Dialogs) {
      ACallbacks.Dialogs->Beep();
      ACallbacks.Dialogs->Inform(AKind, AText);
    }
  };
  const QString Directory = AProject.ArchiveDirectory();
  if (Directory.trimmed().isEmpty() || !QFileInfo(Directory).isDir()) {
    Show(mkError, QStringLiteral("The archive directory does not exist"));
    return false;
  }
  // The lock comes after the existence check, because LockArchiveDirectory returns null for a
  // missing directory and does not complain.
  const auto Lock = LockArchiveDirectory(Directory);
  const QString NotAnArchive = NotAnArchiveProblem(AProject.Layout(), Directory);
  if (!NotAnArchive.isEmpty()) {
    Show(mkError, NotAnArchive);
    return false;
  }
  if (!AProject.AppendMetadataDescriptions()) {
    Show(mkWarning, QStringLiteral("The \"Add file URLs to metadata\" checkbox has not been checked so the metadata "
                                   "will not be updated."));
    return false;
  }
  const QString MetadataFile = AProject.MetadataFileName();
  if (MetadataFile.isEmpty() || !QFileInfo(MetadataFile).isFile()) {
    Show(mkWarning, QStringLiteral("The metadata file has not been specified so the metadata will not be updated."));
    return false;
  }
  const QString Linked = MetadataLinkProblem(Directory, MetadataFile);
  if (!Linked.isEmpty()) {
    Show(mkError, Linked);
    return false;
  }
  // Has to stay ahead of MakeFolder, so that a refused root or record leaves no new webrelease
  // folder behind.
  CheckMetadataUpdate(AProject, AUrlRoot, ACallbacks.PlaceholderRootMessage);
  // The user's file goes into webrelease under its own name, replacing a file of that name:
  // UpdateMetaData writes it with its entries in one piece, never a bare copy first.
  const QString WebRelease =
      IncludeTrailingDelimiter(QFileInfo(Directory).absoluteFilePath()) + Skeleton::WebRelease;
  QString FolderError;
  if (!MakeFolder(WebRelease, FolderError)) {
    throw EArchiveError(FolderError);
  }
  TArchiveSaver Saver;
  SetUpSaver(Saver, TopLevelNodes(AProject.Layout()), AUrlRoot, ACallbacks);
  // The project's own setting is known to be on here, as the function returned earlier otherwise.
  // It is set after SetUpSaver, so a ConfigureSaver hook cannot switch the entries off.
  Saver.SetAppendMetadataFileDescriptions(true);
  Saver.UpdateMetaData(Directory, MetadataFile);
  Show(mkInformation, QStringLiteral("Done"));
  return true;
}
