// The metadata element classes: one object per CSDGM element of a record, owning its child
// elements. Values, use, duplication and the link to the XML node live here; windows only
// show them.
//
// Elements report upwards, and ask for new elements, through their owner
// (IMetaDataItemOwner below), which the record (TMetaDataRecord) implements; they never reach
// into the record's unit. Reading an element from its XML node (AssignValuesFromXML) and
// writing its value children (WriteChildren) are members here; bringing a whole document in
// line with the tree is the mapping's (MetaDataXmlMappingUnit).
//
// How a catalog builder makes a tree (all through the record, TMetaDataRecord):
//  1. Once per element definition, make a shared definition with NewMetaDataDefinition():
//     ID, ShortName (lower-case tag), LongName, Description, TextHeight, RadioGroupName,
//     Choices, AlternativeChoices, OnUpdateChoices, BuildDeferredChildren, and CreateMethod
//     = the builder of this definition. Every element built from it points at the same
//     definition; nothing of it is copied per element. A setter of one of these values on
//     one element (SetLongName, SetChoices, SetRadioGroupName, ...) gives that element its
//     own copy first (copy on write), leaving the other elements alone.
//  2. The root builder (TRootBuilder, given to the record): Root = Record.CreateRoot(Def);
//     set its per-element values; Record.AssignMetaDataToTreeViewItem(Root); build the
//     sections under it; answer Root.
//  3. The builder of a definition, called with the parent P (it is Def->CreateMethod):
//       Item = TMetaDataRecord::Of(P)->CreateItem(Kind, P, Def);   // P's last child
//       per-element values: SetRequired, SetRequiredType, SetMoreThanOneAllowed,
//         SetCheckType, SetRadioCheck, SetDeselectable, limits, AddIllegalValue,
//         default Content, initial Choice;
//       Record.AssignMetaDataToTreeViewItem(Item);      // registration (asserts CreateMethod)
//       build the children in order with their builders (Def->CreateMethod(Item));
//       a per-use change on a child just built (required, level, radio, group, repeatable,
//         used, radio check): change it, then AssignMetaDataToTreeViewItem(child) again;
//       answer Item.
//     Elements with children built on first use: give the definition BuildDeferredChildren
//     and build no children; the model calls it the first time the element becomes used
//     while it has no children (by the user or by reading a file), and for every copy.
//  4. The Metadata Date builder calls Record.SetReviewItem(Item).
//  5. Duplication (NewItem) calls CreateMethod(Parent) again, then moves the new element
//     directly after the source and adjusts it; a builder needs to do nothing for that.
#pragma once

#include "MetaDataElementStorageUnit.h"
#include "MetaDataInterfacesUnit.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TMetaDataRecord;
class TCompoundItemMetaDataItem;
class TCustomMetaDataItem;

// The element classes, in the order of the catalog's kinds.
enum TMetaDataItemKind {
  mkCompound,
  mkText,
  mkNumber,
  mkInteger,
  mkChoice,
  mkChoicePlus,
  mkChoicePlusDate,
  mkChoicePlusTime,
  mkDate,
  mkTime,
  mkExtent,
  mkPolygon
};

// What every element of one definition shares.
struct TMetaDataDefinition : public QSharedData {
  QString ID;              // CSDGM element number, "0" for the root
  QString ShortName;       // XML tag
  QString LongName;        // display name
  QString Description;     // definition text
  QString RadioGroupName;  // base name of the radio group of an alternative
  float TextHeight = 80;   // height of the definition text in the value panel
  QStringList Choices;             // choice elements: the values offered
  QStringList AlternativeChoices;  // display texts shown instead of Choices
  TNotifyEvent OnUpdateChoices;    // called before the choices are offered
  TCreateMethod CreateMethod;      // builder of a like element
  // Children built on first use: called with the element when it becomes used while it
  // has no children.
  std::function<void(TCustomMetaDataItem* Item)> BuildDeferredChildren;
  // An element the catalog does not know (made by the record's unknown-element creators).
  bool Unknown = false;
  // Keeps its default also where a record read from a file lacks it (the standard's own
  // name and version); every other element such a file lacks holds no value.
  bool DefaultWhenRead = false;
  // Tags of children that repeat together as a group (a compound's repeated sequences and
  // choices): read in file order, and a copy of a member goes after the group's run.
  QList<QStringList> RepeatedGroups;
};
using TMetaDataDefinitionPtr = QExplicitlySharedDataPointer<TMetaDataDefinition>;

