// The archive builder's runs: "move" copies the layout's files into the archive directory and
// writes its readme with the listings; "create" also packs the folders into zips, makes the
// file records and writes the download entries of the metadata record. A run walks the layout
// (progress, Cancel), checks it before the first copy, and undoes what it made when it fails.
// It sees the layout only through IArchiveNodeInterface and never changes it. The concerns it
// drives have their own units:
//   ArchivePlacesUnit           where a file of the layout goes (FileArchivePath, ...)
//   SourceSurveyUnit            the one look at each source (TSourceSurvey)
//   ArchiveChecksUnit           what stops a run before its first copy (MoveProblems)
//   ParallelCopyUnit            the copies, on a few threads
//   ArchivePackingUnit          which folders become zips, and their packing
//   DescriptionListingUnit      the model and complete listings of readme.txt
//   ArchiveFileDescriptionUnit  the file's description in the archive
//   DownloadAddressUnit         the download address of a file
//   FileRecordUnit              the file records of the downloadable files
//   ArchiveRecordUnit           the metadata record: which file, its checks, its download entries
#pragma once

#include "builder/ArchivePackingUnit.h"
#include "builder/DescriptionListingUnit.h"
#include "builder/DownloadEntriesUnit.h"
#include "builder/SourceSurveyUnit.h"
#include "layout/ArchiveNodeInterface.h"
#include "zip/ZipUnit.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A source file of the layout and where it belongs in the archive, relative to the archive
// directory with "/" separators (model/model.Regional/run.nam). Made by GetUpdateInfo.
struct TFileUpdateInfo {
  QString FullFileName;
  QString ArchiveFileName;
};

class TArchiveSaver;
// Progress callback: the fraction (0 to 1) of the current walk done.
using TProgressEvent = std::function<void(TArchiveSaver* Sender, double Fraction)>;

class TArchiveSaver {
 public:
  TArchiveSaver();
  ~TArchiveSaver();

  // The top-level nodes to process, in order; not owned, must stay valid during a call.
  const QList<IArchiveNodeInterface*>& RootNodes() const { return FRootNodes; }
  void SetRootNodes(const QList<IArchiveNodeInterface*>& ANodes) { FRootNodes = ANodes; }
  TProgressEvent OnProgress;
  bool AppendFileDescriptions() const { return FAppendFileDescriptions; }
  void SetAppendFileDescriptions(bool AValue) { FAppendFileDescriptions = AValue; }
  bool AppendMetadataFileDescriptions() const { return FAppendMetadataFileDescriptions; }
  void SetAppendMetadataFileDescriptions(bool AValue) { FAppendMetadataFileDescriptions = AValue; }
  // Full paths of the files the zip writer did not store in the last create, and their details.
  const QStringList& SkippedFiles() const;
  const QList<TSkippedFileInfo>& SkippedFileDetails() const;
  // Root of the download addresses; empty means the built-in default root.
  const QString& BaseURL() const { return FBaseURL; }
  void SetBaseURL(const QString& AValue);
  // The file records made by CreateArchive, in order.
  const std::vector<TFileData>& FileDataList() const { return FFileDataList; }
  // The metadata file found in webrelease by CreateArchive; empty when there was none.
  const QString& MetadataFileName() const { return FMetadataFileName; }

  // Threads and cancelling of the packing stage; ShouldCancel is also asked before each node
  // of a walk (copying included).
  TZipWriteOptions ZipOptions;
  // Free bytes on the volume of a directory; QStorageInfo unless replaced (tests).
  std::function<std::int64_t(const QString& ADirectory)> FreeSpaceQuery;
  // Above this many bytes the models of "model" and "output" get a zip each.
  std::uint64_t PackingLimit = DefaultPackingLimit;
  // Called before each folder is packed (progress reports, tests).
  std::function<void(const QString& AFolder)> BeforeZipFolder;
  // What was seen of the sources before the run (made from RootNodes, not owned, kept valid
  // while the builder runs): the checks, the progress, the zips and the listings of a move
  // or create take it instead of looking at each file again. None: each run makes its own.
  void SetSourceSurvey(const TSourceSurvey* ASurvey) { FSurvey = ASurvey; }
  // The refusal of the placeholder download root, saying where the user gives a real one;
  // empty: PlaceholderFileUrlRootMessage (the command line and the settings file).
  QString PlaceholderRootMessage;

