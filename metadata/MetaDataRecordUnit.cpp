/*
 * Holds a metadata record as two linked structures, an element tree and the pugixml document whose
 * nodes the elements point at, and reads, edits and saves it. Reading goes through ReadAnew, which
 * builds a fresh tree and lets the root fill itself from the document's metadata element; saving
 * goes the other way, from the tree into the nodes and then to bytes. Two counters, for building
 * and for reading, silence element notifications, change marks and the edit journal while they are
 * above zero. Between BeginEdit and EndEdit changes are noted as steps and value states, which
 * UndoEdit replays backwards and RedoEdit forwards. A tree must be freed before its document, and
 * the two change places together when a read is undone.
 */
#include "MetaDataRecordUnit.h"

#include "CsdgmValuesUnit.h"
#include "DialogServiceUnit.h"
#include "FileWriteUnit.h"
#include "MetaDataXmlMappingUnit.h"
#include "MetaDataXmlNodesUnit.h"
#include "StringHelpersUnit.h"
#include "SubcommandUnit.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

void Assertion(bool ACondition, const char* AMessage) {
  if (!ACondition) {
    throw std::logic_error(std::string("Assertion failure (MetaDataRecordUnit): ") + AMessage);
  }
}

// Raises a counter for the lifetime of the guard, also when an exception leaves the scope.
class TCounterGuard {
 public:
  explicit TCounterGuard(int& ACounter) : FCounter(ACounter) { ++FCounter; }
  ~TCounterGuard() { --FCounter; }
  TCounterGuard(const TCounterGuard&) = delete;
  TCounterGuard& operator=(const TCounterGuard&) = delete;

 private:
  // Held by reference, so the counter must outlive the guard; here the counters are members of the
  // record and the guards are locals of its methods.
  int& FCounter;
};

// Looks the attribute up first because append_attribute would add a second one of the same name,
// which is not well-formed XML.
void SetAttribute(pugi::xml_node ANode, const char* AName, const char* AValue) {
  pugi::xml_attribute Attribute = ANode.attribute(AName);
  if (!Attribute) {
    Attribute = ANode.append_attribute(AName);
  }
  Attribute.set_value(AValue);
}

}  // namespace

// The two templates for unknown elements are ready before BuildTree runs, since a root builder may
// already ask for them. The text template is a copy of the compound one in which only the creator
// differs.
TMetaDataRecord::TMetaDataRecord(TRootBuilder ARootBuilder) : FRootBuilder(std::move(ARootBuilder)) {
  FUnknownCompound = NewMetaDataDefinition();
  FUnknownCompound->ID = QStringLiteral("Unknown");
  FUnknownCompound->Description = QStringLiteral("Unknown");
  FUnknownCompound->Unknown = true;
  FUnknownCompound->CreateMethod = [](TCustomMetaDataItem* AParent) {
    return AParent->Owner()->CreateUnknownCompound(AParent);
  };
  FUnknownText = TMetaDataDefinitionPtr(new TMetaDataDefinition(*FUnknownCompound));
  FUnknownText->CreateMethod = [](TCustomMetaDataItem* AParent) {
    return AParent->Owner()->CreateUnknownText(AParent);
  };
  BuildTree();
}

TMetaDataRecord* TMetaDataRecord::Of(const TCustomMetaDataItem* AItem) {
  // The cast also answers null when the owner is some other implementation of IMetaDataItemOwner.
  return AItem != nullptr ? dynamic_cast<TMetaDataRecord*>(AItem->Owner()) : nullptr;
}

TMetaDataRecord::~TMetaDataRecord() {
  // The elements point at the document's nodes: free them first.
  FReviewItem = nullptr;
  FRootItem.reset();
  FXml.reset();
}

// --- Building -----------------------------------------------------------------------------

TCompoundItemMetaDataItem* TMetaDataRecord::CreateRoot(TMetaDataDefinitionPtr ADefinition) {
  // BuildTreeInside resets FRootItem before it calls the builder, so this fails only when a second
  // root is created for the same tree.
  Assertion(!FRootItem, "the root element is built once per tree");
  FRootItem = std::make_unique<TCompoundItemMetaDataItem>(std::move(ADefinition));
  FRootItem->SetRootOwner(this);
  return FRootItem.get();
}

