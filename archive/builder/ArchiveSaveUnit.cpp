#include "builder/ArchiveSaveUnit.h"

#include "FaultPointUnit.h"
#include "FileNameUnit.h"
#include "MetaDataXmlUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "TextFileUnit.h"
#include "builder/ArchiveListingUnit.h"
#include "builder/DownloadEntriesUnit.h"
#include "builder/UnfinishedMarkUnit.h"
#include "layout/ArchiveNameCheckUnit.h"
#include "rules/RavelstowSettingsUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The extension of a file name without its dot, lower case (A to Z).
QString LowerExtension(const QString& AFileName) { return AsciiLower(ExtractLastExtension(AFileName).mid(1)); }

const QString FourBlanks = QStringLiteral("    ");

// The longest name of a file or folder the common file systems take, in bytes.
constexpr qsizetype MaxFileNameBytes = 255;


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

std::uint64_t FileSizeOrZero(const QString& APath) {
  const QFileInfo Info(APath);
  return Info.isFile() ? static_cast<std::uint64_t>(Info.size()) : 0;
}

QString Quoted(const QString& AText) {
  QString Inner = AText;
  Inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + Inner + QLatin1Char('"');
}

}  // namespace

QStringList SkippedFilesListing(const QList<TSkippedFileInfo>& ASkipped) {
  QStringList Lines{QStringLiteral("\"Skipped file\" \"Archive location\" \"Zip file\"")};
  for (const TSkippedFileInfo& S : ASkipped) {
    Lines.append(Quoted(NativePath(S.FullFileName)) + QLatin1Char(' ') + Quoted(S.EntryName) + QLatin1Char(' ') +
                 Quoted(NativePath(S.ZipFileName)));
  }
  return Lines;
}

std::int64_t FreeDiskSpace(const QString& ADirectory) {
  QStorageInfo Storage(ADirectory);
  Storage.refresh();
  return Storage.isValid() ? Storage.bytesAvailable() : -1;
}

QString ArchiveReadmeFileName(const QString& ADirectoryName) {
  const QString Exact = IncludeTrailingDelimiter(ADirectoryName) + Skeleton::ReadMe;
  if (QFileInfo(Exact).isFile()) {
    return Exact;
  }
  const QDir Directory(ADirectoryName);
  for (const QString& Name : Directory.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
    if (Name.compare(Skeleton::ReadMe, Qt::CaseInsensitive) == 0) {
      return Directory.filePath(Name);
    }
  }
  return Exact;
}

TArchiveSaver::TArchiveSaver() : FreeSpaceQuery(FreeDiskSpace) {}

void TArchiveSaver::SetBaseURL(const QString& AValue) {
  FBaseURL = AValue;
  if (!FBaseURL.isEmpty() && !FBaseURL.endsWith(QLatin1Char('/'))) {
    FBaseURL.append(QLatin1Char('/'));
  }
}

QString TArchiveSaver::DownloadURL(const QString& AFolderPart, const QString& AFileName) const {
  QString Root = FBaseURL.isEmpty() ? DefaultFileUrlRoot() : FBaseURL;
  if (!Root.endsWith(QLatin1Char('/'))) {
    Root.append(QLatin1Char('/'));
  }
  // Blanks, accents and reserved characters of names are escaped, so that the address is a
  // URL; the root is the user's and stays as given.
  const auto Segment = [](const QString& AName) { return QString::fromLatin1(QUrl::toPercentEncoding(AName)); };
  QString Url = Root + Segment(QFileInfo(ExcludeTrailingDelimiter(FRootDirectory)).fileName()) + QLatin1Char('/');
  for (const QString& Folder : AFolderPart.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    Url += Segment(Folder) + QLatin1Char('/');
  }
  return Url + Segment(AFileName);
}

// ---- names and paths --------------------------------------------------------------------

QString TArchiveSaver::SourceFileName(const IArchiveNodeInterface* ANode) {
  QString Name = ANode->GetName();
  // A file directly under "model" or "output" has its archive name prefixed like a model;
  // its text, the full path, is what follows the prefix.
  if (const IArchiveNodeInterface* Parent = ANode->GetParentNode()) {
    const QString ParentName = Parent->GetName();
    if (Skeleton::IsModelsFolder(ParentName)) {
      const QString Prefix = ParentName + QLatin1Char('.');
      if (Name.startsWith(Prefix) && !QDir::isAbsolutePath(Name) && QDir::isAbsolutePath(Name.mid(Prefix.size()))) {
        Name = Name.mid(Prefix.size());
      }
    }
  }
  return InternalPath(Name);
}

QString TArchiveSaver::NodeFolderPath(const IArchiveNodeInterface* ANode) {
  // The names from the parent upwards, joined once: the path is made in time linear in its
  // length, however deep the node lies.
  QStringList Names;
  for (const IArchiveNodeInterface* P = ANode->GetParentNode(); P && P->GetNodeType() != ntArchiveRoot;
       P = P->GetParentNode()) {
    QString Name = P->GetName();
    Name.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (Names.isEmpty() && Name == Skeleton::ExternalFilesModel) {
      Name = Skeleton::ExternalFiles;
    }
    Names.append(Name);
  }
  std::reverse(Names.begin(), Names.end());
  return Names.join(QLatin1Char('/'));
}

QString TArchiveSaver::FileArchivePath(const IArchiveNodeInterface* ANode) {
  const QString Folder = NodeFolderPath(ANode);
  QString Result = Folder.isEmpty() ? QString() : Folder + QLatin1Char('/');
  const QString Source = SourceFileName(ANode);
  QString ModelDirectory;
  ANode->GetModelDirectory(ModelDirectory);
  ModelDirectory = InternalPath(ModelDirectory);
  if (!ModelDirectory.isEmpty() && Source.startsWith(ModelDirectory)) {
    QString Relative = Source.mid(ModelDirectory.size());
    while (Relative.startsWith(QLatin1Char('/'))) {
      Relative.remove(0, 1);
    }
    Result += Relative;
  } else {
    Result += QFileInfo(Source).fileName();
  }
  if (Result.endsWith(QLatin1String(".archive"))) {
    Result.chop(8);
  }
  return Result;
}

// ---- the walk ---------------------------------------------------------------------------

