/*
 * Lists the files below a directory, keeps them as a checkable folder tree beside lists of
 * extensions, and adds the checked files to the project's layout. GetFileData builds the tree and
 * the lists and sets the first checks from the extension rules and from what the name files reach;
 * SetItemChecked and SetEntryChecked change checks and tell the observers. AddCheckedFiles then
 * divides the checked files among the ancillary, model and output categories, and
 * AddFilesToCategory finds or makes the nodes that hold them. The tree owns its items, while the
 * extension index and the last-folder cache only point into it, so they have to be reset together.
 */
#include "project/ModelFilesUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "layout/SkeletonNamesUnit.h"
#include "project/FileNodesUnit.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// How often the listing reports and looks at the cancel flag, in files.
constexpr int ListingReportEvery = 256;

// One part of a folder path: its name and where it ends in the path.
struct TFolderPart {
  QString Name;
  qsizetype End = 0;
};

// The parts of AFolder split at "/", empty parts skipped.
std::vector<TFolderPart> FolderParts(const QString& AFolder) {
  std::vector<TFolderPart> Parts;
  qsizetype Start = 0;
  // The loop runs one step past the last character so that the final part is closed too. "C:/a//b"
  // gives "C:" ending at 2, "a" at 4 and "b" at 7, and AFolder.left(End) is the path down to that
  // part.
  for (qsizetype I = 0; I <= AFolder.size(); ++I) {
    if (I == AFolder.size() || AFolder[I] == QLatin1Char('/')) {
      if (I > Start) {
        Parts.push_back({AFolder.mid(Start, I - Start), I});
      }
      Start = I + 1;
    }
  }
  return Parts;
}

// The folder of a file path, without a trailing "/" (empty for a file at the root "/").
QString FolderOf(const QString& APath) {
  const qsizetype Slash = APath.lastIndexOf(QLatin1Char('/'));
  return Slash < 0 ? QString() : APath.left(Slash);
}

// The wildcard rule's prefix: its extension without its stars, lower-cased; empty never
// matches (as in the description lookup).
QString WildcardPrefix(const QString& AExtension) {
  QString Prefix = AExtension;
  // Stars are removed wherever they stand, so ".UCN*" gives ".ucn", and a rule of stars alone
  // gives an empty prefix.
  Prefix.remove(QLatin1Char('*'));
  return AsciiLower(Prefix);
}

bool IsTrackwellType(TExtensionType AType) { return AType == etTrackwellInput || AType == etTrackwellOutput; }

// Returns false only on a cancel, and that false passes up through the whole recursion; AFiles
// then keeps what was found so far. The flag is read on entering each folder and again at every
// 256th file, so one very large folder does not delay the stop until its end.
bool ListFolder(const QString& AFolder, QStringList& AFiles, const std::atomic<bool>* ACancel,
                const std::function<void(int)>& AProgress, QStringList* AUnreadable) {
  if (ACancel && ACancel->load()) {
    return false;
  }
  const QDir Folder(AFolder);
  if (!Folder.isReadable()) {
    // An unreadable folder is noted but returns true, because false would end the whole listing as
    // a cancel does.
    if (AUnreadable) {
      AUnreadable->append(AFolder);
    }
    return true;
  }
  const QFileInfoList Entries =
      Folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& Entry : Entries) {
    if (Entry.isDir()) {
      // Linked folders are not entered: a link back to a folder above would make the recursion
      // endless, and other links could list the same files twice.
      if (Entry.isSymbolicLink() || Entry.isJunction()) {
        continue;
      }
      if (!ListFolder(Entry.filePath(), AFiles, ACancel, AProgress, AUnreadable)) {
        return false;
      }
    } else if (Entry.isFile()) {
      AFiles.append(Entry.filePath());
      if (AFiles.size() % ListingReportEvery == 0) {
        if (ACancel && ACancel->load()) {
          return false;
        }
        if (AProgress) {
          AProgress(static_cast<int>(AFiles.size()));
        }
      }
    }
  }
  return true;
}

}  // namespace

