/*
 * Keeps the elements of a CSDGM metadata tree: it makes them by kind, reads them from pugixml
 * nodes, changes and copies their values, and writes the value children of boxes and rings.
 * Reading marks an element used, ties it to its node, parses the text into a typed value and last
 * sets FKeepFileText, so that the element goes on showing the node's own text. A setter that
 * stores a different value ends in ValueChanged, which drops that text and tells the element's
 * handler and then the record. Compound elements match child nodes to child elements by tag, and
 * make copies or unknown elements for nodes left over. Descriptive data sits in definitions that
 * elements share until one of them changes its own.
 */
#include "MetaDataElementsUnit.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataXmlNodesUnit.h"

#include <QDate>
#include <QVarLengthArray>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Stands in for the definition of an element that has none. Definition() returns a reference, so
// the object has to outlive the call, hence the static.
const TMetaDataDefinition& EmptyDefinition() {
  static const TMetaDataDefinition Empty;
  return Empty;
}

// Today's local date. Asking the system for it reads the time zone each time, which a
// record of thousands of date elements would do thousands of times: within one second of
// the clock the date asked last is today's still.
QDate CurrentDate() {
  // One cache per thread, so worker threads that make date elements need no lock here.
  thread_local std::time_t AskedAt = -1;
  thread_local QDate Asked;
  const std::time_t Now = std::time(nullptr);
  // The validity test covers the first call on a thread even if the clock returns -1, which would
  // equal the initial AskedAt.
  if (Now != AskedAt || !Asked.isValid()) {
    Asked = QDate::currentDate();
    AskedAt = Now;
  }
  return Asked;
}

void SetToday(TCsdgmDateValue& ADate) {
  const QDate Today = CurrentDate();
  // Written straight into the value, past the setters, so a constructor that calls this sends no
  // change notification.
  ADate.Year = Today.year();
  ADate.Month = static_cast<signed char>(Today.month());
  ADate.Day = static_cast<signed char>(Today.day());
}

}  // namespace

TMetaDataDefinitionPtr NewMetaDataDefinition() { return TMetaDataDefinitionPtr(new TMetaDataDefinition); }

// ---------------------------------------------------------------------------------------
// TCustomMetaDataItem

TCustomMetaDataItem::TCustomMetaDataItem(TMetaDataDefinitionPtr ADefinition)
    : FDefinition(std::move(ADefinition)) {}

// The slabs promise 8-byte alignment and no more. A listed class that gains a member with a
// stricter need, say 16 bytes, stops the build here instead of being placed at an unsuitable
// address.
static_assert(alignof(TNumericMetaDataItem) <= ItemMemoryAlignment && alignof(TIntegerMetaDataItem) <= ItemMemoryAlignment &&
                  alignof(TTextMetaDataItem) <= ItemMemoryAlignment && alignof(TChoicePlusMetaDataItem) <= ItemMemoryAlignment &&
                  alignof(TChoicePlusDateMetaDataItem) <= ItemMemoryAlignment &&
                  alignof(TDateMetaDataItem) <= ItemMemoryAlignment && alignof(TExtentDataItem) <= ItemMemoryAlignment &&
                  alignof(TPolygonMetaDataItem) <= ItemMemoryAlignment && alignof(TTimeMetaDataItem) <= ItemMemoryAlignment &&
                  alignof(TChoicePlusTimeDataItem) <= ItemMemoryAlignment,
              "the element slabs align elements to 8 bytes");

// Derived classes inherit this, so std::make_unique on an element class draws from the slabs too.
// ASize is the size of the class being made, which picks the slab.
void* TCustomMetaDataItem::operator new(std::size_t ASize) { return AllocateItemMemory(ASize); }

// ASize has to equal the size given to operator new, because the pool finds the free list from it:
// a wrong size would file a short piece among longer ones. When an element is deleted through a
// base pointer, the language passes the right size only if the destructor is virtual.
void TCustomMetaDataItem::operator delete(void* APointer, std::size_t ASize) noexcept {
  ReleaseItemMemory(APointer, ASize);
}

// Handlers are keyed by address, and the pool hands a freed address to the next element of that
// size. An entry left behind would give the new element the old one's handlers. The flag spares
// the table's lock for elements that never had any.
TCustomMetaDataItem::~TCustomMetaDataItem() {
  if (FHasHandlers) {
    TMetaDataHandlerTable::Erase(this);
  }
}

// FUp holds either the parent or, at the root, the record, and FHasParent says which one may be
// read. The walk costs one step per level, so callers that need the record more than once keep the
// result. It may be null, which callers check.
IMetaDataItemOwner* TCustomMetaDataItem::Owner() const {
  const TCustomMetaDataItem* Item = this;
  while (Item->FHasParent) {
    Item = Item->FUp.Parent;
  }
  return Item->FUp.RootOwner;
}

// The reference is good until the definition is replaced or detached, so don't hold it across a
// call that may change the definition.
const TMetaDataDefinition& TCustomMetaDataItem::Definition() const {
  return FDefinition ? *FDefinition : EmptyDefinition();
}

// Copy on write: detach gives this element its own definition when others share it, so a write
// through the result leaves them alone. Calling this without need costs a copy, which is why the
// setters below compare first.
TMetaDataDefinition& TCustomMetaDataItem::MutableDefinition() {
  if (!FDefinition) {
    FDefinition = NewMetaDataDefinition();
  } else {
    FDefinition.detach();
  }
  return *FDefinition;
}

// Shares the given definition rather than copying its contents. What this element had changed in
// its former definition no longer applies to it.
void TCustomMetaDataItem::SetDefinition(TMetaDataDefinitionPtr ADefinition) { FDefinition = std::move(ADefinition); }

void TCustomMetaDataItem::SetDescription(const QString& AValue) {
  // The comparison keeps the definition shared: setting the text an element already has must not
  // split it off. The same holds for the setters that follow. None of them reports a change to the
  // record, since a definition is no value.
  if (Definition().Description != AValue) {
    MutableDefinition().Description = AValue;
  }
}

void TCustomMetaDataItem::SetID(const QString& AValue) {
  if (Definition().ID != AValue) {
    MutableDefinition().ID = AValue;
  }
}

void TCustomMetaDataItem::SetShortName(const QString& AValue) {
  if (Definition().ShortName != AValue) {
    MutableDefinition().ShortName = AValue;
  }
}

void TCustomMetaDataItem::SetLongName(const QString& AValue) {
  if (Definition().LongName != AValue) {
    MutableDefinition().LongName = AValue;
  }
}

void TCustomMetaDataItem::SetTextHeight(float AValue) {
  if (Definition().TextHeight != AValue) {
    MutableDefinition().TextHeight = AValue;
  }
}

void TCustomMetaDataItem::SetRadioGroupName(const QString& AValue) {
  if (Definition().RadioGroupName != AValue) {
    MutableDefinition().RadioGroupName = AValue;
  }
}

