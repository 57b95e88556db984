// The item model of the archive tree: an adapter over the layout. Each index points at its
// node (internalPointer), nothing of the nodes is copied, and the layout's notifications are
// mapped one to one onto the model's (inserts, removes, moves, reorders, data changes,
// resets), so a view keeps its expansion and selection through every edit.
//
// Besides the text it answers the hover tooltip (text, a line break, the description) and the
// problem fills of a row, read from a TNodeProblemCache that it owns: painting a row never
// walks a subtree or asks the file system. When a node changes, its ancestors' and siblings'
// fills may change with it (a missing description shows on every ancestor, duplicates are a
// matter of siblings), so the model reports those rows changed too; inside a batch of edits
// it does so once, at the end.
//
// Drag and drop: the model offers the drag of any row and accepts drops of its own rows and
// of local files onto a row, but performs none; the view (TArchiveTreeView) carries out a drop
// through the tree-edit routines of the core.
#pragma once

#include "layout/ArchiveProblemsUnit.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QSet>

#include <cstdint>

class TArchiveTreeModel final : public QAbstractItemModel, private IArchiveLayoutObserver {
  Q_OBJECT

 public:
  enum TRole {
    // The fills painted over the row, in order: a QVariantList of QColor, each colour's alpha
    // being the fill's opacity. Empty for a row without problems.
    ProblemFillsRole = Qt::UserRole + 1,
    // The stored kind of the node (TNodeType as int) and the reported one (ntSkip when deleted).
    NodeTypeRole,
    ReportedNodeTypeRole,
    FileSourceRole,  // TFileSource as int
    DescriptionRole,
  };
  // The MIME type of a drag of the model's own rows. Its data names the model it came from;
  // which rows are dragged is the view's to know (the pressed row and the selection).
  static QString NodesMimeType();

  // AFileExists: how the problem cache looks for files (the file system when empty).
  explicit TArchiveTreeModel(TArchiveLayout& ALayout, QObject* AParent = nullptr,
                             TNodeProblemCache::TFileExists AFileExists = TNodeProblemCache::TFileExists());
  ~TArchiveTreeModel() override;

  TArchiveLayout& Layout() const { return FLayout; }
  const TNodeProblemCache& ProblemCache() const { return FProblems; }
  // The node of an index; nullptr for the invalid index (the layout's invisible root).
  TArchiveObject* Node(const QModelIndex& AIndex) const;
  // The index of a node of the layout; the invalid index for the root or nullptr.
  QModelIndex IndexOf(const TArchiveObject* ANode) const;
  // Looks for every file of the layout on disk again and repaints.
  void RefreshFileExistence();
  // The colour a fill paints: its ARGB with the opacity as alpha.
  static QColor FillColor(const TProblemFill& AFill);

  // QAbstractItemModel.
  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& AChild) const override;
  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& AIndexes) const override;
  bool canDropMimeData(const QMimeData* AData, Qt::DropAction AAction, int ARow, int AColumn,
                       const QModelIndex& AParent) const override;
  bool dropMimeData(const QMimeData* AData, Qt::DropAction AAction, int ARow, int AColumn,
                    const QModelIndex& AParent) override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;
  // Whether AData is a drag of this model's rows.
  bool IsOwnDrag(const QMimeData* AData) const;

 private:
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

  // The rows below AParent and AParent's ancestors may show other problems: reported now, or
  // at the end of the batch.
  void ChildrenChanged(TArchiveObject* AParent);
  void Flush();
  QModelIndex IndexOfNode(TArchiveObject* ANode) const;
  // Whether ANode hangs below the layout's root (a subtree built apart or taken out does not).
  bool InLayout(const TArchiveObject* ANode) const;

  TArchiveLayout& FLayout;
  TNodeProblemCache FProblems;  // made before the model observes, so it hears every change first
  QSet<TArchiveObject*> FDirtyParents;
  bool FInUpdate = false;
  // How a move is reported: as one, as a reset (Qt refused it), or as a remove or insert when
  // only one end lies in the layout.
  enum TMoveMode : std::uint8_t { mvNone, mvMove, mvReset, mvRemove, mvInsert };
  TMoveMode FMove = mvNone;
  bool FReorderingInLayout = false;
  QModelIndexList FReordering;      // the persistent indexes below a parent being reordered
  QList<TArchiveObject*> FReorderingNodes;
  QIcon FFolderIcon;
  QIcon FFileIcon;
};