TMetaDataDefinitionPtr NewMetaDataDefinition();

// What an element reports to, and asks of, the record that owns it.
class IMetaDataItemOwner {
 public:
  virtual ~IMetaDataItemOwner() = default;
  // A registered element's value or Used changed; its Used changed; NewItem made ACopy at
  // the user's request.
  virtual void MarkChanged(TCustomMetaDataItem* AItem) = 0;
  virtual void NotifyUsedChanged(TCustomMetaDataItem* AItem) = 0;
  virtual void NotifyDuplicated(TCustomMetaDataItem* ACopy) = 0;
  // A value was given to a registered element (not while a tree is built or read): an
  // element that holds a value is written, so it and its parents are switched on.
  virtual void ValueGiven(TCustomMetaDataItem* AItem) = 0;
  // A file is being read into the tree (radio exclusivity does not act then).
  virtual bool IsReading() const = 0;
  // Moves child AFrom of AParent to row ATo (counted before the move), telling the views.
  virtual void MoveChild(TCustomMetaDataItem* AParent, int AFrom, int ATo) = 0;
  // Registers a new or changed element with whoever shows it.
  virtual void AssignMetaDataToTreeViewItem(TCustomMetaDataItem* AItem) = 0;
  // Elements for XML elements the catalog does not know, appended under AParent, and the
  // shared definition of the unknown elements named ATag.
  virtual TCustomMetaDataItem* CreateUnknownCompound(TCustomMetaDataItem* AParent) = 0;
  virtual TCustomMetaDataItem* CreateUnknownText(TCustomMetaDataItem* AParent) = 0;
  virtual TMetaDataDefinitionPtr UnknownDefinition(const QString& ATag, bool ACompound) = 0;
};

class TCustomMetaDataItem : public virtual ICustomMetaData {
 public:
  explicit TCustomMetaDataItem(TMetaDataDefinitionPtr ADefinition = {});
  ~TCustomMetaDataItem() override;
  // Elements of every class come from slabs of elements of their size
  // (MetaDataElementStorageUnit).
  static void* operator new(std::size_t ASize);
  static void operator delete(void* APointer, std::size_t ASize) noexcept;
  TCustomMetaDataItem(const TCustomMetaDataItem&) = delete;
  TCustomMetaDataItem& operator=(const TCustomMetaDataItem&) = delete;

  virtual TMetaDataItemKind Kind() const = 0;

  // ICustomMetaData
  void SetDescription(const QString& AValue) override;
  void SetID(const QString& AValue) override;
  void SetRequired(bool AValue) override { FRequired = AValue; }
  void SetShortName(const QString& AValue) override;
  // Stores, then (as the check control's handler) builds deferred children when it became
  // used, switches the other alternatives of its radio group off (not while a file is read),
  // then OnUsedChanged, then OnChange. Nothing happens when AValue equals the stored value.
  void SetUsed(bool AValue) override;
  // True when switched on or Required.
  bool Used() const override { return FUsed || FRequired; }
  QString Description() const override { return Definition().Description; }
  QString ShortName() const override { return Definition().ShortName; }
  bool Required() const override { return FRequired; }
  QString ID() const override { return Definition().ID; }
  QString GetStringContent() const override;
  float TextHeight() const override { return Definition().TextHeight; }
  void SetTextHeight(float AValue) override;

  // The shared definition.
  const TMetaDataDefinition& Definition() const;
  const TMetaDataDefinitionPtr& DefinitionPtr() const { return FDefinition; }
  void SetDefinition(TMetaDataDefinitionPtr ADefinition);

  QString LongName() const { return Definition().LongName; }
  void SetLongName(const QString& AValue);
  TRequiredType RequiredType() const { return static_cast<TRequiredType>(FRequiredType); }
  void SetRequiredType(TRequiredType AValue) { FRequiredType = AValue; }
  bool MoreThanOneAllowed() const { return FMoreThanOneAllowed; }
  void SetMoreThanOneAllowed(bool AValue) { FMoreThanOneAllowed = AValue; }
  TCheckType CheckType() const { return static_cast<TCheckType>(FCheckType); }
  void SetCheckType(TCheckType AValue) { FCheckType = AValue; }
  QString RadioGroupName() const { return Definition().RadioGroupName; }
  void SetRadioGroupName(const QString& AValue);
  int RadioIndex() const { return FRadioIndex; }
  void SetRadioIndex(int AValue) { FRadioIndex = AValue; }
  const TCreateMethod& CreateMethod() const { return Definition().CreateMethod; }
  void SetCreateMethod(const TCreateMethod& AValue);
  // Alternatives marked by the catalog get the radio-group validity rule.
  bool RadioCheck() const { return FRadioCheck; }
  void SetRadioCheck(bool AValue) { FRadioCheck = AValue; }
  // Alternatives whose radio button a double-click clears.
  bool Deselectable() const { return FDeselectable; }
  void SetDeselectable(bool AValue) { FDeselectable = AValue; }
  TNotifyEvent OnChange() const;
  void SetOnChange(const TNotifyEvent& AValue);
  TNotifyEvent OnUsedChanged() const;
  void SetOnUsedChanged(const TNotifyEvent& AValue);

