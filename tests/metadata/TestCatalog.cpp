/*
 * Builds a small tree of metadata elements for tests from a flat table of entries. The constructor
 * fills the table and then makes one shared definition per entry; the entry's index links the
 * table, the definitions and the build counters. The function returned by RootBuilder creates the
 * root, and from there BuildChildren and Build call each other until they reach entries that are
 * deferred or have no children. The definitions call back into this object, so the catalog has to
 * stay alive at the same address for as long as they are used.
 */
#include "TestCatalog.h"

namespace {

// Fields without a parameter keep the struct's defaults, so choices, a radio group, a minimum or
// deferral are set on the returned copy before it goes into the table.
TTestCatalog::TEntry Entry(const char* ATag, TMetaDataItemKind AKind, const char* AParent, bool ARequired = false,
                           bool ARepeatable = false) {
  TTestCatalog::TEntry E;
  E.Tag = QString::fromLatin1(ATag);
  E.Kind = AKind;
  E.Parent = QString::fromLatin1(AParent);
  E.Required = ARequired;
  E.Repeatable = ARepeatable;
  return E;
}

}  // namespace

TTestCatalog::TTestCatalog() {
  // Order matters in this table: the root must be entry 0, a parent must stand before its
  // children, and siblings are built in table order, because BuildChildren searches forward.
  FEntries.push_back(Entry("metadata", mkCompound, "", true));
  FEntries.push_back(Entry("idinfo", mkCompound, "metadata", true));
  FEntries.push_back(Entry("citation", mkCompound, "idinfo", true));
  FEntries.push_back(Entry("citeinfo", mkCompound, "citation", true));
  TEntry Origin = Entry("origin", mkChoicePlus, "citeinfo", true, true);
  Origin.Choices = {QStringLiteral("Unknown")};
  FEntries.push_back(Origin);
  TEntry PubDate = Entry("pubdate", mkChoicePlusDate, "citeinfo", true);
  PubDate.Choices = {QStringLiteral("Unknown"), QStringLiteral("Unpublished material")};
  FEntries.push_back(PubDate);
  FEntries.push_back(Entry("pubtime", mkChoicePlusTime, "citeinfo"));
  FEntries.push_back(Entry("title", mkText, "citeinfo", true));
  FEntries.push_back(Entry("onlink", mkText, "citeinfo", false, true));
  FEntries.push_back(Entry("descript", mkCompound, "idinfo", true));
  FEntries.push_back(Entry("abstract", mkText, "descript", true));
  FEntries.push_back(Entry("purpose", mkText, "descript"));
  FEntries.push_back(Entry("timeperd", mkCompound, "idinfo"));
  FEntries.push_back(Entry("timeinfo", mkCompound, "timeperd", true));
  // sngdate and rngdates carry the same group name, which makes them alternatives under timeinfo;
  // Build turns an entry with a group name into a radio button.
  TEntry Single = Entry("sngdate", mkCompound, "timeinfo");
  Single.RadioGroup = QStringLiteral("timeinfo");
  FEntries.push_back(Single);
  TEntry CalDate = Entry("caldate", mkChoicePlusDate, "sngdate", true);
  CalDate.Choices = {QStringLiteral("Unknown")};
  FEntries.push_back(CalDate);
  FEntries.push_back(Entry("time", mkTime, "sngdate"));
  TEntry Range = Entry("rngdates", mkCompound, "timeinfo");
  Range.RadioGroup = QStringLiteral("timeinfo");
  FEntries.push_back(Range);
  FEntries.push_back(Entry("begdate", mkDate, "rngdates", true));
  FEntries.push_back(Entry("enddate", mkDate, "rngdates", true));
  FEntries.push_back(Entry("spdom", mkCompound, "idinfo"));
  FEntries.push_back(Entry("bounding", mkExtent, "spdom", true));
  FEntries.push_back(Entry("dsgpoly", mkCompound, "spdom", false, true));
  FEntries.push_back(Entry("dsgpolyo", mkPolygon, "dsgpoly", true));
  FEntries.push_back(Entry("dataqual", mkCompound, "metadata"));
  FEntries.push_back(Entry("lineage", mkCompound, "dataqual", true));
  FEntries.push_back(Entry("srcinfo", mkCompound, "lineage", false, true));
  TEntry Scale = Entry("srcscale", mkInteger, "srcinfo");
  Scale.HasMin = true;
  Scale.MinValue = 2;
  Scale.DefaultValue = 24000;
  FEntries.push_back(Scale);
  TEntry Accuracy = Entry("horizpav", mkNumber, "dataqual");
  Accuracy.HasMin = true;
  Accuracy.MinValue = 0;
  FEntries.push_back(Accuracy);
  FEntries.push_back(Entry("eainfo", mkCompound, "metadata"));
  FEntries.push_back(Entry("detailed", mkCompound, "eainfo", false, true));
  TEntry Attr = Entry("attr", mkCompound, "detailed", false, true);
  Attr.Deferred = true;
  FEntries.push_back(Attr);
  FEntries.push_back(Entry("attrlabl", mkText, "attr", true));
  FEntries.push_back(Entry("attrdomv", mkCompound, "attr", true, true));
  FEntries.push_back(Entry("edom", mkCompound, "attrdomv"));
  FEntries.push_back(Entry("edomv", mkText, "edom", true));
  // Deferral here is what ends the recursion: this entry borrows the children of the outer attr,
  // and those lead back to this entry. It must not become the last entry either, since
  // BuildChildren looks at the entry after it before borrowing.
  TEntry Nested = Entry("attr", mkCompound, "edom", false, true);
  Nested.Deferred = true;
  FEntries.push_back(Nested);
  FEntries.push_back(Entry("metainfo", mkCompound, "metadata", true));
  FEntries.push_back(Entry("metd", mkDate, "metainfo", true));
  TEntry Convention = Entry("mettc", mkChoice, "metainfo");
  Convention.Choices = {QStringLiteral("local time"), QStringLiteral("universal time")};
  FEntries.push_back(Convention);

  // Sized once the table is complete, so that one index means the same entry in FEntries, FShared
  // and FBuilt.
  FBuilt.assign(FEntries.size(), 0);
  for (size_t I = 0; I < FEntries.size(); ++I) {
    TMetaDataDefinitionPtr Definition = NewMetaDataDefinition();
    // The index keeps IDs distinct where tags repeat: the two attr entries get 31 and 36.
    Definition->ID = QString::number(I);
    Definition->ShortName = FEntries[I].Tag;
    Definition->LongName = FEntries[I].Tag + QStringLiteral(" name");
    Definition->Description = FEntries[I].Tag + QStringLiteral(" -- definition");
    Definition->RadioGroupName = FEntries[I].RadioGroup;
    Definition->Choices = FEntries[I].Choices;
    Definition->CreateMethod = [this, I](TCustomMetaDataItem* AParent) { return Build(I, AParent); };
    if (FEntries[I].Deferred) {
      Definition->BuildDeferredChildren = [this, I](TCustomMetaDataItem* AItem) { BuildChildren(I, AItem); };
    }
    FShared.push_back(Definition);
  }
}

