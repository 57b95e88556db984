// What one edit of the user changed in a record, kept so that the record can take the edit
// back and do it again (TMetaDataRecord::UndoEdit, RedoEdit): the value of the element
// edited before and after, the elements switched on or off with it in the order they were
// switched, the copies it made, or, for an edit that replaced the whole content (a fill from
// a data set), the content it replaced. The record writes it while an edit runs
// (BeginEdit, EndEdit); the undo commands of the editor panel hold it.
#pragma once

#include "MetaDataElementsUnit.h"
#include "MetaDataXmlUnit.h"

#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <vector>

// A value as an element held it: a copy of the element with the value alone
// (CopyValueFrom), and the texts of its node (or of a box's four sides) at that time, empty
// without a node, which a value kept as the file's text is written back as.
struct TMetaDataValueState {
  std::unique_ptr<TCustomMetaDataItem> Value;
  QString NodeTexts[4];
  // The record's saves before the state was taken (a save writes into the nodes).
  int Saves = 0;
};

// Everything a record holds of one content: the tree, the document, its encoding and the
// review item.
struct TMetaDataRecordContent {
  std::unique_ptr<TCompoundItemMetaDataItem> Root;
  std::unique_ptr<pugi::xml_document> Xml;
  TMetaDataXmlEncoding Encoding;
  TDateMetaDataItem* ReviewItem = nullptr;
};

// One element switched on or off, or one copy made.
struct TMetaDataEditStep {
  TCustomMetaDataItem* Item = nullptr;
  bool Inserted = false;  // a copy made: Item is child Row of Parent after the edit
  bool UsedBefore = false;
  bool UsedAfter = false;
  TCustomMetaDataItem* Parent = nullptr;
  int Row = 0;
  // The copy while the edit is taken back (it is out of the tree, kept for doing it again).
  std::unique_ptr<TCustomMetaDataItem> Detached;
};

class TMetaDataEdit {
 public:
  TMetaDataEdit() = default;
  TMetaDataEdit(const TMetaDataEdit&) = delete;
  TMetaDataEdit& operator=(const TMetaDataEdit&) = delete;

  // The element whose value the edit gave (null for a switch, a copy or a new content).
  TCustomMetaDataItem* ValueItem = nullptr;
  TMetaDataValueState Before;
  TMetaDataValueState After;
  std::vector<TMetaDataEditStep> Steps;
  // For an edit that replaced the content: the content not in the record now (the one
  // replaced while the edit is done, the new one while it is taken back).
  std::unique_ptr<TMetaDataRecordContent> OtherContent;
  // Something changed (an element reported a change, a copy was made, the content was
  // replaced).
  bool Changed = false;

  // ALater, an edit of the same value made right after this one, becomes part of it: this
  // edit's value before, ALater's after, the steps of both.
  void Merge(TMetaDataEdit& ALater);
};
