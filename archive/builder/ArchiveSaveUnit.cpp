#include "builder/ArchiveSaveUnit.h"

#include "FaultPointUnit.h"
#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchiveFileDescriptionUnit.h"
#include "builder/ArchiveListingUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "builder/ArchiveRecordUnit.h"
#include "builder/DownloadAddressUnit.h"
#include "builder/FileRecordUnit.h"
#include "builder/ParallelCopyUnit.h"
#include "builder/SourceSurveyUnit.h"
#include "builder/UnfinishedMarkUnit.h"
#include "builder/WalkProgressUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// The extension of a file name without its dot, lower case (A to Z).
QString LowerExtension(const QString& AFileName) { return AsciiLower(ExtractLastExtension(AFileName).mid(1)); }

// Runs an action when its scope is left by an exception.
struct TOnFailure {
  std::function<void()> Action;
  int Exceptions = std::uncaught_exceptions();
  ~TOnFailure() {
    if (std::uncaught_exceptions() > Exceptions) {
      Action();
    }
  }
};

// The last extension of a file name without its dot, upper case (A to Z); empty when there is none.
QString UpperExtension(const QString& AFileName) { return AsciiUpper(ExtractLastExtension(AFileName).mid(1)); }

}  // namespace

std::int64_t FreeDiskSpace(const QString& ADirectory) {
  QStorageInfo Storage(ADirectory);
  Storage.refresh();
  return Storage.isValid() ? Storage.bytesAvailable() : -1;
}

TArchiveSaver::TArchiveSaver() : FreeSpaceQuery(FreeDiskSpace) {}

TArchiveSaver::~TArchiveSaver() = default;

void TArchiveSaver::SetBaseURL(const QString& AValue) {
  FBaseURL = AValue;
  if (!FBaseURL.isEmpty() && !FBaseURL.endsWith(QLatin1Char('/'))) {
    FBaseURL.append(QLatin1Char('/'));
  }
}

const QStringList& TArchiveSaver::SkippedFiles() const {
  static const QStringList None;
  return FPacker ? FPacker->SkippedFiles() : None;
}

const QList<TSkippedFileInfo>& TArchiveSaver::SkippedFileDetails() const {
  static const QList<TSkippedFileInfo> None;
  return FPacker ? FPacker->SkippedFileDetails() : None;
}

// ---- the walk ---------------------------------------------------------------------------

const TSourceSurvey& TArchiveSaver::Survey() const { return FSurvey ? *FSurvey : *FOwnSurvey; }

void TArchiveSaver::ProcessNode(IArchiveNodeInterface* ANode, const QString& AFolder) {
  if (!ANode) {
    return;
  }
  const TNodeType Kind = ANode->GetNodeType();
  if (Kind == ntSkip) {
    return;
  }
  if (Kind == ntFile) {
    MoveFile(ANode, AFolder);
  } else {
    const QString Folder = ChildrenFolderPath(ANode);
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      ProcessNode(ANode->GetChild(I), Folder);
    }
  }
  if (ZipOptions.ShouldCancel && ZipOptions.ShouldCancel()) {
    throw ECancelled();
  }
}

void TArchiveSaver::MoveFile(IArchiveNodeInterface* ANode, const QString& AFolder) {
  // MoveProblems has checked every place before the walk.
  QString Destination = FRootDirectory + FileArchivePath(ANode, AFolder);
  Destination.squeeze();  // kept until the packing: without the room the joining left
  // The place holds safe names only: its folder ends at its last "/" (the archive directory
  // itself, for a file at the top, as the file system writes it).
  const qsizetype Slash = Destination.lastIndexOf(QLatin1Char('/'));
  const QString Folder =
      Slash < FRootDirectory.size() ? QFileInfo(Destination).absolutePath() : Destination.left(Slash);
  if (Folder != FLastFolder && !FMadeFolders.contains(Folder)) {
    QString FolderError;
    if (!MakeFolder(Folder, FolderError)) {
      throw EArchiveError(FolderError);
    }
    FMadeFolders.insert(Folder);
  }
  FLastFolder = Folder;
  const QString Relative = Destination.mid(FRootDirectory.size());
  if (FHeldReadme.Source.isEmpty() && !Relative.contains(QLatin1Char('/')) &&
      Relative.compare(Skeleton::ReadMe, Qt::CaseInsensitive) == 0) {
    FHeldReadme = {SourceFileName(ANode), Destination};
    return;
  }
  if (FHeldRecord.Source.isEmpty() && !FRecordPlace.isEmpty() && Relative == FRecordPlace) {
    FHeldRecord = {SourceFileName(ANode), Destination};
    return;
  }
  FPendingCopies.push_back({std::move(Destination), ANode});
}