void TArchiveSaver::CountProgress(IArchiveNodeInterface* ANode) {
  if (!ANode) {
    return;
  }
  if (FActivity == aMove) {
    if (ANode->GetNodeType() == ntFile) {
      const std::uint64_t Size = FileSizeOrZero(SourceFileName(ANode));
      FSourceSizes.insert(ANode, Size);
      FMaxProgress += static_cast<double>(Size);
    }
  } else {
    FMaxProgress += 1;
  }
  for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
    CountProgress(ANode->GetChild(I));
  }
}

void TArchiveSaver::ResetProgress() {
  FMaxProgress = 0;
  FSourceSizes.clear();
  for (IArchiveNodeInterface* Root : FRootNodes) {
    CountProgress(Root);
  }
  if (OnProgress) {
    FProgress = 0;
  }
}

void TArchiveSaver::ProgressStep(IArchiveNodeInterface*) {
  if (ZipOptions.ShouldCancel && ZipOptions.ShouldCancel()) {
    throw EZipCancelled();
  }
  if (!OnProgress || FMaxProgress == 0 || FActivity == aMove) {
    return;  // the copies report their progress (CopyPendingFiles)
  }
  FProgress += 1;
  OnProgress(this, FProgress / FMaxProgress);
}

void TArchiveSaver::ProcessNode(IArchiveNodeInterface* ANode, const QString& AIndentation) {
  if (!ANode) {
    return;
  }
  const TNodeType Kind = ANode->GetNodeType();
  if (Kind == ntSkip) {
    return;
  }
  if (Kind == ntFile) {
    if (FActivity == aMove) {
      MoveFile(ANode);
    } else if (FActivity == aSaveDescriptions) {
      WriteFileLines(ANode, AIndentation);
    }
  } else {
    // The lines of a block (a compressed category's or a model's) go out after the node's
    // children: a block further down goes out before this one. Without one below, nothing
    // goes out meanwhile and the block is written as it is made; else it is held.
    QStringList Block;
    const bool HasBlock = StartsBlock(ANode);
    const bool HoldBlock = HasBlock && HasBlockBelow(ANode);
    if (HasBlock) {
      FCurrentDescriptions = HoldBlock ? &Block : nullptr;
      if (FWhatToWrite == dwAll || Kind == ntModel) {
        WriteHeading(ANode, AIndentation);
      }
    } else if ((Kind == ntFolder || Kind == ntCategoryUncompressed) && FActivity == aSaveDescriptions &&
               FWhatToWrite == dwAll && HoldsFile(ANode)) {
      // A folder with files has its heading and description where it lies, in the block
      // of the model or category holding it; so has the unpacked webrelease folder, whose
      // files would otherwise run on below the last block's.
      WriteHeading(ANode, AIndentation);
    }
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      ProcessNode(ANode->GetChild(I), AIndentation + FourBlanks);
    }
    if (HasBlock) {
      FCurrentDescriptions = nullptr;
      AddLines(Block);  // empty unless held
    }
  }
  ProgressStep(ANode);
}

QString TArchiveSaver::NodePlaceText(const IArchiveNodeInterface* ANode) {
  const QString Folder = NodeFolderPath(ANode);
  return Folder.isEmpty() ? QStringLiteral("at the top of the archive")
                          : QStringLiteral("under %1").arg(ShownPath(Folder + QLatin1Char('/')));
}

QString TArchiveSaver::MissingSourceMessage(const IArchiveNodeInterface* ANode) {
  const QString Source = SourceFileName(ANode);
  if (QFileInfo(Source).isFile()) {
    return QString();
  }
  const QString Place = NodePlaceText(ANode);
#ifdef Q_OS_UNIX
  // A file in a folder the user may not enter is there, but cannot be reached.
  struct stat Status;
  if (::stat(QFile::encodeName(Source).constData(), &Status) != 0 && errno == EACCES) {
    return QStringLiteral("The file %1 %2 cannot be reached: %3")
        .arg(ShownPath(Source), Place, QString::fromLocal8Bit(std::strerror(EACCES)));
  }
#endif
  return QStringLiteral("The file %1 %2 does not exist").arg(ShownPath(Source), Place);
}

void TArchiveSaver::CheckSourceExists(IArchiveNodeInterface* ANode, const QString& ASource) const {
  if (!QFileInfo(ASource).isFile()) {
    throw EArchiveError(MissingSourceMessage(ANode));
  }
}

QString TArchiveSaver::UnsafePlaceMessage(const QString& ASource, const QString& ARelative) {
  // Names become folders: refuse any that would lead out of the archive directory, and any
  // that the file system cannot hold.
  for (const QString& Part : ARelative.split(QLatin1Char('/'))) {
    if (!IsSafeArchiveName(Part)) {
      return QStringLiteral("Cannot move %1 to the archive because its place %2 holds the name \"%3\"; %4")
          .arg(ShownPath(ASource), ShownPath(ARelative), ShownName(Part), UnsafeArchiveNameReason());
    }
    if (QFile::encodeName(Part).size() > MaxFileNameBytes) {
      return QStringLiteral("Cannot move %1 to the archive because its place %2 holds a name of %3 bytes, longer "
                            "than the %4 a file system takes: \"%5\"")
          .arg(ShownPath(ASource), ShownPath(ARelative))
          .arg(QFile::encodeName(Part).size())
          .arg(MaxFileNameBytes)
          .arg(ShownName(Part));
    }
  }
  return QString();
}

QString TArchiveSaver::CheckedArchivePath(IArchiveNodeInterface* ANode) const {
  const QString Source = SourceFileName(ANode);
  CheckSourceExists(ANode, Source);
  const QString Relative = FileArchivePath(ANode);
  const QString Unsafe = UnsafePlaceMessage(Source, Relative);
  if (!Unsafe.isEmpty()) {
    throw EArchiveException(Unsafe);
  }
  return Relative;
}

