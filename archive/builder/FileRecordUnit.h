// The file records of an archive: one per downloadable file of the finished archive directory,
// with its size, type, description and download address, in the order the download entries
// of the metadata record list them.
#pragma once

#include "builder/DownloadEntriesUnit.h"

#include <QString>

#include <vector>

// The folder part of a file below the archive directory ARootDirectory ("/" separators and a
// trailing "/" both): "model/" for <root>/model/a.dat, empty for a file at the top.
QString ArchiveFolderPart(const QString& ARootDirectory, const QString& AFullFileName);

// The records of the files of one archive directory, whose addresses lie below AUrlRoot.
class TFileRecords {
 public:
  TFileRecords(const QString& AUrlRoot, const QString& AArchiveName) : FUrlRoot(AUrlRoot), FArchiveName(AArchiveName) {}
  // Appends the record of AFullFileName (as it is on disk now), lying in AFolderPart of the
  // archive ("", "webrelease/", ...); AIsPackedZip marks a zip the builder packed. Files of
  // the nonpublic folder (and its zip) are kept with the archive but not published: they get
  // no record.
  void Add(const QString& AFullFileName, const QString& ADescription, const QString& AFolderPart, bool AIsPackedZip);
  std::vector<TFileData>& List() { return FList; }

 private:
  QString FUrlRoot;
  QString FArchiveName;
  std::vector<TFileData> FList;
};
