// One node of the archive layout. A node owns its children and knows its parent; its text
// (what its row shows) is a field of the node. Top-level nodes are the children of the
// layout's invisible root.
//
// A layout may hold a million files, so a node keeps its texts compactly: a file's path as
// its folder, shared by the files of that folder, and its name; the model name, model
// directory and archive list in one block shared by the nodes that have the same three
// (the files of one model); the children's list only when there are children.
#pragma once

#include "layout/ArchiveNodeInterface.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TArchiveLayout;
class TArchiveObject;
class TLayoutEdit;

// The properties of a node, as an edit records their changes.
enum TNodeProperty : std::uint8_t {
  npText,
  npNodeType,
  npFileSource,
  npModelName,
  npModelDirectory,
  npDescription,
  npArchiveList
};

// Whether a property's setter marks the project changed: reading the archive lists again
// keeps the mark of what the lists still say.
enum TChangeMark : std::uint8_t { cmMarkChanged, cmKeepMark };

// What a node reports upwards to the layout that holds it: the layout implements this, so a
// node never reaches into the layout's unit. Rows are as in IArchiveLayoutObserver.
class IArchiveNodeOwner {
 public:
  virtual void MarkChanged() = 0;  // the project changed
  // ANode is being destroyed (its children are gone already).
  virtual void NodeDestroyed(const TArchiveObject* ANode) = 0;
  virtual void NotifyAboutToInsert(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NotifyInserted(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NotifyAboutToRemove(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NotifyRemoved(TArchiveObject* AParent, int AFirst, int ALast) = 0;
  virtual void NotifyAboutToReorder(TArchiveObject* AParent) = 0;
  virtual void NotifyReordered(TArchiveObject* AParent) = 0;
  virtual void NotifyChanged(TArchiveObject* ANode) = 0;
  // The edit being recorded hears of each change of a node in the tree: a property about to
  // take a new value (AOld the value before), a child inserted at ARow, a child taken out at
  // ARow (kept by the edit for its undo, or freed when no edit records), the order of the
  // children about to change (AOld the order before).
  virtual void PropertyChanging(TArchiveObject* ANode, TNodeProperty AProperty, const QVariant& AOld) = 0;
  virtual void ChildInserted(TArchiveObject* AParent, int ARow) = 0;
  virtual void ChildRemoved(TArchiveObject* AParent, int ARow, std::unique_ptr<TArchiveObject> AChild) = 0;
  virtual void OrderChanging(TArchiveObject* AParent, std::vector<TArchiveObject*> AOld) = 0;

 protected:
  ~IArchiveNodeOwner() = default;
};

class TArchiveObject final : public IArchiveNodeInterface {
 public:
  // Creating a node marks the layout changed.
  explicit TArchiveObject(IArchiveNodeOwner* AOwner);
  // Destroying a node marks the layout changed and frees its whole subtree.
  ~TArchiveObject();
  TArchiveObject(const TArchiveObject&) = delete;
  TArchiveObject& operator=(const TArchiveObject&) = delete;

  // The row's text: the full path of a file, the bare name of any other node.
  QString Text() const { return FFolder ? JoinedText() : FName; }
  void SetText(const QString& AText);  // tells the observers; does not mark the project changed
  // Whether the text is AText, without making the text.
  bool TextIs(QStringView AText) const;
  // The text after its last "/" (all of it when it has none): a file's name.
  const QString& NamePart() const { return FName; }
  // Counts the changes of the text, so that a cache can tell whether the text it saw is
  // still the node's without keeping a copy of it.
  std::uint32_t TextSerial() const { return FTextSerial; }

  // Properties. Every setter marks the project changed (even with an unchanged value),
  // except SetArchiveList, and except with cmKeepMark. Each change of a node in the tree goes
  // into the edit the layout records.
  TNodeType NodeType() const { return GetNodeType(); }  // ntSkip for a deleted list node
  TNodeType StoredNodeType() const { return FNodeType; }  // the kind it keeps, never ntSkip
  void SetNodeType(TNodeType AValue);
  TFileSource FileSource() const { return FFileSource; }
  void SetFileSource(TFileSource AValue, TChangeMark AMark = cmMarkChanged);
  const QString& ModelName() const { return FModel ? FModel->ModelName : EmptyText(); }
  void SetModelName(const QString& AValue, TChangeMark AMark = cmMarkChanged);
  // With a trailing "/" for models and folders.
  const QString& ModelDirectory() const { return FModel ? FModel->ModelDirectory : EmptyText(); }
  void SetModelDirectory(const QString& AValue, TChangeMark AMark = cmMarkChanged);
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& AValue, TChangeMark AMark = cmMarkChanged);  // also the row's tooltip
  const QString& ArchiveList() const { return FModel ? FModel->ArchiveList : EmptyText(); }
  void SetArchiveList(const QString& AValue);

  // Tree structure. A top-level node's parent is the layout's root; only the root (and a
  // node taken out of the tree) has none.
  TArchiveObject* Parent() const { return FParent; }
  bool IsRoot() const { return FIsRoot; }
  bool IsTopLevel() const { return FParent && FParent->FIsRoot; }
  int Row() const { return FParent ? FRow : -1; }  // the index among the parent's children
  int ChildCount() const { return FChildren ? static_cast<int>(FChildren->size()) : 0; }
  TArchiveObject* Child(int AIndex) const { return (*FChildren)[static_cast<size_t>(AIndex)].get(); }
  int IndexOfChild(const TArchiveObject* AChild) const {  // -1 when not a child
    return AChild && AChild->FParent == this ? AChild->FRow : -1;
  }
  // Inserts AChild at AIndex (at the end when AIndex is -1 or past the end); returns it.
  TArchiveObject* InsertChild(std::unique_ptr<TArchiveObject> AChild, int AIndex = -1);
  // Takes the child out of the tree: the edit being recorded keeps it for its undo, else it
  // is freed.
  void DeleteChild(int AIndex);
  bool IsAncestorOf(const TArchiveObject* ANode) const;
  // Reorders the children by ALess, keeping the order of equal ones; views are told of a
  // reorder of this node's children when the order changes.
  void SortChildren(const std::function<bool(const TArchiveObject*, const TArchiveObject*)>& ALess);

  // The direct child whose text equals AName exactly; the last of several wins.
  TArchiveObject* GetChildByName(const QString& AName) const;

  // IArchiveNodeInterface. A top-level node's parent node is nil.
  using IArchiveNodeInterface::GetChild;
  using IArchiveNodeInterface::GetDescription;
  using IArchiveNodeInterface::GetModelDirectory;
  using IArchiveNodeInterface::GetName;
  using IArchiveNodeInterface::GetParentNode;
  void GetParentNode(IArchiveNodeInterface*& AParent) const override;
  void GetName(QString& AName) const override;
  void GetModelDirectory(QString& ADirectory) const override;
  TNodeType GetNodeType() const override;
  std::int32_t GetChildCount() const override;
  void GetChild(std::int32_t AIndex, IArchiveNodeInterface*& AChild) const override;
  void GetDescription(QString& ADescription) const override;

 private:
  // Whether the node's archive name is "model" or "output" (its text is, and no parent of
  // that name prefixes it), found without going up more than the run of such names.
  bool NameIsModelsFolder() const;
  friend class TArchiveLayout;
  friend class TLayoutEdit;
  struct TRootTag {};
  TArchiveObject(IArchiveNodeOwner* AOwner, TRootTag);  // the layout's root: marks nothing
  void MarkChanged() const;
  // Gives the children from AFirst on their rows again.
  void Renumber(int AFirst);
  void NotifyChanged() const;
  // The child AIndex out of the tree, owned by the caller; not recorded.
  std::unique_ptr<TArchiveObject> TakeChild(int AIndex);
  // Tells the edit being recorded of a property about to change.
  void Changing(TNodeProperty AProperty) const;
  // For an edit's undo and redo: a property's value, set without marking the project changed
  // or recording; the children in their order, put into an order (of the same children).
  QVariant PropertyValue(TNodeProperty AProperty) const;
  void AssignProperty(TNodeProperty AProperty, const QVariant& AValue);
  std::vector<TArchiveObject*> ChildOrder() const;
  void ApplyChildOrder(const std::vector<TArchiveObject*>& AOrder);

  using TChildList = std::vector<std::unique_ptr<TArchiveObject>>;
  // The list of children, made when the first comes.
  TChildList& Children();
  // The text stored without telling anyone; the serial moves when it changes.
  void StoreText(const QString& AText);
  // The fields below the text that the files of one model share.
  struct TModelFields : QSharedData {
    QString ModelName;
    QString ModelDirectory;
    QString ArchiveList;
  };
  // Sets one of them, sharing the block with the node last set so when all three agree.
  void StoreModelField(QString TModelFields::*AField, const QString& AValue);
  // A file's folder (with its trailing "/"), one for all the files there.
  struct TFolder : QSharedData {
    QString Path;
  };
  static const QString& EmptyText();
  // A file's full path, made to its size (it is often kept, as the builder's jobs keep it).
  QString JoinedText() const;

  IArchiveNodeOwner* FOwner;
  TArchiveObject* FParent = nullptr;
  std::unique_ptr<TChildList> FChildren;
  int FRow = -1;  // kept by every change of the parent's children, so that Row() is quick
  std::uint32_t FTextSerial = 0;
  bool FIsRoot = false;
  TNodeType FNodeType = ntCategory;  // never ntSkip
  TFileSource FFileSource = fsUnknown;
  // The text: FFolder's path (when there is one) and FName.
  QString FName;
  QExplicitlySharedDataPointer<TFolder> FFolder;
  QString FDescription;
  QExplicitlySharedDataPointer<TModelFields> FModel;  // none when all three are empty
};
