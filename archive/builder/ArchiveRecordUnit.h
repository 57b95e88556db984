// The archive's metadata record: which file of the archive it is, the checks made before its
// download entries are written, and the writing of the entries from the file records.
#pragma once

#include "builder/DownloadEntriesUnit.h"
#include "layout/ArchiveNodeInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The source of the metadata file of the layout: the first XML file of its webrelease node
// (among the top-level nodes ARoots); empty when there is none.
QString LayoutMetadataFileName(const QList<IArchiveNodeInterface*>& ARoots);
// Of the XML files of the archive's webrelease folder (full paths, in listing order), the
// metadata file: the one named APreferredName when there is one, else the one named as
// ALayoutRecord (LayoutMetadataFileName), else the last listed. Empty when there is none.
QString ChooseMetadataFile(const QStringList& ACandidates, const QString& APreferredName,
                           const QString& ALayoutRecord);
// Refuses (EArchiveError) to write download entries below the placeholder root AUrlRoot, with
// APlaceholderMessage (PlaceholderFileUrlRootMessage when empty).
void RefusePlaceholderRoot(const QString& AUrlRoot, const QString& APlaceholderMessage);
// Refuses (EArchiveError) a metadata record that does not read, with the reader's message and line.
void CheckMetadataRecord(const QString& AFileName);
// Writes the download entries of ARecords into AOutputFile, the content taken from AInputFile
// (AOutputFile when empty); the entry of AOutputFile itself states the size the written file
// has (its record keeps the size before). EArchiveError on failure.
void WriteDownloadEntries(const QString& AOutputFile, const QString& AInputFile, const std::vector<TFileData>& ARecords);