void TMetaDataRecord::AdoptItem(TCustomMetaDataItem* AParent, std::unique_ptr<TCustomMetaDataItem> AItem) {
  Assertion(AParent != nullptr && AParent->Owner() == this, "an element is created under an element of its record");
  AItem->SetParent(AParent);
  // Asked once and kept, so that the notification before the change and the one after it are
  // either both sent or both left out.
  const bool Notify = Notifying();
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemAboutToBeInserted(AParent, AParent->ChildCount());
    }
  }
  // The plain pointer is taken before the move, which leaves AItem empty, and is what the
  // observers get afterwards.
  TCustomMetaDataItem* Item = AItem.get();
  AParent->FChildren.push_back(std::move(AItem));
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemInserted(Item);
    }
  }
}

TCustomMetaDataItem* TMetaDataRecord::CreateItem(TMetaDataItemKind AKind, TCustomMetaDataItem* AParent,
                                                 TMetaDataDefinitionPtr ADefinition) {
  std::unique_ptr<TCustomMetaDataItem> Item = MakeMetaDataItem(AKind, std::move(ADefinition));
  TCustomMetaDataItem* Result = Item.get();
  AdoptItem(AParent, std::move(Item));
  return Result;
}

// ATo is the row in front of which the child goes, counted before the move, so both ATo = AFrom
// and ATo = AFrom + 1 leave it where it is. AFrom must be the row of an existing child, and ATo at
// most the number of children.
void TMetaDataRecord::MoveChild(TCustomMetaDataItem* AParent, int AFrom, int ATo) {
  if (AFrom == ATo || AFrom + 1 == ATo) {
    return;
  }
  const bool Notify = Notifying();
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemAboutToBeMoved(AParent, AFrom, ATo);
    }
  }
  auto& Children = AParent->FChildren;
  TCustomMetaDataItem* Item = Children[static_cast<size_t>(AFrom)].get();
  // Rotating shifts the children in between by one and keeps their order. With A B C D, moving 3
  // to 1 gives A D B C, and moving 0 to 3 gives B C A D, where A ends in row 2 because its old
  // place has closed up.
  if (AFrom > ATo) {
    std::rotate(Children.begin() + ATo, Children.begin() + AFrom, Children.begin() + AFrom + 1);
  } else {
    std::rotate(Children.begin() + AFrom, Children.begin() + AFrom + 1, Children.begin() + ATo);
  }
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemMoved(Item);
    }
  }
}

void TMetaDataRecord::AssignMetaDataToTreeViewItem(TCustomMetaDataItem* AItem) {
  if (!AItem->CreateMethod()) {
    throw std::logic_error("Assertion failure (frameMetaDataEditorUnit): an element is registered without CreateMethod");
  }
  AItem->FRegistered = true;
  if (FBuilding == 0 && FReading == 0) {
    // Made after the tree (children built on first use, a copy): no value of its own either.
    AItem->HoldNoValue();
  }
  // Elements registered while a tree is built or read are not announced one by one; views take
  // them in with the reset that brackets the rebuild.
  if (Notifying()) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemRegistered(AItem);
    }
  }
}

TCustomMetaDataItem* TMetaDataRecord::CreateUnknownCompound(TCustomMetaDataItem* AParent) {
  return CreateItem(mkCompound, AParent, FUnknownCompound);
}

TCustomMetaDataItem* TMetaDataRecord::CreateUnknownText(TCustomMetaDataItem* AParent) {
  return CreateItem(mkText, AParent, FUnknownText);
}

TMetaDataDefinitionPtr TMetaDataRecord::UnknownDefinition(const QString& ATag, bool ACompound) {
  // The prefix keeps the two classes apart: a compound and a text element both tagged "note" are
  // stored as "cnote" and "tnote". The tag's letter case counts.
  const QString Key = (ACompound ? QLatin1Char('c') : QLatin1Char('t')) + ATag;
  auto Found = FUnknownDefinitions.constFind(Key);
  if (Found != FUnknownDefinitions.constEnd()) {
    return *Found;
  }
  // A copy of the template is named, never the template itself, which would give the tag to other
  // unknown elements as well.
  TMetaDataDefinitionPtr Definition(new TMetaDataDefinition(ACompound ? *FUnknownCompound : *FUnknownText));
  Definition->ShortName = ATag;
  Definition->LongName = ATag;
  FUnknownDefinitions.insert(Key, Definition);
  return Definition;
}

// --- The record ---------------------------------------------------------------------------