void TArchiveSaver::CopyPendingFiles() {
  std::vector<TPendingCopy> Copies;
  Copies.swap(FPendingCopies);
  FMadeFolders.clear();
  if (FPackFromSources) {
    FPacker = std::make_unique<TArchivePacker>(FRootDirectory, ZipOptions, PackingLimit);
    FPacker->BeforeZipFolder = BeforeZipFolder;
    QHash<QString, std::uint64_t> TopTotals;
    for (const TPendingCopy& C : Copies) {
      const QStringView Relative = QStringView(C.Destination).mid(FRootDirectory.size());
      TopTotals[Relative.left(Relative.indexOf(QLatin1Char('/'))).toString()] += Survey().SizeOf(C.Node);
    }
    std::vector<TPendingCopy> Kept;
    for (TPendingCopy& C : Copies) {
      if (FPacker->IsPackedPlace(C.Destination, TopTotals)) {
        const TSourceStatus* Seen = Survey().Of(C.Node);
        FPacker->AddUncopied(std::move(C.Destination), C.Node, Seen ? *Seen : TSourceSurvey::Look(SourceFileName(C.Node)));
      } else {
        Kept.push_back(std::move(C));
      }
    }
    Copies.swap(Kept);
    std::vector<TPendingCopy>(Copies).swap(Copies);  // without the room of those packed
  }
  std::vector<TFileCopy> Jobs;
  Jobs.reserve(Copies.size());
  for (const TPendingCopy& C : Copies) {
    Jobs.push_back({SourceFileName(C.Node), C.Destination, Survey().SizeOf(C.Node)});
  }
  const TFileCopyOutcome Outcome = CopyFilesInParallel(
      Jobs, ZipOptions.ShouldCancel, [this](double AFraction) {
        if (OnProgress) {
          OnProgress(this, AFraction);
        }
      });
  Jobs.clear();
  const size_t Count = Copies.size();
  for (size_t I = 0; I < Count; ++I) {
    if (Outcome.States[I] == TFileCopyOutcome::csCopied) {
      FCreatedFiles.append(Copies[I].Destination);
    }
  }
  if (Outcome.Cancelled) {
    throw ECancelled();
  }
  for (size_t I = 0; I < Count; ++I) {
    if (Outcome.States[I] == TFileCopyOutcome::csFailed) {
      const QString Source = SourceFileName(Copies[I].Node);
      if (!QFileInfo(Source).isFile()) {
        throw EArchiveError(MissingSourceMessage(Copies[I].Node));
      }
      throw EArchiveError(QStringLiteral("Cannot copy %1 to %2: %3")
                                  .arg(ShownPath(Source), ShownPath(Copies[I].Destination), Outcome.Errors[I]));
    }
  }
}

