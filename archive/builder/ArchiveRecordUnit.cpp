/*
 * Picks the XML file that receives the download entries, first from the layout and then from the
 * files in the archive, and writes the entries into it. The source found in the layout serves as a
 * hint for the later choice, by file name only. The checks throw instead of returning a result, so
 * a run can call them before its first copy and stop with nothing made.
 */
#include "builder/ArchiveRecordUnit.h"

#include "FileNameUnit.h"
#include "MetaDataXmlUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "layout/SkeletonNamesUnit.h"
#include "rules/RavelstowSettingsUnit.h"

#include <QFileInfo>

QString LayoutMetadataFileName(const QList<IArchiveNodeInterface*>& ARoots) {
  for (const IArchiveNodeInterface* Root : ARoots) {
    if (!Root || Root->GetName() != Skeleton::WebRelease) {
      continue;
    }
    for (std::int32_t I = 0; I < Root->GetChildCount(); ++I) {
      const IArchiveNodeInterface* Child = Root->GetChild(I);
      if (Child && Child->GetNodeType() == ntFile) {
        const QString Source = SourceFileName(Child);
        // The folders are cut off first, so a dot in one of them cannot pass for an extension.
        if (AsciiUpper(ExtractLastExtension(QFileInfo(Source).fileName()).mid(1)) == QLatin1String("XML")) {
          return Source;
        }
      }
    }
    // Only the first root of this name is searched; a second one is not a fallback.
    break;
  }
  return QString();
}

QString ChooseMetadataFile(const QStringList& ACandidates, const QString& APreferredName,
                           const QString& ALayoutRecord) {
  QStringList Preferred;
  if (!APreferredName.isEmpty()) {
    Preferred.append(APreferredName);
  }
  if (!ALayoutRecord.isEmpty()) {
    Preferred.append(QFileInfo(ALayoutRecord).fileName());
  }
  // Several XML files (another record, a style file) must not take the download entries
  // meant for the metadata file.
  for (const QString& Name : Preferred) {
    // Names form the outer loop, so the preferred name wins even if the layout's record is listed
    // earlier.
    for (const QString& Candidate : ACandidates) {
      if (SamePath(QFileInfo(Candidate).fileName(), Name)) {
        return Candidate;
      }
    }
  }
  return ACandidates.isEmpty() ? QString() : ACandidates.last();
}

void RefusePlaceholderRoot(const QString& AUrlRoot, const QString& APlaceholderMessage) {
  if (IsPlaceholderFileUrlRoot(AUrlRoot)) {
    throw EArchiveError(APlaceholderMessage.isEmpty() ? PlaceholderFileUrlRootMessage() : APlaceholderMessage);
  }
}

void CheckMetadataRecord(const QString& AFileName) {
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  QString Error;
  if (!LoadMetaDataXml(Document, AFileName, Encoding, Error)) {
    throw EArchiveError(Error);
  }
}

void WriteDownloadEntries(const QString& AOutputFile, const QString& AInputFile, const std::vector<TFileData>& ARecords) {
  // Stays -1 when no record has the output file's path; of several matches the last counts.
  qsizetype Own = -1;
  for (size_t I = 0; I < ARecords.size(); ++I) {
    if (SamePath(ARecords[I].FullFileName, AOutputFile)) {
      Own = static_cast<qsizetype>(I);
    }
  }
  QString Error;
  if (!WriteDigitalFormsToFile(AOutputFile, AInputFile, DigitalFormTexts(ARecords), Error, Own)) {
    throw EArchiveError(Error);
  }
}