  // The node of the open document this element reads from and writes to. Storing a null
  // node releases the held one: children first, then the node is removed from the document
  // with everything still below it.
  pugi::xml_node XmlNode() const { return FXmlNode; }
  void SetXmlNode(pugi::xml_node AValue);
  // The element received a node from a file.
  bool XmlAssigned() const { return FXmlAssigned; }
  // The value is the one read from the file and has not changed since: its text is written
  // back exactly as read.
  bool KeepsFileText() const { return FKeepFileText; }
  // The value held replaces the file's text, as when the user gives the element a value
  // (for a value equal to the one held, which its setters would not notice).
  void ReplaceFileText();
  // A record read from a file states nothing the file does not: an element the file lacks
  // holds no value (its text is empty, it is written empty and marked as a missing value)
  // until a value is given. Elements whose definition keeps its default when read (the
  // standard's name and version) and compound elements are left as they are.
  virtual void HoldNoValue();

  // Tree.
  TCustomMetaDataItem* ParentItem() const { return FHasParent ? FUp.Parent : nullptr; }
  // The record that owns the element (see TMetaDataRecord::Of); null before it is adopted.
  // It is held by the root only.
  IMetaDataItemOwner* Owner() const;
  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  TCustomMetaDataItem* Child(int AIndex) const { return FChildren[static_cast<size_t>(AIndex)].get(); }
  // Room for ACount children, for a builder that knows how many it makes.
  void ReserveChildren(int ACount) { FChildren.reserve(static_cast<size_t>(std::max(ACount, 0))); }
  // Row index among the parent's children, -1 for the root.
  int Index() const;
  // The repeated group of this element's children that ATag belongs to, or -1.
  int RepeatedGroupOf(const QString& ATag) const;
  // This element and every ancestor is used.
  bool FullUsed() const;
  // RadioGroupName and RadioIndex, then ShortName and RadioIndex of every ancestor.
  QString FullRadioGroupName() const;

  // Copies the values of ASource that this class knows (see each class).
  virtual void Assign(const TCustomMetaDataItem& ASource);
  // Copies the value ASource (an element of the same class) holds, as it is stored (with
  // whether it is the file's text), and nothing else, telling no one: what an edit that is
  // taken back or done again restores.
  virtual void CopyValueFrom(const TCustomMetaDataItem& ASource);
  virtual bool HasUsedChild() const { return false; }
  // Writes the value children of Node (extent and polygon).
  virtual void WriteChildren(pugi::xml_node ANode);
  // Duplicates this element under AParentItem (its parent): the copy is placed directly
  // after this element (for a member of a repeated group of the parent, after the group's
  // run of rows that this element is in), is a check box, not required, and has RadioIndex
  // one more than the last copy. Answers the copy.
  virtual TCustomMetaDataItem* NewItem(TCustomMetaDataItem* AParentItem);
  // Fills the element from its node.
  virtual void AssignValuesFromXML(pugi::xml_node ANode);

 protected:
  void DoChange();
  void DoUsedChanged();
  // A value setter changed a stored value: the file's text no longer holds.
  void ValueChanged();
  // The common reading step: XmlAssigned, Used, XmlNode.
  void ReadCommon(pugi::xml_node ANode);
  // After reading a value: write the node's text back unchanged until the value changes.
  void KeepFileText() { FKeepFileText = true; }
  // The text of the held node.
  QString NodeText() const;
  TMetaDataDefinition& MutableDefinition();
  // The node is about to be released: keep a value that so far was only the node's text.
  virtual void KeepValueWithoutNode() {}

 private:
  friend class TMetaDataRecord;
  friend class TCompoundItemMetaDataItem;

