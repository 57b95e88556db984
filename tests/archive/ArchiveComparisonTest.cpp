// The comparison tree of the archive update, built from plain inputs: pairing of archive
// files and zip entries with layout files, leaf states, default checks, colours, unsafe
// entries.
#include "update/ArchiveUpdateUnit.h"

#include <QMap>
#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

// Readable failure messages.
static void PrintTo(const QString& AText, std::ostream* AStream) { *AStream << '"' << AText.toStdString() << '"'; }

namespace {

// Every archive time in these tests is this one instant, and layout times are offsets from it, so
// a leaf's state depends on the offset alone. UTC keeps the time zone of the machine out of the
// comparison.
const QDateTime T0(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// A trailing slash marks a folder entry, as is usual in zip files: "sub/" becomes a folder and
// "sub/tool.exe" a file.
TZipEntryInfo Entry(const QString& AName, const QDateTime& ATime = T0) {
  TZipEntryInfo E;
  E.Name = AName;
  E.IsDirectory = AName.endsWith(QLatin1Char('/'));
  E.Modified = ATime;
  return E;
}

// The values are copied out of a leaf when the map is built, so a later SetChecked on the tree
// does not show in it.
struct TLeafView {
  QString State;
  bool Checked;
  bool Unsafe;
};

// Leaves are keyed by display path, and QMap::insert replaces an equal key. The size of the result
// therefore counts distinct paths; two leaves with the same display path would show up as one.
QMap<QString, TLeafView> LeavesByPath(const TArchiveComparison& ATree) {
  QMap<QString, TLeafView> Result;
  for (const TExistingArchiveItem* Leaf : ATree.Leaves()) {
    Result.insert(Leaf->DisplayPath(), {UpdateStateName(Leaf->State()), Leaf->Checked(), Leaf->Unsafe()});
  }
  return Result;
}

// An archive made whole: readme at the top, bin.zip with a folder bin next to it holding a
// file the zip writer did not store, model.zip with one model, georef.zip with unsafe entries.
class ArchiveComparisonTest : public ::testing::Test {
 protected:
  TArchiveComparison Tree{QStringLiteral("/archive")};

  void SetUp() override {
    // The archive side goes in before the layout side. EveryItemKnowsItsRow depends on this order,
    // since items known only to the layout must land behind those of the archive.
    Tree.AddArchiveFile(QStringLiteral("readme.txt"), T0);
    Tree.AddArchiveZip(QStringLiteral("bin.zip"), T0,
                       {Entry(QStringLiteral("solver.exe")), Entry(QStringLiteral("sub/")),
                        Entry(QStringLiteral("sub/tool.exe"))});
    // This file lies beside bin.zip, so the path "bin" is reached both as a zip and as a folder,
    // and the two must merge into one item.
    Tree.AddArchiveFile(QStringLiteral("bin/big.dat"), T0);
    // No layout file answers old.wel, which makes it the removed leaf, and "empty/" has no file
    // below it.
    Tree.AddArchiveZip(QStringLiteral("model.zip"), T0,
                       {Entry(QStringLiteral("model.Regional/run.nam")),
                        Entry(QStringLiteral("model.Regional/old.wel")), Entry(QStringLiteral("empty/"))});
    // Four names leave the folder of the zip in different ways: a leading "..", an absolute path,
    // a drive letter, and "ok/../../y.txt", which goes one level down and two up. Only outline.shp
    // is ordinary.
    Tree.AddArchiveZip(QStringLiteral("georef.zip"), T0,
                       {Entry(QStringLiteral("../evil.txt")), Entry(QStringLiteral("/abs.txt")),
                        Entry(QStringLiteral("C:/x.txt")), Entry(QStringLiteral("ok/../../y.txt")),
                        Entry(QStringLiteral("outline.shp"))});
    // A layout path names the place in the archive without ".zip", so "bin/solver.exe" has to find
    // the entry solver.exe of bin.zip. The second argument shifts the file's time against T0 in
    // seconds.
    auto Layout = [this](const char* AArchivePath, int ASecondsLater) {
      Tree.AddLayoutFile({QStringLiteral("/src/") + QString::fromLatin1(AArchivePath), QString::fromLatin1(AArchivePath)},
                         T0.addSecs(ASecondsLater));
    };
    Layout("readme.txt", 3600);
    // The limit is 8.64 seconds, so 5 seconds later still counts as unchanged, while the 10
    // seconds of tool.exe below count as changed.
    Layout("bin/solver.exe", 5);
    Layout("bin/sub/tool.exe", 10);
    Layout("bin/big.dat", 0);
    Layout("bin/new.exe", 0);
    // An older file within the limit is unchanged too; the sign of the difference does not matter.
    Layout("model/model.Regional/run.nam", -5);
    Layout("model/model.Regional/new.nam", 0);
    Layout("georef/outline.shp", 0);
    Layout("georef/x/../../z.txt", 0);
    Layout("ancillary/doc.pdf", 0);
  }
};

}  // namespace

TEST(ArchiveComparison, TimesDifferBeyondATenThousandthOfADay) {
  // A day has 86,400,000 milliseconds, so its ten-thousandth is 8640. The limit itself still
  // counts as equal and 8641 is the first value that differs, in either direction.
  const struct {
    qint64 Msecs;
    bool Differ;
  } Cases[] = {{0, false}, {5000, false}, {-5000, false}, {8640, false}, {8641, true}, {10000, true}, {-10000, true}};
  for (const auto& C : Cases) {
    EXPECT_EQ(ModificationTimesDiffer(T0, T0.addMSecs(C.Msecs)), C.Differ) << C.Msecs;
  }
}

TEST(ArchiveComparison, UnsafeEntryNames) {
  // Both kinds of slash separate components, and a single ".." component is enough: "a/../b" is
  // refused although it would end up inside the folder. A letter with a colon is a drive even
  // without a slash, as in "c:x".
  for (const char* Name : {"../a", "a/../b", "a/..", "..\\a", "a\\..\\..\\b", "/etc/x", "\\x", "C:/x", "c:x"}) {
    EXPECT_TRUE(IsUnsafeZipEntryName(QString::fromLatin1(Name))) << Name;
  }
  // Dots that are only part of a longer component, as in "..a" or "b..c", do not climb, and a
  // digit before the colon is no drive letter.
  for (const char* Name : {"a", "a/b.txt", "dir/", "..a/b", "a../b", "a/b..c", "1:x"}) {
    EXPECT_FALSE(IsUnsafeZipEntryName(QString::fromLatin1(Name))) << Name;
  }
}

TEST(ArchiveComparison, OnlyTheBuildersZipsAreRead) {
  // Case is ignored. A zip is accepted at the top of the archive or directly below "model" and
  // "output".
  for (const char* Path : {"bin.zip", "BIN.ZIP", "model/model.Regional.zip", "output/output.A.Zip"}) {
    EXPECT_TRUE(TArchiveComparison::IsArchiveZip(QString::fromLatin1(Path))) << Path;
  }
  // Zips in other folders, or one level deeper inside a model's folder, are refused, and so is
  // ".zip", which has no name before the extension.
  for (const char* Path : {"webrelease/shapes.zip", "model/model.Regional/inner.zip", "ancillary/data.zip",
                           "readme.txt", ".zip"}) {
    EXPECT_FALSE(TArchiveComparison::IsArchiveZip(QString::fromLatin1(Path))) << Path;
  }
}

TEST_F(ArchiveComparisonTest, LeavesPairUpWithStatesAndDefaultChecks) {
  const QMap<QString, TLeafView> Leaves = LeavesByPath(Tree);
  // In a display path "!" stands between the zip and the entry. That is why big.dat, which lies
  // beside the zip, has none, while new.exe has one: a new file below "bin" is placed in the zip.
  const struct {
    const char* Path;
    const char* State;
    bool Checked;
  } Expected[] = {
      {"readme.txt", "changed", true},
      {"bin.zip!solver.exe", "unchanged", false},
      {"bin.zip!sub/tool.exe", "changed", true},
      {"bin/big.dat", "unchanged", false},
      {"bin.zip!new.exe", "absent", true},
      {"model.zip!model.Regional/run.nam", "unchanged", false},
      {"model.zip!model.Regional/old.wel", "removed", false},
      {"model.zip!model.Regional/new.nam", "absent", true},
      {"georef.zip!outline.shp", "unchanged", false},
      {"ancillary/doc.pdf", "absent", true},
  };
  for (const auto& E : Expected) {
    const QString Path = QString::fromLatin1(E.Path);
    // A const QMap answers a missing key with a default value, so without this check a lost leaf
    // would be reported as a wrong state rather than as missing.
    ASSERT_TRUE(Leaves.contains(Path)) << E.Path;
    EXPECT_EQ(Leaves[Path].State, QString::fromLatin1(E.State)) << E.Path;
    EXPECT_EQ(Leaves[Path].Checked, E.Checked) << E.Path;
  }
  // The empty folder entry of model.zip is a leaf of no state.
  ASSERT_NE(Tree.FindItem(QStringLiteral("model/empty")), nullptr);
  EXPECT_EQ(Tree.FindItem(QStringLiteral("model/empty"))->State(), usNone);
  // Ancestors of checked leaves are checked; a folder with nothing to do is not.
  for (const char* Key : {"bin", "bin/sub", "model", "model/model.Regional", "ancillary"}) {
    ASSERT_NE(Tree.FindItem(QString::fromLatin1(Key)), nullptr) << Key;
    EXPECT_TRUE(Tree.FindItem(QString::fromLatin1(Key))->Checked()) << Key;
  }
  // Below georef the only safe leaf is unchanged and the others are unsafe, so no leaf is checked
  // by default.
  EXPECT_FALSE(Tree.FindItem(QStringLiteral("georef"))->Checked());
  // The zip file and the folder next to it are one item.
  EXPECT_EQ(Tree.TopLevelCount(), 5);
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin"))->Kind(), akZip);
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin"))->ArchiveFullFileName(), QStringLiteral("/archive/bin.zip"));
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin/big.dat"))->ArchiveFullFileName(),
            QStringLiteral("/archive/bin/big.dat"));
  // The key starts at the top of the archive, the entry name inside the zip, so "bin/" is dropped.
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin/sub/tool.exe"))->ZipEntryName(), QStringLiteral("sub/tool.exe"));
}

