// The item model of the editor panel's tree: it passes QAbstractItemModelTester through
// opening, switching elements on and off, duplicating and choosing a radio alternative; its
// rows show the element's text, check state and flags; and its tints are the marks that
// `quenmark check` lists, for the numeric, extent, polygon and radio rules among others.
#include "PanelTestHelpers.h"

#include "MetaDataReportUnit.h"
#include "MetaDataSearchUnit.h"

#include <QSignalSpy>

#include <map>

namespace {

struct TModelRecord {
  TCatalogRecord R;
  TMetaDataTreeModel Model{R.Record};
  QModelIndex Index(const QString& APath) { return Model.IndexOf(R.At(APath)); }
  TValidityMark Mark(TCustomMetaDataItem* AItem) {
    return static_cast<TValidityMark>(Model.IndexOf(AItem).data(TMetaDataTreeModel::ValidityRole).toInt());
  }
};

// The first element with the tag in row order.
TCustomMetaDataItem* FirstWithTag(TCustomMetaDataItem* ARoot, const QString& ATag) {
  for (TCustomMetaDataItem* Item : CollectRows(ARoot)) {
    if (Item->ShortName() == ATag) {
      return Item;
    }
  }
  return nullptr;
}

// Switches on the element and every ancestor (so that it is FullUsed).
void UseWithAncestors(TCustomMetaDataItem* AItem) {
  std::vector<TCustomMetaDataItem*> Path;
  for (TCustomMetaDataItem* Up = AItem; Up != nullptr; Up = Up->ParentItem()) {
    Path.push_back(Up);
  }
  for (auto It = Path.rbegin(); It != Path.rend(); ++It) {
    (*It)->SetUsed(true);
  }
}

// Every row's tint in the model against the marks `quenmark check` reports.
void ExpectTintsAgreeWithCheck(TMetaDataTreeModel& AModel, TCustomMetaDataItem* ARoot) {
  std::map<const TCustomMetaDataItem*, TValidityMark> Marks;
  ForEachMarkedRow(*ARoot, [&](const TCustomMetaDataItem& AItem, TValidityMark AMark, const QString&) {
    Marks[&AItem] = AMark;
  });
  int Tinted = 0;
  for (TCustomMetaDataItem* Item : CollectRows(ARoot)) {
    const auto Found = Marks.find(Item);
    const TValidityMark Expected = Found == Marks.end() ? vmNone : Found->second;
    const QModelIndex Index = AModel.IndexOf(Item);
    ASSERT_EQ(TMetaDataTreeModel::ItemOf(Index), Item);
    EXPECT_EQ(Index.data(TMetaDataTreeModel::ValidityRole).toInt(), int(Expected)) << ElementTagPath(*Item).toStdString();
    Tinted += Expected != vmNone;
  }
  EXPECT_EQ(Tinted, int(Marks.size()));
}

}  // namespace