void TArchiveSaver::CollectMoveProblems(IArchiveNodeInterface* ANode, const QString& ARoot, QSet<QString>& APlaces,
                                        QList<TMoveProblem>& AProblems) const {
  if (!ANode || ANode->GetNodeType() == ntSkip) {
    return;
  }
  if (ANode->GetNodeType() != ntFile) {
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      CollectMoveProblems(ANode->GetChild(I), ARoot, APlaces, AProblems);
    }
    return;
  }
  const QString Source = SourceFileName(ANode);
  const QFileInfo Info(Source);
  if (!Info.isFile()) {
    AProblems.append({true, MissingSourceMessage(ANode), ANode});
    return;
  }
  if (!Info.isReadable()) {
    // Opened only then, for the system's reason (and in case the quick test was wrong).
    QFile File(Source);
    if (!File.open(QIODevice::ReadOnly)) {
      AProblems.append(
          {false, QStringLiteral("The file %1 cannot be read: %2").arg(ShownPath(Source), File.errorString()), ANode});
    }
  }
  const QString Relative = FileArchivePath(ANode);
  const QString Unsafe = UnsafePlaceMessage(Source, Relative);
  if (!Unsafe.isEmpty()) {
    AProblems.append({false, Unsafe, ANode});
    return;
  }
  if (APlaces.contains(PathKey(Relative))) {
    AProblems.append({false, PlaceTakenMessage(Source, ARoot + Relative), ANode});
    return;
  }
  APlaces.insert(PathKey(Relative));
}

QList<TMoveProblem> TArchiveSaver::MoveProblems(const QString& ADirectoryName) const {
  const QString Root =
      ADirectoryName.isEmpty() ? QString() : IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  QSet<QString> Places;
  QList<TMoveProblem> Problems;
  for (IArchiveNodeInterface* Node : FRootNodes) {
    CollectMoveProblems(Node, Root, Places, Problems);
  }
  return Problems;
}

void TArchiveSaver::MoveFile(IArchiveNodeInterface* ANode) {
  // MoveProblems has checked every place before the walk.
  QString Destination = FRootDirectory + FileArchivePath(ANode);
  Destination.squeeze();  // kept until the packing: without the room the joining left
  const QString Folder = QFileInfo(Destination).absolutePath();
  if (!FMadeFolders.contains(Folder)) {
    QString FolderError;
    if (!MakeFolder(Folder, FolderError)) {
      throw EArchiveException(FolderError);
    }
    FMadeFolders.insert(Folder);
  }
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
  FPendingCopies.push_back({SourceFileName(ANode), Destination, ANode});
}

bool TArchiveSaver::IsPackedPlace(const QString& ADestination, const QHash<QString, std::uint64_t>& ATopTotals) const {
  const QStringList Parts = ADestination.mid(FRootDirectory.size()).split(QLatin1Char('/'));
  if (Parts.size() < 2 || Parts[0] == Skeleton::WebRelease) {
    return false;
  }
  if (Skeleton::IsModelsFolder(Parts[0])) {
    // Above the packing limit only the models' folders are packed (see CreateArchive).
    return ATopTotals.value(Parts[0]) <= PackingLimit || Parts.size() > 2;
  }
  return true;
}

std::uint64_t TArchiveSaver::UncopiedBytesBelow(const QString& AFolder) const {
  const QString Prefix = IncludeTrailingDelimiter(AFolder);
  std::uint64_t Total = 0;
  for (auto It = FUncopied.lower_bound(Prefix); It != FUncopied.end() && It->first.startsWith(Prefix); ++It) {
    Total += It->second.Size;
  }
  return Total;
}

void TArchiveSaver::CopyPendingFiles() {
  std::vector<TPendingCopy> Copies;
  Copies.swap(FPendingCopies);
  FMadeFolders.clear();
  FUncopied.clear();
  if (FPackFromSources) {
    QHash<QString, std::uint64_t> TopTotals;
    for (const TPendingCopy& C : Copies) {
      TopTotals[C.Destination.mid(FRootDirectory.size()).section(QLatin1Char('/'), 0, 0)] += FSourceSizes.value(C.Node);
    }
    std::vector<TPendingCopy> Kept;
    for (TPendingCopy& C : Copies) {
      if (IsPackedPlace(C.Destination, TopTotals)) {
        FUncopied[C.Destination] = {C.Source, FSourceSizes.value(C.Node)};
      } else {
        Kept.push_back(std::move(C));
      }
    }
    Copies.swap(Kept);
  }
  double CopyTotal = 0;
  for (const TPendingCopy& C : Copies) {
    CopyTotal += static_cast<double>(FSourceSizes.value(C.Node));
  }
  const size_t Count = Copies.size();
  // 0 waiting, 1 copied, 2 failed; written by the copying thread, read after the joins.
  std::vector<char> State(Count, 0);
  std::vector<QString> Errors(Count);
  std::atomic<size_t> Next{0};
  std::atomic<bool> Stop{false};
  std::atomic<std::uint64_t> Copied{0};
  std::atomic<size_t> Finished{0};
  // The threads copy into different folders at a time where they can (the file system
  // makes the entries of one folder one at a time): runs of files of one folder are taken
  // in turn from each folder.
  std::vector<size_t> Order;
  {
    constexpr size_t Run = 16;
    QHash<QString, size_t> FolderIndex;
    std::vector<std::vector<size_t>> ByFolder;
    for (size_t I = 0; I < Count; ++I) {
      const QString Folder = QFileInfo(Copies[I].Destination).path();
      const auto Found = FolderIndex.constFind(Folder);
      size_t F = 0;
      if (Found == FolderIndex.constEnd()) {
        F = ByFolder.size();
        FolderIndex.insert(Folder, F);
        ByFolder.emplace_back();
      } else {
        F = Found.value();
      }
      ByFolder[F].push_back(I);
    }
    Order.reserve(Count);
    for (size_t Start = 0; Order.size() < Count; Start += Run) {
      for (const std::vector<size_t>& Files : ByFolder) {
        for (size_t K = Start; K < std::min(Files.size(), Start + Run); ++K) {
          Order.push_back(Files[K]);
        }
      }
    }
  }
  // Copies the next file; false when there is none left (or the copying stopped).
  auto CopyNext = [&] {
    const size_t Taken = Stop.load() ? Count : Next.fetch_add(1);
    if (Taken >= Count) {
      return false;
    }
    const size_t I = Order[Taken];
    QString Error;
    try {
      State[I] = CopyFileKeepingTime(Copies[I].Source, Copies[I].Destination, Error) ? 1 : 2;
    } catch (const std::exception& E) {  // memory ran out: a failed copy like any other
      State[I] = 2;
      Error = QString::fromLocal8Bit(E.what());
    }
    if (State[I] == 2) {
      Errors[I] = Error;
      Stop = true;
    }
    Copied += FSourceSizes.value(Copies[I].Node);
    ++Finished;
    return true;
  };
  auto Work = [&] {
    while (CopyNext()) {
    }
  };
  // The kernel does most of the work of a copy; a few threads keep it busy.
  const int Wanted = std::clamp(QThread::idealThreadCount(), 1, 8);
  std::vector<std::thread> Workers;
  Workers.reserve(static_cast<size_t>(Wanted));
  for (int I = 0; I < Wanted && static_cast<size_t>(I) < Count; ++I) {
    try {
      Workers.emplace_back(Work);
    } catch (...) {
      break;  // a thread limit: fewer threads copy, or this one alone
    }
  }
  bool Cancelled = false;
  auto Poll = [&] {
    if (!Cancelled && ZipOptions.ShouldCancel && ZipOptions.ShouldCancel()) {
      Cancelled = true;
      Stop = true;
    }
    if (OnProgress && CopyTotal > 0) {
      OnProgress(this, static_cast<double>(Copied.load()) / CopyTotal);
    }
  };
  if (Workers.empty()) {
    while (CopyNext()) {
      Poll();
    }
  } else {
    // Every file taken is finished before the workers end; wait for that or for a stop.
    while (Finished.load() < Count && !Stop.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Poll();
    }
    for (std::thread& W : Workers) {
      W.join();
    }
  }
  Poll();
  FSourceSizes.clear();
  for (size_t I = 0; I < Count; ++I) {
    if (State[I] == 1) {
      FCreatedFiles.append(Copies[I].Destination);
    }
  }
  if (Cancelled) {
    throw EZipCancelled();
  }
  for (size_t I = 0; I < Count; ++I) {
    if (State[I] == 2) {
      if (!QFileInfo(Copies[I].Source).isFile()) {
        throw EArchiveError(MissingSourceMessage(Copies[I].Node));
      }
      throw EArchiveException(QStringLiteral("Cannot copy %1 to %2: %3")
                                  .arg(ShownPath(Copies[I].Source), ShownPath(Copies[I].Destination), Errors[I]));
    }
  }
}

