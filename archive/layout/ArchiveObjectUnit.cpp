/*
 * Keeps one node of the archive tree: its text, kind, origin and model fields, and the children it
 * owns. A property setter first hands the old value to the owner for the edit being recorded, then
 * stores the new one, and after that marks the project or notifies as the property requires.
 * Changes to the child list are bracketed by an about-to call and a done call, with the rows
 * renumbered in between. Undo and redo return through AssignProperty and ApplyChildOrder, which
 * record nothing. Folder paths and model fields sit in reference-counted blocks that other nodes
 * may share, so a block is replaced and not edited in place.
 */
#include "layout/ArchiveObjectUnit.h"

#include "layout/SkeletonNamesUnit.h"

#include <algorithm>
#include <array>

QString NodeTypeName(TNodeType AType) {
  // Indexed by the enum's value, so the entries must stay in the order of TNodeType: ntFolder is 4
  // and picks the fifth entry. A new kind needs an entry here and in NodeTypeWords.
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

namespace {

// The folders and model blocks set last on this thread: files are added and read folder by
// folder, so that a new node most often finds its folder among them and shares it.
template <typename T, size_t N>
struct TRecentlyShared {
  // Slots not yet filled hold null pointers, which Find steps over.
  std::array<QExplicitlySharedDataPointer<T>, N> Items;
  size_t Next = 0;
  template <typename TEqual>
  QExplicitlySharedDataPointer<T> Find(TEqual AEqual) const {
    for (const auto& Item : Items) {
      if (Item && AEqual(*Item)) {
        return Item;
      }
    }
    return {};
  }
  void Add(const QExplicitlySharedDataPointer<T>& AItem) {
    // Overwrites the oldest entry once the ring is full: with N = 8, slot 7 is followed by slot 0.
    // Nodes using the replaced block keep it alive through their own references.
    Items[Next] = AItem;
    Next = (Next + 1) % N;
  }
};

}  // namespace

const QString& TArchiveObject::EmptyText() {
  // Static, because the getters return a reference to it when a node has no model block.
  static const QString Empty;
  return Empty;
}

TArchiveObject::TArchiveObject(IArchiveNodeOwner* AOwner) : FOwner(AOwner) { MarkChanged(); }

TArchiveObject::TArchiveObject(IArchiveNodeOwner* AOwner, TRootTag) : FOwner(AOwner), FIsRoot(true) {}

TArchiveObject::~TArchiveObject() {
  // Children go first, each marking the project changed as it is destroyed.
  if (FChildren) {
    FChildren->clear();
  }
  // The root reports neither its end nor a change, just as its constructor marks nothing.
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
    // PropertyValue reads the current value, so Changing must run before the new value is stored;
    // called later, it would record the new value as the old one.
    FOwner->PropertyChanging(const_cast<TArchiveObject*>(this), AProperty, PropertyValue(AProperty));
  }
}

void TArchiveObject::StoreText(const QString& AText) {
  // Serial 0 means that no text was ever stored, so the first store counts even when the text is
  // empty. QString's == treats null and empty as equal, hence the separate isNull test.
  if (FTextSerial != 0 && TextIs(AText) && (FFolder || FName.isNull() == AText.isNull())) {
    return;  // the same text: the serial stays
  }
  ++FTextSerial;
  // A file's path is kept as its folder and its name, the folder shared with the files of
  // the same folder; a text without a "/" (any other node's) is all name.
  const qsizetype Slash = AText.lastIndexOf(QLatin1Char('/'));
  if (Slash < 0) {
    FFolder.reset();
    FName = AText;
    return;
  }
  // The folder keeps its slash: "a/b/c.txt" has its last "/" at 3, giving the folder "a/b/" and
  // the name "c.txt".
  const QStringView Folder = QStringView(AText).left(Slash + 1);
  // One cache per thread, so no lock is needed around the search. Two threads may each hold a
  // block for the same folder, which costs memory but changes no text.
  thread_local TRecentlyShared<TFolder, 8> Recent;
  FFolder = Recent.Find([Folder](const TFolder& AFolder) { return AFolder.Path == Folder; });
  if (!FFolder) {
    FFolder = new TFolder;
    FFolder->Path = Folder.toString();
    Recent.Add(FFolder);
  }
  FName = AText.mid(Slash + 1);
}