TEST_F(ArchiveComparisonTest, UnsafeEntriesAreShownUncheckedAndNeverPaired) {
  const QMap<QString, TLeafView> Leaves = LeavesByPath(Tree);
  for (const char* Path : {"georef.zip!../evil.txt", "georef.zip!/abs.txt", "georef.zip!C:/x.txt",
                           "georef.zip!ok/../../y.txt"}) {
    ASSERT_TRUE(Leaves.contains(QString::fromLatin1(Path))) << Path;
    EXPECT_TRUE(Leaves[QString::fromLatin1(Path)].Unsafe) << Path;
    // Being unsafe does not replace the state: no layout file pairs with these entries, so they
    // count as removed.
    EXPECT_EQ(Leaves[QString::fromLatin1(Path)].State, QStringLiteral("removed")) << Path;
  }
  // A layout path with ".." is never acted on either.
  const TExistingArchiveItem* FromLayout = Tree.FindItem(QStringLiteral("georef/x/../../z.txt"));
  ASSERT_NE(FromLayout, nullptr);
  EXPECT_EQ(FromLayout->State(), usAbsent);
  EXPECT_TRUE(FromLayout->Unsafe());
  EXPECT_FALSE(FromLayout->Checked());
  // Checking the zip's item checks its safe leaves only.
  Tree.SetChecked(Tree.FindItem(QStringLiteral("georef")), true);
  for (const TExistingArchiveItem* Leaf : Tree.FindItem(QStringLiteral("georef"))->Leaves()) {
    EXPECT_EQ(Leaf->Checked(), !Leaf->Unsafe()) << Leaf->DisplayPath().toStdString();
  }
}