bool ListModelFiles(const QString& ADirectory, QStringList& AFiles, const std::atomic<bool>* ACancel,
                    const std::function<void(int AFound)>& AProgress, QStringList* AUnreadable) {
  AFiles.clear();
  if (AUnreadable) {
    AUnreadable->clear();
  }
  const QString Directory = ExcludeTrailingDelimiter(InternalPath(ADirectory));
  // The root "/" is left empty once its delimiter is taken off, so an empty directory is listed as
  // "/".
  const bool Done =
      ListFolder(Directory.isEmpty() ? QStringLiteral("/") : Directory, AFiles, ACancel, AProgress, AUnreadable);
  // The reports on the way come only at multiples of 256, so a last one gives the exact total: 600
  // files report 256, 512 and 600.
  if (Done && AProgress) {
    AProgress(static_cast<int>(AFiles.size()));
  }
  return Done;
}

namespace {

// AHeading with the first ten of ALines below it, and how many more there are.
QString FirstTenBelow(const QString& AHeading, const QStringList& ALines) {
  constexpr int Named = 10;
  QString Text = AHeading;
  for (int I = 0; I < ALines.size() && I < Named; ++I) {
    Text += QLatin1Char('\n') + ALines[I];
  }
  // Thirteen lines show ten and then "and 3 more".
  if (ALines.size() > Named) {
    Text += QStringLiteral("\nand %1 more").arg(ALines.size() - Named);
  }
  return Text;
}

QStringList NativePaths(const QStringList& APaths) {
  QStringList Paths;
  for (const QString& Path : APaths) {
    Paths.append(NativePath(Path));
  }
  return Paths;
}

}  // namespace

QString UnreadableFoldersWarning(const QStringList& AFolders) {
  return FirstTenBelow(QStringLiteral("These folders could not be read; their files are not listed:"),
                       NativePaths(AFolders));
}

// The text is empty when there is neither a problem nor a missing file. Problems are added as they
// come, while missing files are turned into native paths first.
QString NameFileReachWarning(const TNameFileReach& AReach) {
  QStringList Parts;
  if (!AReach.Problems.isEmpty()) {
    Parts.append(FirstTenBelow(
        QStringLiteral("These name files do not read; their folders are checked by the extensions:"),
        AReach.Problems));
  }
  if (!AReach.Missing.isEmpty()) {
    Parts.append(FirstTenBelow(QStringLiteral("These files are named in name files but missing:"),
                               NativePaths(AReach.Missing)));
  }
  return Parts.join(QStringLiteral("\n\n"));
}

QString ModelFilesListCaption(TModelFilesList AList) {
  switch (AList) {
    case mlModel:
      return QStringLiteral("Model (Input and Georef)");
    case mlOutput:
      return QStringLiteral("Output");
    case mlAncillary:
      return QStringLiteral("Ancillary");
  }
  return QString();
}

TModelFilesList ModelFilesListOf(TExtensionType AType) {
  switch (AType) {
    case etModelOutput:
    case etTrackwellOutput:
    case etTallywickOutput:
    case etSolutexOutput:
    case etOtherOutput:
      return mlOutput;
    case etAncillary:
      return mlAncillary;
    // Every type not named above counts as model, so a new output type needs its own case here to
    // reach the output list.
    default:
      return mlModel;
  }
}

TModelFiles::TModelFiles(TArchiveProject& AProject) : FProject(AProject) {}

TModelFiles::~TModelFiles() = default;

void TModelFiles::AddObserver(IModelFilesObserver* AObserver) {
  // Null and repeated observers are ignored, so each one is told once per change. The notifying
  // loops walk FObservers itself, so an observer must not be added or removed from inside a
  // callback.
  if (AObserver && std::find(FObservers.begin(), FObservers.end(), AObserver) == FObservers.end()) {
    FObservers.push_back(AObserver);
  }
}

