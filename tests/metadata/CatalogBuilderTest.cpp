// The tree the catalog builder makes: shape, values, per-use changes, deferred children,
// rebuilt choices, duplication and the data a fresh record starts with.
#include "CatalogTestHelpers.h"

#include <stdexcept>

namespace {

// Checks the element tree of a fresh record against the catalog table it is built from, and then
// the places where the tree departs from a plain copy of that table. ExpectFollowsTable walks tree
// and table together from the root, applying to each element the changes its parent's table entry
// makes for that one use. The other tests look up single elements by path, in a fresh record or
// one read from a short XML text, and change their used state to see children being built and
// choice lists being rebuilt. The last test provokes the builder's internal errors.
const TCatalog& Catalog() { return TCatalog::Standard(); }

// Walks an element and its catalog definition side by side: every value the table gives,
// with the parent's changes for this use, and the children in order.
void ExpectFollowsTable(const TCustomMetaDataItem* AItem, int ADefinition, const TCatalogChildUse* AUse) {
  const TCatalogDefinition& Def = Catalog().Definition(ADefinition);
  // The traces of the recursion pile up, so a failure deep in the tree lists the ID and tag of
  // every element from the root down to it.
  SCOPED_TRACE(Def.ID.toStdString() + " " + Def.Tag.toStdString());
  ASSERT_EQ(AItem->Kind(), Def.Kind);
  EXPECT_EQ(AItem->ID(), Def.ID);
  EXPECT_EQ(AItem->ShortName(), Def.Tag);
  EXPECT_EQ(AItem->LongName(), Def.LongName);
  EXPECT_EQ(AItem->Description(), Def.Description);
  EXPECT_EQ(AItem->TextHeight(), Def.TextHeight);
  // An optional value of the use replaces the definition's own, in either direction, so a use can
  // also turn a required element into an optional one. The root has no parent and so no use, which
  // leaves the definition alone to decide.
  EXPECT_EQ(AItem->Required(), AUse && AUse->Required ? *AUse->Required : Def.Required);
  EXPECT_EQ(AItem->RequiredType(), AUse && AUse->RequiredType ? *AUse->RequiredType : Def.RequiredType);
  // Repeatable, like RadioCheck below, is a plain flag joined by "or": a use can switch it on but
  // cannot switch off what the definition allows.
  EXPECT_EQ(AItem->MoreThanOneAllowed(), Def.MoreThanOneAllowed || (AUse && AUse->Repeatable));
  EXPECT_EQ(AItem->CheckType(), AUse && AUse->CheckType ? *AUse->CheckType : Def.CheckType);
  EXPECT_EQ(AItem->RadioGroupName(), AUse && AUse->RadioGroupName ? *AUse->RadioGroupName : Def.RadioGroupName);
  EXPECT_EQ(AItem->RadioCheck(), Def.RadioCheck || (AUse && AUse->RadioCheck));
  EXPECT_EQ(AItem->Deselectable(), Def.Deselectable);
  // A fresh element starts as used when it is required after the changes of its use, or when the
  // use asks for it.
  EXPECT_EQ(AItem->Used(), AItem->Required() || (AUse && AUse->Used));
  // Duplicating an element needs its create method, so every element has to carry one.
  EXPECT_TRUE(AItem->CreateMethod());
  if (auto* Choice = dynamic_cast<const TChoiceMetaDataItem*>(AItem)) {
    EXPECT_EQ(Choice->Choices(), Def.Choices);
    EXPECT_EQ(Choice->AlternativeChoices(), Def.AlternativeChoices);
    EXPECT_EQ(Choice->Choice(), Def.InitialChoice);
  }
  if (auto* Number = dynamic_cast<const TNumericMetaDataItem*>(AItem)) {
    // Without a limit in the table the range is -2147483647 to 2147483647, symmetric around 0 and
    // one short of the smallest 32-bit int.
    EXPECT_EQ(Number->MinValue(), Def.MinValue.value_or(-2147483647.0));
    EXPECT_EQ(Number->MaxValue(), Def.MaxValue.value_or(2147483647.0));
    EXPECT_EQ(Number->MinLimitType(), Def.MinExclusive ? mltGreater : mltGreaterEqual);
    EXPECT_EQ(Number->MaxLimitType(), Def.MaxExclusive ? mltLess : mltLessEqual);
    EXPECT_EQ(Number->Content(), Def.DefaultValue.value_or(0));
  }
  if (auto* Integer = dynamic_cast<const TIntegerMetaDataItem*>(AItem)) {
    // The table's limits are cast to int, which would drop a fraction.
    EXPECT_EQ(Integer->MinValue(), Def.MinValue ? static_cast<int>(*Def.MinValue) : -2147483647);
    EXPECT_EQ(Integer->MaxValue(), Def.MaxValue ? static_cast<int>(*Def.MaxValue) : 2147483647);
    EXPECT_EQ(Integer->Content(), static_cast<int>(Def.DefaultValue.value_or(0)));
    EXPECT_EQ(Integer->IllegalValueCount(), Def.IllegalValues.size());
  }
  // Some definitions contain themselves further down: attr holds attrdomv, edom and again attr,
  // and citeinfo holds lworkcit and again citeinfo. Building such children only on first use keeps
  // the tree finite, so here the element must still be empty and the walk stops.
  if (Def.ChildrenOnFirstUse) {
    EXPECT_EQ(AItem->ChildCount(), 0);
    return;
  }
  // The counts have to agree before the loop, because it uses one index for both the element's
  // children and the table's.
  ASSERT_EQ(AItem->ChildCount(), Def.Children.size());
  for (int I = 0; I < AItem->ChildCount(); ++I) {
    const TCatalogChildUse& Use = Def.Children[I];
    ExpectFollowsTable(AItem->Child(I), Use.Definition, &Use);
  }
}

}  // namespace

