/*
 * Keeps a tree of archive nodes under an invisible root and announces changes to it twice: to the
 * observers, so views can follow, and to an optional recorder, so an edit can be undone. Nodes
 * report back to the layout as their owner, and those calls are forwarded here, to the recorder
 * just for nodes hanging from the root. Moves bypass the per-child calls and go through one range
 * move that reports itself. Two depth counters shape what observers hear: updates bracket a batch,
 * resets silence the structural calls. The skeleton nodes are also held by plain pointers, which
 * are dropped as those nodes are freed.
 */
#include "layout/ArchiveLayoutUnit.h"

#include "PathHelpersUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

TArchiveLayout::TArchiveLayout() : FRoot(new TArchiveObject(this, TArchiveObject::TRootTag())) {}

TArchiveLayout::~TArchiveLayout() {
  // Everything a dying node could reach through NodeDestroyed is emptied before the root goes.
  // With FBaseNodes empty and no callback set, the nodes freed by the last line find nothing left
  // to update or tell.
  FRecording = nullptr;
  OnNodeDestroyed = nullptr;
  FObservers.clear();
  FBaseNodes.clear();
  FRoot.reset();
}

// Tells observers just when the flag flips, so a long run of MarkChanged calls gives one
// notification, at the first.
void TArchiveLayout::SetShouldSaveFile(bool AValue) {
  if (FShouldSaveFile != AValue) {
    FShouldSaveFile = AValue;
    NotifyState(lsShouldSaveFile);
  }
}

int TArchiveLayout::TopLevelCount() const { return FRoot->ChildCount(); }

TArchiveObject* TArchiveLayout::TopLevel(int AIndex) const { return FRoot->Child(AIndex); }

TArchiveObject* TArchiveLayout::InsertNode(TArchiveObject* AParent, std::unique_ptr<TArchiveObject> ANode,
                                           int AIndex) {
  return ParentOrRoot(AParent)->InsertChild(std::move(ANode), AIndex);
}

// ANode must have a parent, so the root and detached nodes cannot be passed. Parent, row and the
// InTree answer are read first, because taking the child out breaks the link they come from. The
// recorder gets a null holder, which tells it that the caller owns the node.
std::unique_ptr<TArchiveObject> TArchiveLayout::TakeNode(TArchiveObject* ANode) {
  TArchiveObject* Parent = ANode->Parent();
  const int Row = ANode->Row();
  const bool Recorded = FRecording && InTree(Parent);
  std::unique_ptr<TArchiveObject> Taken = Parent->TakeChild(Row);
  if (Recorded) {
    FRecording->NodeRemoved(Parent, Row, ANode, nullptr);
  }
  return Taken;
}

void TArchiveLayout::DeleteNode(TArchiveObject* ANode) { ANode->Parent()->DeleteChild(ANode->Row()); }

// Climbs until it meets a root or runs out of parents. A detached subtree ends at null and another
// layout's tree ends at that layout's root, so neither equals FRoot and both give false.
bool TArchiveLayout::InTree(const TArchiveObject* ANode) const {
  while (ANode && !ANode->FIsRoot) {
    ANode = ANode->FParent;
  }
  return ANode == FRoot.get();
}

void TArchiveLayout::BeginEdit(ILayoutEditRecorder* AEdit) { FRecording = AEdit; }

void TArchiveLayout::EndEdit() { FRecording = nullptr; }

// Outside an edit both functions are dropped without being called; the caller has to make the
// change itself.
void TArchiveLayout::RecordAction(std::function<void()> AUndo, std::function<void()> ARedo) {
  if (FRecording) {
    FRecording->AddAction(std::move(AUndo), std::move(ARedo));
  }
}

void TArchiveLayout::PropertyChanging(TArchiveObject* ANode, TNodeProperty AProperty, const QVariant& AOld) {
  if (FRecording && InTree(ANode)) {
    FRecording->PropertyChanged(ANode, AProperty, AOld);
  }
}

// The child must already stand at ARow, since it is looked up there to be handed to the recorder.
void TArchiveLayout::ChildInserted(TArchiveObject* AParent, int ARow) {
  if (FRecording && InTree(AParent)) {
    FRecording->NodeInserted(AParent, ARow, AParent->Child(ARow));
  }
}