void TMetaDataRecord::HoldNoValueBelow(TCustomMetaDataItem* AItem) {
  // The walk uses its own stack instead of recursion, so a deep tree does not use up the call
  // stack. The review item is skipped itself, but its children are still visited.
  std::vector<TCustomMetaDataItem*> Stack{AItem};
  while (!Stack.empty()) {
    TCustomMetaDataItem* Item = Stack.back();
    Stack.pop_back();
    // The metadata date of a new record is today's.
    if (Item != FReviewItem) {
      Item->HoldNoValue();
    }
    for (int I = 0; I < Item->ChildCount(); ++I) {
      Stack.push_back(Item->Child(I));
    }
  }
}

// Makes the tree without telling observers or touching the document; BuildTree and ReadAnew add
// the reset notifications around it. The review item is cleared first because it points into the
// tree that is freed next, and the old root must be gone before CreateRoot accepts a new one.
void TMetaDataRecord::BuildTreeInside() {
  FReviewItem = nullptr;
  FRootItem.reset();
  // Stays raised until the method returns, so clearing the default values below does not mark the
  // record changed either.
  TCounterGuard Building(FBuilding);
  if (FRootBuilder) {
    TCompoundItemMetaDataItem* Root = FRootBuilder(*this);
    Assertion(Root != nullptr && Root == FRootItem.get(), "the root builder answers the root it created");
    // A new record states nothing the author did not give (the catalog's defaults, today's
    // date, a zero box are no facts), as a record read from a file states nothing it lacks.
    HoldNoValueBelow(Root);
    return;
  }
  // No catalog: a bare root; everything a file holds becomes an unknown element.
  TMetaDataDefinitionPtr Definition = NewMetaDataDefinition();
  Definition->ID = QStringLiteral("0");
  Definition->ShortName = QStringLiteral("metadata");
  Definition->LongName = QStringLiteral("Metadata");
  // The root needs some CreateMethod to pass the check in AssignMetaDataToTreeViewItem, but it
  // cannot be created under a parent, so this one throws when called.
  Definition->CreateMethod = [](TCustomMetaDataItem*) -> TCustomMetaDataItem* {
    throw std::logic_error("Assertion failure (MetaDataRecordUnit): the root is not built under a parent");
  };
  TCompoundItemMetaDataItem* Root = CreateRoot(Definition);
  Root->SetRequired(true);
  Root->SetRequiredType(rtManditory);
  AssignMetaDataToTreeViewItem(Root);
}

void TMetaDataRecord::BuildTree() {
  for (IMetaDataRecordObserver* Observer : FObservers) {
    Observer->RecordAboutToBeReset();
  }
  BuildTreeInside();
  for (IMetaDataRecordObserver* Observer : FObservers) {
    Observer->RecordReset();
  }
  // Done after the building counter is back at zero; otherwise SetChanged would store the flag
  // without telling the observers.
  SetChanged(false);
}

// Fills the tree from the first matching top-level element, so "MetaData" is accepted too. When
// none matches, the tree stays as it was freshly built and the root has no node, which
// WriteDocument checks for later.
void TMetaDataRecord::ReadDocument() {
  TCounterGuard Reading(FReading);
  for (pugi::xml_node Node = FXml->first_child(); Node; Node = Node.next_sibling()) {
    if (Node.type() == pugi::node_element && AsciiLower(QString::fromUtf8(Node.name())) == QLatin1String("metadata")) {
      FRootItem->AssignValuesFromXML(Node);
      return;
    }
  }
}

bool TMetaDataRecord::OpenBytes(const QByteArray& ABytes, const QString& AName, QString& AError) {
  // ReadBytes empties the array it is given, so it gets a copy and the caller's bytes stay as they
  // are.
  return ReadBytes(QByteArray(ABytes), AName, AError);
}

bool TMetaDataRecord::ReadAnew(const std::function<bool()>& ARead) {
  for (IMetaDataRecordObserver* Observer : FObservers) {
    Observer->RecordAboutToBeReset();
  }
  // Only the first content replaced within an edit is kept. If a file is opened twice in one edit,
  // undoing it goes back to what was there before the first.
  if (TMetaDataEdit* Edit = Journal(); Edit != nullptr && !Edit->OtherContent) {
    // The edit keeps the content it replaces, so that it can be taken back.
    auto Replaced = std::make_unique<TMetaDataRecordContent>();
    // The root and the document move together, since the kept elements go on pointing at the kept
    // nodes.
    Replaced->Root = std::move(FRootItem);
    Replaced->Xml = std::move(FXml);
    Replaced->Encoding = FEncoding;
    Replaced->ReviewItem = FReviewItem;
    Edit->OtherContent = std::move(Replaced);
    Edit->Changed = true;
  }
  bool Ok = false;
  try {
    BuildTreeInside();
    // Follows BuildTreeInside, which has freed the old tree, so no element is left pointing at the
    // nodes freed here. ARead therefore starts with a fresh tree and no document.
    FXml.reset();
    Ok = ARead();
  } catch (...) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->RecordReset();
    }
    SetChanged(false);
    throw;
  }
  for (IMetaDataRecordObserver* Observer : FObservers) {
    Observer->RecordReset();
  }
  SetChanged(false);
  return Ok;
}