  // Per element only what differs between elements of one definition, in few bytes: a
  // record of many thousand elements holds one of these for each.
  void SetParent(TCustomMetaDataItem* AParent) {
    FUp.Parent = AParent;
    FHasParent = true;
  }
  void SetRootOwner(IMetaDataItemOwner* AOwner) {
    FUp.RootOwner = AOwner;
    FHasParent = false;
  }
  // DoChange and DoUsedChanged with the record found (null: not registered, or none).
  void NotifyChange(IMetaDataItemOwner* ARecord);
  void NotifyUsedChange(IMetaDataItemOwner* ARecord);
  TMetaDataItemHandlers* Handlers() const;
  TMetaDataItemHandlers& MutableHandlers();

  // The parent element, or for the root (FHasParent false) the record that owns the tree.
  union {
    TCustomMetaDataItem* Parent;
    IMetaDataItemOwner* RootOwner;
  } FUp{nullptr};
  TMetaDataDefinitionPtr FDefinition;
  TMetaDataChildren<TCustomMetaDataItem> FChildren;
  pugi::xml_node FXmlNode;
  int FRadioIndex = 0;
  bool FHasParent : 1 = false;
  bool FHasHandlers : 1 = false;
  bool FRequired : 1 = false;
  bool FUsed : 1 = false;
  bool FMoreThanOneAllowed : 1 = false;
  unsigned FCheckType : 1 = ctCheckBox;
  unsigned FRequiredType : 2 = rtOptional;
  bool FXmlAssigned : 1 = false;
  bool FKeepFileText : 1 = false;
  bool FRadioCheck : 1 = false;
  bool FDeselectable : 1 = false;
  bool FRegistered : 1 = false;

 protected:
  // Spare bits for the descendants' small fields.
  unsigned FLimitBits : 4 = 0;
};

class TCompoundItemMetaDataItem : public TCustomMetaDataItem {
 public:
  using TCustomMetaDataItem::TCustomMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkCompound; }
  bool HasUsedChild() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;
  // The child element that is to receive ANode: the first unassigned child of that tag,
  // else a copy of the last one, else a new unknown element.
  TCustomMetaDataItem* FindChildForNode(pugi::xml_node ANode);

 private:
  // Moves the child row AChild directly after the child row AAfter (first when null).
  void PlaceAfter(TCustomMetaDataItem* AChild, TCustomMetaDataItem* AAfter);
  static void HoldNoValueBelow(TCustomMetaDataItem* AItem);
};

class TNumericMetaDataItem : public TCustomMetaDataItem, public INumericInterface {
 public:
  using TCustomMetaDataItem::TCustomMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkNumber; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;

  void SetContent(double AValue) override;
  double Content() const override { return FContent; }
  double MaxValue() const override { return FMax; }
  double MinValue() const override { return FMin; }
  void SetMaxValue(double AValue) override { FMax = AValue; }
  void SetMinValue(double AValue) override { FMin = AValue; }
  TMaxLimitType MaxLimitType() const override;
  TMinLimitType MinLimitType() const override;
  void SetMaxLimitType(TMaxLimitType AValue) override;
  void SetMinLimitType(TMinLimitType AValue) override;

 private:
  double FContent = 0;
  double FMin = -2147483647.0;
  double FMax = 2147483647.0;
};

class TIntegerMetaDataItem : public TCustomMetaDataItem, public IIntegerInterface {
 public:
  using TCustomMetaDataItem::TCustomMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkInteger; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;

  int MaxValue() const override { return FMax; }
  int MinValue() const override { return FMin; }
  void SetMaxValue(int AValue) override { FMax = AValue; }
  void SetMinValue(int AValue) override { FMin = AValue; }
  void SetContent(int AValue) override;
  int Content() const override { return FContent; }
  int IllegalValueCount() const override { return static_cast<int>(FIllegalValues.size()); }
  int GetIllegalValue(int AIndex) const override;
  int IllegalValues(int AIndex) const { return GetIllegalValue(AIndex); }
  // Appends; duplicates allowed.
  void AddIllegalValue(int AValue) { FIllegalValues.append(AValue); }

 private:
  int FContent = 0;
  int FMax = 2147483647;
  int FMin = -2147483647;
  QList<int> FIllegalValues;
};

class TTextMetaDataItem : public TCustomMetaDataItem, public ITextMetaDataItem {
 public:
  using TCustomMetaDataItem::TCustomMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkText; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override { return Content(); }
  void AssignValuesFromXML(pugi::xml_node ANode) override;

  void SetContent(const QString& AValue) override;
  // While the value is the one read, it is the node's text (not copied).
  QString Content() const override;

 protected:
  void KeepValueWithoutNode() override;