void TArchiveLayout::ChildRemoved(TArchiveObject* AParent, int ARow, std::unique_ptr<TArchiveObject> AChild) {
  if (FRecording && InTree(AParent)) {
    TArchiveObject* Node = AChild.get();
    // The recorder will keep the node alive, so NodeDestroyed does not run now. NodeLeft stands in
    // for it, and comes before the ownership is handed over.
    NodeLeft(Node);
    FRecording->NodeRemoved(AParent, ARow, Node, std::move(AChild));
  }
  // else it is freed here
}

void TArchiveLayout::OrderChanging(TArchiveObject* AParent, std::vector<TArchiveObject*> AOld) {
  if (FRecording && InTree(AParent)) {
    FRecording->OrderChanged(AParent, std::move(AOld));
  }
}

void TArchiveLayout::NodeLeft(const TArchiveObject* ANode) {
  if (!OnNodeDestroyed) {
    return;
  }
  // Visits the parent before its children, while the subtree is still whole. The lambda sits in a
  // std::function so that it can call itself by name.
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANext) {
    OnNodeDestroyed(ANext);
    for (int I = 0; I < ANext->ChildCount(); ++I) {
      Visit(ANext->Child(I));
    }
  };
  Visit(ANode);
}

void TArchiveLayout::FreeDetached(std::unique_ptr<TArchiveObject> ANode) {
  // Freeing nodes can call back into MarkChanged, which does nothing while this counter is above
  // 0. A counter rather than a flag lets such calls nest.
  ++FKeepMark;
  ANode.reset();
  --FKeepMark;
}

QVariant TArchiveLayout::StateValue(TLayoutState AState) const {
  switch (AState) {
    case lsArchiveLists:
      return FArchiveLists;
    case lsArchiveDirectory:
      return FArchiveDirectory;
    case lsAppendDescriptions:
      return FAppendDescriptions;
    case lsAppendMetadataDescriptions:
      return FAppendMetadataDescriptions;
    case lsShouldSaveFile:
    case lsLastOpenDialogFileName:
      break;  // not the document's: never recorded
  }
  return QVariant();
}

// Goes through the ordinary setters, so observers hear of a value that differs and an equal one
// passes silently. The setters also record, so undo and redo must run with no recorder set or they
// would record themselves.
void TArchiveLayout::AssignState(TLayoutState AState, const QVariant& AValue) {
  switch (AState) {
    case lsArchiveLists:
      SetArchiveLists(AValue.toStringList());
      break;
    case lsArchiveDirectory:
      SetArchiveDirectory(AValue.toString());
      break;
    case lsAppendDescriptions:
      SetAppendDescriptions(AValue.toBool());
      break;
    case lsAppendMetadataDescriptions:
      SetAppendMetadataDescriptions(AValue.toBool());
      break;
    case lsShouldSaveFile:
    case lsLastOpenDialogFileName:
      break;
  }
}

// Has to be called before the field is assigned: StateValue reads the field as it stands, and that
// is what the recorder receives as the old value.
void TArchiveLayout::StateChanging(TLayoutState AState) {
  if (FRecording) {
    FRecording->StateChanged(AState, StateValue(AState));
  }
}

TArchiveObject* TArchiveLayout::AddNode(TArchiveObject* AParent, const QString& AText,
                                        TNodeType AKind, TFileSource ASource) {
  // The cast is made here because the owner interface is a private base, which make_unique could
  // not convert to by itself. Kind and origin are written straight to the fields while the node is
  // detached, so they raise no change of their own; the insertion reports the finished node.
  auto Node = std::make_unique<TArchiveObject>(static_cast<IArchiveNodeOwner*>(this));
  Node->StoreText(AText);
  Node->FNodeType = AKind;
  Node->FFileSource = ASource;
  return InsertNode(AParent, std::move(Node));
}

bool TArchiveLayout::MoveNode(TArchiveObject* ANode, TArchiveObject* ANewParent, int AIndex) {
  TArchiveObject* Destination = ParentOrRoot(ANewParent);
  TArchiveObject* Source = ANode->Parent();
  // Refuses a node without a parent (the root or a detached one) as well as a move into itself or
  // its own subtree, which would cut the branch off from the root in a cycle.
  if (!Source || Destination == ANode || ANode->IsAncestorOf(Destination)) {
    return false;
  }
  // A node already in the requested place still counts as a success, though MoveRange then tells
  // nobody.
  MoveRange(Source, ANode->Row(), 1, Destination, AIndex);
  return true;
}

