// A small catalog for the model tests, built with the same builder protocol as the real one:
// one shared definition per element, CreateMethod = its builder, registration through the
// record, deferred children, a radio group, repeatable elements and the review item.
#pragma once

#include "MetaDataRecordUnit.h"

#include <QString>

#include <memory>
#include <vector>

class TTestCatalog {
 public:
  struct TEntry {
    QString Tag;
    TMetaDataItemKind Kind = mkCompound;
    QString Parent;  // tag of the parent entry, empty for the root
    bool Required = false;
    bool Repeatable = false;
    QString RadioGroup;
    bool Deferred = false;  // children built on first use
    QStringList Choices;
    double MinValue = 0;
    bool HasMin = false;
    double DefaultValue = 0;
    QString InitialChoice;
  };

  TTestCatalog();
  TRootBuilder RootBuilder();
  // Definitions built per tag (to count how often).
  int BuildCount(const QString& ATag) const;

  // Root, then every element in row order.
  static std::vector<TCustomMetaDataItem*> Rows(TCustomMetaDataItem* ARoot);
  // The first element with the tag, in row order, below AFrom.
  static TCustomMetaDataItem* Find(TCustomMetaDataItem* AFrom, const QString& ATag, int ASkip = 0);

 private:
  TCustomMetaDataItem* Build(size_t AEntry, TCustomMetaDataItem* AParent);
  void BuildChildren(size_t AEntry, TCustomMetaDataItem* AItem);

  std::vector<TEntry> FEntries;
  std::vector<TMetaDataDefinitionPtr> FShared;
  std::vector<int> FBuilt;
};