// There is no comparison here, so every call gives the element a definition of its own, even when
// the method is the same as before.
void TCustomMetaDataItem::SetCreateMethod(const TCreateMethod& AValue) { MutableDefinition().CreateMethod = AValue; }

// The pointer survives the arrival of other elements' handlers, because std::unordered_map leaves
// its entries in place when it grows. It ends with this element's own entry.
TMetaDataItemHandlers* TCustomMetaDataItem::Handlers() const {
  return FHasHandlers ? TMetaDataHandlerTable::Find(this) : nullptr;
}

TMetaDataItemHandlers& TCustomMetaDataItem::MutableHandlers() {
  // Set together with the table entry, so that the destructor knows to erase it. Setting an empty
  // handler leaves both the flag and the entry in place.
  FHasHandlers = true;
  return TMetaDataHandlerTable::Get(this);
}

TNotifyEvent TCustomMetaDataItem::OnChange() const {
  const TMetaDataItemHandlers* Own = Handlers();
  return Own != nullptr ? Own->OnChange : TNotifyEvent();
}

void TCustomMetaDataItem::SetOnChange(const TNotifyEvent& AValue) { MutableHandlers().OnChange = AValue; }

TNotifyEvent TCustomMetaDataItem::OnUsedChanged() const {
  const TMetaDataItemHandlers* Own = Handlers();
  return Own != nullptr ? Own->OnUsedChanged : TNotifyEvent();
}

void TCustomMetaDataItem::SetOnUsedChanged(const TNotifyEvent& AValue) { MutableHandlers().OnUsedChanged = AValue; }

// The answer for classes that don't override it, such as compounds, which have children instead of
// a text.
QString TCustomMetaDataItem::GetStringContent() const { return QString(); }

// An element not registered with the record reaches its own handler but not the record, so the
// walk up to the owner is skipped.
void TCustomMetaDataItem::DoChange() { NotifyChange(FRegistered ? Owner() : nullptr); }

void TCustomMetaDataItem::DoUsedChanged() { NotifyUsedChange(FRegistered ? Owner() : nullptr); }

// The element's own handler runs before the record hears of the change. ARecord is a parameter so
// that SetUsed, which has already looked the record up, needs no second walk. The element is used
// again after the handler returns, so a handler must not free it.
void TCustomMetaDataItem::NotifyChange(IMetaDataItemOwner* ARecord) {
  if (FHasHandlers) {
    // A copy: the handler may set handlers itself.
    if (const TNotifyEvent Handler = OnChange()) {
      Handler(this);
    }
  }
  if (ARecord != nullptr) {
    ARecord->MarkChanged(this);
  }
}

void TCustomMetaDataItem::NotifyUsedChange(IMetaDataItemOwner* ARecord) {
  if (FHasHandlers) {
    if (const TNotifyEvent Handler = OnUsedChanged()) {
      Handler(this);
    }
  }
  if (ARecord != nullptr) {
    ARecord->NotifyUsedChanged(this);
  }
}

void TCustomMetaDataItem::ValueChanged() {
  // Cleared before anyone is told: a handler that asks for the text has to get the new value, not
  // the node's old text. Callers store the value first for the same reason.
  FKeepFileText = false;
  DoChange();
  if (FRegistered) {
    if (IMetaDataItemOwner* Record = Owner()) {
      Record->ValueGiven(this);
    }
  }
}

void TCustomMetaDataItem::ReplaceFileText() {
  // Lets the parsed value take the place of the file's text when the value itself stays the same.
  // An integer read from "007" holds 7 and shows "007"; SetContent(7) finds no difference and
  // leaves that, while this call makes it show "7".
  if (FKeepFileText) {
    ValueChanged();
  }
}

void TCustomMetaDataItem::HoldNoValue() {
  // Compounds have no value to withhold, and an element whose definition says DefaultWhenRead
  // keeps the value it was built with.
  if (Kind() != mkCompound && !Definition().DefaultWhenRead) {
    // The file's text, which is none: read from the node, and written back as it is.
    FKeepFileText = true;
  }
}