  // Copies every file of the layout into ADirectoryName, which must exist and be empty
  // (ArchiveDirectoryProblem), then writes its readme.txt, with the listings when
  // AppendFileDescriptions is set. What MoveProblems finds stops it before the first copy; a
  // failure or a cancel after the checks removes what the run made.
  void MoveFilesToArchive(const QString& ADirectoryName);
  // MoveFilesToArchive, then packing, the file records and (when
  // AppendMetadataFileDescriptions is set) the download entries of the metadata file.
  void CreateArchive(const QString& ADirectoryName);
  // The listings (DescriptionListingUnit) of the layout, with this builder's progress and Cancel.
  TDescriptionListing Listing() const;
  // Builds the listing of the given kind and writes it to the file, replacing it.
  void WriteFileDescriptions(const QString& ATextFileName, TDescriptionWriting AWhatToWrite);
  // Appends the model listing, then the complete listing, to readme.txt in the directory
  // (ArchiveReadmeFileName), keeping its encoding; nothing happens when there is no readme.
  void AppendFileDescriptionsToReadmeFileInArchive(const QString& ADirectoryName);
  // The readme ASourceReadme with both listings appended, written to ATarget in one piece
  // (a temporary file renamed into place): ATarget is never seen without its listings.
  void WriteReadmeWithListings(const QString& ASourceReadme, const QString& ATarget);
  // The listing of the given kind, one string per line.
  QStringList BuildDescriptions(TDescriptionWriting AWhatToWrite);
  // Rebuilds the file records from every file below ADirectoryName and writes them into the
  // metadata file of its webrelease folder, taking the content from AInputMetaDataFileName
  // (the archive's own file when empty).
  void UpdateMetaData(const QString& ADirectoryName, const QString& AInputMetaDataFileName);
  // Where each file of the layout belongs in the archive, in walk order; a missing source
  // stops it (EArchiveError).
  QList<TFileUpdateInfo> GetUpdateInfo(const QString& ADirectoryName);
  // Refuses (EArchiveError) to write download entries with the placeholder root.
  void CheckDownloadRoot() const;

 private:
  // The walk of a run: notes the copies (MoveFile), asking ShouldCancel after each node.
  // AFolder is the node's NodeFolderPath.
  void ProcessNode(IArchiveNodeInterface* ANode, const QString& AFolder);
  // What the run saw of the sources: the survey given, or its own.
  const TSourceSurvey& Survey() const;
  // Notes where a file node's file goes (making its folder once); the copies are made by
  // CopyPendingFiles.
  void MoveFile(IArchiveNodeInterface* ANode, const QString& AFolder);
  // Copies the files MoveFile noted (ParallelCopyUnit), reporting progress and asking
  // ShouldCancel; those in folders a create packs are left to the packing. The first failure
  // in walk order is thrown.
  void CopyPendingFiles();
  // Packs the folders of the archive directory (ArchivePackingUnit) and notes the records of
  // the files and zips left at its top levels, in the order the archive lists them.
  void PackFolders();
  // Removes the files this run made and the folders left empty, when a move or a create
  // ends by an exception (a cancel, a full disk): the archive directory, empty when the run
  // began, is empty again and the run can be repeated.
  void UndoCreatedFiles();
  // A record CreateArchive makes after the packing, with the description of ARelativePath,
  // in the order noted.
  void NoteFileRecord(const QString& AFullFileName, const QString& ARelativePath, const QString& AFolderPart,
                      bool AIsPackedZip);
  struct TPendingRecord {
    QString FullFileName;
    QString RelativePath;
    QString FolderPart;
    bool IsPackedZip = false;
  };
  std::vector<TPendingRecord> FPendingRecords;

  QString FBaseURL;
  bool FAppendFileDescriptions = true;
  bool FAppendMetadataFileDescriptions = false;
  QList<IArchiveNodeInterface*> FRootNodes;
  QString FRootDirectory;  // "/" separators, trailing "/"
  std::vector<TFileData> FFileDataList;
  QString FMetadataFileName;
  QStringList FCreatedFiles;  // copies and zips made by the current run
  struct TPendingCopy {
    QString Destination;  // the source path is made from the node when it is needed
    IArchiveNodeInterface* Node = nullptr;
  };
  std::vector<TPendingCopy> FPendingCopies;
  QSet<QString> FMadeFolders;                          // made by MoveFile in this run
  QString FLastFolder;                                 // the last of them MoveFile used
  const TSourceSurvey* FSurvey = nullptr;     // given by SetSourceSurvey
  std::unique_ptr<TSourceSurvey> FOwnSurvey;  // made by a run when none was given
  // Set by CreateArchive: files of folders that are packed are not copied; the packer packs
  // them from their sources.
  bool FPackFromSources = false;
  std::unique_ptr<TArchivePacker> FPacker;  // of the current or last create
  bool FUndoArmed = false;    // set once the archive directory was found empty
  // The readme and the metadata record of a create (the readme of a move) are held back from
  // the copies and written last, each complete, so that an archive is never seen with its
  // readme's listings or its download entries before everything they describe is there.
  struct THeldFile {
    QString Source;
    QString Destination;
  };
  THeldFile FHeldReadme;
  THeldFile FHeldRecord;
  QString FRecordPlace;  // webrelease/<the layout's record>, when its entries are written
  bool FMarked = false;  // this run wrote the archive directory's unfinished mark
  // The command's name in the fault points and the mark: "create" or "move".
  QString CommandName() const;
  // Writes the held readme (with the listings when AppendFileDescriptions is set).
  void WriteHeldReadme();
  // Removes the unfinished mark after the last rename.
  void ClearMark();
};

// Free bytes available to the user on the volume of a directory; -1 when unknown.
std::int64_t FreeDiskSpace(const QString& ADirectory);