QString TArchiveObject::JoinedText() const {
  const QString& Folder = FFolder->Path;
  // The buffer starts uninitialized and the two copies below fill it exactly. FFolder must be set
  // here, which Text() checks before calling.
  QString Path(Folder.size() + FName.size(), Qt::Uninitialized);
  std::copy(Folder.cbegin(), Folder.cend(), Path.begin());
  std::copy(FName.cbegin(), FName.cend(), Path.begin() + Folder.size());
  return Path;
}

bool TArchiveObject::TextIs(QStringView AText) const {
  if (!FFolder) {
    return AText == FName;
  }
  const QString& Folder = FFolder->Path;
  // The size test is what makes the other two sufficient: with folder "a/" and name "b", the text
  // "a/x/b" also starts and ends correctly but is too long.
  return AText.size() == Folder.size() + FName.size() && AText.startsWith(Folder) && AText.endsWith(FName);
}

void TArchiveObject::SetText(const QString& AText) {
  Changing(npText);
  StoreText(AText);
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
  // With cmKeepMark the change is still recorded and announced; just the project's mark is left
  // alone.
  if (AMark == cmMarkChanged) {
    MarkChanged();
  }
  NotifyChanged();
}

void TArchiveObject::SetModelName(const QString& AValue, TChangeMark AMark) {
  Changing(npModelName);
  StoreModelField(&TModelFields::ModelName, AValue);
  if (AMark == cmMarkChanged) {
    MarkChanged();
  }
}

void TArchiveObject::SetModelDirectory(const QString& AValue, TChangeMark AMark) {
  Changing(npModelDirectory);
  StoreModelField(&TModelFields::ModelDirectory, AValue);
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
  StoreModelField(&TModelFields::ArchiveList, AValue);
}

void TArchiveObject::StoreModelField(QString TModelFields::* AField, const QString& AValue) {
  // Null and empty count as different values here too, so replacing one by the other is stored.
  const QString& Current = FModel ? (*FModel).*AField : EmptyText();
  if (Current == AValue && Current.isNull() == AValue.isNull()) {
    return;
  }
  // Works on a copy, since other nodes may point at the same block and a write in place would
  // change their fields as well.
  TModelFields Fields = FModel ? *FModel : TModelFields();
  Fields.*AField = AValue;
  // The block is dropped only when all three fields are null. An empty but non-null field keeps
  // it, so that the getter returns the value as it was set.
  if (Fields.ModelName.isEmpty() && Fields.ModelDirectory.isEmpty() && Fields.ArchiveList.isEmpty() &&
      Fields.ModelName.isNull() && Fields.ModelDirectory.isNull() && Fields.ArchiveList.isNull()) {
    FModel.reset();
    return;
  }
  const auto Same = [&Fields](const TModelFields& AOther) {
    return AOther.ModelName == Fields.ModelName && AOther.ModelDirectory == Fields.ModelDirectory &&
           AOther.ArchiveList == Fields.ArchiveList && AOther.ModelName.isNull() == Fields.ModelName.isNull() &&
           AOther.ModelDirectory.isNull() == Fields.ModelDirectory.isNull() &&
           AOther.ArchiveList.isNull() == Fields.ArchiveList.isNull();
  };
  thread_local TRecentlyShared<TModelFields, 4> Recent;
  FModel = Recent.Find(Same);
  if (!FModel) {
    FModel = new TModelFields(Fields);
    Recent.Add(FModel);
  }
}


