// The editor panel's tree as a Qt item model over the record's element tree: each index
// points at its element (no copy, no widget per row), one column, the root element
// "metadata" as the only top-level row. The model follows the record's notifications one
// to one (inserts, moves, registration, use and value changes, resets); it holds no rule of
// its own: the row text, the check state and the validity mark all come from the element.
#pragma once

#include "MetaDataRecordUnit.h"
#include "MetaDataValidityUnit.h"

#include <QAbstractItemModel>

#include <optional>
#include <unordered_map>
#include <unordered_set>

class TMetaDataTreeModel : public QAbstractItemModel, private IMetaDataRecordObserver {
  Q_OBJECT

 public:
  // Roles besides DisplayRole (the row text), CheckStateRole (Used) and ToolTipRole.
  enum TRole {
    ValidityRole = Qt::UserRole + 1,  // TValidityMark of the row (the tint)
    CheckTypeRole,                    // TCheckType: check box or radio button
    RepeatableRole,                   // MoreThanOneAllowed: the duplicate icon
    CheckEnabledRole,                 // the check control reacts to the user
    RequiredTypeRole,                 // TRequiredType: the colour of the definition memo
    MarkBelowRole                     // TValidityMark: the strongest mark of a row below (MarksBelow)
  };

  explicit TMetaDataTreeModel(TMetaDataRecord& ARecord, QObject* AParent = nullptr);
  ~TMetaDataTreeModel() override;

  TMetaDataRecord& Record() const { return FRecord; }
  // The element of an index (null for the invalid index) and the index of an element.
  static TCustomMetaDataItem* ItemOf(const QModelIndex& AIndex);
  QModelIndex IndexOf(const TCustomMetaDataItem* AItem) const;

  // Six spaces, the ID, ": " and the LongName (room for the check control at the start of
  // the row); the Metadata Date element always reads "7.1: Metadata Date".
  static QString RowText(const TCustomMetaDataItem& AItem, bool AReviewItem);
  // The colour of a row's tint, or an invalid colour when the validity rules do not mark it.
  static QColor TintColour(TValidityMark AMark);

  // Switches an element on or off as its check control does (the core does the rest).
  void SetItemUsed(TCustomMetaDataItem* AItem, bool AUsed);

  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& AChild) const override;
  int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& AParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

 signals:
  // The record is about to be rebuilt (before the model's reset): drop what points at its
  // elements.
  void RecordAboutToBeRebuilt();
  // The user duplicated an element: the copy is to be selected.
  void CopyMade(const QModelIndex& ACopy);
  // An element's Used changed (its group's rows and its subtree's tints follow).
  void UsedChanged(const QModelIndex& AItem);
  void ChangedStateChanged(bool AChanged);

 private:
  // IMetaDataRecordObserver
  void RecordAboutToBeReset() override;
  void RecordReset() override;
  void ItemAboutToBeInserted(TCustomMetaDataItem* AParent, int ARow) override;
  void ItemInserted(TCustomMetaDataItem* AItem) override;
  void ItemAboutToBeMoved(TCustomMetaDataItem* AParent, int AFrom, int ATo) override;
  void ItemMoved(TCustomMetaDataItem* AItem) override;
  void ItemAboutToBeRemoved(TCustomMetaDataItem* AParent, int ARow) override;
  void ItemRemoved(TCustomMetaDataItem* AParent) override;
  void ItemRegistered(TCustomMetaDataItem* AItem) override;
  void ItemUsedChanged(TCustomMetaDataItem* AItem) override;
  void ItemChanged(TCustomMetaDataItem* AItem) override;
  void ItemDuplicated(TCustomMetaDataItem* ACopy) override;
  void ChangedFlagChanged(bool AChanged) override;

  // The row of an element among its siblings. An element only knows its row by a search of
  // its parent's children; for the long lists (thousands of attributes) the rows of the
  // children are looked up once and kept until those children change.
  int RowOf(const TCustomMetaDataItem* AItem) const;
  void ForgetRowsOf(const TCustomMetaDataItem* AParent);
  void RowChanged(TCustomMetaDataItem* AItem);
  // A change below the ancestors of AItem: their marks below are counted again, and their
  // rows repainted.
  void AncestorsChanged(const TCustomMetaDataItem* AItem);
  const TMarksBelow& CurrentMarksBelow() const;

  TMetaDataRecord& FRecord;
  mutable std::unordered_map<const TCustomMetaDataItem*, int> FRows;
  mutable std::unordered_set<const TCustomMetaDataItem*> FIndexedParents;
  // Counted when first asked after a change.
  mutable std::optional<TMarksBelow> FMarksBelow;
};