void TModelFiles::RemoveObserver(IModelFilesObserver* AObserver) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), AObserver), FObservers.end());
}

// Empties the tree together with everything that points into it; a pointer left in
// FFilesByExtension or FLastFolder would refer to a destroyed item. Observers are not told here,
// as GetFileData does that around the call.
void TModelFiles::Clear() {
  FTopLevel.clear();
  FFileCount = 0;
  for (std::vector<TExtensionEntry>& List : FLists) {
    List.clear();
  }
  FFilesByExtension.clear();
  FLastFolderPath.clear();
  FLastFolder = nullptr;
}

void TModelFiles::GetFileData(const QString& ADirectoryName) {
  QStringList Files;
  // Called without a cancel flag, progress or a list for unreadable folders, so this overload runs
  // to the end and leaves such folders out silently.
  ListModelFiles(ADirectoryName, Files);
  GetFileData(ADirectoryName, Files);
}

TModelFileItem* TModelFiles::FolderItem(const QString& AFolderPath) {
  // Files of one folder often follow each other, so the last folder is kept to save walking the
  // path again for each of them.
  if (FLastFolder && AFolderPath == FLastFolderPath) {
    return FLastFolder;
  }
  TModelFileItem* Item = nullptr;
  for (const TFolderPart& Part : FolderParts(AFolderPath)) {
    TModelFileItem* Found = nullptr;
    if (!Item) {
      // The first part among the top level, ignoring case.
      for (const std::unique_ptr<TModelFileItem>& Top : FTopLevel) {
        // Only the first part ignores case. Below it FFolders is searched by the exact name, so
        // "Run" and "run" inside one folder stay two items.
        if (!Top->FIsFile && Top->FText.compare(Part.Name, Qt::CaseInsensitive) == 0) {
          Found = Top.get();
          break;
        }
      }
    } else {
      Found = Item->FFolders.value(Part.Name, nullptr);
    }
    if (!Found) {
      auto Made = std::make_unique<TModelFileItem>();
      Made->FText = Part.Name;
      // A folder's path keeps its trailing "/", unlike the AFolderPath passed in; a file's path
      // has none.
      Made->FPath = AFolderPath.left(Part.End) + QLatin1Char('/');
      Made->FParent = Item;
      Found = Made.get();
      auto& Siblings = Item ? Item->FChildren : FTopLevel;
      Made->FRow = static_cast<int>(Siblings.size());
      Siblings.push_back(std::move(Made));
      if (Item) {
        Item->FFolders.insert(Part.Name, Found);
      }
    }
    Item = Found;
  }
  FLastFolderPath = AFolderPath;
  FLastFolder = Item;
  // Null for a path without parts; GetFileData then puts the file at the top level.
  return Item;
}

// Has to run before ReadNameFiles, which hands the rules on without rebuilding their lookup.
// GetFileData does both itself when it is given no reach.
void TModelFiles::PrepareNameFileReading() { FProject.ExtensionRules().InitializeDescriptionSearchObjects(); }

TNameFileReach TModelFiles::ReadNameFiles(const QStringList& AFiles) const {
  return ReadNameFilesAmong(AFiles, &FProject.ExtensionRules());
}