QVariant TArchiveObject::PropertyValue(TNodeProperty AProperty) const {
  switch (AProperty) {
    case npText:
      return Text();
    case npNodeType:
      // Takes the stored kind and not GetNodeType(), so that the ntSkip reported for a deleted
      // node never reaches an undo. Enums travel as int and are cast back in AssignProperty.
      return static_cast<int>(FNodeType);
    case npFileSource:
      return static_cast<int>(FFileSource);
    case npModelName:
      return ModelName();
    case npModelDirectory:
      return ModelDirectory();
    case npDescription:
      return FDescription;
    case npArchiveList:
      return ArchiveList();
  }
  return QVariant();
}

void TArchiveObject::AssignProperty(TNodeProperty AProperty, const QVariant& AValue) {
  switch (AProperty) {
    case npText:
      // The serial moves here as well, so a cache that compares it notices a text changed by undo
      // or redo.
      StoreText(AValue.toString());
      break;
    case npNodeType:
      FNodeType = static_cast<TNodeType>(AValue.toInt());
      break;
    case npFileSource:
      FFileSource = static_cast<TFileSource>(AValue.toInt());
      break;
    case npModelName:
      StoreModelField(&TModelFields::ModelName, AValue.toString());
      return;  // not shown
    case npModelDirectory:
      StoreModelField(&TModelFields::ModelDirectory, AValue.toString());
      return;
    case npDescription:
      FDescription = AValue.toString();
      break;
    case npArchiveList:
      StoreModelField(&TModelFields::ArchiveList, AValue.toString());
      return;
  }
  NotifyChanged();
}

std::vector<TArchiveObject*> TArchiveObject::ChildOrder() const {
  std::vector<TArchiveObject*> Order;
  Order.reserve(static_cast<size_t>(ChildCount()));
  for (int I = 0; I < ChildCount(); ++I) {
    Order.push_back(Child(I));
  }
  return Order;
}

void TArchiveObject::ApplyChildOrder(const std::vector<TArchiveObject*>& AOrder) {
  if (FOwner) {
    FOwner->NotifyAboutToReorder(this);
  }
  // AOrder must hold exactly the present children, each once. All slots are released before any is
  // refilled, because resetting a slot that still owned its node would destroy a child needed
  // further on.
  for (auto& Child : Children()) {
    Child.release();  // each is taken again below, in its new place
  }
  for (size_t I = 0; I < AOrder.size(); ++I) {
    Children()[I].reset(AOrder[I]);
  }
  Renumber(0);
  if (FOwner) {
    FOwner->NotifyReordered(this);
  }
}

TArchiveObject::TChildList& TArchiveObject::Children() {
  if (!FChildren) {
    FChildren = std::make_unique<TChildList>();
  }
  return *FChildren;
}

void TArchiveObject::Renumber(int AFirst) {
  // Rows before AFirst are unaffected by an insertion or removal there, so they are not visited.
  for (int I = std::max(AFirst, 0); I < ChildCount(); ++I) {
    (*FChildren)[static_cast<size_t>(I)]->FRow = I;
  }
}

TArchiveObject* TArchiveObject::InsertChild(std::unique_ptr<TArchiveObject> AChild, int AIndex) {
  // With three children, an index of -1 or 7 becomes 3, the end; the notifications then carry the
  // real row.
  if (AIndex < 0 || AIndex > ChildCount()) {
    AIndex = ChildCount();
  }
  TArchiveObject* Child = AChild.get();
  if (FOwner) {
    FOwner->NotifyAboutToInsert(this, AIndex, AIndex);
  }
  Child->FParent = this;
  Children().insert(Children().begin() + AIndex, std::move(AChild));
  Renumber(AIndex);
  if (FOwner) {
    FOwner->NotifyInserted(this, AIndex, AIndex);
    // Reported last, when the child already has its parent and its row.
    FOwner->ChildInserted(this, AIndex);
  }
  return Child;
}