int TCustomMetaDataItem::RepeatedGroupOf(const QString& ATag) const {
  const QList<QStringList>& Groups = Definition().RepeatedGroups;
  // The first group that names the tag wins. The index returned is also the slot in GroupLast
  // during reading; -1 means the tag is in no group.
  for (qsizetype I = 0; I < Groups.size(); ++I) {
    if (Groups[I].contains(ATag)) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

void TCustomMetaDataItem::SetUsed(bool AValue) {
  if (AValue == FUsed) {
    return;
  }
  // Stored before the steps below, because the deferred builder and the handlers may ask this
  // element for its state.
  FUsed = AValue;
  // What the check control's handler does.
  if (Used() && FChildren.empty() && Definition().BuildDeferredChildren) {
    // Runs once in practice: after children exist, the empty test fails. Reading relies on it, as
    // ReadCommon calls SetUsed and the new children are there to be matched.
    Definition().BuildDeferredChildren(this);
  }
  IMetaDataItemOwner* Record = Owner();
  // Choosing one radio button turns the others of its group off, but not while the record is
  // reading, so a file that holds two alternatives keeps both used.
  if (FUsed && CheckType() == ctRadioButton && FHasParent && !(Record != nullptr && Record->IsReading())) {
    // Siblings share every ancestor, so equal full group names come down to equal group
    // name and copy number.
    const QString Group = RadioGroupName() + QString::number(FRadioIndex);
    for (const auto& Sibling : FUp.Parent->FChildren) {
      if (Sibling.get() != this && Sibling->FUsed && Sibling->CheckType() == ctRadioButton &&
          Sibling->RadioGroupName() + QString::number(Sibling->FRadioIndex) == Group) {
        // Goes one level deep at most, since a call with false skips this branch. The sibling
        // sends its own notifications, so by the time this element sends its own the rest of the
        // group is off.
        Sibling->SetUsed(false);
      }
    }
  }
  // The record found above is passed on, or null for an unregistered element. Handlers for use run
  // before those for change.
  NotifyUsedChange(FRegistered ? Record : nullptr);
  NotifyChange(FRegistered ? Record : nullptr);
}

int TCustomMetaDataItem::Index() const {
  if (!FHasParent) {
    return -1;
  }
  const auto& Siblings = FUp.Parent->FChildren;
  // Searched from the end, where newly appended children are found at once. The cost grows with
  // the number of siblings, and the result holds until the next insertion, move or removal.
  for (size_t I = Siblings.size(); I-- > 0;) {
    if (Siblings[I].get() == this) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

// One unused ancestor is enough to make the answer false, whatever the element's own state.
bool TCustomMetaDataItem::FullUsed() const {
  for (const TCustomMetaDataItem* Item = this; Item != nullptr; Item = Item->ParentItem()) {
    if (!Item->Used()) {
      return false;
    }
  }
  return true;
}

QString TCustomMetaDataItem::FullRadioGroupName() const {
  // Built from the element upwards. A button of group "G" with index 0, in "idinfo" with index 0
  // under "metadata" with index 0, gives "G0idinfo0metadata0".
  QString Name = RadioGroupName() + QString::number(FRadioIndex);
  for (const TCustomMetaDataItem* Item = ParentItem(); Item != nullptr; Item = Item->ParentItem()) {
    Name += Item->ShortName();
    Name += QString::number(Item->FRadioIndex);
  }
  return Name;
}

// A null node gives an empty text in pugixml. An element without a node whose FKeepFileText is set
// therefore shows nothing, which is how "no value" is represented.
QString TCustomMetaDataItem::NodeText() const { return QString::fromUtf8(FXmlNode.text().get()); }

void TCustomMetaDataItem::SetXmlNode(pugi::xml_node AValue) {
  // Tying the element to a node, or clearing one that isn't tied, just stores the handle. The rest
  // handles letting go of a node, which also removes it from the document.
  if (AValue || !FXmlNode) {
    FXmlNode = AValue;
    return;
  }
  // Children first: their nodes lie inside this one, and removing it would destroy them while the
  // children still held handles and might need their text.
  for (const auto& Child : FChildren) {
    Child->SetXmlNode(pugi::xml_node());
  }
  // An element that holds no value (written empty, as a file lacking it) goes on holding
  // none; a value read from the node outlives it.
  const bool HeldNoValue = FKeepFileText && !HasChildElement(FXmlNode) && FXmlNode.text().empty();
  // Has to come before the node is removed, because a text element's value may exist nowhere else.
  KeepValueWithoutNode();
  // With no node left, true means an empty text and false means the value the element holds
  // itself. HeldNoValue was worked out above, while the node could still be asked.
  FKeepFileText = HeldNoValue;
  pugi::xml_node Parent = FXmlNode.parent();
  if (Parent) {
    Parent.remove_child(FXmlNode);
  }
  FXmlNode = pugi::xml_node();
}

void TCustomMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  // Elements with the same definition already agree on these four texts, and skipping them avoids
  // a needless detach. Choices, groups and the create method are not taken over here.
  if (FDefinition != ASource.FDefinition) {
    TMetaDataDefinition& Mine = MutableDefinition();
    const TMetaDataDefinition& Theirs = ASource.Definition();
    Mine.Description = Theirs.Description;
    Mine.ShortName = Theirs.ShortName;
    Mine.LongName = Theirs.LongName;
    Mine.ID = Theirs.ID;
  }
  SetUsed(ASource.Used());
  FRequired = ASource.FRequired;
  FMoreThanOneAllowed = ASource.FMoreThanOneAllowed;
  // Skipped when neither side has handlers, as the setter would make a table entry for nothing. If
  // this element alone has them, its use handler is replaced by an empty one. OnChange is not
  // copied.
  if (ASource.FHasHandlers || FHasHandlers) {
    SetOnUsedChanged(ASource.OnUsedChanged());
  }
}

void TCustomMetaDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  // A plain copy without notifications, unlike Assign, which goes through the setters. When the
  // flag is set, the text is read from this element's own node, so that node has to hold the same
  // text. FLimitBits means limit kinds for numbers and sides as read for extents; both travel with
  // the value.
  FKeepFileText = ASource.FKeepFileText;
  FLimitBits = ASource.FLimitBits;
}

// Nothing to write by default; the extent and the polygon override this because their values are
// spread over child nodes.
void TCustomMetaDataItem::WriteChildren(pugi::xml_node ANode) { (void)ANode; }

// Every reading method calls this first. SetUsed may build the deferred children, and a compound
// must have them before it starts to match nodes.
void TCustomMetaDataItem::ReadCommon(pugi::xml_node ANode) {
  FXmlAssigned = true;
  SetUsed(true);
  FXmlNode = ANode;
}

// Makes another element like this one beside it and returns it; the parent owns it. AParentItem
// must be this element's parent, since Index() counts among the real parent's children while Count
// and Child() use AParentItem. A broken precondition throws std::logic_error.
TCustomMetaDataItem* TCustomMetaDataItem::NewItem(TCustomMetaDataItem* AParentItem) {
  IMetaDataItemOwner* Record = Owner();
  if (AParentItem == nullptr || Record == nullptr) {
    throw std::logic_error("Assertion failure (MetaDataElementsUnit): NewItem needs the parent element");
  }
  const int Count = AParentItem->ChildCount();
  const int Source = Index();
  // A member of a repeated group: the copy starts a new run after the source's run.
  int InsertAfter = Source;
  if (const int Group = AParentItem->RepeatedGroupOf(Definition().ShortName); Group >= 0) {
    const QStringList& Members = AParentItem->Definition().RepeatedGroups[Group];
    // With a group of A and B and the children A, B, C, copying A moves InsertAfter from 0 to 1,
    // and the copy goes to row 2: A, B, A, C. Inserted right behind its source, it would split the
    // run.
    while (InsertAfter + 1 < Count && Members.contains(AParentItem->Child(InsertAfter + 1)->Definition().ShortName)) {
      ++InsertAfter;
    }
  }
  const TCustomMetaDataItem* LastCopy = this;
  const QString& Name = Definition().ShortName;
  // Looks for the last later sibling with the same tag, which carries the copy number to continue
  // from. If the last one has radio index 2, the new element gets 3; with no later copy, the
  // source's own index counts.
  for (int I = Count - 1; I > Source; --I) {
    if (AParentItem->Child(I)->Definition().ShortName == Name) {
      LastCopy = AParentItem->Child(I);
      break;
    }
  }
  const int LastRadioIndex = LastCopy->FRadioIndex;
  const TCreateMethod Create = CreateMethod();
  if (!Create) {
    throw std::logic_error("Assertion failure (MetaDataElementsUnit): element without CreateMethod");
  }
  // The create method builds the element and attaches it to the parent, which is checked below
  // before anything is moved.
  TCustomMetaDataItem* Copy = Create(AParentItem);
  const int CopyIndex = Copy->Index();
  if (Copy->ParentItem() != AParentItem || CopyIndex < 0) {
    throw std::logic_error("Assertion failure (MetaDataElementsUnit): a builder placed its element elsewhere");
  }
  Record->MoveChild(AParentItem, CopyIndex, InsertAfter + 1);
  // A copy is optional: it gets a check box and is not required, whatever the source is, so it can
  // be switched off again.
  Copy->SetCheckType(ctCheckBox);
  Copy->SetMoreThanOneAllowed(MoreThanOneAllowed());
  Copy->SetRequired(false);
  Copy->SetRadioIndex(LastRadioIndex + 1);
  // The record gets the copy after its place and settings are final, and is told of the
  // duplication last.
  Record->AssignMetaDataToTreeViewItem(Copy);
  Record->NotifyDuplicated(Copy);
  return Copy;
}

// ---------------------------------------------------------------------------------------
// TCompoundItemMetaDataItem

bool TCompoundItemMetaDataItem::HasUsedChild() const {
  // Looks at direct children only; a used element deeper down under an unused child does not
  // count.
  for (int I = 0; I < ChildCount(); ++I) {
    if (Child(I)->Used()) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// TNumericMetaDataItem

void TNumericMetaDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  TCustomMetaDataItem::CopyValueFrom(ASource);
  // The cast is unchecked: CopyValueFrom needs a source of the same class, here and in the
  // overrides below. FMin and FMax are not part of the value and stay as they are.
  FContent = static_cast<const TNumericMetaDataItem&>(ASource).FContent;
}

void TNumericMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  // A source of another class skips this part and still hands over the common properties through
  // the base call. The other Assign methods work the same way.
  if (const auto* Source = dynamic_cast<const TNumericMetaDataItem*>(&ASource)) {
    SetContent(Source->FContent);
    FMin = Source->FMin;
    FMax = Source->FMax;
    SetMinLimitType(Source->MinLimitType());
    SetMaxLimitType(Source->MaxLimitType());
  }
  TCustomMetaDataItem::Assign(ASource);
}

void TNumericMetaDataItem::SetContent(double AValue) {
  // A NaN equals nothing, itself included, so storing one counts as a change each time.
  if (!(AValue == FContent)) {
    FContent = AValue;
    ValueChanged();
  }
}

// Bit value 2 makes the upper limit exclusive and bit value 1 the lower one. 0 means both limits
// belong to the range, 3 that neither does.
TMaxLimitType TNumericMetaDataItem::MaxLimitType() const { return (FLimitBits & 2) ? mltLess : mltLessEqual; }
TMinLimitType TNumericMetaDataItem::MinLimitType() const { return (FLimitBits & 1) ? mltGreater : mltGreaterEqual; }

void TNumericMetaDataItem::SetMaxLimitType(TMaxLimitType AValue) {
  // Touches its own bit and keeps the other: 3 becomes 1 when the upper limit turns inclusive.
  FLimitBits = AValue == mltLess ? (FLimitBits | 2) : (FLimitBits & ~2u);
}

void TNumericMetaDataItem::SetMinLimitType(TMinLimitType AValue) {
  FLimitBits = AValue == mltGreater ? (FLimitBits | 1) : (FLimitBits & ~1u);
}

QString TNumericMetaDataItem::GetStringContent() const {
  // The file's spelling wins while it is kept, so reading and showing a number does not reformat
  // it.
  return KeepsFileText() ? NodeText() : FormatCsdgmNumber(FContent);
}

// ---------------------------------------------------------------------------------------
// TIntegerMetaDataItem

void TIntegerMetaDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  TCustomMetaDataItem::CopyValueFrom(ASource);
  FContent = static_cast<const TIntegerMetaDataItem&>(ASource).FContent;
}

void TIntegerMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TIntegerMetaDataItem*>(&ASource)) {
    SetContent(Source->FContent);
    FMin = Source->FMin;
    FMax = Source->FMax;
  }
  TCustomMetaDataItem::Assign(ASource);
}

