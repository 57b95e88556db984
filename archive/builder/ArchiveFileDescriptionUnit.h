// The file's description in the archive: what the readme's listings and the download entries
// say of a file of a finished archive, found in the layout by the file's place.
#pragma once

#include "layout/ArchiveNodeInterface.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// The description of the node named AName among the top-level node named AParentName and its
// children (a file node by its source's file name); AName equal to AParentName gives the
// top-level node's own. Empty when there is none.
QString FindDescription(const QList<IArchiveNodeInterface*>& ARoots, const QString& AParentName,
                        const QString& AName);

// Where every file and folder node of a layout lies in the archive, with its description.
// Made once from the top-level nodes (not owned, kept valid while it is used).
class TArchiveFileDescriptions {
 public:
  explicit TArchiveFileDescriptions(const QList<IArchiveNodeInterface*>& ARoots);
  // The description of a file below the archive directory (path relative to it, "/"
  // separators), found in the layout by the file's name and folder; a zip gets the
  // description of the category or model whose folder it packs (names with blanks have
  // "_" in the archive), followed by the notes of the described folders it packs.
  QString Of(const QString& ARelativePath) const;

 private:
  // The description of a packed zip's own folder (its category or model), without the notes
  // of the folders inside.
  QString PackedZipDescription(const QString& ARelativePath, const QString& AName) const;

  // The description of the file node whose place is ARelativePath; empty when there is none.
  QString FileDescription(const QString& ARelativePath) const;

  QList<IArchiveNodeInterface*> FRoots;
  // Descriptions of the layout's file nodes by their place in the archive (made on the first
  // question: the records of a new archive are mostly zips, described by their folders), and
  // of its categories, models and folders by their folder (PathKey of the relative path).
  mutable QHash<QString, QString> FFileDescriptions;
  mutable bool FFilesIndexed = false;
  QHash<QString, QString> FFolderDescriptions;
  // A folder node with files and a description: its place in the archive ("source/tools"),
  // so that the zip packing it names it in its record.
  struct TFolderNote {
    QString Place;
    QString Description;
  };
  std::vector<TFolderNote> FFolderNotes;
};