void TArchiveSaver::WriteFileLines(IArchiveNodeInterface* ANode, const QString& AIndentation) {
  CheckSourceExists(ANode, SourceFileName(ANode));
  if (FWhatToWrite != dwAll) {
    return;
  }
  AddLines(WrapLines(AIndentation, FileArchivePath(ANode).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char(':')));
  AddLines(WrapLines(AIndentation + FourBlanks, ANode->GetDescription()));
  AddLine(QString());
}

void TArchiveSaver::WriteHeading(IArchiveNodeInterface* ANode, const QString& AIndentation) {
  AddLine(QString());
  if (FWhatToWrite == dwModel) {
    AddLine(AIndentation + ANode->GetName());
    AddLine(AIndentation + FourBlanks + QStringLiteral("-----------"));
  } else {
    const QString Folder = NodeFolderPath(ANode);
    const QString FolderText = Folder.isEmpty() ? QStringLiteral("\\")
                                                : QString(Folder).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                                                      QLatin1Char('\\');
    // The folder's own name as NodeFolderPath writes it for what lies below (blanks as "_"),
    // so that the heading names the folder the archive really has.
    AddLine(AIndentation + FolderText + ANode->GetName().replace(QLatin1Char(' '), QLatin1Char('_')) +
            QLatin1Char('\\'));
    AddLine(AIndentation + FourBlanks + QStringLiteral("Description:"));
    AddLine(AIndentation + FourBlanks + QStringLiteral("-----------"));
  }
  AddLines(WrapLines(AIndentation + FourBlanks, ANode->GetDescription()));
  if (FWhatToWrite == dwAll) {
    const IArchiveNodeInterface* First = ANode->GetChild(0);
    if (First && First->GetNodeType() == ntFile) {
      AddLine(QString());
      AddLine(AIndentation + FourBlanks + QStringLiteral("Files:"));
      AddLine(AIndentation + FourBlanks + QStringLiteral("-----"));
    }
  }
}

bool TArchiveSaver::HoldsFile(const IArchiveNodeInterface* ANode) {
  for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
    const IArchiveNodeInterface* Child = ANode->GetChild(I);
    if (Child && (Child->GetNodeType() == ntFile || (Child->GetNodeType() != ntSkip && HoldsFile(Child)))) {
      return true;
    }
  }
  return false;
}

bool TArchiveSaver::StartsBlock(const IArchiveNodeInterface* ANode) const {
  const TNodeType Kind = ANode->GetNodeType();
  return FActivity == aSaveDescriptions && (Kind == ntCategoryCompressed || Kind == ntModel) &&
         ANode->GetChildCount() > 0;
}

bool TArchiveSaver::HasBlockBelow(const IArchiveNodeInterface* ANode) const {
  for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
    const IArchiveNodeInterface* Child = ANode->GetChild(I);
    if (Child && Child->GetNodeType() != ntFile && (StartsBlock(Child) || HasBlockBelow(Child))) {
      return true;
    }
  }
  return false;
}

void TArchiveSaver::AddLine(const QString& ALine) {
  if (FCurrentDescriptions) {
    FCurrentDescriptions->append(ALine);
  } else {
    FLineSink(ALine);
  }
}

void TArchiveSaver::AddLines(const QStringList& ALines) {
  for (const QString& Line : ALines) {
    AddLine(Line);
  }
}

// ---- listings ---------------------------------------------------------------------------

QStringList TArchiveSaver::WrapLines(const QString& APrefix, const QString& AText, int AWidth) {
  QStringList Result;
  const qsizetype PrefixLength = APrefix.size();
  for (const QString& Line : SplitTextLines(AText)) {
    // Positions counted from 1: every blank, then the one just after the end.
    std::vector<qsizetype> Positions;
    for (qsizetype I = 0; I < Line.size(); ++I) {
      if (Line[I] == QLatin1Char(' ')) {
        Positions.push_back(I + 1);
      }
    }
    Positions.push_back(Line.size() + 1);
    qsizetype Start = 1;
    for (size_t K = 1; K < Positions.size(); ++K) {
      if (PrefixLength + (Positions[K] - Start) > AWidth) {
        Result.append(APrefix + Line.mid(Start - 1, Positions[K - 1] - Start));
        Start = Positions[K - 1] + 1;
      }
    }
    Result.append(APrefix + Line.mid(Start - 1));
  }
  return Result;
}