void TIntegerMetaDataItem::SetContent(int AValue) {
  if (AValue != FContent) {
    FContent = AValue;
    ValueChanged();
  }
}

int TIntegerMetaDataItem::GetIllegalValue(int AIndex) const {
  // A negative index or one past the end throws instead of reaching the list.
  if (AIndex < 0 || AIndex >= FIllegalValues.size()) {
    throw std::out_of_range("List index out of bounds");
  }
  return FIllegalValues[AIndex];
}

QString TIntegerMetaDataItem::GetStringContent() const {
  return KeepsFileText() ? NodeText() : QString::number(FContent);
}

// ---------------------------------------------------------------------------------------
// TTextMetaDataItem

void TTextMetaDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  TCustomMetaDataItem::CopyValueFrom(ASource);
  // The source's own text may be empty because its value is still in its node; the flag copied by
  // the base call carries that state along.
  FContent.Set(static_cast<const TTextMetaDataItem&>(ASource).FContent.Get());
}

void TTextMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TTextMetaDataItem*>(&ASource)) {
    SetContent(Source->Content());
  }
  TCustomMetaDataItem::Assign(ASource);
}

// After reading, the text lives in the node alone and is decoded from UTF-8 on each call, so
// callers in a loop should keep the result.
QString TTextMetaDataItem::Content() const { return KeepsFileText() ? NodeText() : FContent.Get(); }

void TTextMetaDataItem::SetContent(const QString& AValue) {
  // Compared with what the element shows, not with FContent, which is empty after reading.
  // Otherwise setting an empty text on an element showing "abc" from the file would look like no
  // change and be lost.
  if (AValue != Content()) {
    FContent.Set(AValue);
    ValueChanged();
  }
}

void TTextMetaDataItem::KeepValueWithoutNode() {
  // Called by SetXmlNode just before the node goes away: takes the node's text over into the
  // element.
  if (KeepsFileText()) {
    FContent.Set(NodeText());
  }
}

// ---------------------------------------------------------------------------------------
// TChoiceMetaDataItem

void TChoiceMetaDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  TCustomMetaDataItem::CopyValueFrom(ASource);
  FContent.Set(static_cast<const TChoiceMetaDataItem&>(ASource).FContent.Get());
}

void TChoiceMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TChoiceMetaDataItem*>(&ASource)) {
    SetChoice(Source->FContent.Get());
    SetChoices(Source->Choices());
  }
  TCustomMetaDataItem::Assign(ASource);
}

QString TChoiceMetaDataItem::GetStringContent() const { return KeepsFileText() ? NodeText() : FContent.Get(); }

void TChoiceMetaDataItem::SetChoice(const QString& AValue) {
  // Comparing with FContent works here, unlike for plain texts, because reading stores the choice
  // in the element as well.
  if (AValue != FContent.Get()) {
    FContent.Set(AValue);
    ValueChanged();
  }
}

void TChoiceMetaDataItem::SetChoices(const QStringList& AValue) {
  // The list belongs to the definition and is shared by the elements that use it, so an equal list
  // must not detach it. Changing it does not count as a change of value.
  if (Definition().Choices != AValue) {
    MutableDefinition().Choices = AValue;
  }
}

void TChoiceMetaDataItem::SetAlternativeChoices(const QStringList& AValue) {
  if (Definition().AlternativeChoices != AValue) {
    MutableDefinition().AlternativeChoices = AValue;
  }
}

void TChoiceMetaDataItem::SetOnUpdateChoices(const TNotifyEvent& AValue) { MutableDefinition().OnUpdateChoices = AValue; }

void TChoiceMetaDataItem::UpdateChoices() {
  // A copy: the handler may call SetChoices, which can detach the definition that holds the
  // original.
  const TNotifyEvent Handler = Definition().OnUpdateChoices;
  if (Handler) {
    Handler(this);
  }
}

// ---------------------------------------------------------------------------------------
// TChoicePlusMetaDataItem

void TChoicePlusMetaDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  TChoiceMetaDataItem::CopyValueFrom(ASource);
  FFreeContent.Set(static_cast<const TChoicePlusMetaDataItem&>(ASource).FFreeContent.Get());
}

void TChoicePlusMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TChoicePlusMetaDataItem*>(&ASource)) {
    SetFreeContent(Source->FFreeContent.Get());
  }
  TChoiceMetaDataItem::Assign(ASource);
}

QString TChoicePlusMetaDataItem::GetStringContent() const {
  if (KeepsFileText()) {
    return NodeText();
  }
  // Free text takes precedence over the choice; the choice shows again once the free text is
  // empty.
  return FFreeContent.isEmpty() ? FContent.Get() : FFreeContent.Get();
}

void TChoicePlusMetaDataItem::SetFreeContent(const QString& AValue) {
  if (AValue != FFreeContent.Get()) {
    FFreeContent.Set(AValue);
    ValueChanged();
  }
}

// ---------------------------------------------------------------------------------------
// Dates

TChoicePlusDateMetaDataItem::TChoicePlusDateMetaDataItem(TMetaDataDefinitionPtr ADefinition)
    : TDateValueItem(std::move(ADefinition)) {
  // A new element starts with today's date rather than an empty one.
  SetToday(FDate);
}

QString TChoicePlusDateMetaDataItem::GetStringContent() const {
  if (KeepsFileText()) {
    return NodeText();
  }
  // A non-empty choice wins over the date. Reading leaves the choice empty when the text parses as
  // a date, so the formatted date shows in that case.
  return FContent.isEmpty() ? FormatCsdgmDate(*this) : FContent.Get();
}

TDateMetaDataItem::TDateMetaDataItem(TMetaDataDefinitionPtr ADefinition)
    : TDateValueItem(std::move(ADefinition)) {
  SetToday(FDate);
}

void TDateMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TDateMetaDataItem*>(&ASource)) {
    SetDateFormat(Source->DateFormat());
    SetYear(Source->Year());
    SetMonth(Source->Month());
    SetDay(Source->Day());
  }
  TCustomMetaDataItem::Assign(ASource);
}

QString TDateMetaDataItem::GetStringContent() const {
  return KeepsFileText() ? NodeText() : FormatCsdgmDate(*this);
}

// ---------------------------------------------------------------------------------------
// TExtentDataItem

void TExtentDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  // The base call also copies FLimitBits, which for an extent tells which sides still stand as
  // read.
  TCustomMetaDataItem::CopyValueFrom(ASource);
  const auto& Source = static_cast<const TExtentDataItem&>(ASource);
  FNorth = Source.FNorth;
  FSouth = Source.FSouth;
  FEast = Source.FEast;
  FWest = Source.FWest;
}

void TExtentDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TExtentDataItem*>(&ASource)) {
    // Goes through the setters, so up to four changes are reported, one for each side that
    // differs.
    SetNorth(Source->FNorth);
    SetSouth(Source->FSouth);
    SetEast(Source->FEast);
    SetWest(Source->FWest);
  }
  TCustomMetaDataItem::Assign(ASource);
}

void TExtentDataItem::SetEast(double AValue) {
  // Sides are numbered 0 west, 1 east, 2 north, 3 south, the order WriteChildren uses. Setting one
  // side gives up the file text of that side alone; the other three are still written as read.
  if (StoreChanged(FEast, AValue)) {
    SideSet(1);
    ValueChanged();
  }
}

void TExtentDataItem::SetNorth(double AValue) {
  if (StoreChanged(FNorth, AValue)) {
    SideSet(2);
    ValueChanged();
  }
}

void TExtentDataItem::SetSouth(double AValue) {
  if (StoreChanged(FSouth, AValue)) {
    SideSet(3);
    ValueChanged();
  }
}

void TExtentDataItem::SetWest(double AValue) {
  if (StoreChanged(FWest, AValue)) {
    SideSet(0);
    ValueChanged();
  }
}

void TExtentDataItem::ReplaceSideText(int ASide) {
  // Does for one coordinate what ReplaceFileText does for a whole value. A side number outside 0
  // to 3 is ignored.
  if (ASide >= 0 && ASide < 4 && SideAsRead(ASide)) {
    SideSet(ASide);
    ValueChanged();
  }
}

QString TExtentDataItem::SideText(int ASide) const {
  if (ASide < 0 || ASide >= 4) {
    return QString();
  }
  // Each step of this chain accepts a null pugixml node, so a missing node or side gives an empty
  // text.
  return QString::fromUtf8(XmlNode().child(SideNames[ASide]).text().get());
}

void TExtentDataItem::HoldNoValue() {
  TCustomMetaDataItem::HoldNoValue();
  // 15 is binary 1111, one bit for each side. With all sides as read, WriteChildren creates the
  // missing coordinate nodes but leaves them empty.
  FLimitBits = 15;
}

// ---------------------------------------------------------------------------------------
// TPolygonMetaDataItem

void TPolygonMetaDataItem::CopyValueFrom(const TCustomMetaDataItem& ASource) {
  TCustomMetaDataItem::CopyValueFrom(ASource);
  FPolygon = static_cast<const TPolygonMetaDataItem&>(ASource).FPolygon;
}

void TPolygonMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TPolygonMetaDataItem*>(&ASource)) {
    SetPolygon(Source->FPolygon);
  }
  TCustomMetaDataItem::Assign(ASource);
}

void TPolygonMetaDataItem::SetPolygon(const TPolygon& AValue) {
  // The whole ring is compared, so setting an equal one keeps the file's text and reports nothing.
  if (!FPolygon.IsSame(AValue)) {
    FPolygon = AValue;
    ValueChanged();
  }
}

// ---------------------------------------------------------------------------------------
// Times

QString TTimeMetaDataItem::GetStringContent() const {
  return KeepsFileText() ? NodeText() : FormatCsdgmTime(*this);
}

QString TChoicePlusTimeDataItem::GetStringContent() const {
  if (KeepsFileText()) {
    return NodeText();
  }
  // Like the date with choices: a non-empty choice is shown, otherwise the time is formatted.
  return FContent.isEmpty() ? FormatCsdgmTime(*this) : FContent.Get();
}

// ---------------------------------------------------------------------------------------
// Creation by kind and by class name