bool TMetaDataRecord::ReadBytes(QByteArray&& ABytes, const QString& AName, QString& AError) {
  return ReadAnew([&] {
    auto Document = std::make_unique<pugi::xml_document>();
    // Text in the elements that hold it: most of a record's nodes are such text.
    const bool Ok = ParseMetaDataXml(*Document, std::move(ABytes), AName, FEncoding, AError, true);
    // The document holds what it needs of the bytes: when they are the only copy (a file
    // read), they are not held beside the elements that are made now.
    ABytes = QByteArray();
    if (Ok) {
      FXml = std::move(Document);
      ReadDocument();
    } else {
      // The parser was handed FEncoding itself, so a failed parse puts it back to the default to
      // match a record without a document.
      FEncoding = TMetaDataXmlEncoding();
    }
    return Ok;
  });
}

void TMetaDataRecord::OpenDocument(std::unique_ptr<pugi::xml_document> ADocument,
                                   const TMetaDataXmlEncoding& AEncoding) {
  // The lambda runs before ReadAnew returns, so capturing the parameters by reference is sound. It
  // takes the new document only after the old one has been dropped.
  ReadAnew([&] {
    FXml = std::move(ADocument);
    FEncoding = AEncoding;
    ReadDocument();
    return true;
  });
}

bool TMetaDataRecord::OpenFile(const QString& AFileName, QString& AError) {
  QByteArray Bytes;
  QString Message;
  if (!ReadMetaDataFile(AFileName, Bytes, Message)) {
    // As with a malformed file: the fresh default tree, no document.
    OpenBytes(QByteArray(), MetaDataFileLabel(AFileName), AError);
    // The reason the file could not be read replaces any message left by parsing the empty bytes.
    AError = Message;
    FXml.reset();
    return false;
  }
  return ReadBytes(std::move(Bytes), MetaDataFileLabel(AFileName), AError);
}

