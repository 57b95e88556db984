// The one builder of the CSDGM element tree: makes the elements of the catalog's definitions
// through the record. Each catalog definition has one shared element definition whose
// CreateMethod builds it again (duplication), so all elements of a definition share its
// texts and choices.
#pragma once

#include "CatalogDataUnit.h"
#include "MetaDataRecordUnit.h"

#include <vector>

class TCatalogBuilder {
 public:
  // The builder of the catalog compiled into the program; lives for the whole run, as the
  // elements' CreateMethods refer to it.
  static const TCatalogBuilder& Standard();

  // ACatalog must outlive the builder, and the builder every element it makes.
  explicit TCatalogBuilder(const TCatalog& ACatalog);
  TCatalogBuilder(const TCatalogBuilder&) = delete;
  TCatalogBuilder& operator=(const TCatalogBuilder&) = delete;

  const TCatalog& Catalog() const { return FCatalog; }
  // Builds the whole default tree into ARecord and answers its root (a TRootBuilder).
  TCompoundItemMetaDataItem* BuildRoot(TMetaDataRecord& ARecord) const;
  TRootBuilder RootBuilder() const;
  // Builds definition ADefinition (an index of the catalog) as the last child of AParent,
  // with its default subtree.
  TCustomMetaDataItem* Build(int ADefinition, TCustomMetaDataItem* AParent) const;

 private:
  // Build and BuildChildren with the record of AParent (AItem) found once.
  TCustomMetaDataItem* BuildIn(TMetaDataRecord& ARecord, int ADefinition, TCustomMetaDataItem* AParent) const;
  void SetDefinitionValues(const TCatalogDefinition& ADef, TCustomMetaDataItem* AItem) const;
  void BuildChildren(TMetaDataRecord& ARecord, const TCatalogDefinition& ADef, TCustomMetaDataItem* AItem) const;

  const TCatalog& FCatalog;
  std::vector<TMetaDataDefinitionPtr> FShared;
};

// The root builder over the program's catalog, for TMetaDataRecord.
TRootBuilder CsdgmCatalogRootBuilder();

// The choices of a Source Used / Source Produced Citation Abbreviation element: the
// Source Citation Abbreviation of every used Source Information entry of its lineage, in
// tree order. The element must sit in a process step directly below "lineage" (otherwise
// an assertion failure, std::logic_error).
QStringList SourceAbbreviationChoices(const TCustomMetaDataItem& AItem);