// Does for entry 0 what Build does for the others. The root has no parent item through which Build
// could find the record, so the record is passed in.
TRootBuilder TTestCatalog::RootBuilder() {
  return [this](TMetaDataRecord& ARecord) {
    TCompoundItemMetaDataItem* Root = ARecord.CreateRoot(FShared[0]);
    Root->SetRequired(true);
    Root->SetRequiredType(rtManditory);
    ARecord.AssignMetaDataToTreeViewItem(Root);
    ++FBuilt[0];
    BuildChildren(0, Root);
    return Root;
  };
}

// Sums over all entries with the tag, so "attr" counts outer and nested elements together.
// Deferred children count once they are really built, and an unknown tag gives 0.
int TTestCatalog::BuildCount(const QString& ATag) const {
  int Count = 0;
  for (size_t I = 0; I < FEntries.size(); ++I) {
    if (FEntries[I].Tag == ATag) {
      Count += FBuilt[I];
    }
  }
  return Count;
}

// AParent must already belong to a record, because the record is looked up through it and used
// without a check.
TCustomMetaDataItem* TTestCatalog::Build(size_t AEntry, TCustomMetaDataItem* AParent) {
  const TEntry& E = FEntries[AEntry];
  TMetaDataRecord& Record = *TMetaDataRecord::Of(AParent);
  TCustomMetaDataItem* Item = Record.CreateItem(E.Kind, AParent, FShared[AEntry]);
  ++FBuilt[AEntry];
  Item->SetRequired(E.Required);
  Item->SetRequiredType(E.Required ? rtManditory : rtOptional);
  Item->SetMoreThanOneAllowed(E.Repeatable);
  if (!E.RadioGroup.isEmpty()) {
    Item->SetCheckType(ctRadioButton);
    Item->SetRadioCheck(true);
  }
  // The minimum is set before the content: for srcscale first 2, then the default 24000.
  if (auto* Integer = dynamic_cast<TIntegerMetaDataItem*>(Item)) {
    if (E.HasMin) {
      Integer->SetMinValue(static_cast<int>(E.MinValue));
    }
    Integer->SetContent(static_cast<int>(E.DefaultValue));
  }
  if (auto* Number = dynamic_cast<TNumericMetaDataItem*>(Item)) {
    if (E.HasMin) {
      Number->SetMinValue(E.MinValue);
      Number->SetMinLimitType(mltGreater);
    }
    Number->SetContent(E.DefaultValue);
  }
  if (auto* Choice = dynamic_cast<TChoiceMetaDataItem*>(Item)) {
    Choice->SetChoice(E.InitialChoice);
  }
  Record.AssignMetaDataToTreeViewItem(Item);
  // The cast holds only while the table declares metd as mkDate.
  if (E.Tag == QLatin1String("metd")) {
    Record.SetReviewItem(static_cast<TDateMetaDataItem*>(Item));
  }
  // A deferred entry stops here; its definition's BuildDeferredChildren later calls BuildChildren
  // with the same index.
  if (!E.Deferred) {
    BuildChildren(AEntry, Item);
  }
  return Item;
}

