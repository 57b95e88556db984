/*
 * Exercises the elements of a metadata record through the tree a test catalog builds: use, change
 * notices, shared definitions, copying, radio groups, deferred children and values. The
 * fixture-based tests look elements up by tag, change them, and read the result from the elements,
 * from the record's changed flag or from an observer. NewItem is the thread through many of them,
 * since a copy must get its own place, number, group and definition. Elements made without a
 * record are checked too, and the last test makes and frees them in bulk to check their storage.
 */
#include "MetaDataRecordUnit.h"
#include "TestCatalog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Counts what a view would hear.
struct TCountingObserver : IMetaDataRecordObserver {
  int Inserted = 0;
  int Moved = 0;
  int Registered = 0;
  int UsedChanged = 0;
  int Changed = 0;
  // Holds just the latest copy reported, and does not own it; a further duplication overwrites it.
  TCustomMetaDataItem* Duplicated = nullptr;
  void ItemInserted(TCustomMetaDataItem*) override { ++Inserted; }
  void ItemMoved(TCustomMetaDataItem*) override { ++Moved; }
  void ItemRegistered(TCustomMetaDataItem*) override { ++Registered; }
  void ItemUsedChanged(TCustomMetaDataItem*) override { ++UsedChanged; }
  void ItemChanged(TCustomMetaDataItem*) override { ++Changed; }
  void ItemDuplicated(TCustomMetaDataItem* ACopy) override { Duplicated = ACopy; }
};

// Catalog must stay declared before Record: members are initialized in that order, and Record
// takes its root builder from Catalog. Each test gets a new pair, so changes to the tree do not
// carry over.
class MetaDataItems : public ::testing::Test {
 protected:
  TTestCatalog Catalog;
  TMetaDataRecord Record{Catalog.RootBuilder()};
  TCustomMetaDataItem* Find(const char* ATag, int ASkip = 0) {
    return TTestCatalog::Find(Record.RootItem(), QString::fromLatin1(ATag), ASkip);
  }
};

}  // namespace

TEST_F(MetaDataItems, RequiredReadsAsUsedAndCannotBeSwitchedOff) {
  TCustomMetaDataItem* Title = Find("title");
  EXPECT_TRUE(Title->Required());
  EXPECT_TRUE(Title->Used());
  // Switched on first, so that the call after it asks for a real change and not for a repetition
  // of a stored false.
  Title->SetUsed(true);
  Title->SetUsed(false);
  EXPECT_TRUE(Title->Used());
  // Used answers for the element alone, while FullUsed depends on the elements above it as well: a
  // required element below an unused one is used but not fully used.
  EXPECT_TRUE(Title->FullUsed());
  EXPECT_FALSE(Find("purpose")->Used());
  EXPECT_TRUE(Find("abstract")->FullUsed());
  EXPECT_FALSE(Find("caldate")->FullUsed());  // required, below an unused alternative
}

