// The archive layout: the top-level nodes, the ten skeleton nodes (FBaseNodes), the list
// of archive lists, the archive directory, the two options and the project-changed flag.
// Views observe it through IArchiveLayoutObserver; the layout holds no view.
#pragma once

#include "ArchiveObjectUnit.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Told of every structural change, so that a view can follow. AParent nil means the top level.
class IArchiveLayoutObserver {
 public:
  virtual void NodesAboutToBeInserted(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NodesInserted(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NodesAboutToBeRemoved(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NodesRemoved(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NodeChanged(TArchiveObject* ANode) = 0;
  // Between these two, anything may change and no other notification is sent.
  virtual void LayoutAboutToBeReset() = 0;
  virtual void LayoutReset() = 0;

 protected:
  ~IArchiveLayoutObserver() = default;
};

class TArchiveLayout {
 public:
  TArchiveLayout();
  ~TArchiveLayout();
  TArchiveLayout(const TArchiveLayout&) = delete;
  TArchiveLayout& operator=(const TArchiveLayout&) = delete;

  // The project changed since it was last opened or saved.
  bool FShouldSaveFile = false;
  void MarkChanged() { FShouldSaveFile = true; }

  // Top level.
  int TopLevelCount() const { return static_cast<int>(FTopNodes.size()); }
  TArchiveObject* TopLevel(int AIndex) const { return FTopNodes[static_cast<size_t>(AIndex)].get(); }
  int IndexOfTopLevel(const TArchiveObject* ANode) const;  // -1 when not top level
  TArchiveObject* InsertTopLevel(std::unique_ptr<TArchiveObject> ANode, int AIndex = -1);
  std::unique_ptr<TArchiveObject> TakeTopLevel(int AIndex);
  void DeleteTopLevel(int AIndex);

  // Helpers that treat the top level as the children of a nil parent.
  int ChildCountOf(const TArchiveObject* AParent) const;
  TArchiveObject* ChildOf(const TArchiveObject* AParent, int AIndex) const;
  int IndexOf(const TArchiveObject* ANode) const;  // among its siblings
  TArchiveObject* InsertNode(TArchiveObject* AParent, std::unique_ptr<TArchiveObject> ANode,
                             int AIndex = -1);
  std::unique_ptr<TArchiveObject> TakeNode(TArchiveObject* ANode);
  void DeleteNode(TArchiveObject* ANode);  // frees the node and its subtree
  // A new node with the given text, kind and origin as the last child of AParent (or top level).
  TArchiveObject* AddNode(TArchiveObject* AParent, const QString& AText, TNodeType AKind,
                          TFileSource ASource);

  // A new top-level category (kind ntCategory, origin fsManual) at the end.
  TArchiveObject* CreateCategoryNode(const QString& AName);
  // The ten skeleton nodes, appended in order and listed in FBaseNodes.
  void CreateBaseNodes();
  bool IsBaseNode(const IArchiveNodeInterface* ANode) const;
  // Whether a skeleton node lies below ANode (it was moved there), so that freeing ANode
  // would free it too.
  bool HoldsBaseNode(const TArchiveObject* ANode) const;
  // Empties the tree, FBaseNodes and the archive lists (the start of "Open").
  void Clear();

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

  // The archive lists in use (full paths), the archive directory and the two options.
  QStringList FArchiveLists;
  QString FArchiveDirectory;
  bool FAppendDescriptions = true;          // "Automatically add file descriptions to readme.txt"
  bool FAppendMetadataDescriptions = true;  // "Add file URLs to metadata"

  // Called for every node as it is destroyed, also inside a batch of updates, so that lists
  // keeping node pointers (the cut nodes) can drop it.
  std::function<void(const TArchiveObject*)> OnNodeDestroyed;

  // Observers are not owned.
  void AddObserver(IArchiveLayoutObserver* AObserver);
  void RemoveObserver(IArchiveLayoutObserver* AObserver);
  // Batches many changes into one reset of the views; calls nest.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TArchiveObject;
  void NotifyAboutToInsert(TArchiveObject* AParent, int AFirst, int ALast);
  void NotifyInserted(TArchiveObject* AParent, int AFirst, int ALast);
  void NotifyAboutToRemove(TArchiveObject* AParent, int AFirst, int ALast);
  void NotifyRemoved(TArchiveObject* AParent, int AFirst, int ALast);
  void NotifyChanged(TArchiveObject* ANode);
  // A skeleton node being freed leaves FBaseNodes and its field, so nothing points at it.
  void NodeDestroyed(const TArchiveObject* ANode);
  TArchiveObject** BaseNodeFields[10] = {&FReadMeNode,  &FGeoRefNode,     &FBinNode,       &FGeoRefDirNode,
                                         &FInputNode,   &FOutputNode,     &FSourceNode,    &FWebReleaseNode,
                                         &FAncillaryNode, &FNonPublicNode};

  std::vector<std::unique_ptr<TArchiveObject>> FTopNodes;
  std::vector<IArchiveLayoutObserver*> FObservers;
  int FUpdateDepth = 0;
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