void TModelFiles::GetFileData(const QString& ADirectoryName, const QStringList& AFiles, const TNameFileReach* AReach) {
  if (AReach) {
    FReach = *AReach;
  } else {
    PrepareNameFileReading();
    FReach = ReadNameFiles(AFiles);
  }
  // Observers hear of the reset while the old items still exist, so they can let go of them before
  // Clear destroys them.
  for (IModelFilesObserver* Observer : FObservers) {
    Observer->FilesAboutToBeReset();
  }
  FDirectoryName = ExcludeTrailingDelimiter(InternalPath(ADirectoryName));
  Clear();

  // The rules' extensions and the prefixes of the wildcard rules.
  QSet<QString> RuleKeys;
  QStringList Prefixes;
  const TExtensionList& Rules = FProject.ExtensionRules().Extensions();
  for (int I = 0; I < Rules.Count(); ++I) {
    const QString& Extension = Rules[I]->Extension;
    RuleKeys.insert(AsciiLower(Extension));
    if (Extension.contains(QLatin1Char('*'))) {
      const QString Prefix = WildcardPrefix(Extension);
      if (!Prefix.isEmpty()) {
        Prefixes.append(Prefix);
      }
    }
  }

  QHash<QString, QString> Found;  // key -> the extension as first met
  for (const QString& Name : AFiles) {
    const QString Path = InternalPath(Name);
    const QString Extension = ExtractCompoundExtension(Path);
    const QString Key = AsciiLower(Extension);
    // Extensions differing only in case share one entry, shown as first met: ".DAT" followed by
    // ".dat" stays ".DAT".
    if (!Found.contains(Key)) {
      Found.insert(Key, Extension);
    }
    TModelFileItem* Folder = FolderItem(FolderOf(Path));
    auto File = std::make_unique<TModelFileItem>();
    File->FIsFile = true;
    File->FText = Path;
    File->FPath = Path;
    File->FExtensionKey = Key;
    File->FParent = Folder;
    // What the name files say goes before the extensions. A file they reach is checked whatever
    // its extension, a file that merely lies in one of their folders is unchecked even if a rule
    // matches, and the rules decide only for the rest.
    const auto Reached = FReach.Roles.constFind(PathKey(QDir::cleanPath(Path)));
    if (Reached != FReach.Roles.constEnd()) {
      File->FReached = true;
      File->FRole = Reached.value();
      File->FChecked = true;
    } else if (!FReach.Folders.isEmpty() && FReach.Folders.contains(PathKey(FolderOf(Path)))) {
      File->FChecked = false;  // in a name file's folder, but no run of it uses the file
    } else {
      File->FChecked = RuleKeys.contains(Key) || std::any_of(Prefixes.cbegin(), Prefixes.cend(),
                                                             [&Key](const QString& P) { return Key.startsWith(P); });
    }
    // The index takes the plain pointer before ownership moves into the tree below. The item
    // itself stays where it is when the vector of siblings grows.
    FFilesByExtension[Key].push_back(File.get());
    auto& Siblings = Folder ? Folder->FChildren : FTopLevel;
    File->FRow = static_cast<int>(Siblings.size());
    Siblings.push_back(std::move(File));
    ++FFileCount;
  }
  // Shorten can destroy the cached folder, so the cache is dropped first.
  FLastFolder = nullptr;
  Shorten();

  QStringList Extensions = Found.values();
  // The values of a hash come in no fixed order; comparing by case when the names are otherwise
  // equal keeps the order the same on each run.
  std::stable_sort(Extensions.begin(), Extensions.end(),
                   [](const QString& A, const QString& B) {
                     const int Order = CompareIgnoringCase(A, B);
                     return Order != 0 ? Order < 0 : A < B;
                   });
  // Each list gets the same extensions in the same rows and differs only in its checks. EntryRow
  // and CheckListsFromRules rely on this when they use the rows of the first list for the others.
  for (std::vector<TExtensionEntry>& List : FLists) {
    for (const QString& Extension : Extensions) {
      List.push_back({Extension, AsciiLower(Extension), false});
    }
  }
  CheckListsFromRules();

  for (IModelFilesObserver* Observer : FObservers) {
    Observer->FilesReset();
  }
}

