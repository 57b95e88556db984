// The archive builder: copies the layout's files into the archive directory, packs its
// folders into zip files, keeps the file records of the downloadable files, and writes the
// description listings into readme.txt or a text file. It sees the layout only through
// IArchiveNodeInterface and never changes it.
#pragma once

#include "builder/DownloadEntriesUnit.h"
#include "layout/ArchiveNodeInterface.h"
#include "zip/ZipUnit.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

// The builder's own failures; carries only the message shown to the user.
class EArchiveException : public std::runtime_error {
 public:
  explicit EArchiveException(const QString& AMessage)
      : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// What the current walk over the layout does.
enum TActivity : std::uint8_t { aSaveDescriptions, aMove, aGetNames };

// Which description listing is built.
enum TDescriptionWriting : std::uint8_t { dwAll, dwModel };

// A file the zip writer did not store: where it lies, where it belongs inside which zip.
struct TSkippedFileInfo {
  QString FullFileName;  // the file in the archive directory
  QString EntryName;     // its path inside the zip, "/" separators
  QString ZipFileName;   // the zip it belongs in
  QString Reason;
};

// A source file of the layout and where it belongs in the archive, relative to the archive
// directory with "/" separators (model/model.Regional/run.nam). Made by GetUpdateInfo.
struct TFileUpdateInfo {
  QString FullFileName;
  QString ArchiveFileName;
};

// Above this many bytes the models of "model" and "output" get a zip each (2.5 x 2^30).
constexpr std::uint64_t DefaultPackingLimit = 1073741824ull / 2 * 5;

// A reason the copy refuses a file of the layout before it begins.
struct TMoveProblem {
  bool MissingSource = false;  // raised as EArchiveError; the others as EArchiveException
  QString Message;
  const IArchiveNodeInterface* Node = nullptr;  // the file's node
};

class TArchiveSaver;
// Progress callback: the fraction (0 to 1) of the current walk done.
using TProgressEvent = std::function<void(TArchiveSaver* Sender, double Fraction)>;

class TArchiveSaver {
 public:
  TArchiveSaver();

  // The top-level nodes to process, in order; not owned, must stay valid during a call.
  const QList<IArchiveNodeInterface*>& RootNodes() const { return FRootNodes; }
  void SetRootNodes(const QList<IArchiveNodeInterface*>& ANodes) { FRootNodes = ANodes; }
  TProgressEvent OnProgress;
  bool AppendFileDescriptions() const { return FAppendFileDescriptions; }
  void SetAppendFileDescriptions(bool AValue) { FAppendFileDescriptions = AValue; }
  bool AppendMetadataFileDescriptions() const { return FAppendMetadataFileDescriptions; }
  void SetAppendMetadataFileDescriptions(bool AValue) { FAppendMetadataFileDescriptions = AValue; }
  // Full paths of the files the zip writer did not store (FBigFiles), and their details.
  const QStringList& SkippedFiles() const { return FBigFiles; }
  const QList<TSkippedFileInfo>& SkippedFileDetails() const { return FSkipped; }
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
  // The refusal of the placeholder download root, saying where the user gives a real one;
  // empty: PlaceholderFileUrlRootMessage (the command line and the settings file).
  QString PlaceholderRootMessage;

  // Every reason MoveFilesToArchive refuses the layout before its first copy, in walk order: a
  // source that is missing or cannot be read, a place holding a name that is not safe, a
  // second file for one place (named under ADirectoryName, relative when it is empty).
  QList<TMoveProblem> MoveProblems(const QString& ADirectoryName) const;
  // Copies every file of the layout into ADirectoryName, which must exist and be empty, then
  // appends the listings to its readme.txt when AppendFileDescriptions is set. A failure or
  // a cancel after the checks removes what the run made (UndoCreatedFiles).
  void MoveFilesToArchive(const QString& ADirectoryName);
  // MoveFilesToArchive, then packing, the file records and (when
  // AppendMetadataFileDescriptions is set) the download entries of the metadata file.
  void CreateArchive(const QString& ADirectoryName);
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
  // (the archive's own file when empty). In MetadataUpdateUnit.cpp.
  void UpdateMetaData(const QString& ADirectoryName, const QString& AInputMetaDataFileName);
  // Where each file of the layout belongs in the archive, in walk order. In ArchiveUpdateUnit.cpp.
  QList<TFileUpdateInfo> GetUpdateInfo(const QString& ADirectoryName);

