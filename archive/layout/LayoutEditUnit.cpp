/*
 * Records the changes of a layout edit as variants in one vector and plays them backwards to undo
 * or forwards to redo. The recording methods add to that vector, and Apply carries out one change
 * in either direction. For values and orders Apply swaps the replaced state into the record, so
 * one record serves both ways. Nodes outside the tree belong to FDetached, and Detach and Attach
 * pass that ownership between map and tree. A recorded row holds only at its own point in the
 * sequence, so the changes must keep their order.
 */
#include "layout/LayoutEditUnit.h"

TLayoutEdit::TLayoutEdit(TArchiveLayout& ALayout) : FLayout(ALayout) {}

TLayoutEdit::~TLayoutEdit() {
  // The layout does the freeing, so it must outlive the edit.
  for (auto& [Node, Held] : FDetached) {
    FLayout.FreeDetached(std::move(Held));
  }
}

void TLayoutEdit::PropertyChanged(TArchiveObject* ANode, TNodeProperty AProperty, const QVariant& AOld) {
  FChanges.emplace_back(TPropertyChange{ANode, AProperty, AOld});
}

void TLayoutEdit::NodeInserted(TArchiveObject* AParent, int ARow, TArchiveObject* ANode) {
  FChanges.emplace_back(TPlaceChange{AParent, ARow, ANode, true});
}

void TLayoutEdit::NodeRemoved(TArchiveObject* AParent, int ARow, TArchiveObject* ANode,
                              std::unique_ptr<TArchiveObject> AHeld) {
  FChanges.emplace_back(TPlaceChange{AParent, ARow, ANode, false});
  if (AHeld) {
    FDetached[ANode] = std::move(AHeld);
  }
}

void TLayoutEdit::NodesMoved(TArchiveObject* ANode, int ACount, TArchiveObject* AFrom, int AFromRow,
                             TArchiveObject* ATo, int AToRow) {
  // Nodes moved one after another from the same place of one parent to the rows that follow
  // in another are one move: its undo and redo then tell the views of one move, not of each node.
  if (!FChanges.empty() && AFrom != ATo) {
    // Taking a node out lets its next sibling slide into the same row, so FromRow repeats while
    // the target row grows. Example: a move from row 2 to row 5, then one from row 2 to row 6,
    // gives 5 + 1 == 6, and Count becomes 2.
    if (auto* Last = std::get_if<TMoveChange>(&FChanges.back());
        Last && Last->From == AFrom && Last->To == ATo && Last->FromRow == AFromRow &&
        Last->ToRow + Last->Count == AToRow) {
      Last->Count += ACount;
      return;
    }
  }
  FChanges.emplace_back(TMoveChange{ANode, ACount, AFrom, AFromRow, ATo, AToRow});
}

void TLayoutEdit::OrderChanged(TArchiveObject* AParent, std::vector<TArchiveObject*> AOld) {
  FChanges.emplace_back(TOrderChange{AParent, std::move(AOld)});
}

void TLayoutEdit::StateChanged(TLayoutState AState, const QVariant& AOld) {
  FChanges.emplace_back(TStateChange{AState, AOld});
}

void TLayoutEdit::AddAction(std::function<void()> AUndo, std::function<void()> ARedo) {
  FChanges.emplace_back(TActionChange{std::move(AUndo), std::move(ARedo)});
}

void TLayoutEdit::Append(TLayoutEdit& AOther) {
  FChanges.reserve(FChanges.size() + AOther.FChanges.size());
  for (TChange& Change : AOther.FChanges) {
    FChanges.push_back(std::move(Change));
  }
  AOther.FChanges.clear();
  for (auto& [Node, Held] : AOther.FDetached) {
    FDetached[Node] = std::move(Held);
  }
  // The moved-from pointers are null by now; clearing them keeps the destructor of AOther from
  // handing them to the layout.
  AOther.FDetached.clear();
}

void TLayoutEdit::Undo() {
  TLayoutUpdate Update(FLayout);
  // Backwards, because each change was made on top of the earlier ones: its rows fit only once the
  // later ones are undone.
  for (auto It = FChanges.rbegin(); It != FChanges.rend(); ++It) {
    Apply(*It, true);
  }
}

void TLayoutEdit::Redo() {
  TLayoutUpdate Update(FLayout);
  for (TChange& Change : FChanges) {
    Apply(Change, false);
  }
}

void TLayoutEdit::Detach(TArchiveObject* ANode) {
  TArchiveObject* Parent = ANode->Parent();
  std::unique_ptr<TArchiveObject> Held = Parent->TakeChild(ANode->Row());
  FLayout.NodeLeft(Held.get());
  FDetached[ANode] = std::move(Held);
}

void TLayoutEdit::Attach(TArchiveObject* AParent, int ARow, TArchiveObject* ANode) {
  const auto Found = FDetached.find(ANode);
  // The pointer is moved out before the erase, which would otherwise destroy the node along with
  // its entry. FDetached must hold ANode when this is called.
  std::unique_ptr<TArchiveObject> Held = std::move(Found->second);
  FDetached.erase(Found);
  AParent->InsertChild(std::move(Held), ARow);
}

void TLayoutEdit::Apply(TChange& AChange, bool AUndo) {
  if (auto* Property = std::get_if<TPropertyChange>(&AChange)) {
    // Read before the assignment overwrites it. Example: after a change from "a" to "b" the record
    // holds "a"; undo assigns "a" and keeps "b", and redo assigns "b" and keeps "a".
    QVariant Now = Property->Node->PropertyValue(Property->Property);
    Property->Node->AssignProperty(Property->Property, Property->Value);
    Property->Value = std::move(Now);
  } else if (auto* Place = std::get_if<TPlaceChange>(&AChange)) {
    // Undoing an insert and redoing a removal take the node out; the others put it back.
    if (Place->Inserted == AUndo) {
      Detach(Place->Node);
    } else {
      Attach(Place->Parent, Place->Row, Place->Node);
    }
  } else if (auto* Move = std::get_if<TMoveChange>(&AChange)) {
    // The nodes are where the edit's present state put them, the first one leading.
    TArchiveObject* Parent = Move->Node->Parent();
    if (AUndo) {
      FLayout.MoveRange(Parent, Move->Node->Row(), Move->Count, Move->From, Move->FromRow);
    } else {
      FLayout.MoveRange(Parent, Move->Node->Row(), Move->Count, Move->To, Move->ToRow);
    }
  } else if (auto* Order = std::get_if<TOrderChange>(&AChange)) {
    std::vector<TArchiveObject*> Now = Order->Parent->ChildOrder();
    Order->Parent->ApplyChildOrder(Order->Order);
    Order->Order = std::move(Now);
  } else if (auto* State = std::get_if<TStateChange>(&AChange)) {
    QVariant Now = FLayout.StateValue(State->State);
    FLayout.AssignState(State->State, State->Value);
    State->Value = std::move(Now);
  } else if (auto* Action = std::get_if<TActionChange>(&AChange)) {
    (AUndo ? Action->Undo : Action->Redo)();
  }
}