TEST_F(MetaDataItems, ChangesAreReportedOnlyWhenSomethingChanges) {
  TCountingObserver Observer;
  Record.AddObserver(&Observer);
  // The cast is unchecked, so the catalog has to build this tag as a text element.
  auto* Purpose = static_cast<TTextMetaDataItem*>(Find("purpose"));
  int OwnChanges = 0;
  int OwnUsedChanges = 0;
  Purpose->SetOnChange([&](TCustomMetaDataItem*) { ++OwnChanges; });
  Purpose->SetOnUsedChanged([&](TCustomMetaDataItem*) { ++OwnUsedChanges; });
  EXPECT_FALSE(Record.Changed());

  // The element starts unused and empty, so both calls write what is already there and must not
  // set the record's changed flag.
  Purpose->SetUsed(false);
  Purpose->SetContent(QString());
  EXPECT_EQ(OwnChanges, 0);
  EXPECT_FALSE(Record.Changed());

  // The value, and the element switched on by it; the same value again changes nothing.
  Purpose->SetContent(QStringLiteral("why"));
  Purpose->SetContent(QStringLiteral("why"));
  // The first SetContent gives two change notices, one for the value and one for the switch to
  // used; the second gives none. The use handler therefore runs once, and the observer ends with
  // the same counts, 2 and 1.
  EXPECT_EQ(OwnChanges, 2);
  EXPECT_EQ(OwnUsedChanges, 1);
  Purpose->SetUsed(true);
  EXPECT_EQ(OwnUsedChanges, 1);
  EXPECT_EQ(OwnChanges, 2);
  EXPECT_TRUE(Record.Changed());
  EXPECT_EQ(Observer.Changed, 2);
  EXPECT_EQ(Observer.UsedChanged, 1);

  // Limits and choices store without notice.
  auto* Accuracy = static_cast<TNumericMetaDataItem*>(Find("horizpav"));
  // Clears the flag left by the edits above, so that the check below answers for the limit and
  // choice setters alone.
  Record.SetChanged(false);
  Accuracy->SetMaxValue(10);
  Accuracy->SetMaxLimitType(mltLess);
  static_cast<TChoiceMetaDataItem*>(Find("mettc"))->SetChoices({QStringLiteral("x")});
  EXPECT_FALSE(Record.Changed());
  EXPECT_EQ(Accuracy->MaxLimitType(), mltLess);
  EXPECT_EQ(Accuracy->MinLimitType(), mltGreater);
  Record.RemoveObserver(&Observer);
}

// Copy on write: a copy points at the definition of its source until a setter changes one of them.
// That element then gets its own definition, with the untouched parts, such as description and
// choices, carried over.
TEST_F(MetaDataItems, DefinitionsAreSharedUntilOneElementChangesThem) {
  TCustomMetaDataItem* First = Find("origin");
  TCustomMetaDataItem* Copy = First->NewItem(First->ParentItem());
  EXPECT_EQ(First->DefinitionPtr().data(), Copy->DefinitionPtr().data());
  EXPECT_EQ(Copy->LongName(), QStringLiteral("origin name"));

  Copy->SetLongName(QStringLiteral("Second originator"));
  EXPECT_NE(First->DefinitionPtr().data(), Copy->DefinitionPtr().data());
  EXPECT_EQ(First->LongName(), QStringLiteral("origin name"));
  EXPECT_EQ(Copy->Description(), QStringLiteral("origin -- definition"));
  EXPECT_TRUE(static_cast<TChoiceMetaDataItem*>(Copy)->Choices() == QStringList{QStringLiteral("Unknown")});
}

// Position and number are independent. After three copies the first element is followed by the one
// numbered 3, because a copy goes directly behind its source but takes the next free number, not
// that of its place.
TEST_F(MetaDataItems, DuplicatePlacementAndRadioIndex) {
  TCountingObserver Observer;
  Record.AddObserver(&Observer);
  TCustomMetaDataItem* CiteInfo = Find("citeinfo");
  TCustomMetaDataItem* First = Find("origin");
  TCustomMetaDataItem* Second = First->NewItem(CiteInfo);
  TCustomMetaDataItem* Third = Second->NewItem(CiteInfo);
  ASSERT_EQ(Second->Index(), First->Index() + 1);
  ASSERT_EQ(Third->Index(), Second->Index() + 1);
  EXPECT_EQ(Second->RadioIndex(), 1);
  EXPECT_EQ(Third->RadioIndex(), 2);

  // Duplicating the first of three: directly after it, numbered after the last copy.
  TCustomMetaDataItem* Fourth = First->NewItem(CiteInfo);
  EXPECT_EQ(Fourth->Index(), First->Index() + 1);
  EXPECT_EQ(Fourth->RadioIndex(), 3);
  EXPECT_FALSE(Fourth->Required());
  EXPECT_TRUE(Fourth->MoreThanOneAllowed());
  EXPECT_EQ(Fourth->CheckType(), ctCheckBox);
  EXPECT_EQ(Observer.Duplicated, Fourth);
  // One move for each NewItem call so far, the copy of a copy included.
  EXPECT_EQ(Observer.Moved, 3);

  // A copy of a radio alternative is a check box, not required; its subtree is fresh.
  TCustomMetaDataItem* Single = Find("sngdate");
  TCustomMetaDataItem* SingleCopy = Single->NewItem(Single->ParentItem());
  EXPECT_EQ(Single->CheckType(), ctRadioButton);
  EXPECT_EQ(SingleCopy->CheckType(), ctCheckBox);
  EXPECT_EQ(SingleCopy->ChildCount(), 2);
  Record.RemoveObserver(&Observer);
}

