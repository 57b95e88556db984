/*
 * Works out problem flags for archive tree nodes in two ways and turns them into colour fills.
 * NodeProblems walks the subtree and asks the disk on each call, while TNodeProblemCache keeps an
 * entry per node with its own counts and the sum below it, so a query reads one entry. Build fills
 * the entries bottom-up; afterwards the observer callbacks apply only differences, which
 * AddToAncestors carries up the parent chain. Duplicate flags depend on siblings, so they are
 * settled separately per parent, at once or, inside an update batch, when UpdateEnded runs. Both
 * ways share DuplicateChildren, so they judge siblings by one rule.
 */
#include "layout/ArchiveProblemsUnit.h"

#include "PathHelpersUnit.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// With no "/" lastIndexOf gives -1, so mid(0) returns the whole text; for "maps/a.pdf" it gives 4
// and mid(5) returns "a.pdf".
QString FileNamePart(const QString& AText) {
  const QString Path = InternalPath(AText);
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Tests the nodes below ANode, not ANode itself. A deleted child is excused from having a
// description, but its own children are still searched.
bool AnyEmptyDescription(const TArchiveObject* ANode) {
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    const TArchiveObject* Child = ANode->Child(I);
    if (Child->FileSource() != fsArchiveListDeleted && Child->Description().isEmpty()) {
      return true;
    }
    if (AnyEmptyDescription(Child)) {
      return true;
    }
  }
  return false;
}

// Stops at the first missing file, so a subtree whose files all exist costs one disk lookup for
// each of them.
bool AnyMissingFile(const TArchiveObject* ANode) {
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    const TArchiveObject* Child = ANode->Child(I);
    if (Child->GetNodeType() == ntFile && !QFileInfo::exists(Child->Text())) {
      return true;
    }
    if (AnyMissingFile(Child)) {
      return true;
    }
  }
  return false;
}

// The children of AParent that are duplicates, by the rule of IsDuplicateFile, in one pass.
QSet<const TArchiveObject*> DuplicateChildren(const TArchiveObject* AParent) {
  QSet<const TArchiveObject*> Result;
  if (AParent->ChildCount() < 2) {
    return Result;
  }
  // A node's name is its text after the last "/", unless a "\\" there is a separator too.
  const auto NameOf = [](const TArchiveObject* ANode) {
    const QString& Name = ANode->NamePart();
    return Name.contains(QLatin1Char('\\')) ? FileNamePart(ANode->Text()) : Name;
  };
  QHash<QString, int> Count;
  Count.reserve(AParent->ChildCount());
  // Indexed by child row, so the second loop can reuse the folded names. Rows of deleted children
  // stay empty, and that loop skips them.
  std::vector<QString> Folded(static_cast<size_t>(AParent->ChildCount()));
  for (int I = 0; I < AParent->ChildCount(); ++I) {
    const TArchiveObject* Child = AParent->Child(I);
    // Deleted items are not counted, so a live "a.pdf" beside a deleted "a.pdf" is no duplicate.
    // Children of other kinds are counted: a non-file node named "a.pdf" makes the file a
    // duplicate without being reported itself.
    if (Child->FileSource() != fsArchiveListDeleted) {
      Folded[static_cast<size_t>(I)] = NameOf(Child).toCaseFolded();
      ++Count[Folded[static_cast<size_t>(I)]];
    }
  }
  const QString Suffix = QStringLiteral(".archive");
  for (int I = 0; I < AParent->ChildCount(); ++I) {
    const TArchiveObject* Child = AParent->Child(I);
    if (Child->StoredNodeType() != ntFile || Child->FileSource() == fsArchiveListDeleted) {
      continue;
    }
    const QString Name = NameOf(Child);
    // A file also clashes with its ".archive" counterpart: "a.pdf" looks for "a.pdf.archive", and
    // "a.pdf.archive" looks for "a.pdf", so when both are present both are reported. The count is
    // keyed by folded names, hence the folding of the twin before the lookup.
    const QString Twin = Name.endsWith(Suffix) ? Name.chopped(Suffix.size()) : Name + Suffix;
    if (Count.value(Folded[static_cast<size_t>(I)]) > 1 || Count.value(Twin.toCaseFolded()) > 0) {
      Result.insert(Child);
    }
  }
  return Result;
}