bool TMetaDataRecord::WriteDocument(QByteArray& ABytes, QString& AError) {
  // ValueState stamps each saved state with this count, and RestoreValue compares the two to learn
  // whether the nodes may have been written since. It is raised before the first write, so a save
  // that fails halfway counts as well.
  ++FSaves;  // the nodes are written into from here on
  // A record of no file starts its own document, which names the stylesheet and the
  // standard's schema; a document read keeps the references it holds, so that a profile's
  // record stays one.
  const bool NewDocument = !FXml;
  if (NewDocument) {
    FXml = std::make_unique<pugi::xml_document>();
    StartMetaDataXml(*FXml);
    FEncoding = TMetaDataXmlEncoding();
  }
  if (!FRootItem->XmlNode()) {
    // A file whose top-level element is not "metadata": a second top-level element would
    // make it unreadable.
    for (pugi::xml_node Node = FXml->first_child(); Node; Node = Node.next_sibling()) {
      if (Node.type() == pugi::node_element) {
        AError = QStringLiteral("Cannot save the record into this document: its top-level element is \"%1\", "
                                "not \"metadata\"")
                     .arg(QString::fromUtf8(Node.name()));
        return false;
      }
    }
  }
  // The stylesheet instruction (after the declaration, first when there is none): a new root
  // element goes after it.
  pugi::xml_node Stylesheet;
  pugi::xml_node Declaration;
  // Finds the node a new root is placed after. The search stops at the first stylesheet
  // instruction; failing that the first declaration serves, and with neither an empty node is
  // passed on.
  for (pugi::xml_node Node = FXml->first_child(); Node; Node = Node.next_sibling()) {
    if (Node.type() == pugi::node_declaration && !Declaration) {
      Declaration = Node;
    } else if (Node.type() == pugi::node_pi && std::strcmp(Node.name(), "xml-stylesheet") == 0) {
      Stylesheet = Node;
      break;
    }
  }
  if (NewDocument && !Stylesheet) {
    Stylesheet = Declaration ? FXml->insert_child_after(pugi::node_pi, Declaration) : FXml->prepend_child(pugi::node_pi);
    Stylesheet.set_name("xml-stylesheet");
    Stylesheet.set_value("type=\"text/xsl\" href=\"fgdc_classic.xsl\"");
  }
  // Noted before WriteItemXml, which gives the root its node; afterwards a new root could not be
  // told from one that was read.
  const bool NewRoot = !FRootItem->XmlNode();

  QString FailedID;
  if (!WriteItemXml(*FXml, FRootItem.get(), Stylesheet ? Stylesheet : Declaration, FailedID)) {
    AError = QStringLiteral("Cannot write the element %1").arg(FailedID);
    return false;
  }
  // The root's node, whatever letter case the file gave its name.
  pugi::xml_node Root = FRootItem->XmlNode();
  if (!Root || Root.parent() != *FXml) {
    throw std::logic_error("Assertion failure (frameMetaDataEditorUnit): no top-level metadata element");
  }
  // A root that came from a file keeps its own schema reference; these attributes are written for
  // a root made by this save.
  if (NewRoot) {
    SetAttribute(Root, "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    SetAttribute(Root, "xsi:noNamespaceSchemaLocation", SchemaLocation().toUtf8().constData());
  }
  return MetaDataXmlBytes(*FXml, FEncoding, ABytes, AError);
}

QString TMetaDataRecord::ReviewDateQuestion() {
  return QStringLiteral("Do you want to update the metadata creation date to today?");
}

bool TMetaDataRecord::SaveXml(const QString& AFileName, IDialogService* ADialogs, QString& AError) {
  // Without a review item or a dialog service no question is asked and the date is saved as it
  // stands. Answering No does not cancel the save either.
  if (FReviewItem != nullptr && ADialogs != nullptr) {
    const QDate Now = Today();
    // A file text kept as read that is not the date held ("Unknown", empty) is not today's
    // date either.
    if (FReviewItem->Year() != Now.year() || FReviewItem->Month() != Now.month() || FReviewItem->Day() != Now.day() ||
        FReviewItem->GetStringContent() != FormatCsdgmDate(*FReviewItem)) {
      if (ADialogs->AskYesNo(ReviewDateQuestion(), mkWarning)) {
        FReviewItem->SetYear(Now.year());
        FReviewItem->SetMonth(Now.month());
        FReviewItem->SetDay(Now.day());
        // Setting the numbers is not enough, because a text kept from the file would still stand
        // for the value; this makes the new date replace it.
        FReviewItem->ReplaceFileText();
      }
    }
  }
  QByteArray Bytes;
  if (!WriteDocument(Bytes, AError)) {
    return false;
  }
  // Both branches are negated, so the condition is true when writing failed. Changed is cleared
  // further down and so stays set after a failure.
  if (IsStandardStream(AFileName) ? !WriteStandardOutput(Bytes, AError) : !SaveFileAtomically(AFileName, Bytes, AError)) {
    return false;
  }
  SetChanged(false);
  return true;
}

void TMetaDataRecord::SetChanged(bool AValue) {
  // Observers hear about a flip of the flag, not about repeated calls with the same value.
  if (FChanged == AValue) {
    return;
  }
  FChanged = AValue;
  if (Notifying()) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ChangedFlagChanged(AValue);
    }
  }
}

void TMetaDataRecord::MarkChanged(TCustomMetaDataItem* AItem) {
  if (FReading > 0 || FBuilding > 0) {
    return;  // opening ends with Changed False anyway
  }
  SetChanged(true);
  if (TMetaDataEdit* Edit = Journal()) {
    // EndEdit throws away an edit in which this was not set.
    Edit->Changed = true;
  }
  if (Notifying()) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemChanged(AItem);
    }
  }
}

// Records the flip for undo and tells the views. Noting a step does not mark the edit as changed;
// that is left to MarkChanged, as RestoreUsed shows by calling both.
void TMetaDataRecord::NotifyUsedChanged(TCustomMetaDataItem* AItem) {
  if (TMetaDataEdit* Edit = Journal()) {
    // Told right after the element's use flipped.
    TMetaDataEditStep Step;
    Step.Item = AItem;
    // The element already holds its new state when this is called, so the state before is its
    // opposite.
    Step.UsedBefore = !AItem->FUsed;
    Step.UsedAfter = AItem->FUsed;
    Edit->Steps.push_back(std::move(Step));
  }
  if (Notifying()) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemUsedChanged(AItem);
    }
  }
}

