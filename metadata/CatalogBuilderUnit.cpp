/*
 * Turns the catalog's definitions into elements of a record and installs the callbacks by which
 * elements are later duplicated, given deferred children or offered fresh choices. The constructor
 * makes one shared definition per catalog entry, at the same index. An element is created from it,
 * given its own values, registered for its row and then followed by its children, which go through
 * the same steps. A parent's changes to a child come last and so override the child's own
 * definition. Broken preconditions end in std::logic_error.
 */
#include "CatalogBuilderUnit.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Being noreturn, it lets callers use a pointer right after its null check, and lets a lambda that
// must return an element end here.
[[noreturn]] void CatalogAssertion(const QString& AMessage) {
  throw std::logic_error(
      QStringLiteral("Assertion failure: %1 (CatalogBuilderUnit)").arg(AMessage).toStdString());
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The bounds are tested before the
// cast because converting a double outside the range of int is undefined.
int ToInteger(double AValue) {
  const double Rounded = std::round(AValue);
  if (Rounded <= std::numeric_limits<int>::min()) {
    return std::numeric_limits<int>::min();
  }
  if (Rounded >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(Rounded);
}

// The changes a parent makes on a child it has just built; the child is registered again
// so that its row follows.
void ApplyChildUse(TMetaDataRecord& ARecord, const TCatalogChildUse& AUse, TCustomMetaDataItem* AChild) {
  // An absent optional leaves the value from the child's definition, while a present false is a
  // change of its own: "not required" switches off a requirement that the definition sets.
  if (AUse.Required) {
    AChild->SetRequired(*AUse.Required);
  }
  if (AUse.RequiredType) {
    AChild->SetRequiredType(*AUse.RequiredType);
  }
  if (AUse.CheckType) {
    AChild->SetCheckType(*AUse.CheckType);
  }
  if (AUse.RadioGroupName) {
    AChild->SetRadioGroupName(*AUse.RadioGroupName);
  }
  if (AUse.Repeatable) {
    // The plain flags can only switch something on; a child use has no way to take back
    // repeatability, radio check or use.
    AChild->SetMoreThanOneAllowed(true);
  }
  if (AUse.RadioCheck) {
    AChild->SetRadioCheck(true);
  }
  if (AUse.Used) {
    AChild->SetUsed(true);
  }
  ARecord.AssignMetaDataToTreeViewItem(AChild);
}

}  // namespace

const TCatalogBuilder& TCatalogBuilder::Standard() {
  static const TCatalogBuilder Builder(TCatalog::Standard());
  return Builder;
}

TRootBuilder CsdgmCatalogRootBuilder() { return TCatalogBuilder::Standard().RootBuilder(); }

// The returned function holds this builder's address, not a copy, so it must not be called after
// the builder is gone.
TRootBuilder TCatalogBuilder::RootBuilder() const {
  return [this](TMetaDataRecord& ARecord) { return BuildRoot(ARecord); };
}

// The callbacks capture this and the index I, which is why the builder cannot be copied. They look
// the definition up again by index when they run.
TCatalogBuilder::TCatalogBuilder(const TCatalog& ACatalog) : FCatalog(ACatalog) {
  const int Count = static_cast<int>(FCatalog.Definitions().size());
  FShared.reserve(static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I) {
    const TCatalogDefinition& Def = FCatalog.Definition(I);
    TMetaDataDefinitionPtr Shared = NewMetaDataDefinition();
    Shared->ID = Def.ID;
    Shared->ShortName = Def.Tag;
    Shared->LongName = Def.LongName;
    Shared->Description = Def.Description;
    Shared->RadioGroupName = Def.RadioGroupName;
    Shared->TextHeight = Def.TextHeight;
    Shared->Choices = Def.Choices;
    Shared->AlternativeChoices = Def.AlternativeChoices;
    Shared->DefaultWhenRead = Def.DefaultWhenRead;
    Shared->RepeatedGroups = Def.RepeatedGroups;
    if (I == 0) {
      // The root is built by the root builder only; it is never duplicated.
      Shared->CreateMethod = [](TCustomMetaDataItem*) -> TCustomMetaDataItem* {
        CatalogAssertion(QStringLiteral("the root element is built without a parent"));
      };
    } else {
      Shared->CreateMethod = [this, I](TCustomMetaDataItem* AParent) { return Build(I, AParent); };
    }
    // BuildIn skips the children of such an element; this callback builds them later, in the
    // record the element belongs to at that moment.
    if (Def.ChildrenOnFirstUse) {
      Shared->BuildDeferredChildren = [this, I](TCustomMetaDataItem* AItem) {
        BuildChildren(*TMetaDataRecord::Of(AItem), FCatalog.Definition(I), AItem);
      };
    }
    if (Def.ChoicesFromSources) {
      Shared->OnUpdateChoices = [](TCustomMetaDataItem* ASender) {
        auto* Choice = dynamic_cast<TChoiceMetaDataItem*>(ASender);
        if (Choice == nullptr) {
          CatalogAssertion(QStringLiteral("source abbreviations asked by an element without choices"));
        }
        Choice->SetChoices(SourceAbbreviationChoices(*Choice));
      };
    }
    FShared.push_back(std::move(Shared));
  }
}

// Unlike BuildIn, this builds the children at once without asking for ChildrenOnFirstUse.
TCompoundItemMetaDataItem* TCatalogBuilder::BuildRoot(TMetaDataRecord& ARecord) const {
  const TCatalogDefinition& Def = FCatalog.Root();
  TCompoundItemMetaDataItem* Root = ARecord.CreateRoot(FShared.front());
  SetDefinitionValues(Def, Root);
  ARecord.AssignMetaDataToTreeViewItem(Root);
  BuildChildren(ARecord, Def, Root);
  return Root;
}

// The entry for duplication through CreateMethod. Index 0 is refused together with out-of-range
// indexes, since the root has no parent to be built under.
TCustomMetaDataItem* TCatalogBuilder::Build(int ADefinition, TCustomMetaDataItem* AParent) const {
  if (AParent == nullptr || ADefinition <= 0 ||
      ADefinition >= static_cast<int>(FCatalog.Definitions().size())) {
    CatalogAssertion(QStringLiteral("a catalog element is built under a parent"));
  }
  TMetaDataRecord* Record = TMetaDataRecord::Of(AParent);
  if (Record == nullptr) {
    CatalogAssertion(QStringLiteral("a catalog element is built under an element of a record"));
  }
  return BuildIn(*Record, ADefinition, AParent);
}

// The element is registered before its children are built, so a parent's row is requested ahead of
// its children's. The parent's own changes are not applied yet when this returns; BuildChildren
// adds them.
TCustomMetaDataItem* TCatalogBuilder::BuildIn(TMetaDataRecord& ARecord, int ADefinition,
                                              TCustomMetaDataItem* AParent) const {
  const TCatalogDefinition& Def = FCatalog.Definition(ADefinition);
  TCustomMetaDataItem* Item = ARecord.CreateItem(Def.Kind, AParent, FShared[static_cast<size_t>(ADefinition)]);
  SetDefinitionValues(Def, Item);
  ARecord.AssignMetaDataToTreeViewItem(Item);
  if (Def.ReviewDate) {
    ARecord.SetReviewItem(dynamic_cast<TDateMetaDataItem*>(Item));
  }
  // Stopping here is what ends the recursion for definitions that contain themselves through their
  // children.
  if (!Def.ChildrenOnFirstUse) {
    BuildChildren(ARecord, Def, Item);
  }
  return Item;
}

// The values that are the element's own (requirement, check control, limits, defaults,
// initial choice); the texts and choices stay in the shared definition.
void TCatalogBuilder::SetDefinitionValues(const TCatalogDefinition& ADef,
                                          TCustomMetaDataItem* AItem) const {
  AItem->SetRequired(ADef.Required);
  AItem->SetRequiredType(ADef.RequiredType);
  AItem->SetMoreThanOneAllowed(ADef.MoreThanOneAllowed);
  AItem->SetCheckType(ADef.CheckType);
  AItem->SetRadioCheck(ADef.RadioCheck);
  AItem->SetDeselectable(ADef.Deselectable);
  // By kind rather than by dynamic_cast: this runs for every element of every tree.
  switch (AItem->Kind()) {
    case mkNumber: {
      auto* Number = static_cast<TNumericMetaDataItem*>(AItem);
      // A limit is set only when the catalog gives one. "0 < value <= 360" becomes minimum 0 with
      // mltGreater and maximum 360 with mltLessEqual.
      if (ADef.MinValue) {
        Number->SetMinValue(*ADef.MinValue);
        Number->SetMinLimitType(ADef.MinExclusive ? mltGreater : mltGreaterEqual);
      }
      if (ADef.MaxValue) {
        Number->SetMaxValue(*ADef.MaxValue);
        Number->SetMaxLimitType(ADef.MaxExclusive ? mltLess : mltLessEqual);
      }
      if (ADef.DefaultValue) {
        Number->SetContent(*ADef.DefaultValue);
      }
      break;
    }
    case mkInteger: {
      auto* Integer = static_cast<TIntegerMetaDataItem*>(AItem);
      // Integers get no limit type: the catalog reader accepts only inclusive bounds for them. A
      // fractional bound is rounded, so 1.5 becomes 2.
      if (ADef.MinValue) {
        Integer->SetMinValue(ToInteger(*ADef.MinValue));
      }
      if (ADef.MaxValue) {
        Integer->SetMaxValue(ToInteger(*ADef.MaxValue));
      }
      for (int Value : ADef.IllegalValues) {
        Integer->AddIllegalValue(Value);
      }
      if (ADef.DefaultValue) {
        Integer->SetContent(ToInteger(*ADef.DefaultValue));
      }
      break;
    }
    case mkChoice:
    case mkChoicePlus:
    case mkChoicePlusDate:
    case mkChoicePlusTime:
      // An empty initial choice means none was given, and the element keeps the state it was
      // created with.
      if (!ADef.InitialChoice.isEmpty()) {
        static_cast<TChoiceMetaDataItem*>(AItem)->SetChoice(ADef.InitialChoice);
      }
      break;
    default:
      break;
  }
}

void TCatalogBuilder::BuildChildren(TMetaDataRecord& ARecord, const TCatalogDefinition& ADef,
                                    TCustomMetaDataItem* AItem) const {
  // Existing children are counted in, because the deferred callback may run on an element that
  // already has some.
  AItem->ReserveChildren(AItem->ChildCount() + static_cast<int>(ADef.Children.size()));
  for (const TCatalogChildUse& Use : ADef.Children) {
    TCustomMetaDataItem* Child = BuildIn(ARecord, Use.Definition, AItem);
    // Skipping unchanged children saves registering them a second time.
    if (Use.HasChanges()) {
      ApplyChildUse(ARecord, Use, Child);
    }
  }
}

QStringList SourceAbbreviationChoices(const TCustomMetaDataItem& AItem) {
  const TCustomMetaDataItem* Step = AItem.ParentItem();
  const TCustomMetaDataItem* Lineage = Step != nullptr ? Step->ParentItem() : nullptr;
  // Only the grandparent's tag is checked; the tag of the element between is not looked at.
  if (Lineage == nullptr || Lineage->ShortName() != QLatin1String("lineage")) {
    CatalogAssertion(QStringLiteral("%1 is not in a process step of the lineage").arg(AItem.ShortName()));
  }
  QStringList Abbreviations;
  for (int I = 0; I < Lineage->ChildCount(); ++I) {
    const TCustomMetaDataItem* Source = Lineage->Child(I);
    if (Source->ShortName() != QLatin1String("srcinfo") || !Source->Used()) {
      continue;
    }
    for (int J = 0; J < Source->ChildCount(); ++J) {
      const TCustomMetaDataItem* Abbreviation = Source->Child(J);
      if (Abbreviation->ShortName() == QLatin1String("srccitea") && Abbreviation->Used()) {
        // Texts are added as they stand, without removing duplicates: used sources "A", "B" and
        // "A" give three choices, and an unused source gives none.
        Abbreviations << Abbreviation->GetStringContent();
      }
    }
  }
  return Abbreviations;
}