// Example: a, b, c are rows 0, 1, 2 of one folder. Given as a, b, c they go in one move of 3.
// Given as c, a, b, c goes alone, because a is not at row 3; then a and b, still rows 0 and 1, go
// together.
void TArchiveLayout::MoveNodes(const QList<TArchiveObject*>& ANodes, TArchiveObject* ANewParent) {
  TArchiveObject* Destination = ParentOrRoot(ANewParent);
  const auto Movable = [Destination](const TArchiveObject* ANode) {
    return ANode->Parent() && ANode != Destination && !ANode->IsAncestorOf(Destination);
  };
  qsizetype I = 0;
  while (I < ANodes.size()) {
    TArchiveObject* First = ANodes[I];
    if (!Movable(First)) {
      ++I;
      continue;
    }
    // The run: the nodes after First that follow it among its siblings, in this order. Moving
    // the earlier runs to the end of Destination left them next to each other.
    TArchiveObject* Source = First->Parent();
    // Read afresh for each run, as the runs moved before may have shifted the rows.
    const int Row = First->Row();
    int Count = 1;
    while (I + Count < ANodes.size()) {
      const TArchiveObject* Next = ANodes[I + Count];
      if (Next->Parent() != Source || Next->Row() != Row + Count || !Movable(Next)) {
        break;
      }
      ++Count;
    }
    MoveRange(Source, Row, Count, Destination, -1);
    I += Count;
  }
}

// AIndex counts the destination's children without the moved ones. Example within one parent
// holding a, b, c, d, e: moving rows 0 to 1 with AIndex 2 gives c, d, a, b, e. Observers are given
// row 4, where e stood before the move.
void TArchiveLayout::MoveRange(TArchiveObject* ASource, int AFirst, int ACount, TArchiveObject* ADestination,
                               int AIndex) {
  const bool Within = ASource == ADestination;
  // Within one parent the moved nodes do not count as places to go: with 5 children and 2 moving,
  // the last index is 3.
  const int Last = Within ? ADestination->ChildCount() - ACount : ADestination->ChildCount();
  if (AIndex < 0 || AIndex > Last) {
    AIndex = Last;
  }
  if (Within && AIndex == AFirst) {
    return;  // already there
  }
  // Views number the destination as before the move.
  const int DestinationRow = Within && AIndex > AFirst ? AIndex + ACount : AIndex;
  const int LastRow = AFirst + ACount - 1;
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) {
      O->NodesAboutToBeMoved(ASource, AFirst, LastRow, ADestination, DestinationRow);
    }
  }
  // Kept for the recorder, since row AFirst may hold another node after the move.
  TArchiveObject* const Node = ASource->Child(AFirst);
  TArchiveObject::TChildList& From = ASource->Children();
  const auto Begin = From.begin() + AFirst;
  // Moving the pointers out leaves nulls in the source, which the erase removes, so no node is
  // freed on the way. Working on the lists directly also avoids a separate removal and insertion
  // report for each node.
  std::vector<std::unique_ptr<TArchiveObject>> Moving(std::make_move_iterator(Begin),
                                                      std::make_move_iterator(Begin + ACount));
  From.erase(Begin, Begin + ACount);
  for (const std::unique_ptr<TArchiveObject>& Child : Moving) {
    Child->FParent = ADestination;
  }
  // When source and destination are the same, this is the list just shortened by the erase, which
  // is why AIndex must be numbered without the moved nodes.
  TArchiveObject::TChildList& To = ADestination->Children();
  To.insert(To.begin() + AIndex, std::make_move_iterator(Moving.begin()), std::make_move_iterator(Moving.end()));
  // Starts at the lowest row that can have shifted: moving rows 3 to 4 up to 1 renumbers from 1,
  // moving rows 0 to 1 down to 2 renumbers from 0.
  ASource->Renumber(Within ? std::min(AFirst, AIndex) : AFirst);
  if (!Within) {
    ADestination->Renumber(AIndex);
  }
  // The recorder gets AIndex, the row after the move, whereas the observers get DestinationRow.
  if (FRecording && InTree(ADestination) && InTree(ASource)) {
    FRecording->NodesMoved(Node, ACount, ASource, AFirst, ADestination, AIndex);
  }
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) {
      O->NodesMoved(ASource, AFirst, LastRow, ADestination, DestinationRow);
    }
  }
}

TArchiveObject* TArchiveLayout::CreateCategoryNode(const QString& AName) {
  TArchiveObject* Node = AddNode(nullptr, AName, ntCategory, fsManual);
  MarkChanged();
  return Node;
}