void TMetaDataRecord::NotifyDuplicated(TCustomMetaDataItem* ACopy) {
  if (TMetaDataEdit* Edit = Journal()) {
    TMetaDataEditStep Step;
    Step.Item = ACopy;
    Step.Inserted = true;
    // Parent and row are noted now because PutBack needs them once the copy has been taken out of
    // the tree.
    Step.Parent = ACopy->ParentItem();
    Step.Row = ACopy->Index();
    Edit->Steps.push_back(std::move(Step));
    Edit->Changed = true;
  }
  if (Notifying()) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemDuplicated(ACopy);
    }
  }
}

void TMetaDataRecord::ValueGiven(TCustomMetaDataItem* AItem) {
  if (FReading > 0 || FBuilding > 0) {
    return;
  }
  // The unused elements are collected from the value upwards before any is switched, then switched
  // in reverse. For an unused field in an unused section the list is field, section, and the
  // section goes on first.
  std::vector<TCustomMetaDataItem*> Unused;
  for (TCustomMetaDataItem* Item = AItem; Item != nullptr; Item = Item->ParentItem()) {
    if (!Item->Used()) {
      Unused.push_back(Item);
    }
  }
  for (auto It = Unused.rbegin(); It != Unused.rend(); ++It) {
    (*It)->SetUsed(true);
  }
}

// An empty answer means the gesture does nothing, which is not the same as false, meaning switch
// off. For a checked radio button that is Deselectable, a click gives nothing, while Space and the
// double-click give false. For a required check box every gesture gives nothing.
std::optional<bool> TMetaDataRecord::UseAfter(const TCustomMetaDataItem& AItem, TUseGesture AGesture) {
  if (AItem.CheckType() != ctRadioButton) {
    if (AGesture == ugDeselect || AItem.Required()) {
      return std::nullopt;
    }
    return !AItem.Used();
  }
  if (!AItem.Used()) {
    if (AGesture == ugDeselect) {
      return std::nullopt;
    }
    return true;
  }
  if (AGesture != ugClick && AItem.Deselectable()) {
    return false;
  }
  return std::nullopt;
}

bool TMetaDataRecord::SwitchUse(TCustomMetaDataItem& AItem, TUseGesture AGesture) {
  const std::optional<bool> Used = UseAfter(AItem, AGesture);
  // Tests whether there is an answer, not its value; an answer of false goes on and switches the
  // element off.
  if (!Used) {
    return false;
  }
  AItem.SetUsed(*Used);
  return true;
}

void TMetaDataRecord::EditValue(TCustomMetaDataItem& AItem, const std::function<void()>& AChange) {
  // Runs first, so that ReplaceFileText works from the value just set.
  AChange();
  if (AItem.Kind() != mkText) {
    AItem.ReplaceFileText();
  }
}

// --- Edits taken back and done again ------------------------------------------------------

void TMetaDataRecord::BeginEdit(TCustomMetaDataItem* AValueItem) {
  // Only the outermost call opens a journal; the value item named by an inner call is ignored.
  // Each BeginEdit needs its EndEdit, or the journal stays open and later edits become part of it.
  if (FEditDepth++ > 0) {
    return;  // part of the edit that runs
  }
  FJournal = std::make_unique<TMetaDataEdit>();
  FJournal->ValueItem = AValueItem;
  if (AValueItem != nullptr) {
    // Has to be taken before the caller changes anything, as it is the state UndoEdit goes back
    // to.
    FJournal->Before = ValueState(*AValueItem);
  }
}

std::unique_ptr<TMetaDataEdit> TMetaDataRecord::EndEdit() {
  // Answers null for an EndEdit without a BeginEdit, and for an inner one, which merely lowers the
  // depth.
  if (FEditDepth == 0 || --FEditDepth > 0) {
    return nullptr;
  }
  std::unique_ptr<TMetaDataEdit> Edit = std::move(FJournal);
  if (!Edit->Changed) {
    return nullptr;
  }
  // When a whole content was replaced, undo and redo swap contents and never look at the value
  // states.
  if (Edit->ValueItem != nullptr && !Edit->OtherContent) {
    Edit->After = ValueState(*Edit->ValueItem);
  }
  return Edit;
}

