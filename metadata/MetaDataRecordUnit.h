// The metadata record: owns the element tree (its root), the loaded XML document, the
// review-date element and the Changed flag; opens and saves files; creates and registers
// elements for the catalog builders and the XML reader; tells an observer (the editor
// panel's view) what changed.
#pragma once

#include "MetaDataEditUnit.h"
#include "MetaDataElementsUnit.h"
#include "MetaDataXmlUnit.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IDialogService;
class TMetaDataRecord;

// Builds a fresh default tree: creates the root with TMetaDataRecord::CreateRoot and
// everything below it; answers the root.
using TRootBuilder = std::function<TCompoundItemMetaDataItem*(TMetaDataRecord& ARecord)>;

// What a view of the record hears. Structure notifications come in pairs around the change
// (as a Qt item model needs them); none are sent while the whole tree is being rebuilt and
// read, which is bracketed by RecordAboutToBeReset / RecordReset instead.
class IMetaDataRecordObserver {
 public:
  virtual ~IMetaDataRecordObserver() = default;
  virtual void RecordAboutToBeReset() {}
  virtual void RecordReset() {}
  // A new element is about to become child ARow of AParent, and has become it.
  virtual void ItemAboutToBeInserted(TCustomMetaDataItem* AParent, int ARow) {
    (void)AParent;
    (void)ARow;
  }
  virtual void ItemInserted(TCustomMetaDataItem* AItem) { (void)AItem; }
  // Child AFrom of AParent is about to move to row ATo (counted before the move), and has.
  virtual void ItemAboutToBeMoved(TCustomMetaDataItem* AParent, int AFrom, int ATo) {
    (void)AParent;
    (void)AFrom;
    (void)ATo;
  }
  virtual void ItemMoved(TCustomMetaDataItem* AItem) { (void)AItem; }
  // Child ARow of AParent is about to be taken out of the tree (an edit taken back), and has
  // been.
  virtual void ItemAboutToBeRemoved(TCustomMetaDataItem* AParent, int ARow) {
    (void)AParent;
    (void)ARow;
  }
  virtual void ItemRemoved(TCustomMetaDataItem* AParent) { (void)AParent; }
  // The element was (re)registered: caption, check control, icon and enabled state follow.
  virtual void ItemRegistered(TCustomMetaDataItem* AItem) { (void)AItem; }
  // Used changed (repaint the row and its siblings: radio marks depend on them).
  virtual void ItemUsedChanged(TCustomMetaDataItem* AItem) { (void)AItem; }
  // A value or Used changed.
  virtual void ItemChanged(TCustomMetaDataItem* AItem) { (void)AItem; }
  // NewItem made this copy by the user's request: select it.
  virtual void ItemDuplicated(TCustomMetaDataItem* ACopy) { (void)ACopy; }
  virtual void ChangedFlagChanged(bool AChanged) { (void)AChanged; }
};

// The gestures on an element's check control.
enum TUseGesture {
  ugClick,     // a click on the check control
  ugKey,       // Space on the element's row
  ugDeselect,  // a double-click on a radio button, once its delay is over
};

class TMetaDataRecord : public IMetaDataItemOwner {
 public:
  // Without a root builder the tree is a bare "metadata" root, and every element of a file
  // becomes an unknown element (kept and written back as read).
  explicit TMetaDataRecord(TRootBuilder ARootBuilder = {});
  ~TMetaDataRecord() override;
  TMetaDataRecord(const TMetaDataRecord&) = delete;
  TMetaDataRecord& operator=(const TMetaDataRecord&) = delete;

  // The record that owns AItem; null for an element of no record.
  static TMetaDataRecord* Of(const TCustomMetaDataItem* AItem);

