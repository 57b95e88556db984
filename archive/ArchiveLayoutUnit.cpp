/*
 * Keeps the archive tree as a list of owned top-level nodes whose children belong to their parent
 * nodes, and tells observers of changes. The node helpers take a null parent to mean the top
 * level, so one call serves either depth. Top-level insertions and removals send a notification
 * before and after the list changes. An open update batch silences these and gives one reset for
 * the whole batch instead. The skeleton nodes are also reachable through plain pointers, which
 * have to be dropped before or while the nodes are freed.
 */
#include "ArchiveLayoutUnit.h"

#include <QCoreApplication>

#include <algorithm>

TArchiveLayout::TArchiveLayout() = default;

TArchiveLayout::~TArchiveLayout() {
  // The callback and the observers go first, so that freeing the nodes calls out to nobody while
  // the layout is half torn down. FBaseNodes is emptied before FTopNodes, so NodeDestroyed finds
  // no skeleton node to look up and returns at once.
  OnNodeDestroyed = nullptr;
  FObservers.clear();
  FBaseNodes.clear();
  FTopNodes.clear();
}

int TArchiveLayout::IndexOfTopLevel(const TArchiveObject* ANode) const {
  const auto Found = std::find_if(FTopNodes.begin(), FTopNodes.end(),
                                  [ANode](const auto& N) { return N.get() == ANode; });
  return Found == FTopNodes.end() ? -1 : static_cast<int>(Found - FTopNodes.begin());
}

TArchiveObject* TArchiveLayout::InsertTopLevel(std::unique_ptr<TArchiveObject> ANode, int AIndex) {
  // The default -1 and positions past the end become an append. The index is settled before the
  // first notification, because observers must hear the real position: with three nodes, -1
  // becomes 3 and both notifications carry 3, 3.
  if (AIndex < 0 || AIndex > TopLevelCount()) {
    AIndex = TopLevelCount();
  }
  TArchiveObject* Node = ANode.get();
  NotifyAboutToInsert(nullptr, AIndex, AIndex);
  Node->FParent = nullptr;
  FTopNodes.insert(FTopNodes.begin() + AIndex, std::move(ANode));
  NotifyInserted(nullptr, AIndex, AIndex);
  return Node;
}

std::unique_ptr<TArchiveObject> TArchiveLayout::TakeTopLevel(int AIndex) {
  NotifyAboutToRemove(nullptr, AIndex, AIndex);
  // AIndex must be a valid position. The move leaves a null slot behind, which the erase removes
  // before NotifyRemoved, so observers then see the shortened list. Ownership passes to the
  // caller.
  std::unique_ptr<TArchiveObject> Node = std::move(FTopNodes[static_cast<size_t>(AIndex)]);
  FTopNodes.erase(FTopNodes.begin() + AIndex);
  NotifyRemoved(nullptr, AIndex, AIndex);
  return Node;
}

// The node is freed only after NotifyRemoved has been sent.
void TArchiveLayout::DeleteTopLevel(int AIndex) { TakeTopLevel(AIndex).reset(); }

int TArchiveLayout::ChildCountOf(const TArchiveObject* AParent) const {
  return AParent ? AParent->ChildCount() : TopLevelCount();
}

TArchiveObject* TArchiveLayout::ChildOf(const TArchiveObject* AParent, int AIndex) const {
  return AParent ? AParent->Child(AIndex) : TopLevel(AIndex);
}

int TArchiveLayout::IndexOf(const TArchiveObject* ANode) const {
  return ANode->Parent() ? ANode->Parent()->IndexOfChild(ANode) : IndexOfTopLevel(ANode);
}

TArchiveObject* TArchiveLayout::InsertNode(TArchiveObject* AParent,
                                           std::unique_ptr<TArchiveObject> ANode, int AIndex) {
  return AParent ? AParent->InsertChild(std::move(ANode), AIndex)
                 : InsertTopLevel(std::move(ANode), AIndex);
}

// A node without a parent must be in this layout's top level, since its position there is looked
// up and used directly.
std::unique_ptr<TArchiveObject> TArchiveLayout::TakeNode(TArchiveObject* ANode) {
  TArchiveObject* Parent = ANode->Parent();
  return Parent ? Parent->TakeChild(Parent->IndexOfChild(ANode))
                : TakeTopLevel(IndexOfTopLevel(ANode));
}

void TArchiveLayout::DeleteNode(TArchiveObject* ANode) {
  if (!ANode->Parent()) {
    DeleteTopLevel(IndexOfTopLevel(ANode));
  } else {
    TakeNode(ANode).reset();
  }
}

TArchiveObject* TArchiveLayout::AddNode(TArchiveObject* AParent, const QString& AText,
                                        TNodeType AKind, TFileSource ASource) {
  auto Node = std::make_unique<TArchiveObject>(this);
  // The fields are filled before the insertion, so an observer told of the new node already finds
  // its text, kind and origin.
  Node->FText = AText;
  Node->FNodeType = AKind;
  Node->FFileSource = ASource;
  return InsertNode(AParent, std::move(Node));
}

TArchiveObject* TArchiveLayout::CreateCategoryNode(const QString& AName) {
  TArchiveObject* Node = AddNode(nullptr, AName, ntCategory, fsManual);
  MarkChanged();
  return Node;
}