TEST_F(MetaDataItems, RadioGroupsAreExclusivePerCopy) {
  TCustomMetaDataItem* TimePeriod = Find("timeperd");
  TCustomMetaDataItem* Single = Find("sngdate");
  TCustomMetaDataItem* Range = Find("rngdates");
  // The name runs from the group outward to the root, a number after each part. Elements with
  // different ancestors thus fall into different groups, which keeps the choice in a copied period
  // apart from the original.
  EXPECT_EQ(Single->FullRadioGroupName(), QStringLiteral("timeinfo0timeinfo0timeperd0idinfo0metadata0"));

  Single->SetUsed(true);
  Range->SetUsed(true);
  EXPECT_FALSE(Single->Used());
  EXPECT_TRUE(Range->Used());

  // A copy of the whole period has its own group.
  TCustomMetaDataItem* PeriodCopy = TimePeriod->NewItem(TimePeriod->ParentItem());
  TCustomMetaDataItem* CopySingle = TTestCatalog::Find(PeriodCopy, QStringLiteral("sngdate"));
  EXPECT_NE(CopySingle->FullRadioGroupName(), Single->FullRadioGroupName());
  CopySingle->SetUsed(true);
  // Had the copy shared the group, switching on its single date would have switched this range
  // off.
  EXPECT_TRUE(Range->Used());
  EXPECT_TRUE(CopySingle->Used());
}

TEST_F(MetaDataItems, DeferredChildrenAreBuiltOnceOnFirstUse) {
  TCustomMetaDataItem* Attr = Find("attr");
  EXPECT_EQ(Attr->ChildCount(), 0);
  Attr->SetUsed(true);
  EXPECT_EQ(Attr->ChildCount(), 2);
  // Taken after the first use, so the comparison below shows that switching off and on again
  // builds nothing more.
  const int Built = Catalog.BuildCount(QStringLiteral("attrlabl"));
  Attr->SetUsed(false);
  Attr->SetUsed(true);
  EXPECT_EQ(Catalog.BuildCount(QStringLiteral("attrlabl")), Built);
  // A copy starts without children as well.
  TCustomMetaDataItem* Copy = Attr->NewItem(Attr->ParentItem());
  EXPECT_EQ(Copy->ChildCount(), 0);
}

TEST_F(MetaDataItems, AssignCopiesTheValuesOfTheClass) {
  auto* Source = static_cast<TChoicePlusMetaDataItem*>(Find("origin"));
  Source->SetChoice(QStringLiteral("Unknown"));
  Source->SetFreeContent(QStringLiteral("Someone"));
  auto* Target = static_cast<TChoicePlusMetaDataItem*>(Source->NewItem(Source->ParentItem()));
  // A number the copy would not have got by itself, so that finding it after Assign proves it was
  // left alone.
  Target->SetRadioIndex(7);
  Target->Assign(*Source);
  EXPECT_EQ(Target->Choice(), QStringLiteral("Unknown"));
  EXPECT_EQ(Target->FreeContent(), QStringLiteral("Someone"));
  EXPECT_EQ(Target->GetStringContent(), QStringLiteral("Someone"));
  // A copy made by NewItem is not required; it becomes so here because Assign brings the flag over
  // from the source.
  EXPECT_TRUE(Target->Required());
  EXPECT_TRUE(Target->Used());
  EXPECT_EQ(Target->RadioIndex(), 7);  // not copied

  TPolygonMetaDataItem PolygonA;
  TPolygonMetaDataItem PolygonB;
  TPolygon Ring;
  Ring.Add(TPolyPoint(1, 2));
  Ring.Add(TPolyPoint(3, 4));
  PolygonA.SetPolygon(Ring);
  PolygonB.Assign(PolygonA);
  EXPECT_TRUE(PolygonB.Polygon().IsSame(Ring));
  // Changes the local ring after it was handed over. The difference IsSame then finds shows that
  // the polygon element holds its own points.
  Ring.GetItem(1).SetLatitude(4.0000001);
  EXPECT_FALSE(PolygonB.Polygon().IsSame(Ring));
}