void TArchiveSaver::EmitDescriptions(TDescriptionWriting AWhatToWrite,
                                     const std::function<void(const QString&)>& ASink) {
  FActivity = aSaveDescriptions;
  FWhatToWrite = AWhatToWrite;
  if (OnProgress) {
    ResetProgress();
  }
  struct TSinkReset {
    TArchiveSaver* Saver;
    ~TSinkReset() {
      Saver->FLineSink = nullptr;
      Saver->FCurrentDescriptions = nullptr;
    }
  } SinkReset{this};
  FLineSink = ASink;
  FCurrentDescriptions = nullptr;
  AddLine(FourBlanks + QStringLiteral("Files:"));
  AddLine(FourBlanks + QStringLiteral("-----"));
  for (IArchiveNodeInterface* Root : FRootNodes) {
    ProcessNode(Root, FourBlanks);
  }
}

QStringList TArchiveSaver::BuildDescriptions(TDescriptionWriting AWhatToWrite) {
  QStringList Lines;
  EmitDescriptions(AWhatToWrite, [&](const QString& ALine) { Lines.append(ALine); });
  return Lines;
}

namespace {

// Lines written one by one into a text file in one encoding; a failure is kept (and the
// rest not written) until Commit reports it; a line the encoding cannot hold is noted.
class TListingOutput {
 public:
  TListingOutput(const QString& AFileName, TTextEncoding AEncoding) : FEncoding(AEncoding), FWriter(AFileName, AEncoding) {
    FFailed = !FWriter.Open(FError);
  }
  void Line(const QString& ALine) {
    if (FFailed || FUnencodable) {
      return;
    }
    if (!CanEncode(ALine, FEncoding)) {
      FUnencodable = true;
      return;
    }
    FFailed = !FWriter.WriteLine(ALine, FError);
  }
  bool Unencodable() const { return FUnencodable; }
  // Throws the first failure.
  void Commit() {
    if (FFailed || !FWriter.Commit(FError)) {
      throw EArchiveException(FError);
    }
  }

 private:
  TTextEncoding FEncoding;
  TTextFileWriter FWriter;
  QString FError;
  bool FFailed = false;
  bool FUnencodable = false;
};

}  // namespace

void TArchiveSaver::WriteFileDescriptions(const QString& ATextFileName, TDescriptionWriting AWhatToWrite) {
  // Written as it is made: the listing has a line for every file.
  TListingOutput Output(ATextFileName, SystemAnsiEncoding());
  EmitDescriptions(AWhatToWrite, [&](const QString& ALine) { Output.Line(ALine); });
  Output.Commit();
}

void TArchiveSaver::AppendFileDescriptionsToReadmeFileInArchive(const QString& ADirectoryName) {
  const QString Readme = ArchiveReadmeFileName(ADirectoryName);
  if (!QFileInfo(Readme).isFile()) {
    return;
  }
  WriteReadmeWithListings(Readme, Readme);
}

void TArchiveSaver::WriteReadmeWithListings(const QString& ASourceReadme, const QString& ATarget) {
  const QString& Readme = ATarget;
  TTextFile File;
  QString Error;
  if (!ReadTextFile(ASourceReadme, File, Error)) {
    throw EArchiveException(Error);
  }
  // The readme's lines, then the listings, written as they are made (a line for every file
  // is never held). Text the readme's encoding cannot hold makes the whole file UTF-8 with a
  // byte-order mark: the writing begins again in that encoding.
  TTextEncoding Encoding = File.Encoding;
  for (;;) {
    TListingOutput Output(Readme, Encoding);
    for (const QString& Line : File.Lines) {
      Output.Line(Line);
    }
    const auto Sink = [&](const QString& ALine) { Output.Line(ALine); };
    EmitDescriptions(dwModel, Sink);
    EmitDescriptions(dwAll, Sink);
    if (Output.Unencodable() && Encoding != teUtf8Bom) {
      Encoding = teUtf8Bom;
      continue;  // the output not committed leaves the readme as it was
    }
    Output.Commit();
    return;
  }
}

QString TArchiveSaver::LayoutMetadataFileName() const {
  for (const IArchiveNodeInterface* Root : FRootNodes) {
    if (!Root || Root->GetName() != Skeleton::WebRelease) {
      continue;
    }
    for (std::int32_t I = 0; I < Root->GetChildCount(); ++I) {
      const IArchiveNodeInterface* Child = Root->GetChild(I);
      if (Child && Child->GetNodeType() == ntFile) {
        const QString Source = SourceFileName(Child);
        if (UpperExtension(QFileInfo(Source).fileName()) == QLatin1String("XML")) {
          return Source;
        }
      }
    }
    break;
  }
  return QString();
}

QString TArchiveSaver::ChooseMetadataFile(const QStringList& ACandidates, const QString& APreferredName) const {
  QStringList Preferred;
  if (!APreferredName.isEmpty()) {
    Preferred.append(APreferredName);
  }
  const QString LayoutRecord = LayoutMetadataFileName();
  if (!LayoutRecord.isEmpty()) {
    Preferred.append(QFileInfo(LayoutRecord).fileName());
  }
  // Several XML files (another record, a style file) must not take the download entries
  // meant for the metadata file.
  for (const QString& Name : Preferred) {
    for (const QString& Candidate : ACandidates) {
      if (SamePath(QFileInfo(Candidate).fileName(), Name)) {
        return Candidate;
      }
    }
  }
  return ACandidates.isEmpty() ? QString() : ACandidates.last();
}

QString TArchiveSaver::FindDescription(const QString& AParentName, const QString& AName) const {
  for (const IArchiveNodeInterface* Root : FRootNodes) {
    if (!Root || Root->GetName() != AParentName) {
      continue;
    }
    if (Root->GetName() == AName) {
      return Root->GetDescription();
    }
    for (std::int32_t I = 0; I < Root->GetChildCount(); ++I) {
      const IArchiveNodeInterface* Child = Root->GetChild(I);
      if (!Child) {
        continue;
      }
      const QString ChildName = Child->GetNodeType() == ntFile ? QFileInfo(SourceFileName(Child)).fileName()
                                                                : Child->GetName();
      if (ChildName == AName) {
        return Child->GetDescription();
      }
    }
  }
  return QString();
}

// ---- creating the archive ---------------------------------------------------------------