TEST(CatalogBuilder, FreshTreeFollowsTheTableEverywhere) {
  TCatalogRecord R;
  ASSERT_NE(R.Root(), nullptr);
  EXPECT_EQ(CountItems(R.Root()), 598);
  // CountItems includes the element it is given; taking 1 away leaves what lies below it.
  EXPECT_EQ(CountItems(R.At(QStringLiteral("idinfo/citation"))) - 1, 16);
  EXPECT_EQ(CountItems(R.At(QStringLiteral("idinfo/timeperd"))) - 1, 17);
  // Definition 0 is the root of the table, and no parent uses it.
  ExpectFollowsTable(R.Root(), 0, nullptr);
  EXPECT_EQ(R.Record.ReviewItem(), R.At(QStringLiteral("metainfo/metd")));
}

TEST(CatalogBuilder, CopiesOfADefinitionShareItsTextsAndChoices) {
  TCatalogRecord R;
  // citeinfo is built below citation, srccite, crossref (and lworkcit when used).
  const TCustomMetaDataItem* A = R.At(QStringLiteral("idinfo/citation/citeinfo"));
  const TCustomMetaDataItem* B = R.At(QStringLiteral("idinfo/crossref/citeinfo"));
  // Comparing addresses shows that both copies hold the same definition object; equal contents
  // alone would not prove it.
  EXPECT_EQ(A->DefinitionPtr().data(), B->DefinitionPtr().data());
  const auto* Geoform = dynamic_cast<const TChoiceMetaDataItem*>(FindItem(const_cast<TCustomMetaDataItem*>(A), QStringLiteral("geoform")));
  const auto* Geoform2 = dynamic_cast<const TChoiceMetaDataItem*>(FindItem(const_cast<TCustomMetaDataItem*>(B), QStringLiteral("geoform")));
  ASSERT_TRUE(Geoform && Geoform2);
  // Equal data addresses mean that the two lists share one buffer instead of each holding its own
  // copy of the texts.
  EXPECT_EQ(Geoform->Choices().constData(), Geoform2->Choices().constData());
  // The two Online Linkage definitions stay apart.
  EXPECT_EQ(R.At(QStringLiteral("metainfo/metextns/onlink"))->ID(), QStringLiteral("7.11.1"));
  EXPECT_EQ(R.At(QStringLiteral("idinfo/citation/citeinfo/onlink"))->ID(), QStringLiteral("8.10"));
  // A duplicate is made by the same builder.
  TCustomMetaDataItem* Theme = R.At(QStringLiteral("idinfo/keywords/theme"));
  TCustomMetaDataItem* Copy = Theme->NewItem(Theme->ParentItem());
  EXPECT_EQ(Copy->DefinitionPtr().data(), Theme->DefinitionPtr().data());
  EXPECT_EQ(CountItems(Copy), CountItems(Theme));
  // The duplicate goes directly behind its original, not to the end of the parent's children.
  EXPECT_EQ(Copy->Index(), Theme->Index() + 1);
}

