/*
 * Gives the elements of a metadata tree their behaviour: use marks, typed values, definitions and
 * links to XML nodes. A value has two forms, the node's text while the file's text is kept and the
 * typed field afterwards. A value setter that finds a difference calls ValueChanged, which drops
 * the file's text and reports through DoChange to the item's handler and then to its record.
 * Definitions can be shared between items and are detached before an edit. NewItem duplicates an
 * element through its definition's builder, and two factories make items by kind or by class name.
 */
#include "MetaDataTreeViewItems.h"

#include "CsdgmValuesUnit.h"
#include "MetaDataRecordUnit.h"

#include <QDate>

#include <stdexcept>

namespace {

// Stands in for a null FDefinition, so that Definition() can return a reference in either case. It
// is one object for the whole process and is handed out as const; edits go through
// MutableDefinition, which allocates instead.
const TMetaDataDefinition& EmptyDefinition() {
  static const TMetaDataDefinition Empty;
  return Empty;
}

// Takes the date from the system's local clock. The casts lose nothing, as months end at 12 and
// days at 31. Other fields of ADate are left as they are.
void SetToday(TCsdgmDateValue& ADate) {
  const QDate Today = QDate::currentDate();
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

TCustomMetaDataItem::~TCustomMetaDataItem() = default;

// The reference is good only until the definition is replaced or detached, so don't hold it across
// a call to a setter of this item.
const TMetaDataDefinition& TCustomMetaDataItem::Definition() const {
  return FDefinition ? *FDefinition : EmptyDefinition();
}

// The way to write to a definition. A null pointer gets a fresh definition; a shared one is
// detached first, so that an edit to this item does not show in the others that point to the same
// definition.
TMetaDataDefinition& TCustomMetaDataItem::MutableDefinition() {
  if (!FDefinition) {
    FDefinition = NewMetaDataDefinition();
  } else {
    FDefinition.detach();
  }
  return *FDefinition;
}

void TCustomMetaDataItem::SetDefinition(TMetaDataDefinitionPtr ADefinition) { FDefinition = std::move(ADefinition); }

// Compares before it calls MutableDefinition, because that call alone would end the sharing and
// cost a copy even when the text stays the same. The setters below that compare first do so for
// the same reason.
void TCustomMetaDataItem::SetDescription(const QString& AValue) {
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

// Assigns without a comparison, so a shared definition is detached even when the same method is
// set again.
void TCustomMetaDataItem::SetCreateMethod(const TCreateMethod& AValue) { MutableDefinition().CreateMethod = AValue; }

TNotifyEvent TCustomMetaDataItem::OnChange() const { return FHandlers ? FHandlers->OnChange : TNotifyEvent(); }

// The handler block is allocated on the first set, so an item without handlers carries only a null
// pointer; the getters return an empty event for it.
void TCustomMetaDataItem::SetOnChange(const TNotifyEvent& AValue) {
  if (!FHandlers) {
    FHandlers = std::make_unique<TMetaDataItemHandlers>();
  }
  FHandlers->OnChange = AValue;
}

TNotifyEvent TCustomMetaDataItem::OnUsedChanged() const {
  return FHandlers ? FHandlers->OnUsedChanged : TNotifyEvent();
}

void TCustomMetaDataItem::SetOnUsedChanged(const TNotifyEvent& AValue) {
  if (!FHandlers) {
    FHandlers = std::make_unique<TMetaDataItemHandlers>();
  }
  FHandlers->OnUsedChanged = AValue;
}

QString TCustomMetaDataItem::GetStringContent() const { return QString(); }

// The item's own handler runs before the record hears of the change. An item that is not
// registered, or has no record, tells its handler alone.
void TCustomMetaDataItem::DoChange() {
  if (FHandlers && FHandlers->OnChange) {
    FHandlers->OnChange(this);
  }
  if (FRegistered && FRecord != nullptr) {
    FRecord->MarkChanged(this);
  }
}

void TCustomMetaDataItem::DoUsedChanged() {
  if (FHandlers && FHandlers->OnUsedChanged) {
    FHandlers->OnUsedChanged(this);
  }
  if (FRegistered && FRecord != nullptr) {
    FRecord->NotifyUsedChanged(this);
  }
}

// The flag falls before anyone is notified: a handler that calls GetStringContent must get the new
// typed value, not the node's old text.
void TCustomMetaDataItem::ValueChanged() {
  FKeepFileText = false;
  DoChange();
}

// Makes the typed value count even though it did not change. A setter given the value already
// stored does nothing, so it would leave the file's text in force.
void TCustomMetaDataItem::ReplaceFileText() {
  if (FKeepFileText) {
    ValueChanged();
  }
}

void TCustomMetaDataItem::HoldNoValue() {
  if (Kind() != mkCompound && !Definition().DefaultWhenRead) {
    // The file's text, which is none: read from the node, and written back as it is.
    FKeepFileText = true;
  }
}

// Gives the first group that lists the tag, as an index into this item's RepeatedGroups, or -1
// when none does. It is asked of the parent, with the short name of a child.
int TCustomMetaDataItem::RepeatedGroupOf(const QString& ATag) const {
  const QList<QStringList>& Groups = Definition().RepeatedGroups;
  for (qsizetype I = 0; I < Groups.size(); ++I) {
    if (Groups[I].contains(ATag)) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

// Marks the item used or unused and brings children, radio siblings and listeners into line.
// Setting the present state again does nothing, not even a notification.
void TCustomMetaDataItem::SetUsed(bool AValue) {
  if (AValue == FUsed) {
    return;
  }
  // Stored before the steps below, since the builder, the siblings' handlers and Used() may look
  // at the new state.
  FUsed = AValue;
  // What the check control's handler does.
  if (Used() && FChildren.empty() && Definition().BuildDeferredChildren) {
    // Children are built on first use only; the test for an empty list keeps a later switch off
    // and on from building them twice.
    Definition().BuildDeferredChildren(this);
  }
  // Turning on one radio button turns off its rivals. This is skipped while the record is reading,
  // so that alternatives which a file gives together all stay marked.
  if (FUsed && CheckType() == ctRadioButton && FParent != nullptr &&
      !(FRecord != nullptr && FRecord->IsReading())) {
    // Siblings share every ancestor, so equal full group names come down to equal group
    // name and copy number.
    const QString Group = RadioGroupName() + QString::number(FRadioIndex);
    // For group name G, copy number 0 gives "G0" and copy number 1 gives "G1", so the two copies
    // don't switch each other off. Handlers run inside this loop, so they must not add or remove
    // children of the parent.
    for (const auto& Sibling : FParent->FChildren) {
      if (Sibling.get() != this && Sibling->FUsed && Sibling->CheckType() == ctRadioButton &&
          Sibling->RadioGroupName() + QString::number(Sibling->FRadioIndex) == Group) {
        // Goes no deeper than one level among the siblings: with FUsed false the call skips the
        // radio branch. The sibling's notifications come before this item's own.
        Sibling->SetUsed(false);
      }
    }
  }
  DoUsedChanged();
  DoChange();
}

// A linear search from the end, so a child just appended is found at once, as in NewItem. The
// result is -1 without a parent. Avoid calling it for each sibling in a loop, which makes the cost
// quadratic.
int TCustomMetaDataItem::Index() const {
  if (FParent == nullptr) {
    return -1;
  }
  const auto& Siblings = FParent->FChildren;
  for (size_t I = Siblings.size(); I-- > 0;) {
    if (Siblings[I].get() == this) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

// An item counts as fully used only if it and each of its ancestors are used; one unused ancestor
// is enough for false.
bool TCustomMetaDataItem::FullUsed() const {
  for (const TCustomMetaDataItem* Item = this; Item != nullptr; Item = Item->FParent) {
    if (!Item->Used()) {
      return false;
    }
  }
  return true;
}

// Builds a name that tells groups in different branches apart, from the item up to the root. Group
// G with copy number 0, under idinfo 0 and metadata 0, gives "G0idinfo0metadata0".
QString TCustomMetaDataItem::FullRadioGroupName() const {
  QString Name = RadioGroupName() + QString::number(FRadioIndex);
  for (const TCustomMetaDataItem* Item = FParent; Item != nullptr; Item = Item->FParent) {
    Name += Item->ShortName();
    Name += QString::number(Item->FRadioIndex);
  }
  return Name;
}

// Without a node this is the empty string, as pugixml's text() on a null handle yields "". The
// bytes are read as UTF-8.
QString TCustomMetaDataItem::NodeText() const { return QString::fromUtf8(FXmlNode.text().get()); }

// Setting a node only stores the handle. Setting a null handle over an existing node also removes
// that node from the document, after the children have let go of theirs.
void TCustomMetaDataItem::SetXmlNode(pugi::xml_node AValue) {
  if (AValue || !FXmlNode) {
    FXmlNode = AValue;
    return;
  }
  // The children go first: removing this node destroys the nodes below it, and their handles would
  // then point to freed memory.
  for (const auto& Child : FChildren) {
    Child->SetXmlNode(pugi::xml_node());
  }
  // The value read from the node outlives it.
  KeepValueWithoutNode();
  // Must follow KeepValueWithoutNode, which saves the text only while this flag still holds. From
  // here on the typed field is the value.
  FKeepFileText = false;
  pugi::xml_node Parent = FXmlNode.parent();
  if (Parent) {
    Parent.remove_child(FXmlNode);
  }
  FXmlNode = pugi::xml_node();
}

// Copies what the kinds have in common; the overrides copy their value first and then call this.
// The items stay where they are in their trees, and XML nodes are not touched.
void TCustomMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  // Items on the same definition already agree, and skipping the copy keeps them sharing it.
  // Otherwise only these four texts are taken over, not the builder or the groups.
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
  // Skipped when neither side has handlers, as SetOnUsedChanged would allocate a block just to
  // hold an empty event. OnChange is not copied.
  if (ASource.FHandlers || FHandlers) {
    SetOnUsedChanged(ASource.OnUsedChanged());
  }
}

void TCustomMetaDataItem::WriteChildren(pugi::xml_node ANode) { (void)ANode; }

// Marks the item as found in the file and links it to its node. SetUsed comes first, so deferred
// children are built and handlers run before FXmlNode holds the new node.
void TCustomMetaDataItem::ReadCommon(pugi::xml_node ANode) {
  FXmlAssigned = true;
  SetUsed(true);
  FXmlNode = ANode;
}

// Adds another copy of this element under AParentItem and returns it; the parent owns it. This
// item must be a child of AParentItem, since its index is used in that parent's list. A missing
// parent, record or builder throws logic_error.
TCustomMetaDataItem* TCustomMetaDataItem::NewItem(TCustomMetaDataItem* AParentItem) {
  if (AParentItem == nullptr || FRecord == nullptr) {
    throw std::logic_error("Assertion failure (MetaDataTreeViewItems): NewItem needs the parent element");
  }
  const int Count = AParentItem->ChildCount();
  const int Source = Index();
  // A member of a repeated group: the copy starts a new run after the source's run.
  int InsertAfter = Source;
  if (const int Group = AParentItem->RepeatedGroupOf(Definition().ShortName); Group >= 0) {
    const QStringList& Members = AParentItem->Definition().RepeatedGroups[Group];
    // Skips the adjacent members of the group. With children a, b, c and group {a, b}, duplicating
    // a starts at 0 and stops at 1, so the copy goes to position 2, between b and c. Outside a
    // group the copy follows its source directly.
    while (InsertAfter + 1 < Count && Members.contains(AParentItem->Child(InsertAfter + 1)->Definition().ShortName)) {
      ++InsertAfter;
    }
  }
  const TCustomMetaDataItem* LastCopy = this;
  const QString& Name = Definition().ShortName;
  for (int I = Count - 1; I > Source; --I) {
    if (AParentItem->Child(I)->Definition().ShortName == Name) {
      LastCopy = AParentItem->Child(I);
      break;
    }
  }
  const int LastRadioIndex = LastCopy->FRadioIndex;
  // Held as a local copy, so the callable stays alive even if the builder changes this item's
  // definition.
  const TCreateMethod Create = CreateMethod();
  if (!Create) {
    throw std::logic_error("Assertion failure (MetaDataTreeViewItems): element without CreateMethod");
  }
  TCustomMetaDataItem* Copy = Create(AParentItem);
  // The builder has to add its element to AParentItem itself. Its position there is looked up
  // afterwards, and an element placed under another parent is refused.
  const int CopyIndex = Copy->Index();
  if (Copy->FParent != AParentItem || CopyIndex < 0) {
    throw std::logic_error("Assertion failure (MetaDataTreeViewItems): a builder placed its element elsewhere");
  }
  FRecord->MoveChild(AParentItem, CopyIndex, InsertAfter + 1);
  // As a check box the copy takes no part in the radio exclusion of SetUsed, so using it leaves
  // its source switched on. It is also optional, whatever the source was.
  Copy->SetCheckType(ctCheckBox);
  Copy->SetMoreThanOneAllowed(MoreThanOneAllowed());
  Copy->SetRequired(false);
  Copy->SetRadioIndex(LastRadioIndex + 1);
  // The record gets the copy only once its place, check type and number are set, and the notice of
  // duplication comes last.
  FRecord->AssignMetaDataToTreeViewItem(Copy);
  FRecord->NotifyDuplicated(Copy);
  return Copy;
}

// ---------------------------------------------------------------------------------------
// TCompoundItemMetaDataItem

bool TCompoundItemMetaDataItem::HasUsedChild() const {
  for (int I = 0; I < ChildCount(); ++I) {
    if (Child(I)->Used()) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// TNumericMetaDataItem

void TNumericMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TNumericMetaDataItem*>(&ASource)) {
    SetContent(Source->FContent);
    FMin = Source->FMin;
    FMax = Source->FMax;
    SetMinLimitType(Source->MinLimitType());
    SetMaxLimitType(Source->MaxLimitType());
  }
  TCustomMetaDataItem::Assign(ASource);
}

// A number equal to the stored one leaves the file's spelling in force. NaN equals nothing, itself
// included, so setting it counts as a change each time.
void TNumericMetaDataItem::SetContent(double AValue) {
  if (!(AValue == FContent)) {
    FContent = AValue;
    ValueChanged();
  }
}

// Bit 1 (value 2) marks an exclusive maximum and bit 0 (value 1) an exclusive minimum; a clear bit
// means the limit itself is allowed. FLimitBits 3 thus reads as greater than the minimum and less
// than the maximum.
TMaxLimitType TNumericMetaDataItem::MaxLimitType() const { return (FLimitBits & 2) ? mltLess : mltLessEqual; }
TMinLimitType TNumericMetaDataItem::MinLimitType() const { return (FLimitBits & 1) ? mltGreater : mltGreaterEqual; }

// Changes only its own bit, so the minimum's kind survives.
void TNumericMetaDataItem::SetMaxLimitType(TMaxLimitType AValue) {
  FLimitBits = AValue == mltLess ? (FLimitBits | 2) : (FLimitBits & ~2u);
}

void TNumericMetaDataItem::SetMinLimitType(TMinLimitType AValue) {
  FLimitBits = AValue == mltGreater ? (FLimitBits | 1) : (FLimitBits & ~1u);
}

QString TNumericMetaDataItem::GetStringContent() const {
  return KeepsFileText() ? NodeText() : FormatCsdgmNumber(FContent);
}

// ---------------------------------------------------------------------------------------
// TIntegerMetaDataItem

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

// Checks the range itself and throws, because an index outside a QList is undefined behaviour in
// release builds.
int TIntegerMetaDataItem::GetIllegalValue(int AIndex) const {
  if (AIndex < 0 || AIndex >= FIllegalValues.size()) {
    throw std::out_of_range("List index out of bounds");
  }
  return FIllegalValues[AIndex];
}

// If the file says 007 and FContent is 7, the result is "007" while the file's text is kept.
// SetContent(7) changes nothing, whereas SetContent(8) drops the text and gives "8".
QString TIntegerMetaDataItem::GetStringContent() const {
  return KeepsFileText() ? NodeText() : QString::number(FContent);
}

// ---------------------------------------------------------------------------------------
// TTextMetaDataItem

void TTextMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TTextMetaDataItem*>(&ASource)) {
    // Goes through Content(), because a source that still keeps its file's text has it in the node
    // and not in FContent.
    SetContent(Source->Content());
  }
  TCustomMetaDataItem::Assign(ASource);
}

QString TTextMetaDataItem::Content() const { return KeepsFileText() ? NodeText() : FContent; }

// Compares with the value in force, not with FContent, which may be out of date while the node
// holds the text.
void TTextMetaDataItem::SetContent(const QString& AValue) {
  if (AValue != Content()) {
    FContent = AValue;
    ValueChanged();
  }
}

// Called by SetXmlNode just before the node is removed. Text read from a file lives only in the
// node, so without this copy it would be lost.
void TTextMetaDataItem::KeepValueWithoutNode() {
  if (KeepsFileText()) {
    FContent = NodeText();
  }
}

// ---------------------------------------------------------------------------------------
// TChoiceMetaDataItem

void TChoiceMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TChoiceMetaDataItem*>(&ASource)) {
    SetChoice(Source->FContent);
    SetChoices(Source->Choices());
  }
  TCustomMetaDataItem::Assign(ASource);
}

QString TChoiceMetaDataItem::GetStringContent() const { return KeepsFileText() ? NodeText() : FContent; }

void TChoiceMetaDataItem::SetChoice(const QString& AValue) {
  if (AValue != FContent) {
    FContent = AValue;
    ValueChanged();
  }
}

// The list belongs to the definition, so changing it gives this item a definition of its own if it
// was shared. The current choice is not checked against the new list.
void TChoiceMetaDataItem::SetChoices(const QStringList& AValue) {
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
  // A copy of the event, so a handler that calls SetOnUpdateChoices does not destroy the callable
  // while it runs.
  const TNotifyEvent Handler = Definition().OnUpdateChoices;
  if (Handler) {
    Handler(this);
  }
}

// ---------------------------------------------------------------------------------------
// TChoicePlusMetaDataItem

void TChoicePlusMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TChoicePlusMetaDataItem*>(&ASource)) {
    SetFreeContent(Source->FFreeContent);
  }
  TChoiceMetaDataItem::Assign(ASource);
}