  // --- Building (catalog builders, the XML reader) ---
  // The root element of a new tree; called by the root builder (an assertion when a tree
  // is being built twice).
  TCompoundItemMetaDataItem* CreateRoot(TMetaDataDefinitionPtr ADefinition);
  // A new element of the given class appended as AParent's last child.
  TCustomMetaDataItem* CreateItem(TMetaDataItemKind AKind, TCustomMetaDataItem* AParent,
                                  TMetaDataDefinitionPtr ADefinition);
  template <class T>
  T* CreateItem(TCustomMetaDataItem* AParent, TMetaDataDefinitionPtr ADefinition) {
    auto* Item = new T(std::move(ADefinition));
    AdoptItem(AParent, std::unique_ptr<TCustomMetaDataItem>(Item));
    return Item;
  }
  // Registers a new or changed element with whoever shows it; the element must have a
  // CreateMethod (assertion). From here on its changes mark the record changed.
  void AssignMetaDataToTreeViewItem(TCustomMetaDataItem* AItem) override;
  // Elements for XML elements the catalog does not know: Description and ID "Unknown",
  // no names yet, not required, optional, a check box, and the creator as CreateMethod.
  TCustomMetaDataItem* CreateUnknownCompound(TCustomMetaDataItem* AParent) override;
  TCustomMetaDataItem* CreateUnknownText(TCustomMetaDataItem* AParent) override;
  // The shared definition of unknown elements named ATag of one class (one per tag).
  TMetaDataDefinitionPtr UnknownDefinition(const QString& ATag, bool ACompound) override;

  void SetReviewItem(TDateMetaDataItem* AItem) { FReviewItem = AItem; }
  TDateMetaDataItem* ReviewItem() const { return FReviewItem; }
  TCompoundItemMetaDataItem* RootItem() const { return FRootItem.get(); }

  // --- The user's edits ---
  // The Used that AGesture gives AItem, or nothing when the gesture leaves it alone. A click
  // switches a check box (a required element's stays on) and checks an unchecked radio
  // button; Space does the same and also switches a checked radio button off when its
  // alternative may be left unchosen (Deselectable); the double-click switches off only such
  // a button.
  static std::optional<bool> UseAfter(const TCustomMetaDataItem& AItem, TUseGesture AGesture);
  // Gives AItem that Used, with everything that follows it (SetUsed); answers whether the
  // gesture did anything.
  static bool SwitchUse(TCustomMetaDataItem& AItem, TUseGesture AGesture);
  // The user's edit of AItem's value: AChange calls AItem's setters, then the value held
  // replaces the file's text, also when the edit left it as it was. A text element's value
  // as read is its node's text and gives way only to a new text.
  static void EditValue(TCustomMetaDataItem& AItem, const std::function<void()>& AChange);

  // --- Edits taken back and done again ---
  // Between BeginEdit and EndEdit the record notes what changes (TMetaDataEdit): the value
  // of AValueItem (may be null), every element switched on or off, every copy made, a content
  // read in place of the current one. EndEdit answers it, null when nothing changed. An edit
  // begun inside another is part of it (EndEdit answers null for the inner one).
  void BeginEdit(TCustomMetaDataItem* AValueItem);
  std::unique_ptr<TMetaDataEdit> EndEdit();
  // Takes an edit back, and does it again after that: the record is as before the edit, and
  // as after it, and its views are told so. Edits are taken back newest first.
  void UndoEdit(TMetaDataEdit& AEdit);
  void RedoEdit(TMetaDataEdit& AEdit);

  // --- The record ---
  // Replaces the tree by a freshly built default tree (no document change).
  void BuildTree();
  // Builds a fresh tree, loads AFileName (honouring its declared encoding) and reads the
  // first top-level element named "metadata" in any letter case into it. On failure the
  // tree is the fresh default one, the old document is gone, and AError holds the
  // loader's message ("<file>: line N: <message>" for malformed XML). Changed is False
  // afterwards either way. "-" reads standard input.
  bool OpenFile(const QString& AFileName, QString& AError);
  // Reads bytes as a file's content (AName names it in messages).
  bool OpenBytes(const QByteArray& ABytes, const QString& AName, QString& AError);
  // Reads a document parsed as OpenFile parses one (ParseMetaDataXml with element text) into
  // a fresh tree, as OpenFile would after its parse.
  void OpenDocument(std::unique_ptr<pugi::xml_document> ADocument, const TMetaDataXmlEncoding& AEncoding);
  // Brings the document in line with the tree and writes it atomically (nothing is
  // written on failure). When the review date is not today, ADialogs (when given) is asked
  // the review date question (ReviewDateQuestion, a warning with Yes and No); Yes sets it
  // to today. Changed is False after a successful save. A document whose
  // top-level element is not "metadata" is refused (a second one would make it unreadable).
  // "-" writes to standard output.
  bool SaveXml(const QString& AFileName, IDialogService* ADialogs, QString& AError);
  static QString ReviewDateQuestion();
  // The document-level steps of saving without writing a file; answers the bytes.
  bool WriteDocument(QByteArray& ABytes, QString& AError);