TEST_F(ArchiveComparisonTest, CheckingAnItemSetsEverythingBelowIt) {
  TExistingArchiveItem* Model = Tree.FindItem(QStringLiteral("model"));
  // new.nam is checked by default, so there is something to clear here.
  Tree.SetChecked(Model, false);
  EXPECT_FALSE(Model->Checked());
  for (const TExistingArchiveItem* Leaf : Model->Leaves()) {
    EXPECT_FALSE(Leaf->Checked());
  }
  TExistingArchiveItem* Bin = Tree.FindItem(QStringLiteral("bin"));
  // solver.exe and big.dat are unchanged and start unchecked, so this goes beyond the defaults. No
  // leaf of bin is unsafe, which is why all of them can be expected to be checked.
  Tree.SetChecked(Bin, true);
  for (const TExistingArchiveItem* Leaf : Bin->Leaves()) {
    EXPECT_TRUE(Leaf->Checked());
  }
  EXPECT_TRUE(Tree.FindItem(QStringLiteral("bin/sub"))->Checked());
}

TEST_F(ArchiveComparisonTest, ColoursOfLeavesAndInnerItems) {
  using TColours = QList<std::uint32_t>;
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin/new.exe"))->Colours(), TColours{UpdateAbsentColour});
  EXPECT_EQ(Tree.FindItem(QStringLiteral("model/model.Regional/old.wel"))->Colours(), TColours{UpdateRemovedColour});
  EXPECT_EQ(Tree.FindItem(QStringLiteral("readme.txt"))->Colours(), TColours{UpdateChangedColour});
  // An unchanged leaf has no colour, so it adds nothing to the items above it.
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin/solver.exe"))->Colours(), TColours{});
  // An inner item gathers the colours of the leaves below it, each once and with absent first:
  // new.exe gives the absent colour and sub/tool.exe the changed one.
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin"))->Colours(), (TColours{UpdateAbsentColour, UpdateChangedColour}));
  EXPECT_EQ(Tree.FindItem(QStringLiteral("model"))->Colours(), (TColours{UpdateAbsentColour, UpdateRemovedColour}));
  // Unsafe leaves colour their parent as well. The absent colour comes from z.txt, and the four
  // removed entries together give a single removed colour.
  EXPECT_EQ(Tree.FindItem(QStringLiteral("georef"))->Colours(), (TColours{UpdateAbsentColour, UpdateRemovedColour}));
  EXPECT_EQ(Tree.FindItem(QStringLiteral("ancillary"))->Colours(), TColours{UpdateAbsentColour});
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin/sub"))->Colours(), TColours{UpdateChangedColour});
}