bool HoldsDuplicate(const TArchiveObject* ANode) {
  if (!DuplicateChildren(ANode).isEmpty()) {
    return true;
  }
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    if (HoldsDuplicate(ANode->Child(I))) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Null, the root and nodes directly under the root give false. Each call examines all the siblings
// again, so asking for every child in turn grows with the square of their number.
bool IsDuplicateFile(const TArchiveObject* ANode) {
  return ANode && ANode->Parent() && !ANode->Parent()->IsRoot() && DuplicateChildren(ANode->Parent()).contains(ANode);
}

TNodeProblems NodeProblems(const TArchiveLayout& ALayout, const TArchiveObject* ANode) {
  TNodeProblems Problems;
  if (ANode->FileSource() == fsArchiveListDeleted) {
    Problems.Deleted = true;
    return Problems;
  }
  Problems.MissingDescription = ANode->Description().isEmpty() || AnyEmptyDescription(ANode);
  const TNodeType Kind = ANode->GetNodeType();
  // Exactly one child satisfies an archive root; both 0 and 2 children raise the flag.
  Problems.MissingFileOrSlot = (Kind == ntFile && !QFileInfo::exists(ANode->Text())) ||
                               (Kind == ntArchiveRoot && ANode->ChildCount() != 1);
  Problems.MissingFileBelow = ANode->ChildCount() > 0 && AnyMissingFile(ANode);
  Problems.EmptyRequiredCategory = ANode->ChildCount() == 0 &&
                                   (ANode == ALayout.GeoRefDirNode() || ANode == ALayout.WebReleaseNode() ||
                                    ANode == ALayout.SourceNode() || ANode == ALayout.BinNode());
  Problems.Duplicate = IsDuplicateFile(ANode) || HoldsDuplicate(ANode);
  return Problems;
}

// The order of the appends is the painting order. Red can occur more than once: an archive root
// with two children, one of them a missing file, gets two red fills of 0.2 each.
QList<TProblemFill> ProblemFills(const TNodeProblems& AProblems) {
  QList<TProblemFill> Fills;
  if (AProblems.Deleted) {
    Fills.append({0xFF020202u, 0.5});
    return Fills;
  }
  const TProblemFill Yellow{0xFFFFFF00u, 0.4};
  const TProblemFill Red{0xFFFF0000u, 0.2};
  const TProblemFill Blue{0xFF0000FFu, 0.4};
  if (AProblems.MissingDescription) Fills.append(Yellow);
  if (AProblems.MissingFileOrSlot) Fills.append(Red);
  if (AProblems.MissingFileBelow) Fills.append(Red);
  if (AProblems.EmptyRequiredCategory) Fills.append(Red);
  if (AProblems.Duplicate) Fills.append(Blue);
  return Fills;
}

// The rows are built on the first call and live until the program ends, so callers may keep the
// reference. They hold flags rather than colours, so passing them through ProblemFills keeps the
// legend in step with the tree.
const QList<TProblemLegendRow>& ProblemLegend() {
  static const QList<TProblemLegendRow> Rows = [] {
    TNodeProblems Missing;
    Missing.MissingFileOrSlot = true;
    TNodeProblems NoDescription;
    NoDescription.MissingDescription = true;
    TNodeProblems MissingUndescribed = Missing;
    MissingUndescribed.MissingDescription = true;
    TNodeProblems Duplicate;
    Duplicate.Duplicate = true;
    TNodeProblems Deleted;
    Deleted.Deleted = true;
    return QList<TProblemLegendRow>{{Missing, "missing file (here or below)"},
                                    {NoDescription, "no description (here or below)"},
                                    {MissingUndescribed, "missing and undescribed"},
                                    {Duplicate, "duplicate file name (here or below)"},
                                    {Deleted, "excluded archive-list item"}};
  }();
  return Rows;
}

// ---- The cache ----

TNodeProblemCache::TNodeProblemCache(TArchiveLayout& ALayout, TFileExists AFileExists)
    : FLayout(ALayout), FFileExists(std::move(AFileExists)) {
  // Only the built-in lookup sets FFileSystemLookup, which is what permits BuildLookingUp to use
  // threads. A function passed in by the caller is called on the calling thread alone.
  if (!FFileExists) {
    FFileSystemLookup = true;
    FFileExists = [](const QString& AFileName) { return QFileInfo::exists(AFileName); };
  }
  // The entries are complete before the first notification can arrive, since the callbacks ignore
  // nodes that have no entry.
  Rebuild(false);
  FLayout.AddObserver(this);
}

// The layout is held by reference and used here, so it must outlive the cache.
TNodeProblemCache::~TNodeProblemCache() { FLayout.RemoveObserver(this); }

// The pointer leads into the hash: any insertion or removal may move the entries, so look the node
// up again after Build or Forget.
TNodeProblemCache::TEntry* TNodeProblemCache::Find(const TArchiveObject* ANode) {
  const auto Found = FEntries.find(ANode);
  return Found == FEntries.end() ? nullptr : &*Found;
}

TNodeProblems TNodeProblemCache::Problems(const TArchiveObject* ANode) const {
  const auto Found = FEntries.constFind(ANode);
  if (Found == FEntries.cend()) {
    // This path walks the subtree and asks the disk, so it costs far more than a cached answer.
    return NodeProblems(FLayout, ANode);  // not in the layout
  }
  const TEntry& Entry = *Found;
  TNodeProblems Problems;
  if (ANode->FileSource() == fsArchiveListDeleted) {
    Problems.Deleted = true;
    return Problems;
  }
  Problems.MissingDescription = Entry.Own.Empty > 0 || Entry.Below.Empty > 0;
  // The child count is read live from the node, so a slot being filled or emptied needs no counter
  // of its own.
  Problems.MissingFileOrSlot =
      Entry.Own.Missing > 0 || (ANode->GetNodeType() == ntArchiveRoot && ANode->ChildCount() != 1);
  Problems.MissingFileBelow = ANode->ChildCount() > 0 && Entry.Below.Missing > 0;
  Problems.EmptyRequiredCategory = ANode->ChildCount() == 0 &&
                                   (ANode == FLayout.GeoRefDirNode() || ANode == FLayout.WebReleaseNode() ||
                                    ANode == FLayout.SourceNode() || ANode == FLayout.BinNode());
  Problems.Duplicate = Entry.Duplicate || Entry.Below.Duplicate > 0;
  return Problems;
}

// Asks for existence only when it was never read or the text serial has moved on. During
// BuildLookingUp the answer comes from the prepared list, and each file node takes exactly one, so
// visiting nodes in another order would give files each other's answers.
void TNodeProblemCache::ReadExistence(const TArchiveObject* ANode, TEntry& AEntry) {
  if (ANode->StoredNodeType() == ntFile && (!AEntry.Checked || AEntry.TextSerial != ANode->TextSerial())) {
    // Looked for already by BuildLookingUp, whose walk Build follows node by node.
    AEntry.Exists = FLookedUp && FNextLookedUp < FLookedUp->size() ? (*FLookedUp)[FNextLookedUp++] != 0
                                                                    : FFileExists(ANode->Text());
    AEntry.Checked = true;
  }
  // Recorded for nodes of other kinds too, because NodeChanged compares serials to notice that a
  // name among siblings may have changed.
  AEntry.TextSerial = ANode->TextSerial();
}

TNodeProblemCache::TCounts TNodeProblemCache::BuildLookingUp(const TArchiveObject* ANode) {
  if (!FFileSystemLookup) {
    return Build(ANode, nullptr);
  }
  // The file nodes in the order Build visits them: a node before its children.
  std::vector<const TArchiveObject*> Files;
  const std::function<void(const TArchiveObject*)> Collect = [&](const TArchiveObject* ANext) {
    if (ANext->StoredNodeType() == ntFile) {
      Files.push_back(ANext);
    }
    for (int I = 0; I < ANext->ChildCount(); ++I) {
      Collect(ANext->Child(I));
    }
  };
  Collect(ANode);
  // Below this a thread costs more than the lookups it takes over.
  constexpr size_t Batch = 256;
  if (Files.size() < 2 * Batch) {
    return Build(ANode, nullptr);
  }
  // Elements are char and not bool because vector<bool> packs several into one byte, and threads
  // writing neighbouring elements would then race.
  std::vector<char> Exists(Files.size(), 0);
  std::atomic<size_t> Next{0};
  const auto Work = [&] {
    // Each fetch_add claims the next 256 files for one thread. With 1000 files the claims start at
    // 0, 256, 512 and 768, the last ending at 1000; a claim starting at 1024 ends the loop.
    for (size_t First = Next.fetch_add(Batch); First < Files.size(); First = Next.fetch_add(Batch)) {
      const size_t Last = std::min(Files.size(), First + Batch);
      for (size_t I = First; I < Last; ++I) {
        Exists[I] = QFileInfo::exists(Files[I]->Text()) ? 1 : 0;
      }
    }
  };
  // The calling thread counts as one of these. With 1000 files on 4 cores, 1000 / 256 gives 3, so
  // two workers are started. hardware_concurrency may return 0, hence the minimum of 1.
  const size_t Wanted =
      std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, Files.size() / Batch});
  std::vector<std::thread> Workers;
  for (size_t I = 1; I < Wanted; ++I) {
    try {
      Workers.emplace_back(Work);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there are, and this one, do the rest
    }
  }
  Work();
  // The workers use this function's local variables, and Build reads their answers, so all must
  // have finished before going on.
  for (std::thread& Worker : Workers) {
    Worker.join();
  }
  // Lends the local vector to ReadExistence for the length of one Build. The pointer is cleared
  // afterwards, or later lookups would read a destroyed vector.
  FLookedUp = &Exists;
  FNextLookedUp = 0;
  const TCounts Counts = Build(ANode, nullptr);
  FLookedUp = nullptr;
  return Counts;
}