// Captures a value in two forms: a detached element of the same kind and definition that holds the
// value, and the text its node has now. Both are needed because a value kept as read lives in the
// node's text, which a later save may overwrite. Without a node the texts stay empty.
TMetaDataValueState TMetaDataRecord::ValueState(const TCustomMetaDataItem& AItem) const {
  TMetaDataValueState State;
  State.Value = MakeMetaDataItem(AItem.Kind(), AItem.DefinitionPtr());
  State.Value->CopyValueFrom(AItem);
  State.Saves = FSaves;
  const pugi::xml_node Node = AItem.XmlNode();
  if (!Node) {
    return State;
  }
  if (AItem.Kind() == mkExtent) {
    for (int Side = 0; Side < 4; ++Side) {
      State.NodeTexts[Side] = static_cast<const TExtentDataItem&>(AItem).SideText(Side);
    }
    return State;
  }
  State.NodeTexts[0] = QString::fromUtf8(Node.text().get());
  if (AItem.Kind() == mkText && AItem.KeepsFileText()) {
    // The text as read is the node's: the copy holds it too, for when the node is gone.
    static_cast<TTextMetaDataItem&>(*State.Value).SetContent(State.NodeTexts[0]);
    State.Value->FKeepFileText = true;
  }
  return State;
}

void TMetaDataRecord::RestoreValue(TCustomMetaDataItem& AItem, const TMetaDataValueState& AState) {
  AItem.CopyValueFrom(*AState.Value);
  // A value kept as the file's text is written back as its node's text (none when the
  // element had no node): a save or a validation since may have written another into the
  // node, or removed the node with its element unused.
  pugi::xml_node Node = AItem.XmlNode();
  if (AItem.Kind() == mkExtent) {
    const auto& Extent = static_cast<const TExtentDataItem&>(AItem);
    for (int Side = 0; Side < 4; ++Side) {
      // A side that no longer stands as read was fully restored by CopyValueFrom and needs nothing
      // from the node.
      if (!Extent.SideAsRead(Side)) {
        continue;
      }
      if (!Node) {
        if (!AState.NodeTexts[Side].isEmpty()) {
          // Clears this side's bit and leaves the other three alone: with bits 1111 and side 2 the
          // result is 1011.
          AItem.FLimitBits = AItem.FLimitBits & ~(1u << Side);  // the value read is written
        }
      } else if (Extent.SideText(Side) != AState.NodeTexts[Side]) {
        // The side's child may be gone from the node by now, in which case it is added again
        // before its text is set.
        pugi::xml_node Child = ChildNamed(Node, TExtentDataItem::SideNames[Side]);
        SetNodeText(Child ? Child : Node.append_child(TExtentDataItem::SideNames[Side]), AState.NodeTexts[Side]);
      }
    }
  } else if (AItem.KeepsFileText()) {
    if (AItem.Kind() == mkPolygon) {
      if (AState.Saves != FSaves) {
        AItem.FKeepFileText = false;  // the ring as read may be written over: its points are written
      }
    } else if (!Node) {
      // The value read (a text's copy of its node's) is written; an element that held no
      // value goes on holding none.
      AItem.FKeepFileText = AState.NodeTexts[0].isEmpty();
    } else if (QString::fromUtf8(Node.text().get()) != AState.NodeTexts[0]) {
      SetNodeText(Node, AState.NodeTexts[0]);
    }
  }
  MarkChanged(&AItem);
}

void TMetaDataRecord::RestoreUsed(TCustomMetaDataItem& AItem, bool AUsed) {
  if (AItem.FUsed == AUsed) {
    return;
  }
  // Sets the field directly instead of calling SetUsed, which would also switch other elements.
  // Those flips have steps of their own in the edit and are restored one by one.
  AItem.FUsed = AUsed;
  NotifyUsedChanged(&AItem);
  MarkChanged(&AItem);
}

// Removes an inserted copy but keeps it alive: ownership passes to the step, so the pointers in
// this and other steps stay valid until PutBack returns it. The row is looked up again, because
// the copy need not be where it was inserted.
void TMetaDataRecord::TakeOut(TMetaDataEditStep& AStep) {
  TCustomMetaDataItem* Parent = AStep.Item->ParentItem();
  const int Row = AStep.Item->Index();
  if (Parent == nullptr || Row < 0) {
    return;
  }
  const bool Notify = Notifying();
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemAboutToBeRemoved(Parent, Row);
    }
  }
  AStep.Detached = Parent->FChildren.take(static_cast<size_t>(Row));
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemRemoved(Parent);
    }
  }
  SetChanged(true);
}

