// The archive layout: the top-level nodes below an invisible root, the ten skeleton nodes
// (FBaseNodes), the list of archive lists, the archive directory, the two options, the file
// of the shared open dialog and the project-changed flag.
// Views observe it through IArchiveLayoutObserver; the layout holds no view.
#pragma once

#include "layout/ArchiveObjectUnit.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TLayoutEdit;

// A foreseeable error while reading or writing a project (a missing attribute in an archive
// list, an unsafe name, an unreadable file, ...). The message is shown to the user as it is; the
// windows that open and save projects catch these apart from the other failures.
class EArchiveLayoutError : public EUserError {
 public:
  using EUserError::EUserError;
};

// The states of the layout that a window shows besides the tree.
enum TLayoutState : std::uint8_t {
  lsShouldSaveFile,              // the project-changed flag (a caption's modified mark)
  lsArchiveLists,                // the list of archive lists
  lsArchiveDirectory,            // the archive directory box
  lsAppendDescriptions,          // "Automatically add file descriptions to readme.txt"
  lsAppendMetadataDescriptions,  // "Add file URLs to metadata"
  lsLastOpenDialogFileName       // the file the shared open dialog holds (its folder is proposed)
};

// Told of every change, so that a view can follow. AParent is the node whose children change;
// for the top level it is the layout's invisible root (Root()), which a view shows as nothing.
// Rows are indexes among AParent's children, AFirst to ALast inclusive. Every "about to" call
// is followed by its completion with the same arguments before any other structural call.
// An item model over the layout maps the root to the invalid index and the calls one to one:
// inserts to beginInsertRows/endInsertRows, removes to beginRemoveRows/endRemoveRows, moves to
// beginMoveRows/endMoveRows (the destination row as given), a reorder to layoutAboutToBeChanged
// and, after moving its persistent indexes to their nodes' new rows, layoutChanged (both with
// the parent and the vertical sort hint), NodeChanged to dataChanged, the reset to
// beginResetModel/endResetModel. Every call does nothing unless overridden.
class IArchiveLayoutObserver {
 public:
  virtual void NodesAboutToBeInserted(TArchiveObject* /*AParent*/, int /*AFirst*/, int /*ALast*/) {}
  virtual void NodesInserted(TArchiveObject* /*AParent*/, int /*AFirst*/, int /*ALast*/) {}
  virtual void NodesAboutToBeRemoved(TArchiveObject* /*AParent*/, int /*AFirst*/, int /*ALast*/) {}
  virtual void NodesRemoved(TArchiveObject* /*AParent*/, int /*AFirst*/, int /*ALast*/) {}
  // The nodes AFirst..ALast of ASource move, keeping their subtrees, to ADestination, before
  // the child that was at ADestinationRow there before the move (numbered as before the move,
  // also when ASource is ADestination).
  virtual void NodesAboutToBeMoved(TArchiveObject* /*ASource*/, int /*AFirst*/, int /*ALast*/, TArchiveObject* /*ADestination*/,
                                   int /*ADestinationRow*/) {}
  virtual void NodesMoved(TArchiveObject* /*ASource*/, int /*AFirst*/, int /*ALast*/, TArchiveObject* /*ADestination*/,
                          int /*ADestinationRow*/) {}
  // The children of AParent change their order; none comes or goes.
  virtual void LayoutAboutToBeReordered(TArchiveObject* /*AParent*/) {}
  virtual void LayoutReordered(TArchiveObject* /*AParent*/) {}
  // What a row shows of ANode changed (text, kind, origin or description).
  virtual void NodeChanged(TArchiveObject* /*ANode*/) {}
  // Between these two, anything may change and no structural call is made: opening a
  // structure file and clearing the layout.
  virtual void LayoutAboutToBeReset() {}
  virtual void LayoutReset() {}
  // A batch of edits (BeginUpdate/EndUpdate) begins and ends; every change between is still
  // reported, so an observer may only defer its own work to the end.
  virtual void UpdateBegun() {}
  virtual void UpdateEnded() {}
  // One state of the layout took a new value.
  virtual void LayoutStateChanged(TLayoutState /*AState*/) {}

 protected:
  ~IArchiveLayoutObserver() = default;
};