// Reads AEntry.Exists and AEntry.Duplicate, so ReadExistence must have run on the entry first.
// Exists starts out true, so a node never looked up does not count as missing.
TNodeProblemCache::TCounts TNodeProblemCache::OwnCounts(const TArchiveObject* ANode, const TEntry& AEntry) const {
  TCounts Own;
  Own.Empty = ANode->FileSource() != fsArchiveListDeleted && ANode->Description().isEmpty() ? 1 : 0;
  Own.Missing = ANode->GetNodeType() == ntFile && !AEntry.Exists ? 1 : 0;
  Own.Duplicate = AEntry.Duplicate ? 1 : 0;
  return Own;
}

// Returns the totals of ANode and its subtree, but without ANode's own duplicate flag, which only
// its parent's level can decide. Whoever attaches the subtree has to settle that flag afterwards.
TNodeProblemCache::TCounts TNodeProblemCache::Build(const TArchiveObject* ANode,
                                                    const QHash<const TArchiveObject*, TEntry>* AOld) {
  TEntry Entry;
  if (AOld) {
    if (const auto Old = AOld->constFind(ANode); Old != AOld->cend() && Old->Checked) {
      Entry.Checked = true;
      Entry.Exists = Old->Exists;
      Entry.TextSerial = Old->TextSerial;
    }
  }
  ReadExistence(ANode, Entry);
  Entry.Kind = ANode->StoredNodeType();
  Entry.Deleted = ANode->FileSource() == fsArchiveListDeleted;
  const QSet<const TArchiveObject*> Duplicates =
      ANode->IsRoot() ? QSet<const TArchiveObject*>() : DuplicateChildren(ANode);
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    const TArchiveObject* Child = ANode->Child(I);
    Entry.Below += Build(Child, AOld);
    // The child's total came back without this flag, so it is added here to the child's entry and
    // to the sum below this node. Two files named "a.pdf" in one folder give that folder
    // Below.Duplicate 2.
    if (Duplicates.contains(Child)) {
      TEntry& ChildEntry = FEntries[Child];
      ChildEntry.Duplicate = true;
      ChildEntry.Own.Duplicate = 1;
      ++Entry.Below.Duplicate;
    }
  }
  Entry.Own = OwnCounts(ANode, Entry);
  TCounts Total = Entry.Below;
  Total += Entry.Own;
  // Inserted only now, from a local copy, because the recursion above inserts entries and could
  // have moved one already in the hash.
  FEntries.insert(ANode, Entry);
  return Total;
}

