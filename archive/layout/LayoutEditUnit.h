// One edit of an archive layout, kept as the changes it made in their order, so that it can be
// undone and redone: a node's property, a node put into or taken out of the tree, a node moved,
// the children of a node reordered, a state of the layout (the archive lists, the archive
// directory, the two options), and changes of things beside the layout (the extension rules)
// as a pair of actions. The layout records into it between TArchiveLayout::BeginEdit and
// EndEdit; a node the edit took out of the tree stays alive in it, so that undo puts back the
// very node (and whatever points at it finds it again).
//
// Undo and Redo alternate, starting with Undo: the edit is recorded done. Neither records
// into another edit, and neither marks the project changed; the caller decides what the
// changed mark is (the undo stack's clean state).
#pragma once

#include "layout/ArchiveLayoutUnit.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

class TLayoutEdit final : public ILayoutEditRecorder {
 public:
  explicit TLayoutEdit(TArchiveLayout& ALayout);
  // Frees the nodes the edit holds out of the tree (without marking the project changed).
  ~TLayoutEdit();
  TLayoutEdit(const TLayoutEdit&) = delete;
  TLayoutEdit& operator=(const TLayoutEdit&) = delete;

  bool IsEmpty() const { return FChanges.empty(); }
  int ChangeCount() const { return static_cast<int>(FChanges.size()); }
  void Undo();
  void Redo();
  // Takes the changes of AOther, an edit recorded right after this one, as its own (both
  // done): keystrokes into one box become one edit. AOther is empty afterwards.
  void Append(TLayoutEdit& AOther);

  // A change of something beside the layout: AUndo and ARedo are called in their turn.
  void AddAction(std::function<void()> AUndo, std::function<void()> ARedo) override;

 private:
  // ILayoutEditRecorder
  void PropertyChanged(TArchiveObject* ANode, TNodeProperty AProperty, const QVariant& AOld) override;
  void NodeInserted(TArchiveObject* AParent, int ARow, TArchiveObject* ANode) override;
  void NodeRemoved(TArchiveObject* AParent, int ARow, TArchiveObject* ANode,
                   std::unique_ptr<TArchiveObject> AHeld) override;
  void NodesMoved(TArchiveObject* ANode, int ACount, TArchiveObject* AFrom, int AFromRow, TArchiveObject* ATo,
                  int AToRow) override;
  void OrderChanged(TArchiveObject* AParent, std::vector<TArchiveObject*> AOld) override;
  void StateChanged(TLayoutState AState, const QVariant& AOld) override;

  // Each change toggles: applied once it is undone, applied again it is redone.
  struct TPropertyChange {
    TArchiveObject* Node;
    TNodeProperty Property;
    QVariant Value;  // the value the node does not have now
  };
  struct TPlaceChange {
    TArchiveObject* Parent;
    int Row;
    TArchiveObject* Node;
    bool Inserted;  // the edit put the node in (else took it out)
  };
  // Count siblings in a row, Node the first, moved together: undone and redone as one move.
  struct TMoveChange {
    TArchiveObject* Node;
    int Count;
    TArchiveObject* From;
    int FromRow;
    TArchiveObject* To;
    int ToRow;
  };
  struct TOrderChange {
    TArchiveObject* Parent;
    std::vector<TArchiveObject*> Order;  // the order the children do not have now
  };
  struct TStateChange {
    TLayoutState State;
    QVariant Value;  // the value the layout does not have now
  };
  struct TActionChange {
    std::function<void()> Undo;
    std::function<void()> Redo;
  };
  using TChange = std::variant<TPropertyChange, TPlaceChange, TMoveChange, TOrderChange, TStateChange, TActionChange>;

  void Apply(TChange& AChange, bool AUndo);
  // Takes ANode out of the tree into FDetached, or puts it back from there.
  void Detach(TArchiveObject* ANode);
  void Attach(TArchiveObject* AParent, int ARow, TArchiveObject* ANode);

  TArchiveLayout& FLayout;
  std::vector<TChange> FChanges;
  // The nodes out of the tree in the edit's present state (undone or done), by their address.
  std::unordered_map<const TArchiveObject*, std::unique_ptr<TArchiveObject>> FDetached;
};
