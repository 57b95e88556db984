#include "layout/ArchiveObjectUnit.h"

#include "layout/SkeletonNamesUnit.h"

#include <algorithm>

QString NodeTypeName(TNodeType AType) {
  static const char* const Names[] = {"ntCategory", "ntCategoryUncompressed", "ntCategoryCompressed",
                                      "ntModel",    "ntFolder",               "ntFile",
                                      "ntArchiveRoot", "ntSkip"};
  return QString::fromLatin1(Names[AType]);
}

QString FileSourceName(TFileSource ASource) {
  static const char* const Names[] = {"fsUnknown", "fsManual", "fsArchiveList",
                                      "fsArchiveListEdited", "fsArchiveListDeleted"};
  return QString::fromLatin1(Names[ASource]);
}

QString NodeTypeWords(TNodeType AType) {
  static const char* const Words[] = {"category of models",
                                      "category kept unpacked",
                                      "category of files",
                                      "model",
                                      "folder",
                                      "file",
                                      "file at the archive's top",
                                      "deleted from its archive list, skipped"};
  return QString::fromLatin1(Words[AType]);
}

QString FileSourceWords(TFileSource ASource) {
  static const char* const Words[] = {"origin not recorded", "added by hand", "from an archive list",
                                      "from an archive list, edited", "from an archive list, deleted"};
  return QString::fromLatin1(Words[ASource]);
}

TArchiveObject::TArchiveObject(IArchiveNodeOwner* AOwner) : FOwner(AOwner) { MarkChanged(); }

TArchiveObject::TArchiveObject(IArchiveNodeOwner* AOwner, TRootTag) : FOwner(AOwner), FIsRoot(true) {}

TArchiveObject::~TArchiveObject() {
  // Children go first, each marking the project changed as it is destroyed.
  FChildren.clear();
  if (FIsRoot) {
    return;
  }
  if (FOwner) {
    FOwner->NodeDestroyed(this);
  }
  MarkChanged();
}

void TArchiveObject::MarkChanged() const {
  if (FOwner) {
    FOwner->MarkChanged();
  }
}

void TArchiveObject::NotifyChanged() const {
  if (FOwner) {
    FOwner->NotifyChanged(const_cast<TArchiveObject*>(this));
  }
}

void TArchiveObject::Changing(TNodeProperty AProperty) const {
  // A node out of the tree (being built) is no edit's concern.
  if (FOwner && FParent) {
    FOwner->PropertyChanging(const_cast<TArchiveObject*>(this), AProperty, PropertyValue(AProperty));
  }
}

void TArchiveObject::SetText(const QString& AText) {
  Changing(npText);
  FText = AText;
  NotifyChanged();
}

void TArchiveObject::SetNodeType(TNodeType AValue) {
  Changing(npNodeType);
  FNodeType = AValue;
  MarkChanged();
  NotifyChanged();
}

void TArchiveObject::SetFileSource(TFileSource AValue, TChangeMark AMark) {
  Changing(npFileSource);
  FFileSource = AValue;
  if (AMark == cmMarkChanged) {
    MarkChanged();
  }
  NotifyChanged();
}

void TArchiveObject::SetModelName(const QString& AValue, TChangeMark AMark) {
  Changing(npModelName);
  FOriginalModelName = AValue;
  if (AMark == cmMarkChanged) {
    MarkChanged();
  }
}

void TArchiveObject::SetModelDirectory(const QString& AValue, TChangeMark AMark) {
  Changing(npModelDirectory);
  FModelDirectory = AValue;
  if (AMark == cmMarkChanged) {
    MarkChanged();
  }
}

void TArchiveObject::SetDescription(const QString& AValue, TChangeMark AMark) {
  Changing(npDescription);
  FDescription = AValue;
  if (AMark == cmMarkChanged) {
    MarkChanged();
  }
  NotifyChanged();
}

void TArchiveObject::SetArchiveList(const QString& AValue) {
  Changing(npArchiveList);
  FArchiveList = AValue;
}

QVariant TArchiveObject::PropertyValue(TNodeProperty AProperty) const {
  switch (AProperty) {
    case npText:
      return FText;
    case npNodeType:
      return static_cast<int>(FNodeType);
    case npFileSource:
      return static_cast<int>(FFileSource);
    case npModelName:
      return FOriginalModelName;
    case npModelDirectory:
      return FModelDirectory;
    case npDescription:
      return FDescription;
    case npArchiveList:
      return FArchiveList;
  }
  return QVariant();
}

void TArchiveObject::AssignProperty(TNodeProperty AProperty, const QVariant& AValue) {
  switch (AProperty) {
    case npText:
      FText = AValue.toString();
      break;
    case npNodeType:
      FNodeType = static_cast<TNodeType>(AValue.toInt());
      break;
    case npFileSource:
      FFileSource = static_cast<TFileSource>(AValue.toInt());
      break;
    case npModelName:
      FOriginalModelName = AValue.toString();
      return;  // not shown
    case npModelDirectory:
      FModelDirectory = AValue.toString();
      return;
    case npDescription:
      FDescription = AValue.toString();
      break;
    case npArchiveList:
      FArchiveList = AValue.toString();
      return;
  }
  NotifyChanged();
}

std::vector<TArchiveObject*> TArchiveObject::ChildOrder() const {
  std::vector<TArchiveObject*> Order;
  Order.reserve(FChildren.size());
  for (const auto& Child : FChildren) {
    Order.push_back(Child.get());
  }
  return Order;
}