void TModelFiles::Shorten() {
  // While a lone top item holds a lone folder, the folder takes its place. A lone file stays
  // below its folder, so the top item is always a folder showing its full path.
  while (FTopLevel.size() == 1 && FTopLevel[0]->ChildCount() == 1 && !FTopLevel[0]->Child(0)->IsFile()) {
    // The child is moved out before the clear, which destroys its old parent. Its parent and row
    // are set anew because it is now the only top item.
    std::unique_ptr<TModelFileItem> Child = std::move(FTopLevel[0]->FChildren[0]);
    Child->FParent = nullptr;
    Child->FRow = 0;
    FTopLevel.clear();
    FTopLevel.push_back(std::move(Child));
  }
  if (FTopLevel.size() == 1 && !FTopLevel[0]->IsFile()) {
    // With all files in "C:/p/runs", the items "C:" and "p" are gone by now and "runs" shows
    // "C:/p/runs/".
    FTopLevel[0]->FText = FTopLevel[0]->FPath;
  }
}

int TModelFiles::EntryRow(const QString& AExtension) const {
  const QString Key = AsciiLower(AExtension);
  const std::vector<TExtensionEntry>& List = FLists[0];
  for (size_t I = 0; I < List.size(); ++I) {
    if (List[I].Key == Key) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

void TModelFiles::CheckListsFromRules() {
  QHash<QString, int> Rows;
  for (size_t I = 0; I < FLists[0].size(); ++I) {
    Rows.insert(FLists[0][I].Key, static_cast<int>(I));
  }
  const TExtensionList& Rules = FProject.ExtensionRules().Extensions();
  for (int I = 0; I < Rules.Count(); ++I) {
    const TExtensionObject* Rule = Rules[I];
    // The type of the rule picks the list, so an extension with rules of several types can be
    // checked in more than one list.
    std::vector<TExtensionEntry>& List = FLists[ModelFilesListOf(Rule->ExtensionType)];
    if (Rule->Extension.contains(QLatin1Char('*'))) {
      const QString Prefix = WildcardPrefix(Rule->Extension);
      if (Prefix.isEmpty()) {
        continue;
      }
      // One wildcard rule can check several rows: the prefix ".ucn" matches both ".ucn1" and
      // ".ucn2".
      for (TExtensionEntry& Entry : List) {
        if (Entry.Key.startsWith(Prefix)) {
          Entry.Checked = true;
        }
      }
      continue;
    }
    const QString Key = AsciiLower(Rule->Extension);
    const auto Row = Rows.constFind(Key);
    if (Row == Rows.constEnd()) {
      continue;
    }
    List[static_cast<size_t>(Row.value())].Checked = true;
    // Only plain rules whose extension occurs among the files are recorded by type.
    // ProgramFolderName reads these sets to choose a program suffix, so wildcard rules add none.
    if (Rule->ExtensionType != etAncillary) {
      FTypeExtensions[Rule->ExtensionType].insert(Key);
    }
  }
}

void TModelFiles::NotifyItems(const std::vector<const TModelFileItem*>& AItems) {
  if (AItems.empty()) {
    return;
  }
  for (IModelFilesObserver* Observer : FObservers) {
    Observer->ItemChecksChanged(AItems);
  }
}

void TModelFiles::SetItemChecked(TModelFileItem* AItem, bool AChecked) {
  if (!AItem) {
    return;
  }
  std::vector<const TModelFileItem*> Changed;
  std::vector<TModelFileItem*> Pending{AItem};
  while (!Pending.empty()) {
    TModelFileItem* Item = Pending.back();
    Pending.pop_back();
    if (Item->FChecked != AChecked) {
      Item->FChecked = AChecked;
      Changed.push_back(Item);
    }
    // The children are visited even when the folder itself did not change, since their checks may
    // differ from it. Items above AItem are left as they are.
    for (const std::unique_ptr<TModelFileItem>& Child : Item->FChildren) {
      Pending.push_back(Child.get());
    }
  }
  NotifyItems(Changed);
}

void TModelFiles::SetEntryChecked(TModelFilesList AList, int ARow, bool AChecked) {
  std::vector<TExtensionEntry>& List = FLists[AList];
  if (ARow < 0 || ARow >= static_cast<int>(List.size())) {
    return;
  }
  TExtensionEntry& Entry = List[static_cast<size_t>(ARow)];
  if (Entry.Checked == AChecked) {
    return;
  }
  Entry.Checked = AChecked;
  for (IModelFilesObserver* Observer : FObservers) {
    Observer->EntryCheckChanged(AList, ARow);
  }
  std::vector<const TModelFileItem*> Changed;
  // Every file with this extension follows the entry, including files that a name file had checked
  // or that were checked by hand. The same row in the other lists keeps its check.
  for (TModelFileItem* File : FFilesByExtension.value(Entry.Key)) {
    if (File->FChecked != AChecked) {
      File->FChecked = AChecked;
      Changed.push_back(File);
    }
  }
  NotifyItems(Changed);
}

QString TModelFiles::ProgramFolderName(const QString& AFolderName, const QString& AExtension) const {
  const QString Key = AsciiLower(AExtension);
  const QString Upper = AsciiUpper(AFolderName);
  // The programs are tried in a fixed order, so an extension known to two of them takes the first
  // one's suffix. A name that already holds the program's name in any case stays as it is: "case1"
  // becomes "case1_Tallywick", but "CASE1_TALLYWICK" is kept.
  auto In = [this, &Key](TExtensionType AInput, TExtensionType AOutput) {
    return FTypeExtensions[AInput].contains(Key) || FTypeExtensions[AOutput].contains(Key);
  };
  if (In(etTrackwellInput, etTrackwellOutput)) {
    return Upper.contains(QLatin1String("TRACKWELL")) ? AFolderName : AFolderName + QStringLiteral("_Trackwell");
  }
  if (In(etTallywickInput, etTallywickOutput)) {
    return Upper.contains(QLatin1String("TALLYWICK")) ? AFolderName : AFolderName + QStringLiteral("_Tallywick");
  }
  if (In(etSolutexInput, etSolutexOutput)) {
    return Upper.contains(QLatin1String("SOLUTEX")) ? AFolderName : AFolderName + QStringLiteral("_SOLUTEX");
  }
  if (In(etOtherInput, etOtherOutput)) {
    return Upper.contains(QLatin1String("OTHER")) ? AFolderName : AFolderName + QStringLiteral("_Other");
  }
  return AFolderName;
}

TModelFilesAddResult TModelFiles::AddCheckedFiles() {
  TModelFilesAddResult Result;
  // The checked files of the tree, in display order.
  std::vector<const TModelFileItem*> Checked;
  std::vector<const TModelFileItem*> Pending;
  // The last item taken from Pending is the next one handled, so pushing in reverse gives the
  // files from top to bottom.
  for (auto It = FTopLevel.rbegin(); It != FTopLevel.rend(); ++It) {
    Pending.push_back(It->get());
  }
  while (!Pending.empty()) {
    const TModelFileItem* Item = Pending.back();
    Pending.pop_back();
    if (Item->ChildCount() == 0) {
      if (Item->FIsFile && Item->FChecked) {
        Checked.push_back(Item);
      }
      continue;
    }
    for (auto It = Item->FChildren.rbegin(); It != Item->FChildren.rend(); ++It) {
      Pending.push_back(It->get());
    }
  }

  // Lives until the method returns, so the additions to all the categories fall within one update.
  TLayoutUpdate Update(FProject.Layout());
  const std::pair<TModelFilesList, QString> Targets[] = {
      {mlAncillary, Skeleton::Ancillary}, {mlModel, Skeleton::Model}, {mlOutput, Skeleton::Output}};
  for (const auto& [List, Category] : Targets) {
    QSet<QString> Keys;
    for (const TExtensionEntry& Entry : FLists[List]) {
      if (Entry.Checked) {
        Keys.insert(Entry.Key);
      }
    }
    std::vector<const TModelFileItem*> Files;
    for (const TModelFileItem* File : Checked) {
      // A file reached by a name file goes by its role alone, so it never lands in the ancillary
      // category. Any other file goes into every category whose list has its extension checked,
      // which can be several or none.
      const bool Taken = File->FReached ? (List == mlModel && File->FRole == nrModel) ||
                                              (List == mlOutput && File->FRole == nrOutput)
                                        : Keys.contains(File->FExtensionKey);
      if (Taken) {
        Files.push_back(File);
      }
    }
    if (!Files.empty()) {
      AddFilesToCategory(Category, std::move(Files), Result);
    }
  }
  return Result;
}

void TModelFiles::AddFilesToCategory(const QString& ACategory, std::vector<const TModelFileItem*> AFiles,
                                     TModelFilesAddResult& AResult) {
  TArchiveLayout& Layout = FProject.Layout();
  TExtensionRules& Rules = FProject.ExtensionRules();
  Rules.InitializeDescriptionSearchObjects();

  // All new nodes pass through here, so MadeNodes holds them in the order they were made, each
  // parent ahead of the nodes below it.
  auto Made = [&AResult](TArchiveObject* ANode) {
    AResult.MadeNodes.push_back(ANode);
    return ANode;
  };
  auto MakeContainer = [&](TArchiveObject* AParent, const QString& AName, TNodeType AKind, const QString& ADirectory) {
    TArchiveObject* Node = Made(Layout.AddNode(AParent, AName, AKind, fsManual));
    Node->SetModelName(AName);
    Node->SetModelDirectory(IncludeTrailingDelimiter(ADirectory));
    return Node;
  };

  // The category: a top-level node of that name, ignoring case, or a new one.
  TArchiveObject* Category = nullptr;
  for (int I = 0; I < Layout.TopLevelCount() && !Category; ++I) {
    if (Layout.TopLevel(I)->Text().compare(ACategory, Qt::CaseInsensitive) == 0) {
      Category = Layout.TopLevel(I);
    }
  }
  if (!Category) {
    Category = Made(Layout.CreateCategoryNode(ACategory));
    Category->SetModelName(ACategory);
  }

  // Fewer path parts first, then by full path ignoring case.
  struct TSorted {
    const TModelFileItem* Item;
    qsizetype Parts;
  };
  std::vector<TSorted> Sorted;
  Sorted.reserve(AFiles.size());
  for (const TModelFileItem* File : AFiles) {
    Sorted.push_back({File, static_cast<qsizetype>(FolderParts(File->FPath).size())});
  }
  // Files higher up have to come first so that their model exists when the sub-folders are placed.
  // After "runs/case1/a.nam" has made the model "case1", "runs/case1/out/b.lst" finds it and gets
  // a folder "out" inside; the other way round, "out" would become a model of its own.
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const TSorted& A, const TSorted& B) {
    if (A.Parts != B.Parts) {
      return A.Parts < B.Parts;
    }
    return CompareIgnoringCase(A.Item->FPath, B.Item->FPath) < 0;
  });

  // The file texts of the nodes files went into, so that a large folder is not searched for
  // every file.
  QHash<const TArchiveObject*, QSet<QString>> ChildTexts;
  auto HoldsFile = [&ChildTexts](const TArchiveObject* ANode, const QString& APath) {
    auto It = ChildTexts.find(ANode);
    // The texts are read from the node once, at its first lookup; from then on the set is kept
    // current by the insert at the end of the loop.
    if (It == ChildTexts.end()) {
      QSet<QString> Texts;
      for (int I = 0; I < ANode->ChildCount(); ++I) {
        Texts.insert(ANode->Child(I)->Text());
      }
      It = ChildTexts.insert(ANode, Texts);
    }
    return It->contains(APath);
  };

  // The container found for a folder and an extension, so that a large folder is placed once.
  QHash<QString, TArchiveObject*> ContainerOf;
  for (const TSorted& Entry : Sorted) {
    const QString& Path = Entry.Item->FPath;
    QString Name = Path;
    // The eight characters of ".archive" are cut off so that the extension below it decides the
    // program: "flow.ucn.archive" counts as ".ucn".
    if (ExtractLastExtension(Name) == QLatin1String(".archive")) {
      Name.chop(8);
    }
    const QString Extension = ExtractLastExtension(Name);
    const QString Folder = FolderOf(Path);
    const std::vector<TFolderPart> Parts = FolderParts(Folder);

    // The container: the model of the deepest folder that has one under the category, with
    // folder nodes for the levels below it; else a new model for the file's own folder. A
    // model of another folder of the same name is another model (PlaceModelForFolder).
    const QString ContainerKey = Folder + QLatin1Char('\n') + AsciiLower(Extension);
    TArchiveObject* Container = ContainerOf.value(ContainerKey, nullptr);
    if (!Container) {
      // A file at the root has no folder parts and goes straight into the category.
      Container = Category;
      if (!Parts.empty()) {
        const auto ProgramName = [&](const QString& AName) { return ProgramFolderName(AName, Extension); };
        TArchiveObject* Model = nullptr;
        int Level = -1;
        // Goes from the file's own folder upwards and stops at the nearest model. Level keeps the
        // index where it was found: for "runs/case1/out" with a model for "runs/case1" it is 1,
        // and only "out" is left to be looked up or made below.
        for (int I = static_cast<int>(Parts.size()) - 1; I >= 0 && !Model; --I) {
          const QString LevelFolder = Folder.left(Parts[static_cast<size_t>(I)].End);
          Model = PlaceModelForFolder(Category, ModelNameCandidates(LevelFolder, ProgramName), LevelFolder).Existing;
          Level = I;
        }
        if (Model) {
          Container = Model;
          for (size_t J = static_cast<size_t>(Level) + 1; J < Parts.size(); ++J) {
            TArchiveObject* Child = Container->GetChildByName(Parts[J].Name);
            // A sub-folder's files come from that sub-folder: its own path is its directory, so
            // that the files land directly inside it in the archive.
            Container = Child ? Child : MakeContainer(Container, Parts[J].Name, ntFolder, Folder.left(Parts[J].End));
          }
        } else {
          // No folder on the path has a model yet. The name is the first free candidate, so a
          // second "case1" from another parent folder can become "B_case1".
          const TModelPlace Place = PlaceModelForFolder(Category, ModelNameCandidates(Folder, ProgramName), Folder);
          Container = Place.Existing ? Place.Existing : MakeContainer(Category, Place.Name, ntModel, Folder);
        }
      }
      ContainerOf.insert(ContainerKey, Container);
    }
    // Makes repeated use harmless: a path already in its container is not added again.
    if (HoldsFile(Container, Path)) {
      continue;
    }

    // The file of a particle-tracking rule goes into the container's _Trackwell sibling,
    // unless the container is one already.
    TExtensionObject* Rule = Rules.FindRule(Path);
    TArchiveObject* Parent = Container;
    // A file directly in the category stays there, because a sibling of the category would lie
    // outside it.
    if (Rule && IsTrackwellType(Rule->ExtensionType) && Container != Category &&
        !AsciiLower(Container->Text()).contains(QLatin1String("trackwell"))) {
      const QString SiblingName = Container->Text() + QStringLiteral("_Trackwell");
      TArchiveObject* Sibling = Container->Parent()->GetChildByName(SiblingName);
      if (Sibling && HoldsFile(Sibling, Path)) {
        continue;  // added by an earlier use of the dialog
      }
      Parent = Sibling ? Sibling : MakeContainer(Container->Parent(), SiblingName, ntModel, Folder);
    }
    TArchiveObject* File = Made(Layout.AddNode(Parent, Path, ntFile, fsManual));
    Rules.AssignDescription(File, Rule);
    // The directory is the container's even when the file went into the sibling, which may have
    // been made for another folder.
    File->SetModelDirectory(Container->ModelDirectory());
    // Parent can be missing from ChildTexts only when the sibling was made just now, and then
    // starting from an empty set is right.
    ChildTexts[Parent].insert(Path);
    ++AResult.FilesAdded;
  }
}