void TArchiveSaver::UndoCreatedFiles() {
  if (!FUndoArmed) {
    return;
  }
  FUndoArmed = false;
  for (const QString& File : FCreatedFiles) {
    QFile::remove(File);
  }
  FCreatedFiles.clear();
  // Every folder below the directory was made by this run: those left empty go.
  RemoveEmptyFoldersBelow(FRootDirectory);
  // The mark stays while anything the run made is left: the archive is unfinished.
  QStringList Left = QDir(FRootDirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  Left.removeAll(UnfinishedMarkName);
  if (FMarked && Left.isEmpty()) {
    // Called while an exception unwinds: a mark that cannot be removed stays, and says so.
    QString Ignored;
    FMarked = !ClearUnfinishedMark(FRootDirectory, Ignored);
  }
}

QString TArchiveSaver::CommandName() const {
  return FPackFromSources ? QStringLiteral("create") : QStringLiteral("move");
}

void TArchiveSaver::WriteHeldReadme() {
  if (FHeldReadme.Source.isEmpty()) {
    return;
  }
  FaultPoint(CommandName() + QStringLiteral(": readme"));
  if (FAppendFileDescriptions) {
    TDescriptionListing Listings = Listing();
    Listings.Survey = &Survey();  // the sources were looked at before the first copy
    Listings.WriteReadme(FHeldReadme.Source, FHeldReadme.Destination);
  } else {
    QString Error;
    if (!CopyFileKeepingTime(FHeldReadme.Source, FHeldReadme.Destination, Error)) {
      throw EArchiveError(QStringLiteral("Cannot copy %1 to %2: %3")
                                  .arg(ShownPath(FHeldReadme.Source), ShownPath(FHeldReadme.Destination), Error));
    }
  }
  FCreatedFiles.append(FHeldReadme.Destination);
}

void TArchiveSaver::ClearMark() {
  if (!FMarked) {
    return;
  }
  QString Error;
  if (!ClearUnfinishedMark(FRootDirectory, Error)) {
    throw EArchiveError(Error);
  }
  FMarked = false;
}

void TArchiveSaver::PackFolders() {
  // Each zip's record follows the records of what lies beside it, as the archive lists them.
  const auto PackFolder = [this](const QString& AFolder) {
    if (FPacker->ZipFolder(AFolder, FCreatedFiles)) {
      const QString ZipFile = ExcludeTrailingDelimiter(AFolder) + QStringLiteral(".zip");
      const QString FolderPart = ArchiveFolderPart(FRootDirectory, ZipFile);
      NoteFileRecord(ZipFile, FolderPart + QFileInfo(ZipFile).fileName(), FolderPart, true);
    }
  };
  const QDir Root(FRootDirectory);
  // The held readme and record are listed where they will lie.
  const auto WithHeld = [](QStringList ANames, const QString& AHeld) {
    ANames.erase(std::remove_if(ANames.begin(), ANames.end(), [](const QString& N) { return IsTemporaryFileName(N); }),
                 ANames.end());
    if (!AHeld.isEmpty() && !ANames.contains(AHeld)) {
      ANames.append(AHeld);
      std::sort(ANames.begin(), ANames.end());
    }
    return ANames;
  };
  const QString HeldReadme = FHeldReadme.Source.isEmpty() ? QString() : QFileInfo(FHeldReadme.Destination).fileName();
  for (const QString& Name : WithHeld(Root.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), HeldReadme)) {
    NoteFileRecord(FRootDirectory + Name, Name, QString(), false);
  }
  for (const QString& Name : Root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString Folder = FRootDirectory + Name;
    if (Name == Skeleton::WebRelease) {
      QStringList XmlFiles;
      const QString HeldRecord =
          FHeldRecord.Source.isEmpty() ? QString() : QFileInfo(FHeldRecord.Destination).fileName();
      for (const QString& File :
           WithHeld(QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), HeldRecord)) {
        NoteFileRecord(Folder + QLatin1Char('/') + File, Name + QLatin1Char('/') + File, Name + QLatin1Char('/'), false);
        if (UpperExtension(File) == QLatin1String("XML") && File.contains(QLatin1Char('.'))) {
          XmlFiles.append(Folder + QLatin1Char('/') + File);
        }
      }
      FMetadataFileName = ChooseMetadataFile(XmlFiles, QString(), LayoutMetadataFileName(FRootNodes));
    } else if (Skeleton::IsModelsFolder(Name)) {
      std::uint64_t Total = FPacker->UncopiedBytesBelow(Folder);
      QDirIterator It(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
      while (It.hasNext()) {
        It.next();
        Total += static_cast<std::uint64_t>(It.fileInfo().size());
      }
      if (Total > PackingLimit) {
        // Files lying directly in the folder stay unpacked next to the models' zips; they are
        // downloadable as they are.
        for (const QString& File : QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
          NoteFileRecord(Folder + QLatin1Char('/') + File, Name + QLatin1Char('/') + File, Name + QLatin1Char('/'),
                         false);
        }
        for (const QString& Sub : QDir(Folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
          PackFolder(Folder + QLatin1Char('/') + Sub);
        }
      } else {
        PackFolder(Folder);
      }
    } else {
      PackFolder(Folder);
    }
  }

}

void TArchiveSaver::CreateArchive(const QString& ADirectoryName) {
  FPacker.reset();
  FFileDataList.clear();
  FPendingRecords.clear();
  FMetadataFileName.clear();
  FUndoArmed = false;  // armed by MoveFilesToArchive once the directory was found empty
  const TOnFailure Undo{[this] { UndoCreatedFiles(); }};
  if (FAppendMetadataFileDescriptions) {
    // What would stop the download entries at the end stops the run before the first copy.
    const QString Record = LayoutMetadataFileName(FRootNodes);
    if (!Record.isEmpty()) {
      CheckDownloadRoot();
      if (QFileInfo(Record).isFile()) {
        CheckMetadataRecord(Record);
      }
    }
  }
  FPackFromSources = true;
  struct TPackReset {
    TArchiveSaver* Saver;
    ~TPackReset() {
      Saver->FPackFromSources = false;
    }
  } PackReset{this};
  MoveFilesToArchive(ADirectoryName);

  PackFolders();

  // The readme, then the record, after everything they describe.
  WriteHeldReadme();

  // The descriptions are looked up once the zips are written: the index of every file's
  // place is not held while packing.
  {
    const TArchiveFileDescriptions Descriptions(FRootNodes);
    TFileRecords Records(FBaseURL, ArchiveNameOf(FRootDirectory));
    for (const TPendingRecord& R : FPendingRecords) {
      Records.Add(R.FullFileName, Descriptions.Of(R.RelativePath), R.FolderPart, R.IsPackedZip);
    }
    FPendingRecords.clear();
    FFileDataList = std::move(Records.List());
  }

  // The record was read before the first copy; should writing the entries still fail (a full
  // disk), what the run made goes like after any other failure, so that it can be repeated.
  const bool RecordHeld = !FHeldRecord.Source.isEmpty();
  if (!FMetadataFileName.isEmpty() && FAppendMetadataFileDescriptions) {
    FaultPoint(QStringLiteral("create: record"));
    const bool Own = RecordHeld && SamePath(FMetadataFileName, FHeldRecord.Destination);
    WriteDownloadEntries(FMetadataFileName, Own ? FHeldRecord.Source : QString(), FFileDataList);
    if (Own) {
      FCreatedFiles.append(FMetadataFileName);
      FHeldRecord = {};
    }
  }
  if (!FHeldRecord.Source.isEmpty()) {  // another file took the entries: the record is copied as it is
    QString Error;
    if (!CopyFileKeepingTime(FHeldRecord.Source, FHeldRecord.Destination, Error)) {
      throw EArchiveError(QStringLiteral("Cannot copy %1 to %2: %3")
                                  .arg(ShownPath(FHeldRecord.Source), ShownPath(FHeldRecord.Destination), Error));
    }
    FCreatedFiles.append(FHeldRecord.Destination);
  }
  FaultPoint(QStringLiteral("create: finish"));
  ClearMark();
  FUndoArmed = false;
}

// ---- the listings ------------------------------------------------------------------------

TDescriptionListing TArchiveSaver::Listing() const {
  TDescriptionListing Result(FRootNodes);
  if (OnProgress) {
    Result.OnProgress = [this](double AFraction) { OnProgress(const_cast<TArchiveSaver*>(this), AFraction); };
  }
  Result.ShouldCancel = ZipOptions.ShouldCancel;
  Result.Survey = FSurvey;
  return Result;
}

QStringList TArchiveSaver::BuildDescriptions(TDescriptionWriting AWhatToWrite) { return Listing().Build(AWhatToWrite); }

void TArchiveSaver::WriteFileDescriptions(const QString& ATextFileName, TDescriptionWriting AWhatToWrite) {
  Listing().WriteToFile(ATextFileName, AWhatToWrite);
}

void TArchiveSaver::WriteReadmeWithListings(const QString& ASourceReadme, const QString& ATarget) {
  Listing().WriteReadme(ASourceReadme, ATarget);
}

void TArchiveSaver::AppendFileDescriptionsToReadmeFileInArchive(const QString& ADirectoryName) {
  const QString Readme = ArchiveReadmeFileName(ADirectoryName);
  if (!QFileInfo(Readme).isFile()) {
    return;
  }
  WriteReadmeWithListings(Readme, Readme);
}

// ---- the metadata record and the pairs of an update ---------------------------------------

void TArchiveSaver::CheckDownloadRoot() const { RefusePlaceholderRoot(FBaseURL, PlaceholderRootMessage); }

void TArchiveSaver::UpdateMetaData(const QString& ADirectoryName, const QString& AInputMetaDataFileName) {
  CheckDownloadRoot();
  FRootDirectory = IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  FFileDataList.clear();
  FMetadataFileName.clear();
  const TArchiveFileDescriptions Descriptions(FRootNodes);
  TFileRecords Records(FBaseURL, ArchiveNameOf(FRootDirectory));
  QStringList Files = ListArchiveFiles(FRootDirectory);
  if (!AInputMetaDataFileName.isEmpty()) {
    // The input's copy in webrelease is written only with its entries: when there is none
    // yet, its record goes where the listing would have it.
    const QString Own = Skeleton::WebRelease + QLatin1Char('/') + QFileInfo(AInputMetaDataFileName).fileName();
    if (!Files.contains(Own)) {
      qsizetype At = Files.size();
      for (qsizetype I = 0; I < Files.size(); ++I) {
        if (Files[I].startsWith(Skeleton::WebRelease + QLatin1Char('/'))) {
          At = I + 1;
          if (!Files[I].mid(Skeleton::WebRelease.size() + 1).contains(QLatin1Char('/')) && Own < Files[I]) {
            At = I;
            break;
          }
        }
      }
      Files.insert(At, Own);
    }
  }
  QStringList XmlFiles;
  for (const QString& Relative : Files) {
    const QString FullFileName = FRootDirectory + Relative;
    const QString Name = QFileInfo(Relative).fileName();
    const QStringList Parts = Relative.split(QLatin1Char('/'));
    const bool InWebRelease = Parts.size() > 1 && Parts[Parts.size() - 2] == Skeleton::WebRelease;
    Records.Add(FullFileName, Descriptions.Of(Relative), ArchiveFolderPart(FRootDirectory, FullFileName), false);
    if (InWebRelease && LowerExtension(Name) == QLatin1String("xml")) {
      XmlFiles.append(FullFileName);
    }
  }
  FFileDataList = std::move(Records.List());
  // The copy of the input file, when it is there, is the one to fill.
  FMetadataFileName =
      ChooseMetadataFile(XmlFiles, AInputMetaDataFileName.isEmpty() ? QString() : QFileInfo(AInputMetaDataFileName).fileName(),
                         LayoutMetadataFileName(FRootNodes));
  if (FMetadataFileName.isEmpty()) {
    throw EArchiveError(QStringLiteral("No metadata file present in webrelease directory."));
  }
  WriteDownloadEntries(FMetadataFileName, AInputMetaDataFileName, FFileDataList);
}

QList<TFileUpdateInfo> TArchiveSaver::GetUpdateInfo(const QString& ADirectoryName) {
  FRootDirectory = IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  // Progress by nodes: one step for each.
  TWalkProgress Progress(OnProgress ? [this](double AFraction) { OnProgress(this, AFraction); }
                                    : std::function<void(double)>(),
                         ZipOptions.ShouldCancel);
  Progress.Begin(FRootNodes);
  QList<TFileUpdateInfo> Result;
  std::function<void(IArchiveNodeInterface*)> Visit = [&](IArchiveNodeInterface* ANode) {
    if (!ANode || ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      const QString Source = SourceFileName(ANode);
      if (!QFileInfo(Source).isFile()) {
        throw EArchiveError(MissingSourceMessage(ANode));
      }
      Result.append({Source, FileArchivePath(ANode)});
    } else {
      for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
        Visit(ANode->GetChild(I));
      }
    }
    Progress.Step();
  };
  for (IArchiveNodeInterface* Root : FRootNodes) {
    Visit(Root);
  }
  return Result;
}