void TNodeProblemCache::Rebuild(bool AKeepExistence) {
  const QHash<const TArchiveObject*, TEntry> Old = std::move(FEntries);
  FEntries.clear();
  // Build sets the duplicate flags of the whole tree, so parents still waiting for a rescan need
  // none.
  FDirtyParents.clear();
  // One entry per node: room for all at once, so that the table is not grown (and held
  // twice for a moment) on the way.
  qsizetype Nodes = 0;
  const std::function<void(const TArchiveObject*)> Count = [&](const TArchiveObject* ANode) {
    ++Nodes;
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Count(ANode->Child(I));
    }
  };
  Count(FLayout.Root());
  FEntries.reserve(std::max(Old.size(), Nodes));
  if (AKeepExistence) {
    Build(FLayout.Root(), &Old);
  } else {
    BuildLookingUp(FLayout.Root());
  }
}

void TNodeProblemCache::RefreshFileExistence() { Rebuild(false); }

// Needs the children still attached to ANode. Dropping the node from FDirtyParents matters as
// well: UpdateEnded would otherwise use a pointer to a node that has left the layout.
void TNodeProblemCache::Forget(const TArchiveObject* ANode) {
  FEntries.remove(ANode);
  FDirtyParents.remove(ANode);
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    Forget(ANode->Child(I));
  }
}