  bool Changed() const { return FChanged; }
  void SetChanged(bool AValue);
  // Every registered element's change lands here.
  void MarkChanged(TCustomMetaDataItem* AItem) override;
  void NotifyUsedChanged(TCustomMetaDataItem* AItem) override;
  void NotifyDuplicated(TCustomMetaDataItem* ACopy) override;
  // Switches the element and every ancestor on (outermost first), as the check controls
  // would; nothing while a tree is built or a file read.
  void ValueGiven(TCustomMetaDataItem* AItem) override;

  // The document last opened or saved (null before that).
  pugi::xml_document* Document() const { return FXml.get(); }
  const TMetaDataXmlEncoding& Encoding() const { return FEncoding; }
  // A file is being read into the tree (radio exclusivity does not act then).
  bool IsReading() const override { return FReading > 0; }

  void AddObserver(IMetaDataRecordObserver* AObserver);
  void RemoveObserver(IMetaDataRecordObserver* AObserver);

  // Today's date for the review question and for new date elements (tests set a clock).
  QDate Today() const;
  void SetClock(std::function<QDate()> AClock) { FClock = std::move(AClock); }

  // The schema location written into xsi:noNamespaceSchemaLocation.
  static QString SchemaLocation();

 private:
  void AdoptItem(TCustomMetaDataItem* AParent, std::unique_ptr<TCustomMetaDataItem> AItem);
  // Moves rows for the elements (through IMetaDataItemOwner).
  void MoveChild(TCustomMetaDataItem* AParent, int AFrom, int ATo) override;
  bool Notifying() const { return FReading == 0 && FBuilding == 0 && !FObservers.empty(); }
  void BuildTreeInside();
  // Every element from AItem down but the review item holds no value (HoldNoValue).
  void HoldNoValueBelow(TCustomMetaDataItem* AItem);
  // OpenBytes over bytes of its own, released once they are parsed.
  bool ReadBytes(QByteArray&& ABytes, const QString& AName, QString& AError);
  // A fresh tree, and ARead's document read into it, between the observers' reset
  // notifications; Changed is False afterwards. Answers what ARead answers.
  bool ReadAnew(const std::function<bool()>& ARead);
  void ReadDocument();
  // Notes for the edit being made, when there is one (not while a tree is built or read).
  TMetaDataEdit* Journal() const { return FReading == 0 && FBuilding == 0 ? FJournal.get() : nullptr; }
  TMetaDataValueState ValueState(const TCustomMetaDataItem& AItem) const;
  void RestoreValue(TCustomMetaDataItem& AItem, const TMetaDataValueState& AState);
  void RestoreUsed(TCustomMetaDataItem& AItem, bool AUsed);
  void TakeOut(TMetaDataEditStep& AStep);
  void PutBack(TMetaDataEditStep& AStep);
  void SwapContent(TMetaDataRecordContent& AContent);

  TRootBuilder FRootBuilder;
  std::unique_ptr<TCompoundItemMetaDataItem> FRootItem;
  std::unique_ptr<pugi::xml_document> FXml;
  TMetaDataXmlEncoding FEncoding;
  TDateMetaDataItem* FReviewItem = nullptr;
  bool FChanged = false;
  int FReading = 0;
  int FBuilding = 0;
  std::vector<IMetaDataRecordObserver*> FObservers;
  QHash<QString, TMetaDataDefinitionPtr> FUnknownDefinitions;
  TMetaDataDefinitionPtr FUnknownCompound;
  TMetaDataDefinitionPtr FUnknownText;
  std::function<QDate()> FClock;
  std::unique_ptr<TMetaDataEdit> FJournal;
  int FEditDepth = 0;
  int FSaves = 0;
};
