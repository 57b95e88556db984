#include "tasks/UpdateTasksUnit.h"

#include "FaultPointUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "builder/UnfinishedMarkUnit.h"
#include "tasks/MetaDataTasksUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QFileInfo>

void RequireArchiveOfLayout(const TArchiveProject& AProject) {
  const QString Problem = NotAnArchiveProblem(AProject.Layout(), AProject.ArchiveDirectory());
  if (!Problem.isEmpty()) {
    throw EArchiveError(Problem);
  }
}

std::unique_ptr<TArchiveComparison> UpdateArchiveTask(TArchiveProject& AProject, const QString& AUrlRoot,
                                                         const TTaskCallbacks& ACallbacks) {
  const auto Lock = LockArchiveDirectory(AProject.ArchiveDirectory());  // no comparison while another writes
  RequireArchiveOfLayout(AProject);
  TArchiveSaver Saver;
  SetUpSaver(Saver, TopLevelNodes(AProject.Layout()), AUrlRoot, ACallbacks);
  const QList<TFileUpdateInfo> UpdateItems = Saver.GetUpdateInfo(AProject.ArchiveDirectory());
  auto Comparison = std::make_unique<TArchiveComparison>(AProject.ArchiveDirectory());
  Comparison->Build(UpdateItems);
  // A file the layout no longer holds goes out of its category's folder or zip by default:
  // kept, it would be in the archive while the listings and the record, made from the layout,
  // no longer describe it.
  CheckRemovedFilesOfCategories(*Comparison, AProject.Layout());
  return Comparison;
}

TArchiveUpdateResult UpdateAndCloseTask(TArchiveProject& AProject, const TArchiveComparison& AComparison,
                                           const QString& AUrlRoot, const TTaskCallbacks& ACallbacks,
                                           const std::function<void(const TArchiveUpdateResult&)>& AOnFilesUpdated) {
  const auto Lock = LockArchiveDirectory(AProject.ArchiveDirectory());
  RequireArchiveOfLayout(AProject);  // the directory may have changed since it was compared
  CheckMetadataUpdate(AProject, AUrlRoot, ACallbacks.PlaceholderRootMessage);  // what would stop the metadata stops the update first
  CheckArchiveUpdate(AComparison);
  // A readme or record that would be written through a link stops the update before it begins.
  for (const QString& Linked : {ReadmeLinkProblem(AProject.ArchiveDirectory()),
                                AProject.AppendMetadataDescriptions()
                                    ? MetadataLinkProblem(AProject.ArchiveDirectory(), AProject.MetadataFileName())
                                    : QString()}) {
    if (!Linked.isEmpty()) {
      throw EArchiveError(Linked);
    }
  }
  // Marked unfinished from the first write to the last: an update that is killed is named by
  // check, and the next update completes it.
  const QString Directory = AProject.ArchiveDirectory();
  FaultPoint(QStringLiteral("update: mark"));
  QString MarkError;
  if (!MarkUnfinished(Directory, QStringLiteral("update"), MarkError)) {
    throw EArchiveError(MarkError);
  }
  TZipWriteOptions Options;
  Options.OnProgress = ACallbacks.OnProgress;
  Options.ShouldCancel = ACallbacks.ShouldCancel;
  // The readme and the record are written once each, complete, by their own steps below.
  QStringList WrittenLater{QFileInfo(ArchiveReadmeFileName(Directory)).fileName()};
  if (AProject.AppendMetadataDescriptions() && !AProject.MetadataFileName().isEmpty()) {
    WrittenLater.append(Skeleton::WebRelease + QLatin1Char('/') + QFileInfo(AProject.MetadataFileName()).fileName());
  }
  TArchiveUpdateResult Result = ApplyArchiveUpdate(AComparison, Options, DefaultPackingLimit, WrittenLater);
  for (const TExistingArchiveItem* Leaf : RemovedFilesOfCategories(AComparison, AProject.Layout())) {
    if (!Leaf->Checked()) {
      Result.Actions.append({uaKept, Leaf->DisplayPath(), QString()});
    }
  }
  if (AOnFilesUpdated) {
    AOnFilesUpdated(Result);
  }
  Result.ReadmeUpdated = UpdateReadmeTask(AProject, AUrlRoot, ACallbacks, false);
  Result.MetadataUpdated = UpdateMetadataTask(AProject, AUrlRoot, ACallbacks);
  FaultPoint(QStringLiteral("update: finish"));
  if (!ClearUnfinishedMark(Directory, MarkError)) {
    throw EArchiveError(MarkError);
  }
  return Result;
}