TEST_F(MetaDataItems, StringContentOfEachClass) {
  TChoicePlusDateMetaDataItem PubDate;
  PubDate.SetYear(2024);
  PubDate.SetMonth(3);
  PubDate.SetDay(5);
  // Month and day are padded to two digits: 2024, 3 and 5 give 20240305. A choice set afterwards
  // replaces the date in the string.
  EXPECT_EQ(PubDate.GetStringContent(), QStringLiteral("20240305"));
  PubDate.SetChoice(QStringLiteral("Unknown"));
  EXPECT_EQ(PubDate.GetStringContent(), QStringLiteral("Unknown"));

  TIntegerMetaDataItem Integer;
  Integer.SetContent(-12);
  EXPECT_EQ(Integer.GetStringContent(), QStringLiteral("-12"));
  Integer.AddIllegalValue(0);
  Integer.AddIllegalValue(0);
  // Duplicates are kept, so adding 0 twice leaves indexes 0 and 1, and 2 is the first index that
  // throws.
  EXPECT_EQ(Integer.IllegalValueCount(), 2);
  EXPECT_THROW(Integer.GetIllegalValue(2), std::out_of_range);

  TExtentDataItem Extent;
  EXPECT_TRUE(Extent.GetStringContent().isEmpty());
  TCompoundItemMetaDataItem Compound;
  EXPECT_TRUE(Compound.GetStringContent().isEmpty());
  EXPECT_EQ(Compound.Kind(), mkCompound);  // its value panel: tests/metadata_editor/ValuePanelsTest

  TNumericMetaDataItem Number;
  EXPECT_EQ(Number.MinValue(), -2147483647.0);
  EXPECT_EQ(Number.MaxValue(), 2147483647.0);
  TDateMetaDataItem Date;
  EXPECT_EQ(Date.DateFormat(), dfYearMonthDay);
  EXPECT_EQ(Date.Year(), QDate::currentDate().year());
  EXPECT_EQ(MakeMetaDataItemByClassName(QStringLiteral("TExtentDataItem"), {})->Kind(), mkExtent);
  // An unknown class name gives null and does not throw, so a caller has to test the result.
  EXPECT_EQ(MakeMetaDataItemByClassName(QStringLiteral("TNoSuchItem"), {}), nullptr);
}

// CreateItem alone does not make an element ready for registration; without a create method the
// record refuses it with a logic_error.
TEST_F(MetaDataItems, RegistrationNeedsCreateMethod) {
  TCustomMetaDataItem* Item = Record.CreateItem(mkText, Record.RootItem(), NewMetaDataDefinition());
  EXPECT_THROW(Record.AssignMetaDataToTreeViewItem(Item), std::logic_error);
}