 private:
  TItemText FContent;
};

class TChoiceMetaDataItem : public TCustomMetaDataItem, public virtual IChoiceMetaDataItem {
 public:
  using TCustomMetaDataItem::TCustomMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkChoice; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;

  void SetChoice(const QString& AValue) override;
  QString Choice() const override { return FContent.Get(); }
  // Copies the given list (into this element's own definition copy).
  void SetChoices(const QStringList& AValue) override;
  QStringList Choices() const override { return Definition().Choices; }
  QStringList AlternativeChoices() const override { return Definition().AlternativeChoices; }
  void SetAlternativeChoices(const QStringList& AValue) override;
  TNotifyEvent OnUpdateChoices() const override { return Definition().OnUpdateChoices; }
  void SetOnUpdateChoices(const TNotifyEvent& AValue) override;
  TCustomMetaDataItem* ChoiceItemObject() override { return this; }
  // Calls OnUpdateChoices, when set, so that the choices can be rebuilt.
  void UpdateChoices();

 protected:
  TItemText FContent;
};

class TChoicePlusMetaDataItem : public TChoiceMetaDataItem, public IChoicePlusMetaDataItem {
 public:
  using TChoiceMetaDataItem::TChoiceMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkChoicePlus; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;

  QString FreeContent() const override { return FFreeContent.Get(); }
  void SetFreeContent(const QString& AValue) override;

 private:
  TItemText FFreeContent;
};

// The date fields shared by both date classes.
struct TCsdgmDateValue {
  int Year = 0;
  signed char Month = 0;
  signed char Day = 0;
  unsigned char Format = dfYearMonthDay;
};

// Stores AValue in AField when it differs (compared before narrowing, doubles by exact
// equality); answers whether it did, so that the setter reports the change.
template <typename TField, typename TValue>
bool StoreChanged(TField& AField, TValue AValue) {
  if (AValue != AField) {
    AField = static_cast<TField>(AValue);
    return true;
  }
  return false;
}

// The date fields with their IDate, for the date and the date-or-choice classes.
template <typename TBase>
class TDateValueItem : public TBase, public IDate {
 public:
  using TBase::TBase;
  TDateFormat DateFormat() const override { return static_cast<TDateFormat>(FDate.Format); }
  void SetDateFormat(TDateFormat AValue) override { Store(FDate.Format, AValue); }
  int Year() const override { return FDate.Year; }
  void SetYear(int AValue) override { Store(FDate.Year, AValue); }
  int Day() const override { return FDate.Day; }
  int Month() const override { return FDate.Month; }
  void SetDay(int AValue) override { Store(FDate.Day, AValue); }
  void SetMonth(int AValue) override { Store(FDate.Month, AValue); }
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override {
    TBase::CopyValueFrom(ASource);
    FDate = static_cast<const TDateValueItem&>(ASource).FDate;
  }

 protected:
  TCsdgmDateValue FDate;

 private:
  template <typename TField, typename TValue>
  void Store(TField& AField, TValue AValue) {
    if (StoreChanged(AField, AValue)) {
      this->ValueChanged();
    }
  }
};

class TChoicePlusDateMetaDataItem : public TDateValueItem<TChoiceMetaDataItem>, public IChoicePlusDateMetaDataItem {
 public:
  // Starts at today's date.
  explicit TChoicePlusDateMetaDataItem(TMetaDataDefinitionPtr ADefinition = {});
  TMetaDataItemKind Kind() const override { return mkChoicePlusDate; }
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;
  IDate* DateIntf() override { return this; }
};

class TDateMetaDataItem : public TDateValueItem<TCustomMetaDataItem>, public IDateMetaDataItem {
 public:
  // Starts at today's date.
  explicit TDateMetaDataItem(TMetaDataDefinitionPtr ADefinition = {});
  TMetaDataItemKind Kind() const override { return mkDate; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;
  IDate* DateIntf() override { return this; }
};

class TExtentDataItem : public TCustomMetaDataItem, public IExtentDataItem {
 public:
  using TCustomMetaDataItem::TCustomMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkExtent; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override { return QString(); }
  void WriteChildren(pugi::xml_node ANode) override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;

  double East() const override { return FEast; }
  double North() const override { return FNorth; }
  double South() const override { return FSouth; }
  double West() const override { return FWest; }
  void SetEast(double AValue) override;
  void SetNorth(double AValue) override;
  void SetSouth(double AValue) override;
  void SetWest(double AValue) override;
  void HoldNoValue() override;