  // Of the XML files of the archive's webrelease folder (full paths, in listing order), the
  // metadata file: the one named APreferredName when there is one, else the first XML file
  // of the layout's webrelease node, else the last listed. Empty when there is none.
  QString ChooseMetadataFile(const QStringList& ACandidates, const QString& APreferredName = QString()) const;
  // The source of the metadata file of the layout: the first XML file of its webrelease
  // node; empty when there is none.
  QString LayoutMetadataFileName() const;
  // Refuses (EArchiveException) to write download entries with the placeholder root, and a
  // metadata record that does not read, with the reader's message and line. In
  // MetadataUpdateUnit.cpp.
  void CheckDownloadRoot() const;
  static void CheckMetadataRecord(const QString& AFileName);
  // The description of a file of the finished archive, found in the layout.
  QString FindDescription(const QString& AParentName, const QString& AName) const;
  // The download address of AFileName in AFolderPart ("", "webrelease/", "model/", ...): the
  // root as given, then the archive directory's name, the folders and the file name, each
  // percent-encoded (UTF-8) as a URL path segment.
  QString DownloadURL(const QString& AFolderPart, const QString& AFileName) const;

  // Text broken into lines of at most AWidth characters, each starting with APrefix.
  static QStringList WrapLines(const QString& APrefix, const QString& AText, int AWidth = 80);
  // The folder of a node inside the archive, "/" separators, empty at the top.
  static QString NodeFolderPath(const IArchiveNodeInterface* ANode);
  // Where a node lies, for messages: "under model/model.Regional/" (native separators), or
  // "at the top of the archive" for a node with no folder above it.
  static QString NodePlaceText(const IArchiveNodeInterface* ANode);
  // Where a file node's file goes, relative to the archive directory, "/" separators.
  static QString FileArchivePath(const IArchiveNodeInterface* ANode);
  // The source path of a file node (its text).
  static QString SourceFileName(const IArchiveNodeInterface* ANode);
  // "The file ... under ... does not exist" (NodePlaceText) when a file node's source is missing, else empty.
  static QString MissingSourceMessage(const IArchiveNodeInterface* ANode);
  // Why a directory cannot receive a new archive ("The archive directory does not exist", "The
  // archive directory must be empty": it holds anything, an empty sub-folder too); empty when
  // it can. The one rule of the move, create and the checks before them.
  static QString ArchiveDirectoryProblem(const QString& ADirectoryName);

 private:
  void ProcessNode(IArchiveNodeInterface* ANode, const QString& AIndentation);
  void CountProgress(IArchiveNodeInterface* ANode);
  void ResetProgress();
  void ProgressStep(IArchiveNodeInterface* ANode);
  // Notes where a file node's file goes (making its folder once); the copies are made by
  // CopyPendingFiles.
  void MoveFile(IArchiveNodeInterface* ANode);
  // Copies the files MoveFile noted on several threads, reporting progress and asking
  // ShouldCancel on this one; the first failure in walk order is thrown.
  void CopyPendingFiles();
  // Where a file node's file goes, after checking that its source exists and its place holds
  // only safe names (EArchiveError, EArchiveException).
  QString CheckedArchivePath(IArchiveNodeInterface* ANode) const;
  // The refusal of a place (ARelative) holding a name that is not safe; empty when it is.
  static QString UnsafePlaceMessage(const QString& ASource, const QString& ARelative);
  // MoveProblems for the files below ANode; APlaces holds the places taken so far.
  void CollectMoveProblems(IArchiveNodeInterface* ANode, const QString& ARoot, QSet<QString>& APlaces,
                           QList<TMoveProblem>& AProblems) const;
  void WriteFileLines(IArchiveNodeInterface* ANode, const QString& AIndentation);
  // The heading of a model's, a category's or a folder's lines: its name (dwModel) or its
  // folder in the archive, its description and, when its first child is a file, "Files:".
  void WriteHeading(IArchiveNodeInterface* ANode, const QString& AIndentation);
  // Whether a file (not deleted) lies below ANode.
  static bool HoldsFile(const IArchiveNodeInterface* ANode);
  // Whether the node's lines make a block of the listing being made.
  bool StartsBlock(const IArchiveNodeInterface* ANode) const;
  // Whether a node below ANode starts a block.
  bool HasBlockBelow(const IArchiveNodeInterface* ANode) const;
  // A line of the listing, to the block being held or else out (FLineSink).
  void AddLine(const QString& ALine);
  void AddLines(const QStringList& ALines);
  // Makes the listing of the given kind, handing each line to ASink in order.
  void EmitDescriptions(TDescriptionWriting AWhatToWrite, const std::function<void(const QString&)>& ASink);
  void CheckSourceExists(IArchiveNodeInterface* ANode, const QString& ASource) const;
  void ZipFolder(const QString& AFolder);
  // Removes the files this run made and the folders left empty, when a move or a create
  // ends by an exception (a cancel, a full disk): the archive directory, empty when the run
  // began, is empty again and the run can be repeated.
  void UndoCreatedFiles();
  // Writes the download entries of FFileDataList into AOutputFile, the content taken from
  // AInputFile (AOutputFile when empty); the entry of AOutputFile itself states the size the
  // written file has (its record keeps the size before). In MetadataUpdateUnit.cpp.
  void WriteDigitalForms(const QString& AOutputFile, const QString& AInputFile);
  void AddFileRecord(const QString& AFullFileName, const QString& ADescription, const QString& AFolderPart,
                     bool AIsPackedZip);
  QString FolderPartOf(const QString& AFullFileName) const;
  // A record CreateArchive makes after the packing (AddFileRecord with the description of
  // ARelativePath), in the order noted.
  void NoteFileRecord(const QString& AFullFileName, const QString& ARelativePath, const QString& AFolderPart,
                      bool AIsPackedZip);
  struct TPendingRecord {
    QString FullFileName;
    QString RelativePath;
    QString FolderPart;
    bool IsPackedZip = false;
  };
  std::vector<TPendingRecord> FPendingRecords;
  // The description of a file below the archive directory (path relative to it, "/"
  // separators), found in the layout by the file's name and folder; a zip gets the
  // description of the category or model whose folder it packs (names with blanks have
  // "_" in the archive). Needs IndexLayoutPlaces.
  QString ArchiveFileDescription(const QString& ARelativePath) const;
  // The description of a packed zip's own folder (its category or model), without the notes
  // of the folders inside.
  QString PackedZipDescription(const QString& ARelativePath, const QString& AName) const;
  // A folder node with files and a description: its place in the archive ("source/tools"),
  // so that the zip packing it names it in its record.
  struct TFolderNote {
    QString Place;
    QString Description;
  };
  std::vector<TFolderNote> FFolderNotes;
  // Where every file and folder node of the layout lies in the archive, for
  // ArchiveFileDescription.
  void IndexLayoutPlaces();