// Hears of every change of the tree (of nodes hanging from the root) and of the recorded states
// while an edit is recorded; layout/LayoutEditUnit keeps them for undo and redo. AOld is the
// value before the change. A removed node comes with its ownership (AHeld), except from
// TakeNode, whose caller keeps it.
class ILayoutEditRecorder {
 public:
  virtual void PropertyChanged(TArchiveObject* ANode, TNodeProperty AProperty, const QVariant& AOld) = 0;
  virtual void NodeInserted(TArchiveObject* AParent, int ARow, TArchiveObject* ANode) = 0;
  virtual void NodeRemoved(TArchiveObject* AParent, int ARow, TArchiveObject* ANode,
                           std::unique_ptr<TArchiveObject> AHeld) = 0;
  // ACount nodes, ANode the first, moved together from AFrom's rows AFromRow.. to ATo, where
  // they are now the rows AToRow.. (AFromRow numbered before the move, AToRow after it).
  virtual void NodesMoved(TArchiveObject* ANode, int ACount, TArchiveObject* AFrom, int AFromRow, TArchiveObject* ATo,
                          int AToRow) = 0;
  virtual void OrderChanged(TArchiveObject* AParent, std::vector<TArchiveObject*> AOld) = 0;
  virtual void StateChanged(TLayoutState AState, const QVariant& AOld) = 0;
  // A change of something beside the layout that belongs to the edit (the extension rules):
  // AUndo and ARedo are called in their turn.
  virtual void AddAction(std::function<void()> AUndo, std::function<void()> ARedo) = 0;

 protected:
  ~ILayoutEditRecorder() = default;
};

class TArchiveLayout final : private IArchiveNodeOwner {
 public:
  TArchiveLayout();
  ~TArchiveLayout();
  TArchiveLayout(const TArchiveLayout&) = delete;
  TArchiveLayout& operator=(const TArchiveLayout&) = delete;

  // The project changed since it was last opened or saved.
  bool ShouldSaveFile() const { return FShouldSaveFile; }
  void SetShouldSaveFile(bool AValue);
  void MarkChanged() override {
    if (FKeepMark == 0) {
      SetShouldSaveFile(true);
    }
  }

  // The invisible root above the top-level nodes. It is never saved, listed, counted or
  // handed to the builder; a top-level node's Parent() is the root, its GetParentNode nil.
  TArchiveObject* Root() const { return FRoot.get(); }

  // Top level.
  int TopLevelCount() const;
  TArchiveObject* TopLevel(int AIndex) const;

  // Structure. A nil parent means the root.
  TArchiveObject* InsertNode(TArchiveObject* AParent, std::unique_ptr<TArchiveObject> ANode,
                             int AIndex = -1);
  // Takes ANode out of the tree to the caller; inside a recorded edit it must go back into the
  // tree in the same edit (use DeleteNode to remove a node).
  std::unique_ptr<TArchiveObject> TakeNode(TArchiveObject* ANode);
  // Takes the node and its subtree out of the tree. A recorded edit keeps them alive for its
  // undo (whoever points at them finds them again after it); else they are freed.
  void DeleteNode(TArchiveObject* ANode);
  // A new node with the given text, kind and origin as the last child of AParent.
  TArchiveObject* AddNode(TArchiveObject* AParent, const QString& AText, TNodeType AKind,
                          TFileSource ASource);
  // Moves ANode with its subtree under ANewParent (nil: the root) so that it becomes child
  // AIndex there (the last one for -1 or past the end). Views keep the node's rows. Returns
  // false, changing nothing, when ANewParent is ANode or lies below it.
  bool MoveNode(TArchiveObject* ANode, TArchiveObject* ANewParent, int AIndex = -1);
  // Moves each of ANodes in turn to the end of ANewParent's children (nil: the root), as
  // MoveNode(Node, ANewParent) one by one would, skipping a node that MoveNode refuses; but
  // nodes that are siblings in a row, in that order, move together, as one move the views
  // hear of (a cut of a whole folder's files is one move, not one per file).
  void MoveNodes(const QList<TArchiveObject*>& ANodes, TArchiveObject* ANewParent);