// An item knows its place among its siblings, so that a view finds its row without a search.
TEST_F(ArchiveComparisonTest, EveryItemKnowsItsRow) {
  int Items = 0;
  // The lambda calls itself, which needs a named std::function; a variable declared with auto
  // could not be used inside its own initialiser.
  std::function<void(const TExistingArchiveItem*)> Visit = [&](const TExistingArchiveItem* AItem) {
    ++Items;
    for (int I = 0; I < AItem->ChildCount(); ++I) {
      EXPECT_EQ(AItem->Child(I)->Row(), I) << AItem->Child(I)->DisplayPath().toStdString();
      EXPECT_EQ(AItem->Child(I)->Parent(), AItem);
      Visit(AItem->Child(I));
    }
  };
  for (int I = 0; I < Tree.TopLevelCount(); ++I) {
    // Top-level items answer a null parent, so they are checked here and not by Visit, which
    // compares each child with the item above it.
    EXPECT_EQ(Tree.TopLevel(I)->Row(), I);
    EXPECT_EQ(Tree.TopLevel(I)->Parent(), nullptr);
    Visit(Tree.TopLevel(I));
  }
  // Items made by the layout pass after the archive pass follow the archive's own.
  EXPECT_EQ(Tree.FindItem(QStringLiteral("bin/new.exe"))->Row(), Tree.FindItem(QStringLiteral("bin"))->ChildCount() - 1);
  EXPECT_EQ(Tree.FindItem(QStringLiteral("ancillary"))->Row(), Tree.TopLevelCount() - 1);
  // A walk over an empty or cut-off tree would pass every check above, so a minimum number of
  // visited items is required.
  EXPECT_GT(Items, 20);
}

