// The problem colours of the archive tree: what a row paints over a node (deleted, a missing
// description, a missing file or slot, an empty required category, a duplicate file name), the
// translucent fills that mix when several apply, and a cache that keeps them for every node.
#pragma once

#include "layout/ArchiveLayoutUnit.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The problems the tree paints over a node.
struct TNodeProblems {
  bool Deleted = false;                // dark gray; nothing else is checked
  bool MissingDescription = false;     // yellow: the node or a node below has no description
  bool MissingFileOrSlot = false;      // red: its file is missing, or a root slot without one file
  bool MissingFileBelow = false;       // red: a file below it is missing
  bool EmptyRequiredCategory = false;  // red: "georef", "webrelease", "source" or "bin" is empty
  bool Duplicate = false;              // blue: it is, or holds, a duplicate file name
  bool operator==(const TNodeProblems&) const = default;
};
// The problems of ANode worked out afresh: its subtree is walked and every file below it is
// looked for on disk. A view asks a TNodeProblemCache instead.
TNodeProblems NodeProblems(const TArchiveLayout& ALayout, const TArchiveObject* ANode);
// The translucent fills for the problems, in painting order.
struct TProblemFill {
  std::uint32_t Argb;
  double Opacity;
};
QList<TProblemFill> ProblemFills(const TNodeProblems& AProblems);
// The legend of those colours, in the order it is shown: each row's swatch is the fills of its
// problems (mixed where it names two) and its text says what they mean.
struct TProblemLegendRow {
  TNodeProblems Problems;
  const char* Text;
};
const QList<TProblemLegendRow>& ProblemLegend();
// Whether a file node is a duplicate among its siblings.
bool IsDuplicateFile(const TArchiveObject* ANode);

// The problems of every node of a layout, kept current from the layout's notifications, so
// that painting a row neither walks its subtree nor asks the file system. Whether a file
// exists is read when its node comes into the layout (or gets another path) and otherwise
// only on RefreshFileExistence. Answers what NodeProblems answers with the existence last read.
class TNodeProblemCache final : public IArchiveLayoutObserver {
 public:
  using TFileExists = std::function<bool(const QString& AFileName)>;
  // AFileExists defaults to asking the file system.
  explicit TNodeProblemCache(TArchiveLayout& ALayout, TFileExists AFileExists = TFileExists());
  ~TNodeProblemCache();
  TNodeProblemCache(const TNodeProblemCache&) = delete;
  TNodeProblemCache& operator=(const TNodeProblemCache&) = delete;

  TNodeProblems Problems(const TArchiveObject* ANode) const;
  QList<TProblemFill> Fills(const TArchiveObject* ANode) const { return ProblemFills(Problems(ANode)); }
  // Looks for every file of the layout on disk again (a window's refresh command).
  void RefreshFileExistence();

  // IArchiveLayoutObserver.
  void NodesAboutToBeInserted(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NodesInserted(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NodesAboutToBeRemoved(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NodesRemoved(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NodesAboutToBeMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject* ADestination,
                           int ADestinationRow) override;
  void NodesMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject* ADestination,
                  int ADestinationRow) override;
  void LayoutAboutToBeReordered(TArchiveObject* AParent) override;
  void LayoutReordered(TArchiveObject* AParent) override;
  void NodeChanged(TArchiveObject* ANode) override;
  void LayoutAboutToBeReset() override;
  void LayoutReset() override;
  void UpdateBegun() override;
  void UpdateEnded() override;
  void LayoutStateChanged(TLayoutState AState) override;

 private:
  // What a node adds to the counts of its ancestors, and the counts of its subtree.
  struct TCounts {
    int Empty = 0;      // nodes, not deleted, without a description
    int Missing = 0;    // file nodes whose file was not found
    int Duplicate = 0;  // duplicate file nodes
    TCounts& operator+=(const TCounts& A) {
      Empty += A.Empty;
      Missing += A.Missing;
      Duplicate += A.Duplicate;
      return *this;
    }
    TCounts operator-() const { return {-Empty, -Missing, -Duplicate}; }
  };
  // What one node counts (each 0 or 1), kept small: the cache has an entry per node.
  struct TOwnCounts {
    std::int8_t Empty = 0;
    std::int8_t Missing = 0;
    std::int8_t Duplicate = 0;
    TOwnCounts() = default;
    TOwnCounts(const TCounts& A)  // NOLINT: a node's own counts are a TCounts
        : Empty(static_cast<std::int8_t>(A.Empty)), Missing(static_cast<std::int8_t>(A.Missing)),
          Duplicate(static_cast<std::int8_t>(A.Duplicate)) {}
    operator TCounts() const { return {Empty, Missing, Duplicate}; }  // NOLINT
  };
  struct TEntry {
    std::uint32_t TextSerial = 0;  // the node's text when last seen; existence is for it
    TNodeType Kind = ntCategory;
    bool Deleted = false;
    bool Checked = false;    // existence read for Text
    bool Exists = true;
    bool Duplicate = false;  // among its siblings
    TOwnCounts Own;          // what the node itself counts
    TCounts Below;           // what its subtree (without itself) counts
  };

  TEntry* Find(const TArchiveObject* ANode);
  // Makes the entries of ANode's subtree; existence is kept from AOld where the path is the same.
  TCounts Build(const TArchiveObject* ANode, const QHash<const TArchiveObject*, TEntry>* AOld);
  void Forget(const TArchiveObject* ANode);
  void Rebuild(bool AKeepExistence);
  TCounts OwnCounts(const TArchiveObject* ANode, const TEntry& AEntry) const;
  void AddToAncestors(const TArchiveObject* ANode, const TCounts& ADelta);
  // The duplicate flags of AParent's children, now or at the end of the batch.
  void SiblingsChanged(const TArchiveObject* AParent);
  void UpdateDuplicates(const TArchiveObject* AParent);
  void ReadExistence(const TArchiveObject* ANode, TEntry& AEntry);
  // Build of ANode's subtree with no existence known: the files are looked for first, on
  // several threads when the lookup is the file system's own (a test's need not bear
  // threads) and the subtree holds many files; Build then takes the answers in its order.
  TCounts BuildLookingUp(const TArchiveObject* ANode);

  TArchiveLayout& FLayout;
  bool FFileSystemLookup = false;  // FFileExists asks the file system
  // The answers BuildLookingUp found, in the order Build asks for them, and the next one.
  const std::vector<char>* FLookedUp = nullptr;
  size_t FNextLookedUp = 0;
  TFileExists FFileExists;
  QHash<const TArchiveObject*, TEntry> FEntries;
  QSet<const TArchiveObject*> FDirtyParents;
  QList<TArchiveObject*> FMoving;
  bool FInUpdate = false;
};