TEST(MetaDataTreeModel, PassesTheModelTesterThroughOpenCheckDuplicateAndRadioChoice) {
  TCatalogRecord R;
  TMetaDataTreeModel Model(R.Record);
  TModelCheck Check(&Model);
  QSignalSpy Resets(&Model, &QAbstractItemModel::modelReset);

  R.Open(SmallRecord());
  EXPECT_EQ(Resets.count(), 1);
  EXPECT_EQ(Model.rowCount(), 1);

  // On and off: a section whose children are built on first use inserts them.
  TCustomMetaDataItem* Lworkcit = R.At(QStringLiteral("idinfo/citation/citeinfo/lworkcit"));
  QSignalSpy Inserted(&Model, &QAbstractItemModel::rowsInserted);
  ASSERT_EQ(Lworkcit->ChildCount(), 0);
  ASSERT_TRUE(Model.setData(Model.IndexOf(Lworkcit), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(Lworkcit->Used());
  EXPECT_GT(Lworkcit->ChildCount(), 0);
  EXPECT_EQ(Model.rowCount(Model.IndexOf(Lworkcit)), Lworkcit->ChildCount());
  EXPECT_GE(Inserted.count(), Lworkcit->ChildCount());
  ASSERT_TRUE(Model.setData(Model.IndexOf(Lworkcit), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(Lworkcit->Used());

  // Duplicate the first of the theme keywords: the copy is the next row.
  TCustomMetaDataItem* Theme = R.At(QStringLiteral("idinfo/keywords/theme"));
  QSignalSpy Copies(&Model, &TMetaDataTreeModel::CopyMade);
  TCustomMetaDataItem* Copy = Theme->NewItem(Theme->ParentItem());
  ASSERT_EQ(Copies.count(), 1);
  const QModelIndex CopyIndex = Copies.front().front().value<QModelIndex>();
  EXPECT_EQ(TMetaDataTreeModel::ItemOf(CopyIndex), Copy);
  EXPECT_EQ(CopyIndex.row(), Model.IndexOf(Theme).row() + 1);
  EXPECT_EQ(CopyIndex.parent(), Model.IndexOf(Theme->ParentItem()));

  // A radio alternative chosen switches the chosen one off, and every row of the group is
  // reported changed.
  TCustomMetaDataItem* Sngdate = R.At(QStringLiteral("idinfo/timeperd/timeinfo/sngdate"));
  TCustomMetaDataItem* Rngdates = R.At(QStringLiteral("idinfo/timeperd/timeinfo/rngdates"));
  ASSERT_TRUE(Sngdate->Used());
  QSignalSpy Changed(&Model, &QAbstractItemModel::dataChanged);
  ASSERT_TRUE(Model.setData(Model.IndexOf(Rngdates), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(Rngdates->Used());
  EXPECT_FALSE(Sngdate->Used());
  EXPECT_EQ(Model.IndexOf(Sngdate).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  bool WholeGroup = false;
  for (const QList<QVariant>& Signal : Changed) {
    const QModelIndex First = Signal[0].value<QModelIndex>();
    const QModelIndex Last = Signal[1].value<QModelIndex>();
    WholeGroup = WholeGroup || (First.row() == 0 && Last.row() == Sngdate->ParentItem()->ChildCount() - 1 &&
                                First.parent() == Model.IndexOf(Sngdate->ParentItem()));
  }
  EXPECT_TRUE(WholeGroup);

  // Many copies of one element: the rows are looked up, not searched, and stay right after
  // the copies move.
  TCustomMetaDataItem* Onlink = R.At(QStringLiteral("idinfo/citation/citeinfo/onlink"));
  for (int I = 0; I < 40; ++I) {
    Onlink->NewItem(Onlink->ParentItem());
  }
  const TCustomMetaDataItem* Citeinfo = Onlink->ParentItem();
  for (int I = 0; I < Citeinfo->ChildCount(); ++I) {
    EXPECT_EQ(Model.IndexOf(Citeinfo->Child(I)).row(), I);
    EXPECT_EQ(Model.index(I, 0, Model.IndexOf(Citeinfo)).internalPointer(), Citeinfo->Child(I));
  }

  // Opening again resets the model to the new tree.
  R.Open(SmallRecord("Metadata"));
  EXPECT_EQ(Resets.count(), 2);
  EXPECT_TRUE(TModelCheck::Failures().isEmpty()) << TModelCheck::Failures().join(u'\n').toStdString();
}

TEST(MetaDataTreeModel, PassesTheModelTesterOnTheSampleRecords) {
  const QStringList Samples = SampleRecords();
  ASSERT_GE(Samples.size(), 3);
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  TMetaDataTreeModel Model(Record);
  TModelCheck Check(&Model);
  for (const QString& Sample : Samples.mid(0, 4)) {
    QString Error;
    ASSERT_TRUE(Record.OpenFile(Sample, Error)) << Error.toStdString();
  }
  EXPECT_TRUE(TModelCheck::Failures().isEmpty()) << TModelCheck::Failures().join(u'\n').toStdString();
}

TEST(MetaDataTreeModel, RowTextCheckStateAndFlags) {
  TModelRecord M;
  M.R.Open(QByteArray("<metadata><foo><bar>x</bar></foo><metainfo><metd>20200101</metd></metainfo></metadata>"));
  struct TCase {
    const char* Path;
    const char* Text;
    Qt::CheckState Check;
    bool UserCheckable;
    bool NeverHasChildren;
  };
  const TCase Cases[] = {
      {"", "      0: Metadata", Qt::Checked, false, false},                      // required
      {"idinfo/descript/supplinf", "      1.2.3: Supplemental Information", Qt::Unchecked, true, true},
      {"metainfo/metd", "      7.1: Metadata Date", Qt::Checked, false, true},
      {"foo", "      Unknown: foo", Qt::Checked, true, false},                     // read from the file
      {"foo/bar", "      Unknown: bar", Qt::Checked, true, true},
      {"idinfo/timeperd/timeinfo/rngdates", "      9.3: Range of Dates/Time", Qt::Unchecked, true, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    const QModelIndex Index = M.Index(QString::fromLatin1(Case.Path));
    EXPECT_EQ(Index.data().toString(), QString::fromLatin1(Case.Text));
    EXPECT_EQ(Index.data(Qt::CheckStateRole).toInt(), int(Case.Check));
    EXPECT_EQ(bool(Index.flags() & Qt::ItemIsUserCheckable), Case.UserCheckable);
    EXPECT_EQ(bool(Index.flags() & Qt::ItemNeverHasChildren), Case.NeverHasChildren);
    EXPECT_EQ(Index.data(TMetaDataTreeModel::CheckEnabledRole).toBool(), Case.UserCheckable);
  }
  // A required element's check box refuses the user; a radio alternative never does.
  TCustomMetaDataItem* Root = M.R.Root();
  EXPECT_FALSE(M.Model.setData(M.Model.IndexOf(Root), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_TRUE(Root->Used());
  EXPECT_EQ(M.Index(QStringLiteral("idinfo/timeperd/timeinfo/sngdate")).data(TMetaDataTreeModel::CheckTypeRole).toInt(),
            int(ctRadioButton));
  EXPECT_TRUE(M.Index(QStringLiteral("idinfo/keywords/theme")).data(TMetaDataTreeModel::RepeatableRole).toBool());
  EXPECT_FALSE(M.Index(QStringLiteral("idinfo/keywords")).data(TMetaDataTreeModel::RepeatableRole).toBool());
}

TEST(MetaDataTreeModel, TintColours) {
  EXPECT_EQ(TMetaDataTreeModel::TintColour(vmMissingValue).rgba(), 0xFF0000FFu);
  EXPECT_EQ(TMetaDataTreeModel::TintColour(vmInvalidValue).rgba(), 0xFFFF0000u);
  EXPECT_EQ(TMetaDataTreeModel::TintColour(vmConflictingAlternatives).rgba(), 0xFFFF0000u);
  EXPECT_EQ(TMetaDataTreeModel::TintColour(vmNoAlternativeChosen).rgba(), 0xFFFFFF00u);
  EXPECT_FALSE(TMetaDataTreeModel::TintColour(vmNone).isValid());
}

TEST(MetaDataTreeModel, NumericExtentPolygonAndRadioTintsAreTheRulesOfCheck) {
  TModelRecord M;
  M.R.Open(SmallRecord());
  TCustomMetaDataItem* Root = M.R.Root();

  // A number at an excluded bound: the central meridian's upper limit is excluded; a lower
  // limit made exclusive marks only its own value.
  auto* Longcm = dynamic_cast<TNumericMetaDataItem*>(FirstWithTag(Root, QStringLiteral("longcm")));
  ASSERT_NE(Longcm, nullptr);
  UseWithAncestors(Longcm);
  ASSERT_EQ(Longcm->MaxLimitType(), mltLess);
  const struct {
    double Content;
    TMinLimitType MinType;
    TValidityMark Mark;
  } Numbers[] = {{180, mltGreaterEqual, vmInvalidValue}, {179.5, mltGreaterEqual, vmNone},
                 {-180, mltGreater, vmInvalidValue},     {-180, mltGreaterEqual, vmNone},
                 {-179.9, mltGreater, vmNone},           {0, mltGreater, vmNone}};
  for (const auto& Case : Numbers) {
    SCOPED_TRACE(Case.Content);
    Longcm->SetMinLimitType(Case.MinType);
    Longcm->SetContent(Case.Content);
    EXPECT_EQ(M.Mark(Longcm), Case.Mark);
  }

  // Bounding coordinates.
  auto* Box = dynamic_cast<TExtentDataItem*>(M.R.At(QStringLiteral("idinfo/spdom/bounding")));
  ASSERT_NE(Box, nullptr);
  const struct {
    double West, East, North, South;
    TValidityMark Mark;
  } Boxes[] = {{180, 180, 10, 0, vmNone},          {-180, 180, 90, -90, vmNone}, {178.2, -178.9, 10, 0, vmNone},
               {0, 5, 0, 10, vmInvalidValue},       {-100, -99, 40, 39, vmNone},  {-100, 200, 40, 39, vmInvalidValue}};
  for (const auto& Case : Boxes) {
    SCOPED_TRACE(Case.West);
    Box->SetWest(Case.West);
    Box->SetEast(Case.East);
    Box->SetNorth(Case.North);
    Box->SetSouth(Case.South);
    EXPECT_EQ(M.Mark(Box), Case.Mark);
  }

  // A G-polygon's outer ring.
  auto* Ring = dynamic_cast<TPolygonMetaDataItem*>(M.R.At(QStringLiteral("idinfo/spdom/dsgpoly/dsgpolyo")));
  ASSERT_NE(Ring, nullptr);
  UseWithAncestors(Ring);
  const auto MakeRing = [](std::initializer_list<std::pair<double, double>> APoints) {
    TPolygon Polygon;
    for (const auto& [Lon, Lat] : APoints) {
      TPolyPoint& Point = Polygon.Add();
      Point.SetLongitude(Lon);
      Point.SetLatitude(Lat);
    }
    return Polygon;
  };
  const struct {
    TPolygon Points;
    TValidityMark Mark;
  } Rings[] = {{MakeRing({{0, 0}, {1, 0}, {1, 1}}), vmMissingValue},
               {MakeRing({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}}), vmInvalidValue},
               {MakeRing({{0, 0}, {180, 0}, {1, 1}, {0, 0}}), vmInvalidValue},
               {MakeRing({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), vmNone}};
  for (const auto& Case : Rings) {
    SCOPED_TRACE(Case.Points.Count());
    Ring->SetPolygon(Case.Points);
    EXPECT_EQ(M.Mark(Ring), Case.Mark);
  }

  // Radio groups: none chosen marks every alternative yellow.
  TCustomMetaDataItem* Sngdate = M.R.At(QStringLiteral("idinfo/timeperd/timeinfo/sngdate"));
  Sngdate->SetUsed(false);
  for (TCustomMetaDataItem* Alternative : {Sngdate, M.R.At(QStringLiteral("idinfo/timeperd/timeinfo/mdattim")),
                                           M.R.At(QStringLiteral("idinfo/timeperd/timeinfo/rngdates"))}) {
    EXPECT_EQ(M.Mark(Alternative), vmNoAlternativeChosen);
  }
  // And every mark of the tree is the one `quenmark check` lists.
  ExpectTintsAgreeWithCheck(M.Model, Root);

  // Two alternatives read from a file conflict: both are red.
  M.R.Open(QByteArray("<metadata><idinfo><timeperd><timeinfo><sngdate><caldate>2001</caldate></sngdate>"
                      "<rngdates><begdate>2001</begdate><enddate>2002</enddate></rngdates></timeinfo>"
                      "</timeperd></idinfo></metadata>"));
  EXPECT_EQ(M.Mark(M.R.At(QStringLiteral("idinfo/timeperd/timeinfo/sngdate"))), vmConflictingAlternatives);
  EXPECT_EQ(M.Mark(M.R.At(QStringLiteral("idinfo/timeperd/timeinfo/rngdates"))), vmConflictingAlternatives);
  EXPECT_EQ(M.Mark(M.R.At(QStringLiteral("idinfo/timeperd/timeinfo/mdattim"))), vmNone);
  ExpectTintsAgreeWithCheck(M.Model, M.R.Root());
}

TEST(MetaDataTreeModel, TintsAgreeWithCheckOnTheSampleRecords) {
  const QStringList Samples = SampleRecords();
  ASSERT_GE(Samples.size(), 3);
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  TMetaDataTreeModel Model(Record);
  for (const QString& Sample : Samples) {
    SCOPED_TRACE(Sample.toStdString());
    QString Error;
    ASSERT_TRUE(Record.OpenFile(Sample, Error)) << Error.toStdString();
    ExpectTintsAgreeWithCheck(Model, Record.RootItem());
  }
}