void TArchiveObject::ApplyChildOrder(const std::vector<TArchiveObject*>& AOrder) {
  if (FOwner) {
    FOwner->NotifyAboutToReorder(this);
  }
  for (auto& Child : FChildren) {
    Child.release();  // each is taken again below, in its new place
  }
  for (size_t I = 0; I < AOrder.size(); ++I) {
    FChildren[I].reset(AOrder[I]);
  }
  Renumber(0);
  if (FOwner) {
    FOwner->NotifyReordered(this);
  }
}

void TArchiveObject::Renumber(int AFirst) {
  for (int I = std::max(AFirst, 0); I < ChildCount(); ++I) {
    FChildren[static_cast<size_t>(I)]->FRow = I;
  }
}

TArchiveObject* TArchiveObject::InsertChild(std::unique_ptr<TArchiveObject> AChild, int AIndex) {
  if (AIndex < 0 || AIndex > ChildCount()) {
    AIndex = ChildCount();
  }
  TArchiveObject* Child = AChild.get();
  if (FOwner) {
    FOwner->NotifyAboutToInsert(this, AIndex, AIndex);
  }
  Child->FParent = this;
  FChildren.insert(FChildren.begin() + AIndex, std::move(AChild));
  Renumber(AIndex);
  if (FOwner) {
    FOwner->NotifyInserted(this, AIndex, AIndex);
    FOwner->ChildInserted(this, AIndex);
  }
  return Child;
}

std::unique_ptr<TArchiveObject> TArchiveObject::TakeChild(int AIndex) {
  if (FOwner) {
    FOwner->NotifyAboutToRemove(this, AIndex, AIndex);
  }
  std::unique_ptr<TArchiveObject> Child = std::move(FChildren[static_cast<size_t>(AIndex)]);
  FChildren.erase(FChildren.begin() + AIndex);
  Renumber(AIndex);
  Child->FParent = nullptr;
  Child->FRow = -1;
  if (FOwner) {
    FOwner->NotifyRemoved(this, AIndex, AIndex);
  }
  return Child;
}

void TArchiveObject::DeleteChild(int AIndex) {
  std::unique_ptr<TArchiveObject> Child = TakeChild(AIndex);
  if (FOwner) {
    FOwner->ChildRemoved(this, AIndex, std::move(Child));
  }
}

bool TArchiveObject::IsAncestorOf(const TArchiveObject* ANode) const {
  for (const TArchiveObject* P = ANode ? ANode->FParent : nullptr; P; P = P->FParent) {
    if (P == this) {
      return true;
    }
  }
  return false;
}

void TArchiveObject::SortChildren(
    const std::function<bool(const TArchiveObject*, const TArchiveObject*)>& ALess) {
  const auto Less = [&ALess](const auto& A, const auto& B) { return ALess(A.get(), B.get()); };
  if (std::is_sorted(FChildren.begin(), FChildren.end(), Less)) {
    return;  // a stable sort would keep this order
  }
  if (FOwner) {
    FOwner->OrderChanging(this, ChildOrder());
    FOwner->NotifyAboutToReorder(this);
  }
  std::stable_sort(FChildren.begin(), FChildren.end(), Less);
  Renumber(0);
  if (FOwner) {
    FOwner->NotifyReordered(this);
  }
}

TArchiveObject* TArchiveObject::GetChildByName(const QString& AName) const {
  for (auto It = FChildren.rbegin(); It != FChildren.rend(); ++It) {
    if ((*It)->FText == AName) {
      return It->get();
    }
  }
  return nullptr;
}

void TArchiveObject::GetParentNode(IArchiveNodeInterface*& AParent) const {
  AParent = FParent && !FParent->FIsRoot ? FParent : nullptr;
}

bool TArchiveObject::NameIsModelsFolder() const {
  // In a run of nodes whose texts are "model" or "output", the top one keeps its name, the
  // next is prefixed by it ("model.model"), the next keeps its own again, and so on.
  int Run = 0;
  for (const TArchiveObject* Node = this; Node && !Node->FIsRoot && Skeleton::IsModelsFolder(Node->FText);
       Node = Node->FParent) {
    ++Run;
  }
  return Run % 2 == 1;
}

void TArchiveObject::GetName(QString& AName) const {
  QString Name = FText;
  // The parent's name, when it is "model" or "output", is its text.
  if (FParent && !FParent->FIsRoot && FParent->NameIsModelsFolder()) {
    const QString Prefix = FParent->FText + QLatin1Char('.');
    if (!Name.startsWith(Prefix)) {
      Name.prepend(Prefix);
    }
  }
  AName = Name;
}


void TArchiveObject::GetModelDirectory(QString& ADirectory) const { ADirectory = FModelDirectory; }

TNodeType TArchiveObject::GetNodeType() const {
  return FFileSource == fsArchiveListDeleted ? ntSkip : FNodeType;
}

std::int32_t TArchiveObject::GetChildCount() const { return ChildCount(); }

void TArchiveObject::GetChild(std::int32_t AIndex, IArchiveNodeInterface*& AChild) const {
  AChild = (AIndex >= 0 && AIndex < ChildCount()) ? Child(AIndex) : nullptr;
}

void TArchiveObject::GetDescription(QString& ADescription) const { ADescription = FDescription; }
