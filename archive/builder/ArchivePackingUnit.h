// The packing of a new archive: which folders of the archive directory become zips, and the
// writing of each zip from the copies in the folder and from the sources of the files that
// were not copied (a copy read once and deleted would only cost time). Files the zip writer
// does not store stay unpacked in their place and are listed (SkippedFiles.txt).
#pragma once

#include "builder/SourceSurveyUnit.h"
#include "zip/ZipUnit.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class IArchiveNodeInterface;

// A file the zip writer did not store: where it lies, where it belongs inside which zip.
struct TSkippedFileInfo {
  QString FullFileName;  // the file in the archive directory
  QString EntryName;     // its path inside the zip, "/" separators
  QString ZipFileName;   // the zip it belongs in
  QString Reason;
};

// The text of SkippedFiles.txt: the quoted header "Skipped file" "Archive location"
// "Zip file", then one quoted line per skipped file (file, place in the zip, zip file).
QStringList SkippedFilesListing(const QList<TSkippedFileInfo>& ASkipped);

// Above this many bytes the models of "model" and "output" get a zip each (2.5 x 2^30).
constexpr std::uint64_t DefaultPackingLimit = 1073741824ull / 2 * 5;

class TArchivePacker {
 public:
  // ARootDirectory: the archive directory, "/" separators and a trailing "/".
  TArchivePacker(const QString& ARootDirectory, const TZipWriteOptions& AOptions, std::uint64_t APackingLimit)
      : FRootDirectory(ARootDirectory), FOptions(AOptions), FPackingLimit(APackingLimit) {}
  // Called before each folder is packed (progress reports, tests).
  std::function<void(const QString& AFolder)> BeforeZipFolder;

  // Whether the file going to ADestination (a full path below the archive directory) lands in
  // a folder that is packed; ATopTotals are the bytes going to each top-level folder. Above the
  // packing limit only the models' folders of "model" and "output" are packed; webrelease and
  // the files at the top never.
  bool IsPackedPlace(const QString& ADestination, const QHash<QString, std::uint64_t>& ATopTotals) const;
  // Notes the file of ANode, packed from its source instead of a copy at ADestination, with
  // what was seen of it (a regular file of that size, time and mode). Its source path is made
  // from the node when its folder is packed, so the node must stay valid until then.
  void AddUncopied(QString ADestination, const IArchiveNodeInterface* ANode, const TSourceStatus& AStatus);
  // The bytes of the files below AFolder that were not copied.
  std::uint64_t UncopiedBytesBelow(const QString& AFolder) const;
  // Packs AFolder (a full path, no trailing "/") into AFolder.zip from its files and those not
  // copied below it, deletes the copies stored, and removes the folder when nothing is left in
  // it. The zip and the files copied after all (those not stored) are appended to ACreated.
  // Answers whether the zip was left in place. EArchiveError, ECancelled.
  bool ZipFolder(const QString& AFolder, QStringList& ACreated);

  // Full paths of the files the zip writer did not store, shown natively, and their details.
  const QStringList& SkippedFiles() const { return FBigFiles; }
  const QList<TSkippedFileInfo>& SkippedFileDetails() const { return FSkipped; }

 private:
  QString FRootDirectory;
  TZipWriteOptions FOptions;
  std::uint64_t FPackingLimit;
  struct TUncopiedFile {
    QString Destination;  // the place in the archive directory
    const IArchiveNodeInterface* Node;
    std::uint64_t Size;
    std::time_t Modified;
    std::uint32_t Mode;
  };
  // Sorted by the place (once, when first asked); each folder's files are taken out, and their
  // room given back, as the folder is packed.
  void SortUncopied() const;
  mutable std::vector<TUncopiedFile> FUncopied;
  mutable bool FUncopiedSorted = true;
  QStringList FBigFiles;
  QList<TSkippedFileInfo> FSkipped;
};