void TMetaDataRecord::PutBack(TMetaDataEditStep& AStep) {
  // Nothing is held when the copy was not taken out, or has already been put back.
  if (!AStep.Detached) {
    return;
  }
  TCustomMetaDataItem* Parent = AStep.Parent;
  // Keeps the row within the parent's present children: row 5 under a parent with 3 children
  // becomes 3, which appends.
  const int Row = std::clamp(AStep.Row, 0, Parent->ChildCount());
  const bool Notify = Notifying();
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      Observer->ItemAboutToBeInserted(Parent, Row);
    }
  }
  Parent->FChildren.insert(static_cast<size_t>(Row), std::move(AStep.Detached));
  if (Notify) {
    for (IMetaDataRecordObserver* Observer : FObservers) {
      // Detached was emptied by the insertion, so the copy is named through the step's plain
      // pointer.
      Observer->ItemInserted(AStep.Item);
    }
  }
  SetChanged(true);
}

// Exchanges the current content with the kept one, so the same call serves undo and redo in turn.
// All four parts go together: the elements point at the document's nodes, the review item lies in
// the tree, and the encoding belongs to the document.
void TMetaDataRecord::SwapContent(TMetaDataRecordContent& AContent) {
  for (IMetaDataRecordObserver* Observer : FObservers) {
    Observer->RecordAboutToBeReset();
  }
  std::swap(FRootItem, AContent.Root);
  std::swap(FXml, AContent.Xml);
  std::swap(FEncoding, AContent.Encoding);
  std::swap(FReviewItem, AContent.ReviewItem);
  for (IMetaDataRecordObserver* Observer : FObservers) {
    Observer->RecordReset();
  }
  // Set in both directions, even when the content that comes back was unchanged when it was
  // replaced.
  SetChanged(true);
}

void TMetaDataRecord::UndoEdit(TMetaDataEdit& AEdit) {
  if (AEdit.OtherContent) {
    SwapContent(*AEdit.OtherContent);
    return;
  }
  // Goes backwards so that each step meets the tree as it was just after that step. If a copy was
  // inserted and then switched on, it is switched off while still in the tree and then taken out.
  for (auto Step = AEdit.Steps.rbegin(); Step != AEdit.Steps.rend(); ++Step) {
    if (Step->Inserted) {
      TakeOut(*Step);
    } else {
      RestoreUsed(*Step->Item, Step->UsedBefore);
    }
  }
  // Before holds a value only when BeginEdit was given an element. It is restored after the steps.
  if (AEdit.ValueItem != nullptr && AEdit.Before.Value) {
    RestoreValue(*AEdit.ValueItem, AEdit.Before);
  }
}

void TMetaDataRecord::RedoEdit(TMetaDataEdit& AEdit) {
  if (AEdit.OtherContent) {
    SwapContent(*AEdit.OtherContent);
    return;
  }
  // Goes forwards, so a copy is back in the tree before a later step switches it.
  for (TMetaDataEditStep& Step : AEdit.Steps) {
    if (Step.Inserted) {
      PutBack(Step);
    } else {
      RestoreUsed(*Step.Item, Step.UsedAfter);
    }
  }
  if (AEdit.ValueItem != nullptr && AEdit.After.Value) {
    RestoreValue(*AEdit.ValueItem, AEdit.After);
  }
}

void TMetaDataRecord::AddObserver(IMetaDataRecordObserver* AObserver) {
  // An observer added twice would hear each change twice, so the second call does nothing.
  if (std::find(FObservers.begin(), FObservers.end(), AObserver) == FObservers.end()) {
    FObservers.push_back(AObserver);
  }
}

// Observers are held as plain pointers and not owned, so one must be removed before it is
// destroyed. Removing one that was never added does nothing. Do not add or remove observers from
// within a notification, since the loops run over this same vector.
void TMetaDataRecord::RemoveObserver(IMetaDataRecordObserver* AObserver) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), AObserver), FObservers.end());
}

// The system's local date is used unless a clock was set.
QDate TMetaDataRecord::Today() const { return FClock ? FClock() : QDate::currentDate(); }

QString TMetaDataRecord::SchemaLocation() {
  return QStringLiteral("https://www.fgdc.gov/schemas/metadata/fgdc-std-001-1998.xsd");
}