QString TArchiveSaver::ArchiveDirectoryProblem(const QString& ADirectoryName) {
  if (ADirectoryName.isEmpty() || !QFileInfo(ADirectoryName).isDir()) {
    return QStringLiteral("The archive directory does not exist");
  }
  const QString Unfinished = UnfinishedArchiveProblem(ADirectoryName);
  if (!Unfinished.isEmpty()) {
    return Unfinished;
  }
  // Anything at all, an empty sub-folder too: the archive would hold it, and undoing a failed
  // run removes the folders it finds empty.
  if (!QDir(ADirectoryName).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
    return QStringLiteral("The archive directory must be empty");
  }
  return QString();
}

void TArchiveSaver::MoveFilesToArchive(const QString& ADirectoryName) {
  FActivity = aMove;
  FRootDirectory = IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  if (const QString Problem = ArchiveDirectoryProblem(FRootDirectory); !Problem.isEmpty()) {
    throw EArchiveException(Problem);
  }
  // A missing or unreadable file, a bad name or two files for one place stop the move before
  // the first copy, so the archive directory stays empty and the move can be run again.
  FCreatedFiles.clear();
  FUndoArmed = true;
  const TOnFailure Undo{[this] { UndoCreatedFiles(); }};
  const QList<TMoveProblem> Problems = MoveProblems(FRootDirectory);
  if (!Problems.isEmpty()) {
    if (Problems.first().MissingSource) {
      throw EArchiveError(Problems.first().Message);
    }
    throw EArchiveException(Problems.first().Message);
  }
  ResetProgress();
  double Required = FMaxProgress;
  if (FPackFromSources) {
    // The zips stay next to the copies: each packed file adds its headers (name twice, the
    // time field) and deflate at worst grows data by a little.
    for (auto It = FSourceSizes.cbegin(); It != FSourceSizes.cend(); ++It) {
      Required += static_cast<double>(It.value() / 1000 + 2 * FileArchivePath(It.key()).toUtf8().size() + 128);
    }
  }
  const std::int64_t Free = FreeSpaceQuery ? FreeSpaceQuery(FRootDirectory) : -1;
  if (Free >= 0 && static_cast<double>(Free) < Required) {
    throw EArchiveException(QStringLiteral("Not enough free disk space. Required disk space = %1 bytes")
                                .arg(static_cast<qint64>(Required)));
  }
  FPendingCopies.clear();
  FMadeFolders.clear();
  FHeldReadme = {};
  FHeldRecord = {};
  FRecordPlace.clear();
  if (FPackFromSources && FAppendMetadataFileDescriptions) {
    const QString Record = LayoutMetadataFileName();
    if (!Record.isEmpty()) {
      FRecordPlace = Skeleton::WebRelease + QLatin1Char('/') + QFileInfo(Record).fileName();
    }
  }
  // From here until the last rename the directory is marked as holding an unfinished archive.
  FaultPoint(CommandName() + QStringLiteral(": mark"));
  QString MarkError;
  if (!MarkUnfinished(FRootDirectory, CommandName(), MarkError)) {
    throw EArchiveException(MarkError);
  }
  FMarked = true;
  for (IArchiveNodeInterface* Root : FRootNodes) {
    ProcessNode(Root, FourBlanks);
  }
  FaultPoint(CommandName() + QStringLiteral(": copies"));
  CopyPendingFiles();
  if (!FPackFromSources) {
    WriteHeldReadme();
    FaultPoint(QStringLiteral("move: finish"));
    ClearMark();
  }
}

QString TArchiveSaver::FolderPartOf(const QString& AFullFileName) const {
  const QString Folder = IncludeTrailingDelimiter(QFileInfo(AFullFileName).absolutePath());
  return Folder.size() > FRootDirectory.size() ? Folder.mid(FRootDirectory.size()) : QString();
}

void TArchiveSaver::IndexLayoutPlaces() {
  FFileDescriptions.clear();
  FFolderDescriptions.clear();
  FFolderNotes.clear();
  const std::function<void(const IArchiveNodeInterface*)> Visit = [&](const IArchiveNodeInterface* ANode) {
    if (!ANode || ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      QString Key = PathKey(FileArchivePath(ANode));
      Key.squeeze();  // one for every file, kept through the packing
      FFileDescriptions.insert(Key, ANode->GetDescription());
      return;
    }
    if (ANode->GetNodeType() != ntArchiveRoot) {
      // The folder the node's children go into, as NodeFolderPath writes it for them.
      QString Name = ANode->GetName().replace(QLatin1Char(' '), QLatin1Char('_'));
      if (Name == Skeleton::ExternalFilesModel) {
        Name = Skeleton::ExternalFiles;
      }
      const QString Parent = NodeFolderPath(ANode);
      const QString Place = Parent.isEmpty() ? Name : Parent + QLatin1Char('/') + Name;
      FFolderDescriptions.insert(PathKey(Place), ANode->GetDescription());
      if (ANode->GetNodeType() == ntFolder && !ANode->GetDescription().trimmed().isEmpty() && HoldsFile(ANode)) {
        FFolderNotes.push_back({Place, ANode->GetDescription().trimmed()});
      }
    }
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      Visit(ANode->GetChild(I));
    }
  };
  for (const IArchiveNodeInterface* Root : FRootNodes) {
    Visit(Root);
  }
}

QString TArchiveSaver::ArchiveFileDescription(const QString& ARelativePath) const {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  const QString Name = Parts.last();
  if (UpperExtension(Name) == QLatin1String("ZIP")) {
    // The zip's own description, then that of each described folder it packs.
    const QString Packed = WithoutLastExtension(ARelativePath) + QLatin1Char('/');
    QStringList Notes;
    for (const TFolderNote& Note : FFolderNotes) {
      if (PathKey(Note.Place).startsWith(PathKey(Packed))) {
        Notes.append(QStringLiteral("Folder %1: %2").arg(Note.Place.mid(Packed.size()), Note.Description));
      }
    }
    const QString Own = PackedZipDescription(ARelativePath, Name);
    if (Notes.isEmpty()) {
      return Own;
    }
    if (!Own.trimmed().isEmpty()) {
      Notes.prepend(Own.trimmed());
    }
    return Notes.join(QStringLiteral("\n\n"));
  }
  if (Parts.size() > 1 && Parts[Parts.size() - 2] == Skeleton::WebRelease) {
    const QString Description = FindDescription(Skeleton::WebRelease, Name);
    return Description.isEmpty() ? FFileDescriptions.value(PathKey(ARelativePath)) : Description;
  }
  if (Parts.size() == 2) {
    // A file left unpacked in a top-level folder (one lying directly in "model" above the
    // packing limit, or one the zip writer did not store) has its description under that
    // folder's node.
    const QString Description = FindDescription(Parts.first(), Name);
    if (!Description.isEmpty()) {
      return Description;
    }
  }
  const QString Description = FindDescription(Name, Name);
  if (!Description.isEmpty()) {
    return Description;
  }
  // Any other file that lies where the layout puts it (a file left unpacked deeper down, in
  // a category whose name has a blank) has its file node's description.
  return FFileDescriptions.value(PathKey(ARelativePath));
}