// The order of precedence is the file's text, then a free text that is not empty, then the choice.
// Clearing the free text brings the choice back.
QString TChoicePlusMetaDataItem::GetStringContent() const {
  if (KeepsFileText()) {
    return NodeText();
  }
  return FFreeContent.isEmpty() ? FContent : FFreeContent;
}

void TChoicePlusMetaDataItem::SetFreeContent(const QString& AValue) {
  if (AValue != FFreeContent) {
    FFreeContent = AValue;
    ValueChanged();
  }
}

// ---------------------------------------------------------------------------------------
// Dates

TChoicePlusDateMetaDataItem::TChoicePlusDateMetaDataItem(TMetaDataDefinitionPtr ADefinition)
    : TDateValueItem(std::move(ADefinition)) {
  // A new item starts with today's date, which shows as long as FContent is empty and no file text
  // is kept.
  SetToday(FDate);
}

QString TChoicePlusDateMetaDataItem::GetStringContent() const {
  if (KeepsFileText()) {
    return NodeText();
  }
  // A chosen word wins over the date; the date in FDate is kept and shows again once FContent is
  // empty.
  return FContent.isEmpty() ? FormatCsdgmDate(*this) : FContent;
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

void TExtentDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TExtentDataItem*>(&ASource)) {
    SetNorth(Source->FNorth);
    SetSouth(Source->FSouth);
    SetEast(Source->FEast);
    SetWest(Source->FWest);
  }
  TCustomMetaDataItem::Assign(ASource);
}