// Appends without removing earlier skeleton nodes, so it expects a layout that has none, as after
// Clear. The table order becomes the order of the top level and of FBaseNodes. A field named in
// this table must also be in BaseNodeFields, or it would not be set to null when its node is
// freed.
void TArchiveLayout::CreateBaseNodes() {
  struct TBaseNode {
    QString Name;
    TNodeType Kind;
    const char* Description;
    TArchiveObject* TArchiveLayout::*Field;
  };
  const TBaseNode Skeleton[] = {
      {Skeleton::ReadMe, ntArchiveRoot,
       "A file that documents the structure of the model archive", &TArchiveLayout::FReadMeNode},
      {Skeleton::ModelGeoRef, ntArchiveRoot,
       "ASCII file with the four corners of the model domain", &TArchiveLayout::FGeoRefNode},
      {Skeleton::Bin, ntCategoryCompressed,
       "This directory contains the executables used to do the analysis.", &TArchiveLayout::FBinNode},
      {Skeleton::GeoRef, ntCategoryCompressed,
       "This directory contains a shape file defining the active and inactive areas of the model.",
       &TArchiveLayout::FGeoRefDirNode},
      {Skeleton::Model, ntCategory,
       "This directory contains all the input files for the models and varnholt.model.reference files.",
       &TArchiveLayout::FInputNode},
      {Skeleton::Output, ntCategory,
       "This directory contains all the output files for the models.", &TArchiveLayout::FOutputNode},
      {Skeleton::Source, ntCategoryCompressed,
       "Source code for the models used to run the model simulations.", &TArchiveLayout::FSourceNode},
      {Skeleton::WebRelease, ntCategoryUncompressed,
       "FGDC metadata and thumbnail image of maximum model domain", &TArchiveLayout::FWebReleaseNode},
      {Skeleton::Ancillary, ntCategoryCompressed,
       "This directory contains ancillary data.", &TArchiveLayout::FAncillaryNode},
      {Skeleton::NonPublic, ntCategoryCompressed,
       "Non-public data such as PII, proprietary data, or proprietary code (optional)",
       &TArchiveLayout::FNonPublicNode},
  };
  // Makes the insertions and the property changes that follow them one batch for the views.
  TLayoutUpdate Update(*this);
  for (const TBaseNode& Base : Skeleton) {
    TArchiveObject* Node = CreateCategoryNode(Base.Name);
    Node->SetNodeType(Base.Kind);
    Node->SetDescription(QString::fromUtf8(Base.Description));
    this->*Base.Field = Node;
    FBaseNodes.append(Node);
  }
}

// Compares addresses alone. A skeleton node deleted in a recorded edit still counts as one for as
// long as the recorder keeps it alive, because its pointers go only when it is freed.
bool TArchiveLayout::IsBaseNode(const IArchiveNodeInterface* ANode) const {
  return std::find(FBaseNodes.cbegin(), FBaseNodes.cend(), ANode) != FBaseNodes.cend();
}

// Looks below ANode; whether ANode is itself a skeleton node is IsBaseNode's question.
bool TArchiveLayout::HoldsBaseNode(const TArchiveObject* ANode) const {
  return std::any_of(std::begin(BaseNodeFields), std::end(BaseNodeFields),
                     [ANode](TArchiveObject* const* AField) { return ANode->IsAncestorOf(*AField); });
}

void TArchiveLayout::NodeDestroyed(const TArchiveObject* ANode) {
  if (IsBaseNode(ANode)) {
    FBaseNodes.removeAll(static_cast<const IArchiveNodeInterface*>(ANode));
    for (TArchiveObject** Field : BaseNodeFields) {
      if (*Field == ANode) {
        *Field = nullptr;
      }
    }
  }
  if (OnNodeDestroyed) {
    OnNodeDestroyed(ANode);
  }
}

void TArchiveLayout::Clear() {
  // With recording suspended, the deleted nodes are freed instead of being handed to the recorder,
  // and the emptied archive lists are not recorded either.
  ILayoutEditRecorder* const Recording = FRecording;
  FRecording = nullptr;
  // Opened while the tree is still whole, so views can let go of their nodes first; it closes on
  // return, when the layout is empty.
  TLayoutReset Reset(*this);
  FBaseNodes.clear();
  for (TArchiveObject** Field : BaseNodeFields) {
    *Field = nullptr;
  }
  // Deletes from the end, so no remaining sibling has to change its row.
  while (FRoot->ChildCount() > 0) {
    FRoot->DeleteChild(FRoot->ChildCount() - 1);
  }
  // The archive directory, the two options and the last dialog file keep their values.
  SetArchiveLists(QStringList());
  FRecording = Recording;
}

