// The description listings of a layout: the model listing (each model's name and description)
// and the complete listing (every folder and file of the archive with its description), as
// the readme of the archive and the exports give them, made in one walk each and handed out
// line by line (a line for every file is never held).
#pragma once

#include "layout/ArchiveNodeInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TSourceSurvey;
class TWalkProgress;

// Which description listing is built.
enum TDescriptionWriting : std::uint8_t { dwAll, dwModel };

class TDescriptionListing {
 public:
  // The top-level nodes, in order; not owned, kept valid while the listing is used.
  explicit TDescriptionListing(const QList<IArchiveNodeInterface*>& ARoots) : FRoots(ARoots) {}
  // The fraction (0 to 1) of the current listing's walk done; none: not counted.
  std::function<void(double AFraction)> OnProgress;
  // Asked after each node; true stops the listing with ECancelled.
  std::function<bool()> ShouldCancel;
  // What was seen of the sources (not owned); none: each file is looked at.
  const TSourceSurvey* Survey = nullptr;

  // Makes the listing of the given kind, handing each line to ASink in order. A file node
  // whose source is missing stops it (EArchiveError, MissingSourceMessage).
  void Emit(TDescriptionWriting AWhatToWrite, const std::function<void(const QString&)>& ASink);
  // The listing of the given kind, one string per line.
  QStringList Build(TDescriptionWriting AWhatToWrite);
  // Writes the listing of the given kind to the file in the system's encoding, replacing it.
  void WriteToFile(const QString& ATextFileName, TDescriptionWriting AWhatToWrite);
  // The readme ASourceReadme with the model listing, then the complete listing appended,
  // written to ATarget in one piece (a temporary file renamed into place), keeping the
  // readme's encoding (UTF-8 with a byte-order mark when it cannot hold the text).
  void WriteReadme(const QString& ASourceReadme, const QString& ATarget);

  // Text broken into lines of at most AWidth characters, each starting with APrefix.
  static QStringList WrapLines(const QString& APrefix, const QString& AText, int AWidth = 80);

 private:
  // AFolder: the node's NodeFolderPath.
  void ProcessNode(IArchiveNodeInterface* ANode, const QString& AFolder, const QString& AIndentation,
                   TWalkProgress& AProgress);
  void WriteFileLines(IArchiveNodeInterface* ANode, const QString& AFolder, const QString& AIndentation);
  // The heading of a model's, a category's or a folder's lines: its name (dwModel) or its
  // folder in the archive, its description and, when its first child is a file, "Files:".
  void WriteHeading(IArchiveNodeInterface* ANode, const QString& AFolder, const QString& AIndentation);
  // Whether the node's lines make a block of the listing (a compressed category's or a model's).
  static bool StartsBlock(const IArchiveNodeInterface* ANode);
  // Whether a node below ANode starts a block.
  static bool HasBlockBelow(const IArchiveNodeInterface* ANode);
  // A line of the listing, to the block being held or else out (FLineSink).
  void AddLine(const QString& ALine);
  void AddLines(const QStringList& ALines);

  QList<IArchiveNodeInterface*> FRoots;
  TDescriptionWriting FWhatToWrite = dwAll;
  std::function<void(const QString&)> FLineSink;  // where the listing's lines go out
  QStringList* FCurrentDescriptions = nullptr;      // the block being held; none: out
};