  QString FBaseURL;
  bool FAppendFileDescriptions = true;
  bool FAppendMetadataFileDescriptions = false;
  QList<IArchiveNodeInterface*> FRootNodes;
  std::function<void(const QString&)> FLineSink;  // where the listing's lines go out
  QStringList* FCurrentDescriptions = nullptr;      // the block being held; none: out
  TActivity FActivity = aMove;
  double FMaxProgress = 0;
  double FProgress = 0;
  QStringList FBigFiles;
  QList<TSkippedFileInfo> FSkipped;
  QString FRootDirectory;  // "/" separators, trailing "/"
  TDescriptionWriting FWhatToWrite = dwAll;
  std::vector<TFileData> FFileDataList;
  // Descriptions of the layout's file nodes by their place in the archive, and of its
  // categories, models and folders by their folder (PathKey of the relative path).
  QHash<QString, QString> FFileDescriptions;
  QHash<QString, QString> FFolderDescriptions;
  QString FMetadataFileName;
  QStringList FCreatedFiles;  // copies and zips made by the current run
  struct TPendingCopy {
    QString Source;
    QString Destination;
    IArchiveNodeInterface* Node = nullptr;
  };
  std::vector<TPendingCopy> FPendingCopies;
  QSet<QString> FMadeFolders;                          // made by MoveFile in this run
  QHash<const IArchiveNodeInterface*, std::uint64_t> FSourceSizes;  // counted by ResetProgress
  // Set by CreateArchive: files of folders that are packed are not copied; ZipFolder packs
  // them from their sources (a copy read once and deleted would only cost time).
  bool FPackFromSources = false;
  struct TUncopiedFile {
    QString Source;
    std::uint64_t Size = 0;
  };
  std::map<QString, TUncopiedFile> FUncopied;  // by the place in the archive directory
  // Whether the file going to ADestination lands in a folder CreateArchive packs; ATopTotals
  // are the bytes going to each top-level folder.
  bool IsPackedPlace(const QString& ADestination, const QHash<QString, std::uint64_t>& ATopTotals) const;
  // The bytes of the files below AFolder that were not copied.
  std::uint64_t UncopiedBytesBelow(const QString& AFolder) const;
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

// readme.txt directly in the archive directory. The layout takes a readme of any letter case
// (README.TXT is copied under that name), so where no file has the exact name, one whose name
// differs only in case is taken; without either, the path of readme.txt.
QString ArchiveReadmeFileName(const QString& ADirectoryName);

// The text of SkippedFiles.txt: the quoted header "Skipped file" "Archive location"
// "Zip file", then one quoted line per skipped file (file, place in the zip, zip file).
QStringList SkippedFilesListing(const QList<TSkippedFileInfo>& ASkipped);