// Starts at the parent: ANode's own entry is left for the caller to adjust.
void TNodeProblemCache::AddToAncestors(const TArchiveObject* ANode, const TCounts& ADelta) {
  if (ADelta.Empty == 0 && ADelta.Missing == 0 && ADelta.Duplicate == 0) {
    return;
  }
  for (const TArchiveObject* Parent = ANode->Parent(); Parent; Parent = Parent->Parent()) {
    if (TEntry* Entry = Find(Parent)) {
      Entry->Below += ADelta;
    }
  }
}

// Inside a batch the parent is only noted, so adding 1000 files one at a time rescans their folder
// once instead of 1000 times. Until UpdateEnded the duplicate flags may lag behind the tree.
void TNodeProblemCache::SiblingsChanged(const TArchiveObject* AParent) {
  if (FInUpdate) {
    FDirtyParents.insert(AParent);
  } else {
    UpdateDuplicates(AParent);
  }
}

// Changes only the flags that differ and passes on the net change. If one of two files named
// "a.pdf" becomes "b.pdf", both flags clear and Delta is -2 for the parent and its ancestors.
void TNodeProblemCache::UpdateDuplicates(const TArchiveObject* AParent) {
  if (AParent->IsRoot() || !Find(AParent)) {
    return;  // the top level holds no duplicates
  }
  const QSet<const TArchiveObject*> Duplicates = DuplicateChildren(AParent);
  int Delta = 0;
  for (int I = 0; I < AParent->ChildCount(); ++I) {
    TEntry* Entry = Find(AParent->Child(I));
    const bool Duplicate = Duplicates.contains(AParent->Child(I));
    if (Entry && Entry->Duplicate != Duplicate) {
      Entry->Duplicate = Duplicate;
      Entry->Own.Duplicate = Duplicate ? 1 : 0;
      Delta += Duplicate ? 1 : -1;
    }
  }
  if (Delta != 0) {
    Find(AParent)->Below.Duplicate += Delta;
    AddToAncestors(AParent, TCounts{0, 0, Delta});
  }
}

// Nothing to do yet: the new nodes are counted once they are children of AParent.
void TNodeProblemCache::NodesAboutToBeInserted(TArchiveObject*, int, int) {}

void TNodeProblemCache::NodesInserted(TArchiveObject* AParent, int AFirst, int ALast) {
  if (!Find(AParent)) {
    return;  // a subtree outside the layout; it is counted when it comes in
  }
  // The new nodes' own duplicate flags are not in this sum; SiblingsChanged adds them at the end,
  // along with those of older siblings that now clash.
  TCounts Added;
  for (int I = AFirst; I <= ALast; ++I) {
    Added += BuildLookingUp(AParent->Child(I));
  }
  // Found again: building the new entries may have moved every entry of the hash.
  Find(AParent)->Below += Added;
  AddToAncestors(AParent, Added);
  SiblingsChanged(AParent);
}

// Runs before the removal because it needs the children and the parent chain intact. Each total is
// read before Forget drops the entry, and it includes the duplicate flags the nodes had.
void TNodeProblemCache::NodesAboutToBeRemoved(TArchiveObject* AParent, int AFirst, int ALast) {
  if (!Find(AParent)) {
    return;
  }
  TCounts Removed;
  for (int I = AFirst; I <= ALast; ++I) {
    if (const TEntry* Entry = Find(AParent->Child(I))) {
      Removed += Entry->Own;
      Removed += Entry->Below;
    }
    Forget(AParent->Child(I));
  }
  // Found again: removing entries may have moved the others within the hash.
  Find(AParent)->Below += -Removed;
  AddToAncestors(AParent, -Removed);
}