  // A new top-level category (kind ntCategory, origin fsManual) at the end.
  TArchiveObject* CreateCategoryNode(const QString& AName);
  // The ten skeleton nodes, appended in order and listed in FBaseNodes.
  void CreateBaseNodes();
  bool IsBaseNode(const IArchiveNodeInterface* ANode) const;
  // Whether a skeleton node lies below ANode (it was moved there), so that freeing ANode
  // would free it too.
  bool HoldsBaseNode(const TArchiveObject* ANode) const;
  // Empties the tree, the base nodes and the archive lists (the start of "Open"); views
  // reset. Not recorded: whoever holds an undo history of the layout clears it.
  void Clear();

  // The ten skeleton nodes in their order, and each by its name.
  const QList<IArchiveNodeInterface*>& BaseNodes() const { return FBaseNodes; }
  TArchiveObject* ReadMeNode() const { return FReadMeNode; }
  TArchiveObject* GeoRefNode() const { return FGeoRefNode; }
  TArchiveObject* BinNode() const { return FBinNode; }
  TArchiveObject* GeoRefDirNode() const { return FGeoRefDirNode; }
  TArchiveObject* InputNode() const { return FInputNode; }
  TArchiveObject* OutputNode() const { return FOutputNode; }
  TArchiveObject* SourceNode() const { return FSourceNode; }
  TArchiveObject* WebReleaseNode() const { return FWebReleaseNode; }
  TArchiveObject* AncillaryNode() const { return FAncillaryNode; }
  TArchiveObject* NonPublicNode() const { return FNonPublicNode; }

  // Recording an edit: from BeginEdit to EndEdit every change of the tree and of the states
  // (archive lists, archive directory, the two options) goes into AEdit (not owned), which
  // can then undo and redo it (layout/LayoutEditUnit). Not nested.
  void BeginEdit(ILayoutEditRecorder* AEdit);
  void EndEdit();
  bool IsRecording() const { return FRecording != nullptr; }
  // Adds a change beside the layout to the edit being recorded (none: nothing happens).
  void RecordAction(std::function<void()> AUndo, std::function<void()> ARedo);

  // The archive lists in use (full paths), the archive directory and the two options. The
  // setters tell the observers when the value changes; they do not mark the project changed.
  const QStringList& ArchiveLists() const { return FArchiveLists; }
  void SetArchiveLists(const QStringList& ALists);
  const QString& ArchiveDirectory() const { return FArchiveDirectory; }
  void SetArchiveDirectory(const QString& ADirectory);
  bool AppendDescriptions() const { return FAppendDescriptions; }
  void SetAppendDescriptions(bool AValue);
  bool AppendMetadataDescriptions() const { return FAppendMetadataDescriptions; }
  void SetAppendMetadataDescriptions(bool AValue);

  // The file last chosen in the shared open dialog ("Add File", "Edit Name" of a file); its
  // folder (LastDialogFolder, with a trailing "/") is the directory proposed for a new model
  // or folder and where the dialog starts. Empty until used; kept when a file is opened.
  const QString& LastOpenDialogFileName() const { return FLastOpenDialogFileName; }
  void SetLastOpenDialogFileName(const QString& AFileName);
  QString LastDialogFolder() const;

  // Called for every node as it leaves the tree for good or for an edit's undo (and again
  // as it is freed), also inside a batch of updates, so that lists keeping node pointers (the
  // cut nodes) can drop it.
  std::function<void(const TArchiveObject*)> OnNodeDestroyed;

  // Observers are not owned.
  void AddObserver(IArchiveLayoutObserver* AObserver);
  void RemoveObserver(IArchiveLayoutObserver* AObserver);
  // Brackets a batch of edits (UpdateBegun/UpdateEnded); calls nest.
  void BeginUpdate();
  void EndUpdate();
  // Brackets a change after which views start afresh (LayoutAboutToBeReset/LayoutReset);
  // calls nest, and nothing structural is reported in between.
  void BeginReset();
  void EndReset();