void TTestCatalog::BuildChildren(size_t AEntry, TCustomMetaDataItem* AItem) {
  // Children are the entries naming this tag as parent that follow it (up to the next entry
  // of the same tag), so that a nested "attr" has its own children.
  const QString& Tag = FEntries[AEntry].Tag;
  // For dataqual (entry 24) this builds lineage (25) and horizpav (28) and passes over srcinfo and
  // srcscale, which name other parents. For the outer attr (31) it stops at the nested one (36).
  for (size_t I = AEntry + 1; I < FEntries.size(); ++I) {
    if (FEntries[I].Tag == Tag) {
      break;
    }
    if (FEntries[I].Parent == Tag) {
      Build(I, AItem);
    }
  }
  // Holds for the nested attr only: the entry after it is metainfo, whose parent is metadata,
  // while the outer attr is followed by its own child attrlabl.
  if (FEntries[AEntry].Deferred && Tag == QLatin1String("attr") && AEntry + 1 < FEntries.size() &&
      FEntries[AEntry + 1].Parent != Tag) {
    // The nested attr has the same children as the outer one.
    for (size_t I = 0; I < FEntries.size(); ++I) {
      if (FEntries[I].Tag == Tag && I != AEntry) {
        // Builds attrlabl and attrdomv from the outer entry below the nested item. That call does
        // not borrow again, and the break keeps it to one set of children.
        BuildChildren(I, AItem);
        break;
      }
    }
  }
}

std::vector<TCustomMetaDataItem*> TTestCatalog::Rows(TCustomMetaDataItem* ARoot) {
  std::vector<TCustomMetaDataItem*> Out;
  std::vector<TCustomMetaDataItem*> Stack{ARoot};
  while (!Stack.empty()) {
    TCustomMetaDataItem* Item = Stack.back();
    Stack.pop_back();
    Out.push_back(Item);
    // Children are pushed last to first so that the first one is popped next. With children a and
    // b, a and everything below it come out before b.
    for (int I = Item->ChildCount(); I-- > 0;) {
      Stack.push_back(Item->Child(I));
    }
  }
  return Out;
}

// The search starts with AFrom itself, so AFrom is returned if it has the tag and nothing is
// skipped. The result is null when there are too few matches.
TCustomMetaDataItem* TTestCatalog::Find(TCustomMetaDataItem* AFrom, const QString& ATag, int ASkip) {
  for (TCustomMetaDataItem* Item : Rows(AFrom)) {
    // ASkip is counted down only on a matching tag, because && skips the second test otherwise;
    // ASkip = 1 gives the second match.
    if (Item->ShortName() == ATag && ASkip-- == 0) {
      return Item;
    }
  }
  return nullptr;
}
