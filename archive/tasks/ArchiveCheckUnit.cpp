/*
 * Gathers what would hinder a create into one list of items, in a fixed order: layout, download
 * root, metadata record, archive directory, files from elsewhere. Each finding carries flags, and
 * StoppingCount and CheckSummary go by those flags alone, not by the message or the place. Whoever
 * adds an item in ArchiveCheckItems therefore decides there whether it blocks a create.
 */
#include "tasks/ArchiveCheckUnit.h"

#include "builder/UnfinishedMarkUnit.h"
#include "tasks/MetaDataTasksUnit.h"
#include "rules/RavelstowSettingsUnit.h"

#include <QFileInfo>

#include <algorithm>

QList<TCheckItem> ArchiveCheckItems(const TArchiveProject& AProject, const std::optional<QString>& AUrlRoot,
                                    const QString& APlaceholderMessage) {
  QList<TCheckItem> Items = LayoutCheckItems(AProject.Layout(), AProject.ArchiveDirectory());
  const QString MetadataFile = AProject.MetadataFileName();
  // These are the conditions under which CheckMetadataUpdate goes on to check the root and the
  // record, so the two must change together.
  const bool WritesEntries =
      AProject.AppendMetadataDescriptions() && !MetadataFile.isEmpty() && QFileInfo(MetadataFile).isFile();
  if (AUrlRoot && WritesEntries && IsPlaceholderFileUrlRoot(*AUrlRoot)) {
    Items.append({APlaceholderMessage.isEmpty() ? PlaceholderFileUrlRootMessage() : APlaceholderMessage, nullptr,
                  cpFileUrlRoot, true});
  }
  const QString Record = MetadataRecordProblem(AProject);
  // The standard is consulted only when the record has no reading problem, so at most one of these
  // two items is added.
  if (!Record.isEmpty()) {
    Items.append({Record, nullptr, cpMetadataFile, true});
  } else if (const QString Refused = MetadataStandardProblem(MetadataFile); !Refused.isEmpty()) {
    // A record that reads but that the standard refuses: Create asks about it before packing.
    Items.append({Refused, nullptr, cpMetadataFile, false});
  }
  const QString Directory = ArchiveDirectoryCheckProblem(AProject.ArchiveDirectory());
  if (!Directory.isEmpty()) {
    // What a killed create or move left does not stop a create: it asks to remove it first.
    const QString Unfinished = UnfinishedCommand(AProject.ArchiveDirectory());
    // A mark left by "create" or "move" gives Stops false, because CheckLayoutAndDirectory offers
    // to clear those; an "update" mark is not offered for removal and keeps Stops true.
    const bool Asked = Unfinished == QLatin1String("create") || Unfinished == QLatin1String("move");
    Items.append({Directory, nullptr, cpArchiveDirectory, !Asked});
  }
  Items.append(FilesFromElsewhereItems(AProject.Layout(), AProject.LayoutFolder()));
  return Items;
}

int StoppingCount(const QList<TCheckItem>& AItems) {
  int Count = 0;
  for (const TCheckItem& Item : AItems) {
    Count += Item.Stops ? 1 : 0;
  }
  return Count;
}

QString CheckSummary(const QList<TCheckItem>& AItems) {
  const int Stopping = StoppingCount(AItems);
  // With 2 stopping items, 1 plain item and 3 warnings, Others is 1 and the text begins "2
  // problems stop the archive from being made, and 1 more would leave it incomplete".
  const qsizetype Others =
      std::count_if(AItems.begin(), AItems.end(), [](const TCheckItem& AItem) { return !AItem.Stops && !AItem.Warning; });
  QString Text;
  if (Stopping > 0) {
    Text = Stopping == 1 ? QStringLiteral("1 problem stops the archive from being made")
                         : QStringLiteral("%1 problems stop the archive from being made").arg(Stopping);
    if (Others > 0) {
      Text += Others == 1 ? QStringLiteral(", and 1 more would leave it incomplete")
                          : QStringLiteral(", and %1 more would leave it incomplete").arg(Others);
    }
  } else {
    Text = Others == 1 ? QStringLiteral("1 problem would leave the archive incomplete")
                       : QStringLiteral("%1 problems would leave the archive incomplete").arg(Others);
  }
  return Text + QStringLiteral(". The list of problems beside the pages names each; select one to go to it.");
}