// Siblings left behind may have lost their twin, so their flags are worked out once the nodes are
// gone.
void TNodeProblemCache::NodesRemoved(TArchiveObject* AParent, int, int) {
  if (Find(AParent)) {
    SiblingsChanged(AParent);
  }
}

// Takes the moved subtrees out of the counts of their old ancestors but keeps their entries, so a
// move asks the disk for nothing. NodesMoved adds the same nodes to their new ancestors.
void TNodeProblemCache::NodesAboutToBeMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject*, int) {
  FMoving.clear();
  for (int I = AFirst; I <= ALast; ++I) {
    TArchiveObject* Node = ASource->Child(I);
    TEntry* Entry = Find(Node);
    if (!Entry) {
      continue;
    }
    // It leaves its siblings: its duplicate flag is worked out again where it lands.
    Entry->Duplicate = false;
    // The old counts, flag included, are what the ancestors hold and must lose. Clearing the flag
    // in the entry makes NodesMoved add the node without it, leaving UpdateDuplicates to count it
    // once if it clashes in its new place.
    const TCounts OldOwn = Entry->Own;
    Entry->Own.Duplicate = 0;
    TCounts Total = Entry->Below;
    Total += OldOwn;
    AddToAncestors(Node, -Total);
    FMoving.append(Node);
  }
}

// The nodes come from FMoving, so the row arguments are not needed, and Parent() now leads up the
// new chain. A move within one parent subtracts and re-adds the counts, then rescans that parent
// once.
void TNodeProblemCache::NodesMoved(TArchiveObject* ASource, int, int, TArchiveObject* ADestination, int) {
  for (TArchiveObject* Node : FMoving) {
    const TEntry* Entry = Find(Node);
    TCounts Total = Entry->Below;
    Total += Entry->Own;
    AddToAncestors(Node, Total);
  }
  FMoving.clear();
  SiblingsChanged(ASource);
  if (ADestination != ASource) {
    SiblingsChanged(ADestination);
  }
}

void TNodeProblemCache::LayoutAboutToBeReordered(TArchiveObject*) {}

void TNodeProblemCache::LayoutReordered(TArchiveObject*) {}  // order makes no problem

void TNodeProblemCache::NodeChanged(TArchiveObject* ANode) {
  TEntry* Entry = Find(ANode);
  if (!Entry) {
    return;
  }
  // Compared before ReadExistence and the lines after it overwrite the remembered values. If the
  // serial, kind and deleted state are unchanged, the siblings need no rescan.
  const bool SiblingKeyChanged = Entry->TextSerial != ANode->TextSerial() || Entry->Kind != ANode->StoredNodeType() ||
                                 Entry->Deleted != (ANode->FileSource() == fsArchiveListDeleted);
  ReadExistence(ANode, *Entry);
  Entry->Kind = ANode->StoredNodeType();
  Entry->Deleted = ANode->FileSource() == fsArchiveListDeleted;
  const TCounts Old = Entry->Own;
  Entry->Own = OwnCounts(ANode, *Entry);
  // Ancestors get only the difference: a description filled in turns Empty from 1 to 0 and sends
  // -1 up. The duplicate part is 0 because that flag is changed only by the sibling rescan.
  AddToAncestors(ANode, TCounts{Entry->Own.Empty - Old.Empty, Entry->Own.Missing - Old.Missing, 0});
  if (SiblingKeyChanged && ANode->Parent()) {
    SiblingsChanged(ANode->Parent());
  }
}

void TNodeProblemCache::LayoutAboutToBeReset() {}

// Keys of the old tree are dropped without being followed, so it does not matter whether those
// nodes still exist.
void TNodeProblemCache::LayoutReset() { Rebuild(false); }

void TNodeProblemCache::UpdateBegun() { FInUpdate = true; }

// By now the counts for descriptions and files are current; only duplicate flags were put off. The
// set holds each parent once, however many of its children changed.
void TNodeProblemCache::UpdateEnded() {
  FInUpdate = false;
  const QSet<const TArchiveObject*> Dirty = std::move(FDirtyParents);
  FDirtyParents.clear();
  for (const TArchiveObject* Parent : Dirty) {
    UpdateDuplicates(Parent);
  }
}

void TNodeProblemCache::LayoutStateChanged(TLayoutState) {}