QString TArchiveSaver::PackedZipDescription(const QString& ARelativePath, const QString& AName) const {
  // The zip of a folder has the description of the category or model whose folder it
  // packs: bin.zip that of "bin", extra_data.zip that of category "extra data",
  // model/model.Regional.zip that of model Regional.
  const auto Folder = FFolderDescriptions.constFind(PathKey(WithoutLastExtension(ARelativePath)));
  if (Folder != FFolderDescriptions.constEnd() && !Folder->isEmpty()) {
    return *Folder;
  }
  // model.Regional.zip gets the description of model Regional under "model".
  const QString Base = WithoutLastExtension(AName);
  const QString Description = FindDescription(WithoutLastExtension(WithoutLastExtension(Base)), Base);
  if (!Description.isEmpty()) {
    return Description;
  }
  return FFileDescriptions.value(PathKey(ARelativePath));
}

namespace {

// Files of the nonpublic folder (and its zip) are kept with the archive but not published:
// they get no download entry.
bool IsNonPublicPlace(const QString& ARelativePath) {
  return ARelativePath == Skeleton::NonPublic + QStringLiteral(".zip") || ARelativePath == Skeleton::NonPublic ||
         ARelativePath.startsWith(Skeleton::NonPublic + QLatin1Char('/'));
}

}  // namespace

void TArchiveSaver::AddFileRecord(const QString& AFullFileName, const QString& ADescription,
                                  const QString& AFolderPart, bool AIsPackedZip) {
  if (IsNonPublicPlace(AFolderPart + QFileInfo(AFullFileName).fileName())) {
    return;
  }
  TFileData Data;
  Data.FullFileName = AFullFileName;
  Data.FileName = QFileInfo(AFullFileName).fileName();
  Data.FileSize = static_cast<double>(FileSizeOrZero(AFullFileName)) / 1024.0 / 1024.0;
  Data.FileType = AIsPackedZip ? QStringLiteral("ZIP File")
                               : UpperExtension(Data.FileName) + QStringLiteral(" File");
  Data.Description = ADescription;
  Data.URL = DownloadURL(AFolderPart, Data.FileName);
  FFileDataList.push_back(Data);
}

void TArchiveSaver::NoteFileRecord(const QString& AFullFileName, const QString& ARelativePath,
                                   const QString& AFolderPart, bool AIsPackedZip) {
  FPendingRecords.push_back({AFullFileName, ARelativePath, AFolderPart, AIsPackedZip});
}

void TArchiveSaver::ZipFolder(const QString& AFolder) {
  const QString Folder = ExcludeTrailingDelimiter(AFolder);
  const QString ZipFile = Folder + QStringLiteral(".zip");
  if (BeforeZipFolder) {
    BeforeZipFolder(Folder);
  }
  FaultPoint(QStringLiteral("create: zip ") + Folder.mid(FRootDirectory.size()));
  // The files in the folder, and those packed from their sources (not copied).
  QList<TZipFileItem> Items = ListFolderItems(Folder);
  // The entry names of those packed from their sources; their place is Prefix + the name.
  // Each is taken out of FUncopied as it is listed, so that its place is not held beside.
  QSet<QString> Uncopied;
  const QString Prefix = Folder + QLatin1Char('/');
  for (auto It = FUncopied.lower_bound(Prefix); It != FUncopied.end() && It->first.startsWith(Prefix);) {
    const auto Next = std::next(It);
    auto Taken = FUncopied.extract(It);
    const QString EntryName = Taken.key().mid(Prefix.size());
    Items.append({std::move(Taken.mapped().Source), EntryName});
    Uncopied.insert(EntryName);
    It = Next;
  }
  std::sort(Items.begin(), Items.end(),
            [](const TZipFileItem& A, const TZipFileItem& B) { return A.EntryName < B.EntryName; });
  QSet<QString> Stored;
  QHash<QString, QString> Reasons;
  try {
    const TZipWriteResult Result = WriteZipFile(ZipFile, Items, ZipOptions);
    if (Result.ZipWritten) {
      FCreatedFiles.append(ZipFile);
      for (const QString& Entry : Result.StoredEntries) {
        Stored.insert(Entry);
      }
    }
    for (const TZipSkippedFile& S : Result.Skipped) {
      Reasons.insert(S.EntryName, S.Reason);
    }
  } catch (const EZipCancelled&) {
    throw;
  } catch (const EZipError& E) {
    throw EArchiveException(E.Message());
  }
  for (const TZipFileItem& Item : Items) {
    const bool IsUncopied = Uncopied.contains(Item.EntryName);
    if (Stored.contains(Item.EntryName)) {
      if (!IsUncopied && !QFile::remove(Item.SourcePath)) {
        throw EArchiveException(QStringLiteral("Cannot delete %1 after packing it").arg(ShownPath(Item.SourcePath)));
      }
      continue;
    }
    // Left out of the zip: the file stays unpacked in its place and is listed.
    QString Path = Item.SourcePath;
    if (IsUncopied) {
      Path = Prefix + Item.EntryName;
      QString Error;
      if (!CopyFileKeepingTime(Item.SourcePath, Path, Error)) {
        throw EArchiveException(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(ShownPath(Item.SourcePath), ShownPath(Path), Error));
      }
      FCreatedFiles.append(Path);
    }
    FBigFiles.append(ShownPath(Path));
    FSkipped.append({Path, Item.EntryName, ZipFile, Reasons.value(Item.EntryName)});
  }
  if (QFileInfo::exists(ZipFile)) {
    NoteFileRecord(ZipFile, FolderPartOf(ZipFile) + QFileInfo(ZipFile).fileName(), FolderPartOf(ZipFile), true);
  }
  QDirIterator Remaining(Folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
  if (!Remaining.hasNext()) {
    QDir(Folder).removeRecursively();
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
    WriteReadmeWithListings(FHeldReadme.Source, FHeldReadme.Destination);
  } else {
    QString Error;
    if (!CopyFileKeepingTime(FHeldReadme.Source, FHeldReadme.Destination, Error)) {
      throw EArchiveException(QStringLiteral("Cannot copy %1 to %2: %3")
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
    throw EArchiveException(Error);
  }
  FMarked = false;
}

void TArchiveSaver::CreateArchive(const QString& ADirectoryName) {
  FBigFiles.clear();
  FSkipped.clear();
  FFileDataList.clear();
  FPendingRecords.clear();
  FMetadataFileName.clear();
  FUndoArmed = false;  // armed by MoveFilesToArchive once the directory was found empty
  const TOnFailure Undo{[this] { UndoCreatedFiles(); }};
  if (FAppendMetadataFileDescriptions) {
    // What would stop the download entries at the end stops the run before the first copy.
    const QString Record = LayoutMetadataFileName();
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
      Saver->FUncopied.clear();
    }
  } PackReset{this};
  MoveFilesToArchive(ADirectoryName);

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
      FMetadataFileName = ChooseMetadataFile(XmlFiles);
    } else if (Skeleton::IsModelsFolder(Name)) {
      std::uint64_t Total = UncopiedBytesBelow(Folder);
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
          ZipFolder(Folder + QLatin1Char('/') + Sub);
        }
      } else {
        ZipFolder(Folder);
      }
    } else {
      ZipFolder(Folder);
    }
  }

  // The readme, then the record, after everything they describe.
  WriteHeldReadme();

  // The descriptions are looked up once the zips are written: the index of every file's
  // place is not held while packing.
  IndexLayoutPlaces();
  for (const TPendingRecord& R : FPendingRecords) {
    AddFileRecord(R.FullFileName, ArchiveFileDescription(R.RelativePath), R.FolderPart, R.IsPackedZip);
  }
  FPendingRecords.clear();

  // The record was read before the first copy; should writing the entries still fail (a full
  // disk), what the run made goes like after any other failure, so that it can be repeated.
  const bool RecordHeld = !FHeldRecord.Source.isEmpty();
  if (!FMetadataFileName.isEmpty() && FAppendMetadataFileDescriptions) {
    FaultPoint(QStringLiteral("create: record"));
    const bool Own = RecordHeld && SamePath(FMetadataFileName, FHeldRecord.Destination);
    WriteDigitalForms(FMetadataFileName, Own ? FHeldRecord.Source : QString());
    if (Own) {
      FCreatedFiles.append(FMetadataFileName);
      FHeldRecord = {};
    }
  }
  if (!FHeldRecord.Source.isEmpty()) {  // another file took the entries: the record is copied as it is
    QString Error;
    if (!CopyFileKeepingTime(FHeldRecord.Source, FHeldRecord.Destination, Error)) {
      throw EArchiveException(QStringLiteral("Cannot copy %1 to %2: %3")
                                  .arg(ShownPath(FHeldRecord.Source), ShownPath(FHeldRecord.Destination), Error));
    }
    FCreatedFiles.append(FHeldRecord.Destination);
  }
  FaultPoint(QStringLiteral("create: finish"));
  ClearMark();
  FUndoArmed = false;
}