std::unique_ptr<TArchiveObject> TArchiveObject::TakeChild(int AIndex) {
  if (FOwner) {
    FOwner->NotifyAboutToRemove(this, AIndex, AIndex);
  }
  // AIndex is not checked and must be a valid row. The emptied slot is erased next, before the
  // rows are renumbered.
  std::unique_ptr<TArchiveObject> Child = std::move(Children()[static_cast<size_t>(AIndex)]);
  Children().erase(Children().begin() + AIndex);
  Renumber(AIndex);
  // Without a parent the node counts as out of the tree, so Changing stays silent for it.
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
  // Starts at the parent, so a node is not its own ancestor; a null ANode gives false.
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
  if (!FChildren || std::is_sorted(FChildren->begin(), FChildren->end(), Less)) {
    return;  // a stable sort would keep this order
  }
  if (FOwner) {
    // The old order must be taken before the sort. Its raw pointers stay valid, since sorting
    // moves the owning pointers and not the nodes.
    FOwner->OrderChanging(this, ChildOrder());
    FOwner->NotifyAboutToReorder(this);
  }
  std::stable_sort(FChildren->begin(), FChildren->end(), Less);
  Renumber(0);
  if (FOwner) {
    FOwner->NotifyReordered(this);
  }
}

TArchiveObject* TArchiveObject::GetChildByName(const QString& AName) const {
  for (int I = ChildCount() - 1; I >= 0; --I) {
    if (Child(I)->TextIs(AName)) {
      return Child(I);
    }
  }
  return nullptr;
}

void TArchiveObject::GetParentNode(IArchiveNodeInterface*& AParent) const {
  // The invisible root is hidden from the builder: a top-level node yields null, which ends a walk
  // upwards.
  AParent = FParent && !FParent->FIsRoot ? FParent : nullptr;
}

bool TArchiveObject::NameIsModelsFolder() const {
  // In a run of nodes whose texts are "model" or "output", the top one keeps its name, the
  // next is prefixed by it ("model.model"), the next keeps its own again, and so on.
  int Run = 0;
  for (const TArchiveObject* Node = this; Node && !Node->FIsRoot && !Node->FFolder && Skeleton::IsModelsFolder(Node->FName);
       Node = Node->FParent) {
    ++Run;
  }
  // For three nested nodes with the text "model", the top has a run of 1 and is named "model". The
  // second has 2 and is named "model.model", so it passes no prefix on. The third has 3 and is
  // named "model" again.
  return Run % 2 == 1;
}

void TArchiveObject::GetName(QString& AName) const {
  QString Name = Text();
  // The parent's name, when it is "model" or "output", is its text.
  if (FParent && !FParent->FIsRoot && FParent->NameIsModelsFolder()) {
    // Under a parent "model", the text "pump" becomes "model.pump", while a text that already
    // reads "model.pump" is left as it is and not prefixed twice.
    const QString Prefix = FParent->Text() + QLatin1Char('.');
    if (!Name.startsWith(Prefix)) {
      Name.prepend(Prefix);
    }
  }
  AName = Name;
}


void TArchiveObject::GetModelDirectory(QString& ADirectory) const { ADirectory = ModelDirectory(); }

TNodeType TArchiveObject::GetNodeType() const {
  // FNodeType itself is untouched, so the node shows its kind again once its source is no longer
  // fsArchiveListDeleted.
  return FFileSource == fsArchiveListDeleted ? ntSkip : FNodeType;
}

std::int32_t TArchiveObject::GetChildCount() const { return ChildCount(); }

void TArchiveObject::GetChild(std::int32_t AIndex, IArchiveNodeInterface*& AChild) const {
  // Child() does not check its index, so the range is tested here; an index outside it gives null.
  AChild = (AIndex >= 0 && AIndex < ChildCount()) ? Child(AIndex) : nullptr;
}

void TArchiveObject::GetDescription(QString& ADescription) const { ADescription = FDescription; }