// ---- the runs ---------------------------------------------------------------------------

void TArchiveSaver::MoveFilesToArchive(const QString& ADirectoryName) {
  FRootDirectory = IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  if (const QString Problem = ArchiveDirectoryProblem(FRootDirectory); !Problem.isEmpty()) {
    throw EArchiveError(Problem);
  }
  // A missing or unreadable file, a bad name or two files for one place stop the move before
  // the first copy, so the archive directory stays empty and the move can be run again.
  FCreatedFiles.clear();
  FUndoArmed = true;
  const TOnFailure Undo{[this] { UndoCreatedFiles(); }};
  if (!FSurvey) {
    FOwnSurvey = std::make_unique<TSourceSurvey>(FRootNodes);
  }
  const QList<TMoveProblem> Problems = MoveProblems(FRootNodes, FRootDirectory, Survey());
  if (!Problems.isEmpty()) {
    throw EArchiveError(Problems.first().Message);
  }
  double Required = static_cast<double>(Survey().TotalBytes());
  if (FPackFromSources) {
    // The zips stay next to the copies: each packed file adds its headers (name twice, the
    // time field) and deflate at worst grows data by a little.
    // Every file node (those below deleted nodes too), as the survey looked at them.
    const std::function<void(const IArchiveNodeInterface*, const QString&)> Add =
        [&](const IArchiveNodeInterface* ANode, const QString& AFolder) {
          if (!ANode) {
            return;
          }
          if (ANode->GetNodeType() == ntFile) {
            const QString Place = FileArchivePath(ANode, AFolder);
            Required += static_cast<double>(Survey().SizeOf(ANode) / 1000 +
                                            static_cast<std::uint64_t>(2 * QStringView(Place).toUtf8().size()) + 128);
          }
          if (ANode->GetChildCount() > 0) {
            const QString Folder = ChildrenFolderPath(ANode);
            for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
              Add(ANode->GetChild(I), Folder);
            }
          }
        };
    for (const IArchiveNodeInterface* Root : FRootNodes) {
      Add(Root, Root ? NodeFolderPath(Root) : QString());
    }
  }
  const std::int64_t Free = FreeSpaceQuery ? FreeSpaceQuery(FRootDirectory) : -1;
  if (Free >= 0 && static_cast<double>(Free) < Required) {
    throw EArchiveError(QStringLiteral("Not enough free disk space. Required disk space = %1 bytes")
                                .arg(static_cast<qint64>(Required)));
  }
  FPendingCopies.clear();
  FMadeFolders.clear();
  FLastFolder.clear();
  FHeldReadme = {};
  FHeldRecord = {};
  FRecordPlace.clear();
  if (FPackFromSources && FAppendMetadataFileDescriptions) {
    const QString Record = LayoutMetadataFileName(FRootNodes);
    if (!Record.isEmpty()) {
      FRecordPlace = Skeleton::WebRelease + QLatin1Char('/') + QFileInfo(Record).fileName();
    }
  }
  // From here until the last rename the directory is marked as holding an unfinished archive.
  FaultPoint(CommandName() + QStringLiteral(": mark"));
  QString MarkError;
  if (!MarkUnfinished(FRootDirectory, CommandName(), MarkError)) {
    throw EArchiveError(MarkError);
  }
  FMarked = true;
  for (IArchiveNodeInterface* Root : FRootNodes) {
    ProcessNode(Root, Root ? NodeFolderPath(Root) : QString());
  }
  FaultPoint(CommandName() + QStringLiteral(": copies"));
  CopyPendingFiles();
  if (!FPackFromSources) {
    WriteHeldReadme();
    FaultPoint(QStringLiteral("move: finish"));
    ClearMark();
  }
}

void TArchiveSaver::NoteFileRecord(const QString& AFullFileName, const QString& ARelativePath,
                                   const QString& AFolderPart, bool AIsPackedZip) {
  FPendingRecords.push_back({AFullFileName, ARelativePath, AFolderPart, AIsPackedZip});
}