// The side numbers are fixed: 0 west, 1 east, 2 north, 3 south. In these setters SideSet runs
// before ValueChanged, so handlers already find the side recorded.
void TExtentDataItem::SetEast(double AValue) {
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

void TExtentDataItem::HoldNoValue() {
  TCustomMetaDataItem::HoldNoValue();
  // 15 sets bits 0 to 3, the same range as the side numbers passed to SideSet. It is done even
  // where the base method decides not to keep the file's text.
  FLimitBits = 15;
}

// ---------------------------------------------------------------------------------------
// TPolygonMetaDataItem

void TPolygonMetaDataItem::Assign(const TCustomMetaDataItem& ASource) {
  if (const auto* Source = dynamic_cast<const TPolygonMetaDataItem*>(&ASource)) {
    SetPolygon(Source->FPolygon);
  }
  TCustomMetaDataItem::Assign(ASource);
}

// Compares the whole polygon first, so that setting an equal one neither drops the file's text nor
// notifies anyone.
void TPolygonMetaDataItem::SetPolygon(const TPolygon& AValue) {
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
  // As with the choice of a date, a word in FContent comes before the time.
  return FContent.isEmpty() ? FormatCsdgmTime(*this) : FContent;
}

// ---------------------------------------------------------------------------------------
// Creation by kind and by class name

std::unique_ptr<TCustomMetaDataItem> MakeMetaDataItem(TMetaDataItemKind AKind, TMetaDataDefinitionPtr ADefinition) {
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
  return nullptr;
}

std::unique_ptr<TCustomMetaDataItem> MakeMetaDataItemByClassName(const QString& AClassName,
                                                                 TMetaDataDefinitionPtr ADefinition) {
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
    // The match is exact, case included. An unknown name gives null, so the caller has to test the
    // result.
    if (AClassName == QLatin1String(Class.Name)) {
      return MakeMetaDataItem(Class.Kind, std::move(ADefinition));
    }
  }
  return nullptr;
}