TEST(ArchiveComparison, PerModelZipsMeetTheirModelFoldersAndTheFilesNextToThem) {
  TArchiveComparison Tree(QStringLiteral("/archive"));
  // The zip takes the place of the folder "model/model.Regional", so layout paths below that
  // folder meet its entries.
  Tree.AddArchiveZip(QStringLiteral("model/model.Regional.zip"), T0,
                     {Entry(QStringLiteral("run.nam")), Entry(QStringLiteral("sub/run.dis"))});
  Tree.AddArchiveFile(QStringLiteral("model/model.Regional/big.dat"), T0);
  Tree.AddLayoutFile({QStringLiteral("/m/run.nam"), QStringLiteral("model/model.Regional/run.nam")}, T0);
  Tree.AddLayoutFile({QStringLiteral("/m/sub/run.dis"), QStringLiteral("model/model.Regional/sub/run.dis")}, T0);
  Tree.AddLayoutFile({QStringLiteral("/m/big.dat"), QStringLiteral("model/model.Regional/big.dat")}, T0);
  Tree.AddLayoutFile({QStringLiteral("/m/new.oc"), QStringLiteral("model/model.Regional/new.oc")}, T0);
  const QMap<QString, TLeafView> Leaves = LeavesByPath(Tree);
  // Three archive files and four layout files give four leaves: three pairs and new.oc, which has
  // no partner.
  ASSERT_EQ(Leaves.size(), 4) << QStringList(Leaves.keys()).join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(Leaves[QStringLiteral("model/model.Regional.zip!run.nam")].State, QStringLiteral("unchanged"));
  EXPECT_EQ(Leaves[QStringLiteral("model/model.Regional.zip!sub/run.dis")].State, QStringLiteral("unchanged"));
  EXPECT_EQ(Leaves[QStringLiteral("model/model.Regional/big.dat")].State, QStringLiteral("unchanged"));
  EXPECT_EQ(Leaves[QStringLiteral("model/model.Regional.zip!new.oc")].State, QStringLiteral("absent"));
  // The new file is meant for the zip, so the part of its path that names the zip is cut off:
  // "model/model.Regional/new.oc" becomes "new.oc".
  EXPECT_EQ(Tree.FindItem(QStringLiteral("model/model.Regional/new.oc"))->PathInZip(), QStringLiteral("new.oc"));
}

TEST(ArchiveComparison, AFileAndAZipOfTheSameNameStayApart) {
  TArchiveComparison Tree(QStringLiteral("/archive"));
  // Without its extension data.zip has the same path as this file, "data", so the tree must tell
  // the two apart by more than the path.
  Tree.AddArchiveFile(QStringLiteral("data"), T0);
  Tree.AddArchiveZip(QStringLiteral("data.zip"), T0, {Entry(QStringLiteral("a.txt"))});
  Tree.AddLayoutFile({QStringLiteral("/s/data"), QStringLiteral("data")}, T0);
  Tree.AddLayoutFile({QStringLiteral("/s/a.txt"), QStringLiteral("data/a.txt")}, T0);
  const QMap<QString, TLeafView> Leaves = LeavesByPath(Tree);
  // Both layout files found their partner: "data" the plain file and "data/a.txt" the zip entry. A
  // wrong match would leave additional absent or removed leaves.
  ASSERT_EQ(Leaves.size(), 2);
  EXPECT_EQ(Leaves[QStringLiteral("data")].State, QStringLiteral("unchanged"));
  EXPECT_EQ(Leaves[QStringLiteral("data.zip!a.txt")].State, QStringLiteral("unchanged"));
}