std::unique_ptr<TCustomMetaDataItem> MakeMetaDataItem(TMetaDataItemKind AKind, TMetaDataDefinitionPtr ADefinition) {
  // There is no default label, which lets compilers warn when a new kind has no case here.
  switch (AKind) {
    case mkCompound:
      return std::make_unique<TCompoundItemMetaDataItem>(std::move(ADefinition));
    case mkText:
      return std::make_unique<TTextMetaDataItem>(std::move(ADefinition));
    case mkNumber:
      return std::make_unique<TNumericMetaDataItem>(std::move(ADefinition));
    case mkInteger:
      return std::make_unique<TIntegerMetaDataItem>(std::move(ADefinition));
    case mkChoice:
      return std::make_unique<TChoiceMetaDataItem>(std::move(ADefinition));
    case mkChoicePlus:
      return std::make_unique<TChoicePlusMetaDataItem>(std::move(ADefinition));
    case mkChoicePlusDate:
      return std::make_unique<TChoicePlusDateMetaDataItem>(std::move(ADefinition));
    case mkChoicePlusTime:
      return std::make_unique<TChoicePlusTimeDataItem>(std::move(ADefinition));
    case mkDate:
      return std::make_unique<TDateMetaDataItem>(std::move(ADefinition));
    case mkTime:
      return std::make_unique<TTimeMetaDataItem>(std::move(ADefinition));
    case mkExtent:
      return std::make_unique<TExtentDataItem>(std::move(ADefinition));
    case mkPolygon:
      return std::make_unique<TPolygonMetaDataItem>(std::move(ADefinition));
  }
  // Reached by a value that matches none of the cases, so callers that cast a number to the kind
  // must check for null.
  return nullptr;
}

std::unique_ptr<TCustomMetaDataItem> MakeMetaDataItemByClassName(const QString& AClassName,
                                                                 TMetaDataDefinitionPtr ADefinition) {
  // Names are compared exactly, letter case included, and one not in the table gives null. A new
  // class needs an entry here as well as a case in MakeMetaDataItem.
  static const struct {
    const char* Name;
    TMetaDataItemKind Kind;
  } Classes[] = {{"TCompoundItemMetaDataItem", mkCompound},
                 {"TNumericMetaDataItem", mkNumber},
                 {"TIntegerMetaDataItem", mkInteger},
                 {"TTextMetaDataItem", mkText},
                 {"TChoiceMetaDataItem", mkChoice},
                 {"TChoicePlusMetaDataItem", mkChoicePlus},
                 {"TChoicePlusDateMetaDataItem", mkChoicePlusDate},
                 {"TChoicePlusTimeDataItem", mkChoicePlusTime},
                 {"TDateMetaDataItem", mkDate},
                 {"TTimeMetaDataItem", mkTime},
                 {"TExtentDataItem", mkExtent},
                 {"TPolygonMetaDataItem", mkPolygon}};
  for (const auto& Class : Classes) {
    if (AClassName == QLatin1String(Class.Name)) {
      // Moving inside the loop is fine because the function returns at once.
      return MakeMetaDataItem(Class.Kind, std::move(ADefinition));
    }
  }
  return nullptr;
}

namespace {

// A tag as the file writes it. CSDGM's tags are lower case and match exactly: an element
// whose tag differs only in letter case (a desktop GIS's "distInfo") is not CSDGM's.
class TTag {
 public:
  explicit TTag(const char* AName) : FName(AName) {
    for (const char* P = AName; *P != 0; ++P) {
      // Found once for each node, as a tag is compared with many children. A tag of plain ASCII
      // can be compared as Latin-1 without building a QString. Other bytes are UTF-8: an accented
      // letter may take two bytes, which Latin-1 would read as two characters.
      if (static_cast<unsigned char>(*P) >= 0x80) {
        FAscii = false;
        break;
      }
    }
  }
  bool Equals(const QString& AShortName) const {
    if (FAscii) {
      return AShortName == QLatin1StringView(FName.data(), static_cast<qsizetype>(FName.size()));
    }
    return AShortName == QString::fromUtf8(FName.data(), static_cast<qsizetype>(FName.size()));
  }
  bool Equals(const char* AName) const { return FName == AName; }
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
  bool FAscii = true;
};

// MoveElementTextToNode for ANode and every element below it: the value children of a box
// or a ring, which reading and writing look at node by node, are as a document read
// without element text has them.
void MoveElementTextBelow(pugi::xml_node ANode) {
  // Moved before descending, so the loop already sees the new text node, which it skips by type.
  MoveElementTextToNode(ANode);
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element) {
      MoveElementTextBelow(Child);
    }
  }
}

// The element for a child node that no element of AParent matches.
TCustomMetaDataItem* CreateUnknownFor(TCustomMetaDataItem* AParent, pugi::xml_node ANode) {
  IMetaDataItemOwner* Owner = AParent->Owner();
  // Without a record there is nobody to make unknown elements. The null goes back to the caller,
  // and a compound then skips the node.
  if (Owner == nullptr) {
    return nullptr;
  }
  // A node with element children becomes a compound and any other a text, so unknown content keeps
  // its structure.
  const bool Compound = HasChildElement(ANode);
  TCustomMetaDataItem* Item = Compound ? Owner->CreateUnknownCompound(AParent) : Owner->CreateUnknownText(AParent);
  // The tag becomes known through the definition, which is why it is set before the record
  // processes the element.
  Item->SetDefinition(Owner->UnknownDefinition(QString::fromUtf8(ANode.name()), Compound));
  Owner->AssignMetaDataToTreeViewItem(Item);
  return Item;
}

TCustomMetaDataItem* CopyOfLastMatch(TCustomMetaDataItem* ALast, TCustomMetaDataItem* AParent) {
  TCustomMetaDataItem* Copy = ALast->NewItem(AParent);
  // An unknown element's tag is part of its definition. Sharing it gives the copy the same short
  // name, so later nodes with that tag match.
  if (ALast->Definition().Unknown) {
    Copy->SetDefinition(ALast->DefinitionPtr());
  }
  return Copy;
}

// Values of a "gring" text: commas and runs of blanks separate them, double quotes may
// enclose one.
QStringList GRingValues(const QString& AText) {
  // The text -100.5, 40 "12, 3" gives three values: -100.5, then 40, then 12, 3 as one, since
  // separators inside quotes are kept. An unclosed quote runs to the end of the text.
  QStringList Values;
  QString Current;
  bool InQuotes = false;
  bool HasValue = false;
  for (const QChar C : AText) {
    if (InQuotes) {
      if (C == u'"') {
        InQuotes = false;
      } else {
        Current += C;
      }
      continue;
    }
    if (C == u'"') {
      InQuotes = true;
      // Set by the quote itself, so an empty pair of quotes counts as a value and the pairing of
      // the coordinates after it does not shift.
      HasValue = true;
    } else if (C == u',' || C.unicode() <= u' ') {
      // A comma followed by a blank ends one value, not two: at the blank HasValue is already
      // false.
      if (HasValue) {
        Values << Current;
      }
      Current.clear();
      HasValue = false;
    } else {
      Current += C;
      HasValue = true;
    }
  }
  if (HasValue) {
    Values << Current;
  }
  return Values;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading from the XML node

void TCustomMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) { ReadCommon(ANode); }