TEST(CatalogBuilder, ChildrenOfAttributeAndLargerWorkAreBuiltOnFirstUseOnly) {
  TCatalogRecord R;
  TCustomMetaDataItem* Attr = R.At(QStringLiteral("eainfo/detailed/attr"));
  TCustomMetaDataItem* LargerWork = R.At(QStringLiteral("idinfo/citation/citeinfo/lworkcit"));
  ASSERT_EQ(Attr->ChildCount(), 0);
  ASSERT_EQ(LargerWork->ChildCount(), 0);
  // Switching the element on is what builds its children; until then the count is 0.
  Attr->SetUsed(true);
  QStringList Tags;
  for (int I = 0; I < Attr->ChildCount(); ++I) Tags << Attr->Child(I)->ShortName();
  EXPECT_EQ(Tags, QString("attrlabl attrdef attrdefs attrdomv begdatea enddatea attrvai attrmfrq").split(u' '));
  // Switching off and on again must neither lose the children nor build a second set, so the size
  // stays the same.
  const int Size = CountItems(Attr);
  Attr->SetUsed(false);
  Attr->SetUsed(true);
  EXPECT_EQ(CountItems(Attr), Size);
  // The nested attribute inside the enumerated domain waits in turn.
  EXPECT_EQ(R.At(QStringLiteral("eainfo/detailed/attr/attrdomv/edom/attr"))->ChildCount(), 0);

  LargerWork->SetUsed(true);
  ASSERT_EQ(LargerWork->ChildCount(), 1);
  EXPECT_EQ(LargerWork->Child(0)->ShortName(), QStringLiteral("citeinfo"));
  // The larger work's citation again ends at an unbuilt lworkcit, which gives it the same 16
  // elements as the one below citation, itself included.
  EXPECT_EQ(CountItems(LargerWork->Child(0)), 16);  // as below citation
}

TEST(CatalogBuilder, ReadingANestedAttributeBuildsAndFillsItsChildren) {
  TCatalogRecord R;
  R.Open("<metadata><eainfo><detailed><attr><attrlabl>OUTER</attrlabl><attrdomv><edom>"
         "<edomv>1</edomv><attr><attrlabl>INNER</attrlabl><attrdomv><udom>any</udom></attrdomv>"
         "</attr></edom></attrdomv></attr></detailed></eainfo></metadata>");
  TCustomMetaDataItem* Inner = R.At(QStringLiteral("eainfo/detailed/attr/attrdomv/edom/attr"));
  ASSERT_NE(Inner, nullptr);
  EXPECT_TRUE(Inner->FullUsed());
  // All eight children are built although the text names only two of them; reading fills in what
  // it finds.
  EXPECT_EQ(Inner->ChildCount(), 8);
  EXPECT_EQ(FindItem(Inner, QStringLiteral("attrlabl"))->GetStringContent(), QStringLiteral("INNER"));
  EXPECT_EQ(FindItem(Inner, QStringLiteral("attrdomv/udom"))->GetStringContent(), QStringLiteral("any"));
  // Inner and outer attribute have the same tags, so this makes sure that the inner label did not
  // overwrite the outer one.
  EXPECT_EQ(R.At(QStringLiteral("eainfo/detailed/attr/attrlabl"))->GetStringContent(), QStringLiteral("OUTER"));
}