void TArchiveLayout::CreateBaseNodes() {
  struct TBaseNode {
    QString Name;
    TNodeType Kind;
    const char* Description;
    TArchiveObject* TArchiveLayout::*Field;
  };
  // "bin", "georef", "model", "output" and "ancillary" are translatable; the rest are fixed.
  const TBaseNode Skeleton[] = {
      {QStringLiteral("readme.txt"), ntArchiveRoot,
       "A file that documents the structure of the model archive", &TArchiveLayout::FReadMeNode},
      {QStringLiteral("modelgeoref.txt"), ntArchiveRoot,
       "ASCII file with the four corners of the model domain", &TArchiveLayout::FGeoRefNode},
      {QCoreApplication::translate("Ravelstow", "bin"), ntCategoryCompressed,
       "This directory contains the executables used to do the analysis.", &TArchiveLayout::FBinNode},
      {QCoreApplication::translate("Ravelstow", "georef"), ntCategoryCompressed,
       "This directory contains a shape file defining the active and inactive areas of the model.",
       &TArchiveLayout::FGeoRefDirNode},
      {QCoreApplication::translate("Ravelstow", "model"), ntCategory,
       "This directory contains all the input files for the models and varnholt.model.reference files.",
       &TArchiveLayout::FInputNode},
      {QCoreApplication::translate("Ravelstow", "output"), ntCategory,
       "This directory contains all the output files for the models.", &TArchiveLayout::FOutputNode},
      {QStringLiteral("source"), ntCategoryCompressed,
       "Source code for the models used to run the model simulations.", &TArchiveLayout::FSourceNode},
      {QStringLiteral("webrelease"), ntCategoryUncompressed,
       "FGDC metadata and thumbnail image of maximum model domain", &TArchiveLayout::FWebReleaseNode},
      {QCoreApplication::translate("Ravelstow", "ancillary"), ntCategoryCompressed,
       "This directory contains ancillary data.", &TArchiveLayout::FAncillaryNode},
      {QStringLiteral("nonpublic"), ntCategoryCompressed,
       "Non-public data such as PII, proprietary data, or proprietary code (optional)",
       &TArchiveLayout::FNonPublicNode},
  };
  // Ten insertions and the later changes of kind and description reach the views as a single
  // reset.
  TLayoutUpdate Update(*this);
  for (const TBaseNode& Base : Skeleton) {
    TArchiveObject* Node = CreateCategoryNode(Base.Name);
    // CreateCategoryNode makes each node an ntCategory, so the kind from the table replaces it
    // here; the readme, for one, becomes ntArchiveRoot.
    Node->SetNodeType(Base.Kind);
    Node->SetDescription(QString::fromUtf8(Base.Description));
    // Field is a pointer to a data member, so each row of the table fills its own named field.
    this->*Base.Field = Node;
    FBaseNodes.append(Node);
  }
}

bool TArchiveLayout::IsBaseNode(const IArchiveNodeInterface* ANode) const {
  return std::find(FBaseNodes.cbegin(), FBaseNodes.cend(), ANode) != FBaseNodes.cend();
}

// Asks about nodes below ANode, whereas IsBaseNode asks about ANode itself; whoever wants to free
// a subtree needs both answers.
bool TArchiveLayout::HoldsBaseNode(const TArchiveObject* ANode) const {
  return std::any_of(std::begin(BaseNodeFields), std::end(BaseNodeFields),
                     [ANode](TArchiveObject* const* AField) { return ANode->IsAncestorOf(*AField); });
}

void TArchiveLayout::NodeDestroyed(const TArchiveObject* ANode) {
  if (!IsBaseNode(ANode)) {
    return;
  }
  // The list and the named field are cleared together, as both would otherwise keep the address of
  // a freed node.
  FBaseNodes.removeAll(static_cast<const IArchiveNodeInterface*>(ANode));
  for (TArchiveObject** Field : BaseNodeFields) {
    if (*Field == ANode) {
      *Field = nullptr;
    }
  }
}

void TArchiveLayout::Clear() {
  TLayoutUpdate Update(*this);
  // The skeleton pointers are dropped before the nodes are freed, so none of them dangles during
  // the destruction and NodeDestroyed has nothing left to do.
  FBaseNodes.clear();
  for (TArchiveObject** Field : BaseNodeFields) {
    *Field = nullptr;
  }
  FTopNodes.clear();
  FArchiveLists.clear();
}

void TArchiveLayout::AddObserver(IArchiveLayoutObserver* AObserver) { FObservers.push_back(AObserver); }

void TArchiveLayout::RemoveObserver(IArchiveLayoutObserver* AObserver) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), AObserver), FObservers.end());
}

void TArchiveLayout::BeginUpdate() {
  // The depth counts open batches, and only the step from 0 to 1 announces the reset. With two
  // nested batches, the inner pair sends nothing.
  if (FUpdateDepth++ == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->LayoutAboutToBeReset();
  }
}

void TArchiveLayout::EndUpdate() {
  // The depth is already back at 0 when LayoutReset goes out, so a change made by an observer in
  // answer to it is notified again. Each call must match an earlier BeginUpdate.
  if (--FUpdateDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->LayoutReset();
  }
}

void TArchiveLayout::NotifyAboutToInsert(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FUpdateDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesAboutToBeInserted(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyInserted(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FUpdateDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesInserted(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyAboutToRemove(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FUpdateDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesAboutToBeRemoved(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyRemoved(TArchiveObject* AParent, int AFirst, int ALast) {
  if (FUpdateDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodesRemoved(AParent, AFirst, ALast);
  }
}

void TArchiveLayout::NotifyChanged(TArchiveObject* ANode) {
  if (FUpdateDepth == 0) {
    for (IArchiveLayoutObserver* O : FObservers) O->NodeChanged(ANode);
  }
}