// Takes the first child with this tag that no node has been assigned to, else copies the last
// match, else makes an unknown element. It can therefore change the tree, and it returns null if
// an unknown element is needed and there is no record.
TCustomMetaDataItem* TCompoundItemMetaDataItem::FindChildForNode(pugi::xml_node ANode) {
  const TTag Tag(ANode.name());
  TCustomMetaDataItem* Last = nullptr;
  for (const auto& Child : FChildren) {
    if (Tag.Equals(Child->Definition().ShortName)) {
      if (!Child->XmlAssigned()) {
        return Child.get();
      }
      Last = Child.get();
    }
  }
  if (Last != nullptr) {
    return CopyOfLastMatch(Last, this);
  }
  return CreateUnknownFor(this, ANode);
}

void TCompoundItemMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  // Comes before the children are listed, because it may build them.
  ReadCommon(ANode);
  // Its node gets the children's nodes: text it holds itself goes before them as a node.
  MoveElementTextToNode(ANode);
  // The same matching as FindChildForNode, without scanning the copies made meanwhile:
  // unassigned candidates are only among the children present now, and a copy is always
  // the last match of its tag.
  QVarLengthArray<TCustomMetaDataItem*, 32> Present;
  for (const auto& Child : FChildren) {
    Present.append(Child.get());
  }
  // The newest element made for a tag that ran out of unassigned children. With one A present and
  // three A nodes in the file, the first takes the child, the second a copy of it, and the third a
  // copy of that copy.
  struct TRepeat {
    std::string Tag;
    TCustomMetaDataItem* Last;
  };
  QVarLengthArray<TRepeat, 4> Repeats;
  // The row furthest down of the elements read so far, and the row of the last member read
  // of each repeated group: unknown elements and group members follow them, so both keep
  // their place in the file.
  TCustomMetaDataItem* Furthest = nullptr;
  // One slot for each repeated group, null until its first member is read.
  QVarLengthArray<TCustomMetaDataItem*, 4> GroupLast(Definition().RepeatedGroups.size(), nullptr);
  for (pugi::xml_node Node = ANode.first_child(); Node; Node = Node.next_sibling()) {
    if (Node.type() != pugi::node_element) {
      continue;  // comments, processing instructions and text stay where they are
    }
    const TTag Tag(Node.name());
    TCustomMetaDataItem* Target = nullptr;
    TCustomMetaDataItem* Last = nullptr;
    bool NewUnknown = false;
    for (TCustomMetaDataItem* Child : Present) {
      if (Tag.Equals(Child->Definition().ShortName)) {
        if (!Child->XmlAssigned()) {
          Target = Child;
          break;
        }
        Last = Child;
      }
    }
    if (Target == nullptr) {
      TRepeat* Repeat = nullptr;
      // An entry here overrides the match found in Present, as the copy was made later than those
      // children.
      for (TRepeat& R : Repeats) {
        if (R.Tag == Tag.Name()) {
          Repeat = &R;
          Last = R.Last;
          break;
        }
      }
      if (Last != nullptr) {
        Target = CopyOfLastMatch(Last, this);
      } else {
        Target = CreateUnknownFor(this, Node);
        // The node stays in the document without an element.
        if (Target == nullptr) {
          continue;
        }
        NewUnknown = true;
      }
      if (Repeat != nullptr) {
        Repeat->Last = Target;
      } else {
        Repeats.append(TRepeat{Tag.Name(), Target});
      }
    }
    const int Group = NewUnknown ? -1 : RepeatedGroupOf(Target->Definition().ShortName);
    if (Group >= 0) {
      // For a group of A and B and the file order A, B, A, B, each member goes behind the one read
      // before it, so the rows repeat the file's order instead of gathering the As and then the
      // Bs.
      if (GroupLast[Group] != nullptr) {
        PlaceAfter(Target, GroupLast[Group]);
      }
      GroupLast[Group] = Target;
    } else if (NewUnknown) {
      // With nothing read before it, Furthest is null and the element goes to the first row.
      PlaceAfter(Target, Furthest);
    }
    // Kept as an element, not a row number, because insertions and moves shift the rows; both are
    // looked up afresh here.
    if (Furthest == nullptr || Target->Index() > Furthest->Index()) {
      Furthest = Target;
    }
    // Read after it has its place. A compound child goes through this same method for its own
    // nodes.
    Target->AssignValuesFromXML(Node);
  }
  // What the file does not hold states nothing: the elements it lacks hold no value.
  for (TCustomMetaDataItem* Child : Present) {
    if (!Child->XmlAssigned()) {
      HoldNoValueBelow(Child);
    }
  }
}

void TCompoundItemMetaDataItem::PlaceAfter(TCustomMetaDataItem* AChild, TCustomMetaDataItem* AAfter) {
  const int From = AChild->Index();
  // Both rows are taken before the move. No AAfter means the first row.
  const int To = AAfter != nullptr ? AAfter->Index() + 1 : 0;
  if (From >= 0 && To >= 0) {
    Owner()->MoveChild(this, From, To);
  }
}

void TCompoundItemMetaDataItem::HoldNoValueBelow(TCustomMetaDataItem* AItem) {
  // Most subtrees a file lacks are small: the stack stays on the stack.
  QVarLengthArray<TCustomMetaDataItem*, 64> Stack{AItem};
  while (!Stack.empty()) {
    TCustomMetaDataItem* Item = Stack.back();
    Stack.pop_back();
    // A virtual step that changes nothing but the element itself, so the order in which the stack
    // is emptied doesn't matter.
    Item->HoldNoValue();
    for (const auto& Child : Item->FChildren) {
      Stack.push_back(Child.get());
    }
  }
}

void TNumericMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  // The default is the value nearest to 0 within the range: 0 for -10 to 10, 5 for 5 to 20, and -3
  // for -10 to -3, where 0 exceeds FMax.
  double Default = std::max(FMin, 0.0);
  if (Default > FMax) {
    Default = FMax;
  }
  SetContent(ParseCsdgmNumber(TextOf(ANode), Default));
  // Must follow the setter, since a new value runs ValueChanged and clears FKeepFileText. The
  // reading methods below keep this order too.
  KeepFileText();
}

void TIntegerMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  int Default = std::max(FMin, 0);
  if (Default > FMax) {
    Default = FMax;
  }
  bool Ok = false;
  // Read as decimal: "010" gives 10, while "0x10", "12a" and a number too large for int fail and
  // give the default. The file's text is kept either way.
  const int Value = TextOf(ANode).trimmed().toInt(&Ok, 10);
  SetContent(Ok ? Value : Default);
  KeepFileText();
}

void TTextMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  // The node holds the text, so any the element had itself is dropped. No setter is called, and so
  // no change is reported.
  FContent.clear();
  KeepFileText();
}

void TChoiceMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  SetChoice(TextOf(ANode));
  KeepFileText();
}

void TChoicePlusMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  const QString Text = TextOf(ANode);
  SetChoice(Text);
  // Letter case is ignored: with "unknown" in the list, a file's "Unknown" is a choice and not
  // free text.
  if (!Choices().contains(Text, Qt::CaseInsensitive)) {
    SetFreeContent(Text);
  }
  KeepFileText();
}

void TChoicePlusDateMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  const QString Text = TextOf(ANode);
  // An empty choice makes the date the value; a text that is no date is kept as the choice.
  SetChoice(ParseCsdgmDate(*this, Text) ? QString() : Text);
  KeepFileText();
}

void TDateMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  // The result is not needed: a text that can't be parsed is still shown and kept as the file has
  // it.
  ParseCsdgmDate(*this, TextOf(ANode));
  KeepFileText();
}

void TTimeMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  ParseCsdgmTime(*this, TextOf(ANode));
  KeepFileText();
}

void TChoicePlusTimeDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  const QString Text = TextOf(ANode);
  // The same split as for dates: a parsed time empties the choice, any other text becomes the
  // choice.
  SetChoice(ParseCsdgmTime(*this, Text) ? QString() : Text);
  KeepFileText();
}

void TExtentDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  // Coordinates are child nodes, so text held by elements themselves has to become nodes before
  // the loop and WriteChildren go through them.
  MoveElementTextBelow(ANode);
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() != pugi::node_element) {
      continue;
    }
    const TTag Tag(Child.name());
    if (Tag.Equals("westbc")) {
      SetWest(ParseCsdgmNumber(TextOf(Child), 0));
    } else if (Tag.Equals("eastbc")) {
      SetEast(ParseCsdgmNumber(TextOf(Child), 0));
    } else if (Tag.Equals("northbc")) {
      SetNorth(ParseCsdgmNumber(TextOf(Child), 0));
    } else if (Tag.Equals("southbc")) {
      SetSouth(ParseCsdgmNumber(TextOf(Child), 0));
    }
  }
  // After the loop, because each setter that stored a new coordinate cleared FKeepFileText and its
  // side's mark.
  KeepFileText();
  FLimitBits = 15;  // every side as read
}

void TPolygonMetaDataItem::AssignValuesFromXML(pugi::xml_node ANode) {
  ReadCommon(ANode);
  MoveElementTextBelow(ANode);
  // The points are the grngpoin children when there are any, else the gring text: a ring
  // written both ways is read once.
  bool HasPointElements = false;
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    // An empty grngpoin does not count, so it can't hide a gring that holds the coordinates.
    if (Child.type() == pugi::node_element && TTag(Child.name()).Equals("grngpoin") && Child.first_child()) {
      HasPointElements = true;
      break;
    }
  }
  // Points are gathered in a copy and stored with one SetPolygon, which reports one change for the
  // ring instead of one for each point.
  TPolygon Points = FPolygon;
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() != pugi::node_element) {
      continue;
    }
    const TTag Tag(Child.name());
    if (HasPointElements && Tag.Equals("grngpoin") && Child.first_child()) {
      TPolyPoint& Point = Points.Add();
      for (pugi::xml_node Part = Child.first_child(); Part; Part = Part.next_sibling()) {
        if (Part.type() != pugi::node_element) {
          continue;
        }
        const TTag PartTag(Part.name());
        if (PartTag.Equals("gringlat")) {
          Point.SetLatitude(ParseCsdgmNumber(TextOf(Part), 0));
        } else if (PartTag.Equals("gringlon")) {
          Point.SetLongitude(ParseCsdgmNumber(TextOf(Part), 0));
        }
      }
    } else if (!HasPointElements && Tag.Equals("gring")) {
      const QStringList Values = GRingValues(TextOf(Child));
      for (qsizetype I = 0; I < Values.size(); ++I) {
        const double Value = ParseCsdgmNumber(Values[I], 0);
        // Even positions are longitudes and start a point, odd ones complete it: -100, 40, -90, 45
        // gives latitude 40 at longitude -100 and latitude 45 at longitude -90. With an odd count
        // the last point gets a longitude only.
        if (I % 2 == 0) {
          Points.Add().SetLongitude(Value);
        } else {
          Points.GetItem(Points.Count() - 1).SetLatitude(Value);
        }
      }
    }
  }
  SetPolygon(Points);
  KeepFileText();
}

// ---------------------------------------------------------------------------------------
// Writing the value children

void TExtentDataItem::WriteChildren(pugi::xml_node ANode) {
  // The order must match SideNames and the side numbers the setters use, or a coordinate would be
  // written under another side's tag.
  const double Values[4] = {FWest, FEast, FNorth, FSouth};
  for (int Side = 0; Side < 4; ++Side) {
    pugi::xml_node Child = ChildNamed(ANode, SideNames[Side]);
    // Existing nodes are reused where they stand; missing ones are appended, so all four are there
    // afterwards.
    if (!Child) {
      Child = ANode.append_child(SideNames[Side]);
    }
    if (SideAsRead(Side)) {
      continue;  // the coordinate as read; one the file lacks is written empty
    }
    SetNodeText(Child, FormatCsdgmNumber(Values[Side]));
  }
}

void TPolygonMetaDataItem::WriteChildren(pugi::xml_node ANode) {
  if (KeepsFileText()) {
    return;  // the ring as read
  }
  // Collected first, so that removing surplus nodes below does not disturb a walk over the
  // siblings.
  std::vector<pugi::xml_node> PointNodes;
  for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && TTag(Child.name()).Equals("grngpoin")) {
      PointNodes.push_back(Child);
    }
  }
  if (PointNodes.empty()) {
    if (pugi::xml_node GRing = ChildNamed(ANode, "gring")) {
      // A ring given as text is written back as text.
      QStringList Values;
      for (int I = 0; I < FPolygon.Count(); ++I) {
        // Longitude before latitude, the order in which reading pairs them.
        Values << FormatCsdgmNumber(FPolygon.Items(I).Longitude()) << FormatCsdgmNumber(FPolygon.Items(I).Latitude());
      }
      SetNodeText(GRing, Values.join(QStringLiteral(", ")));
      return;
    }
  }
  // Surplus nodes go from the end: with five nodes and three points, the fifth and then the fourth
  // are removed.
  while (PointNodes.size() > static_cast<size_t>(FPolygon.Count())) {
    ANode.remove_child(PointNodes.back());
    PointNodes.pop_back();
  }
  for (int I = 0; I < FPolygon.Count(); ++I) {
    // Nodes are reused in order, which keeps whatever else they hold. With two nodes and three
    // points, the third point gets a new one.
    pugi::xml_node Point = I < static_cast<int>(PointNodes.size()) ? PointNodes[static_cast<size_t>(I)]
                                                                   : ANode.append_child("grngpoin");
    pugi::xml_node Latitude = ChildNamed(Point, "gringlat");
    if (!Latitude) {
      Latitude = Point.append_child("gringlat");
    }
    SetNodeText(Latitude, FormatCsdgmNumber(FPolygon.Items(I).Latitude()));
    pugi::xml_node Longitude = ChildNamed(Point, "gringlon");
    if (!Longitude) {
      Longitude = Point.append_child("gringlon");
    }
    SetNodeText(Longitude, FormatCsdgmNumber(FPolygon.Items(I).Longitude()));
  }
}