TEST(CatalogBuilder, PerUseChangesOfProjectionsAndGridSystems) {
  TCatalogRecord R;
  const QString Projections = QStringLiteral("spref/horizsys/planar/mapproj/");
  TCustomMetaDataItem* Albers = R.At(Projections + QStringLiteral("albers"));
  // Albers uses the same tag twice in a row. Only the second use changes the requirement, so the
  // two children differ in nothing but their place in the table's list.
  ASSERT_EQ(Albers->Child(0)->ShortName(), QStringLiteral("stdparll"));
  ASSERT_EQ(Albers->Child(1)->ShortName(), QStringLiteral("stdparll"));
  EXPECT_TRUE(Albers->Child(0)->Required());
  EXPECT_FALSE(Albers->Child(1)->Required());
  EXPECT_EQ(Albers->Child(1)->RequiredType(), rtManditoryIfApplicable);

  TCustomMetaDataItem* Parameters = R.At(Projections + QStringLiteral("mapprojp"));
  ASSERT_EQ(Parameters->ChildCount(), 19);
  // The change has to be given for each of the 19 uses; here the loop makes sure that none was
  // left out.
  for (int I = 0; I < Parameters->ChildCount(); ++I) {
    EXPECT_FALSE(Parameters->Child(I)->Required());
    EXPECT_EQ(Parameters->Child(I)->RequiredType(), rtManditoryIfApplicable);
  }

  TCustomMetaDataItem* UtmTransmer = R.At(QStringLiteral("spref/horizsys/planar/gridsys/utm/transmer"));
  EXPECT_TRUE(UtmTransmer->Required());
  // The same tag is a check box here and a radio button below mapproj, so a per-use change must
  // not reach the shared definition.
  EXPECT_EQ(UtmTransmer->CheckType(), ctCheckBox);
  EXPECT_EQ(R.At(Projections + QStringLiteral("transmer"))->CheckType(), ctRadioButton);
  TCustomMetaDataItem* Spcs = R.At(QStringLiteral("spref/horizsys/planar/gridsys/spcs"));
  for (const char* Tag : {"lambertc", "transmer", "obqmerc", "polycon"}) {
    TCustomMetaDataItem* Projection = FindItem(Spcs, QString::fromLatin1(Tag));
    ASSERT_NE(Projection, nullptr) << Tag;
    // Elements with the same group name exclude each other as radio buttons, so the projections
    // below spcs need a group apart from the one below mapproj.
    EXPECT_EQ(Projection->RadioGroupName(), QStringLiteral("spcs")) << Tag;
    EXPECT_EQ(Projection->CheckType(), ctRadioButton) << Tag;
  }
  EXPECT_EQ(R.At(QStringLiteral("spref/horizsys/planar/gridsys/arcsys/equirect"))->RadioGroupName(),
            QStringLiteral("arcsys"));
  // The group change on one use leaves the other uses of the definition alone.
  EXPECT_EQ(R.At(Projections + QStringLiteral("lambertc"))->RadioGroupName(),
            QStringLiteral("Projection Parameters"));

  TCustomMetaDataItem* Multiple = R.At(QStringLiteral("idinfo/timeperd/timeinfo/mdattim"));
  ASSERT_EQ(Multiple->ChildCount(), 2);
  // These uses add repetition and the used flag to what the definition gives, the two changes that
  // can only switch something on.
  for (int I = 0; I < 2; ++I) {
    EXPECT_EQ(Multiple->Child(I)->CheckType(), ctCheckBox);
    EXPECT_TRUE(Multiple->Child(I)->MoreThanOneAllowed());
    EXPECT_TRUE(Multiple->Child(I)->Used());
  }
}

TEST(CatalogBuilder, StartingValuesOfLimitedElementsAndNamedStandard) {
  TCatalogRecord R;
  auto* Zone = dynamic_cast<TIntegerMetaDataItem*>(R.At(QStringLiteral("spref/horizsys/planar/gridsys/utm/utmzone")));
  ASSERT_NE(Zone, nullptr);
  EXPECT_EQ(Zone->MinValue(), -60);
  EXPECT_EQ(Zone->MaxValue(), 60);
  // The range from -60 to 60 would let 0 through, so 0 is listed separately as an illegal value.
  ASSERT_EQ(Zone->IllegalValueCount(), 1);
  EXPECT_EQ(Zone->GetIllegalValue(0), 0);
  auto* Cloud = dynamic_cast<TIntegerMetaDataItem*>(R.At(QStringLiteral("dataqual/cloud")));
  EXPECT_EQ(Cloud->MinValue(), 0);
  EXPECT_EQ(Cloud->MaxValue(), 100);
  EXPECT_EQ(Cloud->Content(), 0);
  auto* Scale = dynamic_cast<TIntegerMetaDataItem*>(R.At(QStringLiteral("dataqual/lineage/srcinfo/srcscale")));
  // The starting value comes from the table; without one it would be 0, as for the cloud cover
  // above, which here would lie below the minimum of 2.
  EXPECT_EQ(Scale->Content(), 24000);
  EXPECT_EQ(Scale->MinValue(), 2);
  EXPECT_EQ(R.At(QStringLiteral("metainfo/metstdn"))->GetStringContent(),
            QStringLiteral("FGDC Content Standard for Digital Geospatial Metadata"));
  EXPECT_EQ(R.At(QStringLiteral("metainfo/metstdv"))->GetStringContent(), QStringLiteral("FGDC-STD-001-1998"));
  auto* Media = dynamic_cast<TChoiceMetaDataItem*>(R.At(
      QStringLiteral("distinfo/stdorder/digform/digtopt/offoptn/offmedia")));
  // value(5) answers an empty text if the list is shorter than six, so a missing entry fails the
  // comparison instead of reading past the end.
  EXPECT_EQ(Media->Choices().value(5), QStringLiteral("8 mm cartridge tape"));
}