// The order is the same in the setters of the other recorded states: compare, record the old
// value, assign, then notify, so observers already read the new value.
void TArchiveLayout::SetArchiveLists(const QStringList& ALists) {
  if (FArchiveLists != ALists) {
    StateChanging(lsArchiveLists);
    FArchiveLists = ALists;
    NotifyState(lsArchiveLists);
  }
}

void TArchiveLayout::SetArchiveDirectory(const QString& ADirectory) {
  if (FArchiveDirectory != ADirectory) {
    StateChanging(lsArchiveDirectory);
    FArchiveDirectory = ADirectory;
    NotifyState(lsArchiveDirectory);
  }
}

void TArchiveLayout::SetAppendDescriptions(bool AValue) {
  if (FAppendDescriptions != AValue) {
    StateChanging(lsAppendDescriptions);
    FAppendDescriptions = AValue;
    NotifyState(lsAppendDescriptions);
  }
}

void TArchiveLayout::SetAppendMetadataDescriptions(bool AValue) {
  if (FAppendMetadataDescriptions != AValue) {
    StateChanging(lsAppendMetadataDescriptions);
    FAppendMetadataDescriptions = AValue;
    NotifyState(lsAppendMetadataDescriptions);
  }
}

// No StateChanging here: this state is not part of an edit, so undo leaves it alone.
void TArchiveLayout::SetLastOpenDialogFileName(const QString& AFileName) {
  if (FLastOpenDialogFileName != AFileName) {
    FLastOpenDialogFileName = AFileName;
    NotifyState(lsLastOpenDialogFileName);
  }
}

// Works on the text of the name, so the file need not exist: "/data/run/a.txt" gives "/data/run/".
QString TArchiveLayout::LastDialogFolder() const {
  if (FLastOpenDialogFileName.isEmpty()) {
    return QString();
  }
  return IncludeTrailingDelimiter(QFileInfo(InternalPath(FLastOpenDialogFileName)).path());
}

// An observer added twice is told twice, while RemoveObserver drops all its entries. Neither may
// be called from inside a notification, as the loops walk FObservers itself.
void TArchiveLayout::AddObserver(IArchiveLayoutObserver* AObserver) { FObservers.push_back(AObserver); }

void TArchiveLayout::RemoveObserver(IArchiveLayoutObserver* AObserver) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), AObserver), FObservers.end());
}

// The depth goes up even during a reset, when nothing is told. A batch begun inside a reset must
// therefore also end inside it, or observers would get UpdateEnded without UpdateBegun.
void TArchiveLayout::BeginUpdate() {
  if (FUpdateDepth++ == 0 && FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->UpdateBegun();
  }
}

void TArchiveLayout::EndUpdate() {
  if (--FUpdateDepth == 0 && FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->UpdateEnded();
  }
}

void TArchiveLayout::BeginReset() {
  if (FResetDepth++ == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->LayoutAboutToBeReset();
  }
}

// The depth is back at 0 before observers are told, so a change made in answer to LayoutReset is
// reported normally.
void TArchiveLayout::EndReset() {
  if (--FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->LayoutReset();
  }
}

// This call and its completion must fall on the same side of a reset's start and end; otherwise a
// view would see half of the pair.
void TArchiveLayout::NotifyAboutToInsert(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesAboutToBeInserted(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyInserted(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesInserted(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyAboutToRemove(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesAboutToBeRemoved(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyRemoved(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesRemoved(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyAboutToReorder(TArchiveObject* AParent) {
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->LayoutAboutToBeReordered(AParent);
  }
}

void TArchiveLayout::NotifyReordered(TArchiveObject* AParent) {
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->LayoutReordered(AParent);
  }
}

void TArchiveLayout::NotifyChanged(TArchiveObject* ANode) {
  if (FResetDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodeChanged(ANode);
  }
}

// Not silenced by a reset, which covers the tree alone: the archive lists emptied in Clear are
// still announced.
void TArchiveLayout::NotifyState(TLayoutState AState) {
  for (IArchiveLayoutObserver* O : FObservers) O->LayoutStateChanged(AState);
}