 private:
  friend class TArchiveObject;
  friend class TLayoutEdit;
  void NotifyAboutToInsert(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NotifyInserted(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NotifyAboutToRemove(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NotifyRemoved(TArchiveObject* AParent, int AFirst, int ALast) override;
  void NotifyAboutToReorder(TArchiveObject* AParent) override;
  void NotifyReordered(TArchiveObject* AParent) override;
  void NotifyChanged(TArchiveObject* ANode) override;
  void NotifyState(TLayoutState AState);
  // A skeleton node being freed leaves FBaseNodes and its field, so nothing points at it;
  // then OnNodeDestroyed hears of it.
  void NodeDestroyed(const TArchiveObject* ANode) override;
  void PropertyChanging(TArchiveObject* ANode, TNodeProperty AProperty, const QVariant& AOld) override;
  void ChildInserted(TArchiveObject* AParent, int ARow) override;
  void ChildRemoved(TArchiveObject* AParent, int ARow, std::unique_ptr<TArchiveObject> AChild) override;
  void OrderChanging(TArchiveObject* AParent, std::vector<TArchiveObject*> AOld) override;
  // Moves ACount children of ASource from row AFirst on to ADestination, where the first of
  // them becomes child AIndex (clamped to the end); tells the observers once and the edit
  // being recorded once. The callers have checked that none of them is ADestination or holds it.
  void MoveRange(TArchiveObject* ASource, int AFirst, int ACount, TArchiveObject* ADestination, int AIndex);
  // Whether ANode hangs from the root (an edit records only what the tree shows).
  bool InTree(const TArchiveObject* ANode) const;
  // OnNodeDestroyed for ANode and its subtree, as they leave the tree.
  void NodeLeft(const TArchiveObject* ANode);
  // Frees what an edit kept out of the tree, without marking the project changed.
  void FreeDetached(std::unique_ptr<TArchiveObject> ANode);
  // A state recorded by an edit: its value, and setting it (telling the observers).
  QVariant StateValue(TLayoutState AState) const;
  void AssignState(TLayoutState AState, const QVariant& AValue);
  void StateChanging(TLayoutState AState);
  TArchiveObject* ParentOrRoot(TArchiveObject* AParent) const { return AParent ? AParent : FRoot.get(); }
  TArchiveObject** BaseNodeFields[10] = {&FReadMeNode,  &FGeoRefNode,     &FBinNode,       &FGeoRefDirNode,
                                         &FInputNode,   &FOutputNode,     &FSourceNode,    &FWebReleaseNode,
                                         &FAncillaryNode, &FNonPublicNode};

  QList<IArchiveNodeInterface*> FBaseNodes;
  TArchiveObject* FReadMeNode = nullptr;
  TArchiveObject* FGeoRefNode = nullptr;
  TArchiveObject* FBinNode = nullptr;
  TArchiveObject* FGeoRefDirNode = nullptr;
  TArchiveObject* FInputNode = nullptr;
  TArchiveObject* FOutputNode = nullptr;
  TArchiveObject* FSourceNode = nullptr;
  TArchiveObject* FWebReleaseNode = nullptr;
  TArchiveObject* FAncillaryNode = nullptr;
  TArchiveObject* FNonPublicNode = nullptr;

  bool FShouldSaveFile = false;
  int FKeepMark = 0;  // while above 0, nothing marks the project changed
  ILayoutEditRecorder* FRecording = nullptr;
  QStringList FArchiveLists;
  QString FArchiveDirectory;
  bool FAppendDescriptions = true;          // "Automatically add file descriptions to readme.txt"
  bool FAppendMetadataDescriptions = true;  // "Add file URLs to metadata"
  QString FLastOpenDialogFileName;

  std::vector<IArchiveLayoutObserver*> FObservers;
  int FUpdateDepth = 0;
  int FResetDepth = 0;
  std::unique_ptr<TArchiveObject> FRoot;  // last member: its subtree goes first
};

// RAII form of BeginUpdate/EndUpdate.
class TLayoutUpdate {
 public:
  explicit TLayoutUpdate(TArchiveLayout& ALayout) : FLayout(ALayout) { FLayout.BeginUpdate(); }
  ~TLayoutUpdate() { FLayout.EndUpdate(); }
  TLayoutUpdate(const TLayoutUpdate&) = delete;
  TLayoutUpdate& operator=(const TLayoutUpdate&) = delete;

 private:
  TArchiveLayout& FLayout;
};

// RAII form of BeginReset/EndReset.
class TLayoutReset {
 public:
  explicit TLayoutReset(TArchiveLayout& ALayout) : FLayout(ALayout) { FLayout.BeginReset(); }
  ~TLayoutReset() { FLayout.EndReset(); }
  TLayoutReset(const TLayoutReset&) = delete;
  TLayoutReset& operator=(const TLayoutReset&) = delete;

 private:
  TArchiveLayout& FLayout;
};