// ---------------------------------------------------------------------------------------
// The download entries of the metadata file and the pairs of an update

void TArchiveSaver::CheckDownloadRoot() const {
  if (IsPlaceholderFileUrlRoot(FBaseURL)) {
    throw EArchiveException(PlaceholderRootMessage.isEmpty() ? PlaceholderFileUrlRootMessage()
                                                             : PlaceholderRootMessage);
  }
}

void TArchiveSaver::CheckMetadataRecord(const QString& AFileName) {
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  QString Error;
  if (!LoadMetaDataXml(Document, AFileName, Encoding, Error)) {
    throw EArchiveException(Error);
  }
}

void TArchiveSaver::UpdateMetaData(const QString& ADirectoryName, const QString& AInputMetaDataFileName) {
  CheckDownloadRoot();
  FRootDirectory = IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  FFileDataList.clear();
  FMetadataFileName.clear();
  IndexLayoutPlaces();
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
    AddFileRecord(FullFileName, ArchiveFileDescription(Relative), FolderPartOf(FullFileName), false);
    if (InWebRelease && LowerExtension(Name) == QLatin1String("xml")) {
      XmlFiles.append(FullFileName);
    }
  }
  // The copy of the input file, when it is there, is the one to fill.
  FMetadataFileName = ChooseMetadataFile(
      XmlFiles, AInputMetaDataFileName.isEmpty() ? QString() : QFileInfo(AInputMetaDataFileName).fileName());
  if (FMetadataFileName.isEmpty()) {
    throw EArchiveException(QStringLiteral("No metadata file present in webrelease directory."));
  }
  WriteDigitalForms(FMetadataFileName, AInputMetaDataFileName);
}

void TArchiveSaver::WriteDigitalForms(const QString& AOutputFile, const QString& AInputFile) {
  qsizetype Own = -1;
  for (size_t I = 0; I < FFileDataList.size(); ++I) {
    if (SamePath(FFileDataList[I].FullFileName, AOutputFile)) {
      Own = static_cast<qsizetype>(I);
    }
  }
  QString Error;
  if (!WriteDigitalFormsToFile(AOutputFile, AInputFile, DigitalFormTexts(FFileDataList), Error, Own)) {
    throw EArchiveException(Error);
  }
}

QList<TFileUpdateInfo> TArchiveSaver::GetUpdateInfo(const QString& ADirectoryName) {
  FRootDirectory = IncludeTrailingDelimiter(QFileInfo(ADirectoryName).absoluteFilePath());
  FActivity = aGetNames;
  ResetProgress();
  QList<TFileUpdateInfo> Result;
  std::function<void(IArchiveNodeInterface*)> Visit = [&](IArchiveNodeInterface* ANode) {
    if (!ANode || ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      const QString Source = SourceFileName(ANode);
      CheckSourceExists(ANode, Source);
      Result.append({Source, FileArchivePath(ANode)});
    } else {
      for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
        Visit(ANode->GetChild(I));
      }
    }
    ProgressStep(ANode);
  };
  for (IArchiveNodeInterface* Root : FRootNodes) {
    Visit(Root);
  }
  return Result;
}