TEST_F(MetaDataItems, EveryElementAnswersItsRecordAndKeepsItsChildrenInOrder) {
  // The record is held by the root only: every element below it, copies too, answers it.
  TCustomMetaDataItem* Origin = Find("origin");
  TCustomMetaDataItem* CiteInfo = Origin->ParentItem();
  EXPECT_EQ(TMetaDataRecord::Of(Record.RootItem()), &Record);
  EXPECT_EQ(TMetaDataRecord::Of(Origin), &Record);
  EXPECT_EQ(Record.RootItem()->ParentItem(), nullptr);
  const std::unique_ptr<TCustomMetaDataItem> Alone = MakeMetaDataItem(mkText, NewMetaDataDefinition());
  EXPECT_EQ(Alone->Owner(), nullptr);
  EXPECT_EQ(Alone->ParentItem(), nullptr);
  // Without a parent there is no position, and -1 stands for that.
  EXPECT_EQ(Alone->Index(), -1);

  // Many copies: the children keep their order through growing and moving.
  const int Before = CiteInfo->ChildCount();
  std::vector<TCustomMetaDataItem*> Copies{Origin};
  for (int I = 0; I < 40; ++I) {
    // Copies the latest copy, not Origin: a copy lands directly after its source, so copying
    // Origin each time would reverse the order. This way Copies[40] sits 40 places after Origin
    // and carries number 40.
    Copies.push_back(Copies.back()->NewItem(CiteInfo));
  }
  ASSERT_EQ(CiteInfo->ChildCount(), Before + 40);
  for (size_t I = 0; I < Copies.size(); ++I) {
    EXPECT_EQ(Copies[I]->Index(), Origin->Index() + static_cast<int>(I));
    EXPECT_EQ(Copies[I]->ParentItem(), CiteInfo);
    EXPECT_EQ(Copies[I]->Owner(), &Record);
    EXPECT_EQ(Copies[I]->RadioIndex(), static_cast<int>(I));
  }

  // Handlers belong to their element: a copy made by Assign takes the use handler, and an
  // element's handlers go with it.
  int Calls = 0;
  Copies[1]->SetOnUsedChanged([&](TCustomMetaDataItem*) { ++Calls; });
  Copies[2]->Assign(*Copies[1]);
  // Inverts the current state, since setting the state it already has would not call the handler.
  Copies[2]->SetUsed(!Copies[2]->Used());
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(Copies[3]->OnUsedChanged());
  Record.BuildTree();
  // Made after the rebuild, when it may receive storage an earlier element used; a handler left
  // behind there would show up on it.
  const std::unique_ptr<TCustomMetaDataItem> Fresh = MakeMetaDataItem(mkText, NewMetaDataDefinition());
  EXPECT_FALSE(Fresh->OnUsedChanged());
  EXPECT_FALSE(Fresh->OnChange());
}

TEST(MetaDataItemStorage, ElementsOfEveryClassLiveSideBySideThroughFreeingAndMakingAgain) {
  // Thousands of elements of every class, freed in part and made again: each keeps its own
  // place and values, and no two share memory.
  std::vector<std::unique_ptr<TCustomMetaDataItem>> Items;
  int Next = 0;
  const auto MakeRound = [&](int ACount) {
    for (int I = 0; I < ACount; ++I) {
      // Relies on the kinds being consecutive from mkCompound to mkPolygon. A kind added after
      // mkPolygon would not be covered until this bound and the count at the end are changed.
      for (int Kind = mkCompound; Kind <= mkPolygon; ++Kind) {
        Items.push_back(MakeMetaDataItem(static_cast<TMetaDataItemKind>(Kind), NewMetaDataDefinition()));
        // The running number marks each element, so that one overwriting another's memory can be
        // noticed later.
        Items.back()->SetRadioIndex(Next++);
      }
    }
  };
  const auto Check = [&] {
    std::set<const void*> Places;
    for (const auto& Item : Items) {
      if (Item) {
        ASSERT_TRUE(Places.insert(Item.get()).second);
      }
    }
  };
  MakeRound(3000);
  for (size_t I = 0; I < Items.size(); ++I) {
    // Keeps indexes 0, 3, 6 and so on. The freed ones stay in the vector as null pointers, which
    // is why the loops below test each entry.
    if (I % 3 != 0) {
      Items[I].reset();
    }
  }
  // Appended behind the gaps with numbers that continue, so the surviving elements still read in
  // rising order.
  MakeRound(2000);
  Check();
  // Below the first number, 0, so the first element passes the comparison too.
  int Previous = -1;
  for (const auto& Item : Items) {
    if (Item) {
      EXPECT_GT(Item->RadioIndex(), Previous);
      Previous = Item->RadioIndex();
      ASSERT_TRUE(Item->DefinitionPtr());
      EXPECT_TRUE(Item->ShortName().isEmpty());
    }
  }
  Items.clear();
  MakeRound(10);
  Check();
  // Ten passes with one element of each kind; the +1 counts the kind with value 0.
  EXPECT_EQ(Items.size(), 10u * (mkPolygon + 1));
}