TEST(CatalogBuilder, OldOfflineMediaTextStillReadsAsFreeText) {
  TCatalogRecord R;
  R.Open("<metadata><distinfo><stdorder><digform><digtopt><offoptn>"
         "<offmedia>\"8 mm cartridge tape</offmedia></offoptn></digtopt></digform></stdorder></distinfo></metadata>");
  auto* Media = dynamic_cast<TChoicePlusMetaDataItem*>(R.At(
      QStringLiteral("distinfo/stdorder/digform/digtopt/offoptn/offmedia")));
  ASSERT_NE(Media, nullptr);
  // With its leading quotation mark the text differs from the list entry "8 mm cartridge tape". It
  // must come back unchanged as free text, neither corrected to the entry nor dropped.
  EXPECT_EQ(Media->GetStringContent(), QStringLiteral("\"8 mm cartridge tape"));
  EXPECT_EQ(Media->FreeContent(), QStringLiteral("\"8 mm cartridge tape"));
}

TEST(CatalogBuilder, SourceAbbreviationsComeFromUsedSourcesInTreeOrder) {
  TCatalogRecord R;
  R.Open("<metadata><dataqual><lineage>"
         "<srcinfo><srccitea>first</srccitea></srcinfo>"
         "<srcinfo><srccitea>second</srccitea></srcinfo>"
         "<procstep><procdesc>step</procdesc></procstep>"
         "</lineage></dataqual></metadata>");
  auto* Used = dynamic_cast<TChoiceMetaDataItem*>(R.At(QStringLiteral("dataqual/lineage/procstep/srcused")));
  auto* Produced = dynamic_cast<TChoiceMetaDataItem*>(R.At(QStringLiteral("dataqual/lineage/procstep/srcprod")));
  ASSERT_TRUE(Used && Produced);
  // The choices are collected at the moment of this call, so it has to be repeated after a source
  // changes and before the list is read.
  Used->UpdateChoices();
  EXPECT_EQ(Used->Choices(), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
  // The number in the path counts from 1 and a path without one means the first, so this switches
  // off "second" and leaves "first".
  R.At(QStringLiteral("dataqual/lineage/srcinfo[2]"))->SetUsed(false);
  Produced->UpdateChoices();
  EXPECT_EQ(Produced->Choices(), QStringList{QStringLiteral("first")});
  R.At(QStringLiteral("dataqual/lineage/srcinfo"))->SetUsed(false);
  Produced->UpdateChoices();
  // With no used source left the list becomes empty; the choices of the previous call must not
  // linger.
  EXPECT_TRUE(Produced->Choices().isEmpty());
}

TEST(CatalogBuilder, InternalErrorsAreAssertionFailures) {
  TCatalogRecord R;
  // The root is never built under a parent.
  EXPECT_THROW(R.Root()->CreateMethod()(R.At(QStringLiteral("idinfo"))), std::logic_error);
  // A source-abbreviation element outside a process step of the lineage.
  const int SrcUsed = Catalog().IndexOfID(QStringLiteral("2.5.2.2"));
  // Building the element in the wrong place is accepted; the error comes only when UpdateChoices
  // looks for the lineage around it.
  TCustomMetaDataItem* Stray = TCatalogBuilder::Standard().Build(SrcUsed, R.At(QStringLiteral("idinfo")));
  // The message is checked as well as the type, so the exception is caught by hand, and the line
  // after the call is reached only if nothing was thrown.
  try {
    dynamic_cast<TChoiceMetaDataItem*>(Stray)->UpdateChoices();
    ADD_FAILURE() << "no assertion";
  } catch (const std::logic_error& E) {
    EXPECT_TRUE(QString::fromUtf8(E.what()).startsWith(QStringLiteral("Assertion failure"))) << E.what();
  }
}