  // The four sides in the order written: west, east, north, south.
  static constexpr const char* SideNames[4] = {"westbc", "eastbc", "northbc", "southbc"};
  // Side ASide (0 to 3) is the file's text, or none when the file lacks it: it is written
  // back as it is until that side is given a value. Every side of a box read from a file
  // starts so; a new box holds its four values.
  bool SideAsRead(int ASide) const { return (FLimitBits & (1u << ASide)) != 0; }
  // Side ASide (0 to 3) holds its value from now on, replacing the file's text, as when it
  // is given a new value (for a value equal to the one held, which its setter would not
  // notice).
  void ReplaceSideText(int ASide);
  // The text of side ASide in the held node, empty when there is none: what a side as read
  // is written back as.
  QString SideText(int ASide) const;

 private:
  void SideSet(int ASide) { FLimitBits = FLimitBits & ~(1u << ASide); }
  double FNorth = 0;
  double FSouth = 0;
  double FEast = 0;
  double FWest = 0;
};

class TPolygonMetaDataItem : public TCustomMetaDataItem, public IPolygonDataItem {
 public:
  using TCustomMetaDataItem::TCustomMetaDataItem;
  TMetaDataItemKind Kind() const override { return mkPolygon; }
  void Assign(const TCustomMetaDataItem& ASource) override;
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override;
  QString GetStringContent() const override { return QString(); }
  void WriteChildren(pugi::xml_node ANode) override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;

  // Copies the points when AValue is not IsSame as the held polygon.
  void SetPolygon(const TPolygon& AValue) override;
  const TPolygon& Polygon() const override { return FPolygon; }

 private:
  TPolygon FPolygon;
};

// The time fields shared by both time classes.
struct TCsdgmTimeValue {
  double Time = 0;
  short DifferentialHours = 0;
  short DifferentialMinutes = 0;
  unsigned char FormatChoice = tcLocal;
};

// The time fields with their ITime, for the time and the time-or-choice classes.
template <typename TBase>
class TTimeValueItem : public TBase, public ITime {
 public:
  using TBase::TBase;
  int DifferentialHours() const override { return FTime.DifferentialHours; }
  int DifferentialMinutes() const override { return FTime.DifferentialMinutes; }
  TTimeChoice FormatChoice() const override { return static_cast<TTimeChoice>(FTime.FormatChoice); }
  double Time() const override { return FTime.Time; }
  void SetDifferentialHours(int AValue) override { Store(FTime.DifferentialHours, AValue); }
  void SetDifferentialMinutes(int AValue) override { Store(FTime.DifferentialMinutes, AValue); }
  void SetFormatChoice(TTimeChoice AValue) override { Store(FTime.FormatChoice, AValue); }
  void SetTime(double AValue) override { Store(FTime.Time, AValue); }
  void CopyValueFrom(const TCustomMetaDataItem& ASource) override {
    TBase::CopyValueFrom(ASource);
    FTime = static_cast<const TTimeValueItem&>(ASource).FTime;
  }

 protected:
  TCsdgmTimeValue FTime;

 private:
  template <typename TField, typename TValue>
  void Store(TField& AField, TValue AValue) {
    if (StoreChanged(AField, AValue)) {
      this->ValueChanged();
    }
  }
};

class TTimeMetaDataItem : public TTimeValueItem<TCustomMetaDataItem>, public ITimeDataItem {
 public:
  using TTimeValueItem::TTimeValueItem;
  TMetaDataItemKind Kind() const override { return mkTime; }
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;
  ITime* TimeIntf() override { return this; }
};

class TChoicePlusTimeDataItem : public TTimeValueItem<TChoiceMetaDataItem>, public IChoicePlusTimeMetaDataItem {
 public:
  using TTimeValueItem::TTimeValueItem;
  TMetaDataItemKind Kind() const override { return mkChoicePlusTime; }
  QString GetStringContent() const override;
  void AssignValuesFromXML(pugi::xml_node ANode) override;
  ITime* TimeIntf() override { return this; }
};

// A new element of the given class, not yet in any tree (the record's CreateItem places it).
std::unique_ptr<TCustomMetaDataItem> MakeMetaDataItem(TMetaDataItemKind AKind,
                                                      TMetaDataDefinitionPtr ADefinition);
// The same by class name ("TTextMetaDataItem", ...); null for an unknown name.
std::unique_ptr<TCustomMetaDataItem> MakeMetaDataItemByClassName(const QString& AClassName,
                                                                 TMetaDataDefinitionPtr ADefinition);
