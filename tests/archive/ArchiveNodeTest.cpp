// The archive node model: reported kinds, archive names, child lookup, change marks, skeleton.
#include "layout/ArchiveLayoutUnit.h"

#include <gtest/gtest.h>

namespace {

// Exercises the tree of nodes in memory, without reading any list or file. Each test creates its
// own layout, lets it make category nodes and puts further nodes below them, then compares what a
// node reports with what was stored in it. The nodes belong to their layout and share its change
// mark, so a setter called on a node shows up in the layout's ShouldSaveFile. Tests of that mark
// therefore reset it just before the call they look at.
struct TNameCase {
  const char* Category;
  const char* Model;
  const char* Expected;
};

}  // namespace

TEST(ArchiveNode, ArchiveNamePrefixesOnlyExactModelAndOutput) {
  // The prefix depends on the parent's text, compared with its case: "Model" adds nothing. A model
  // already called output.Regional is not given the prefix a second time.
  const TNameCase Cases[] = {
      {"model", "Regional", "model.Regional"},
      {"output", "Regional", "output.Regional"},
      {"output", "output.Regional", "output.Regional"},
      {"Model", "Regional", "Regional"},
      {"ancillary", "Regional", "Regional"},
  };
  for (const TNameCase& Case : Cases) {
    TArchiveLayout Layout;
    TArchiveObject* Category = Layout.CreateCategoryNode(QString::fromLatin1(Case.Category));
    TArchiveObject* Model = Layout.AddNode(Category, QString::fromLatin1(Case.Model), ntModel, fsManual);
    TArchiveObject* File = Layout.AddNode(Model, QStringLiteral("/data/a.nam"), ntFile, fsManual);
    EXPECT_EQ(Model->GetName(), QString::fromLatin1(Case.Expected)) << Case.Category;
    // A model's files keep their own text: their parent is neither "model" nor "output".
    EXPECT_EQ(File->GetName(), QStringLiteral("/data/a.nam"));
    IArchiveNodeInterface* Parent = nullptr;
    File->GetParentNode(Parent);
    EXPECT_EQ(Parent, Model);
  }
}

TEST(ArchiveNode, DeletedArchiveListNodeReportsSkipAndKeepsStoredKind) {
  TArchiveLayout Layout;
  TArchiveObject* Category = Layout.CreateCategoryNode(QStringLiteral("model"));
  TArchiveObject* File = Layout.AddNode(Category, QStringLiteral("/m/a.dis"), ntFile, fsArchiveList);
  // The deleted state hides the kind without overwriting it. That is why changing the source
  // again, further down, brings ntFile back although nobody sets the kind.
  File->SetFileSource(fsArchiveListDeleted);
  EXPECT_EQ(File->GetNodeType(), ntSkip);
  EXPECT_EQ(File->NodeType(), ntSkip);
  EXPECT_EQ(File->StoredNodeType(), ntFile);
  File->SetFileSource(fsArchiveListEdited);
  EXPECT_EQ(File->NodeType(), ntFile);
}

TEST(ArchiveNode, ChildByNameIsCaseSensitiveAndLastMatchWins) {
  TArchiveLayout Layout;
  TArchiveObject* Category = Layout.CreateCategoryNode(QStringLiteral("ancillary"));
  // AddNode accepts a second child with the same text, so the lookup has to choose between equals,
  // and it takes the later one.
  Layout.AddNode(Category, QStringLiteral("readme.txt"), ntFolder, fsManual);
  TArchiveObject* Second = Layout.AddNode(Category, QStringLiteral("readme.txt"), ntFolder, fsManual);
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("readme.txt")), Second);
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("Readme.txt")), nullptr);
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("other")), nullptr);
  IArchiveNodeInterface* Child = nullptr;
  Category->GetChild(1, Child);
  EXPECT_EQ(Child, Second);
  // There are two children, so index 2 is just past the end. Child still points to the second one
  // here, which shows that the call writes null and does not leave the variable alone.
  Category->GetChild(2, Child);
  EXPECT_EQ(Child, nullptr);
}

TEST(ArchiveNode, EverySetterButArchiveListMarksTheProjectChanged) {
  TArchiveLayout Layout;
  TArchiveObject* Node = Layout.CreateCategoryNode(QStringLiteral("c"));
  EXPECT_TRUE(Layout.ShouldSaveFile());  // creation marks
  // Each setter gets the value the node already has, so it is the call that marks the project, not
  // a difference in the value.
  const std::function<void(TArchiveObject*)> Setters[] = {
      [](TArchiveObject* N) { N->SetNodeType(N->StoredNodeType()); },
      [](TArchiveObject* N) { N->SetFileSource(N->FileSource()); },
      [](TArchiveObject* N) { N->SetModelName(N->ModelName()); },
      [](TArchiveObject* N) { N->SetModelDirectory(N->ModelDirectory()); },
      [](TArchiveObject* N) { N->SetDescription(N->Description()); },
  };
  for (const auto& Set : Setters) {
    Layout.SetShouldSaveFile(false);
    Set(Node);
    EXPECT_TRUE(Layout.ShouldSaveFile());
  }
  Layout.SetShouldSaveFile(false);
  // This is a real change of the value, yet the mark stays off, unlike with the setters above.
  Node->SetArchiveList(QStringLiteral("/lists/a.axml"));
  EXPECT_FALSE(Layout.ShouldSaveFile());
  // The node must not be used after this; only the layout is asked for the result.
  Layout.DeleteNode(Node);  // destruction marks
  EXPECT_TRUE(Layout.ShouldSaveFile());
}

TEST(ArchiveNode, SkeletonHasTenBaseNodesInOrderAndRebuildsCleanly) {
  TArchiveLayout Layout;
  Layout.CreateBaseNodes();
  // Built, cleared and built again: entries left over in either container would make the counts
  // below exceed ten.
  Layout.Clear();
  Layout.CreateBaseNodes();
  const QStringList Names = {"readme.txt", "modelgeoref.txt", "bin",        "georef",    "model",
                             "output",     "source",          "webrelease", "ancillary", "nonpublic"};
  const TNodeType Kinds[] = {ntArchiveRoot,        ntArchiveRoot, ntCategoryCompressed,
                             ntCategoryCompressed, ntCategory,    ntCategory,
                             ntCategoryCompressed, ntCategoryUncompressed,
                             ntCategoryCompressed, ntCategoryCompressed};
  // Asserted because the loop reads both containers at ten fixed indexes.
  ASSERT_EQ(Layout.BaseNodes().size(), 10);
  ASSERT_EQ(Layout.TopLevelCount(), 10);
  for (int I = 0; I < 10; ++I) {
    TArchiveObject* Node = Layout.TopLevel(I);
    // Both containers must hold the same objects in the same order, not just nodes with equal
    // texts.
    EXPECT_EQ(Layout.BaseNodes()[I], Node);
    EXPECT_EQ(Node->Text(), Names[I]);
    EXPECT_EQ(Node->NodeType(), Kinds[I]);
    EXPECT_EQ(Node->FileSource(), fsManual);
    EXPECT_FALSE(Node->Description().isEmpty());
  }
  EXPECT_EQ(Layout.InputNode()->Text(), QStringLiteral("model"));
  EXPECT_EQ(Layout.WebReleaseNode()->Description(),
            QStringLiteral("FGDC metadata and thumbnail image of maximum model domain"));
}

// A node keeps a path as its folder and its name: every text reads back as it was set, is
// found by its whole text only, and its serial moves only when the text changes.
TEST(ArchiveNode, TextsReadBackWholeAndTheSerialFollowsChanges) {
  TArchiveLayout Layout;
  TArchiveObject* Category = Layout.CreateCategoryNode(QStringLiteral("ancillary"));
  // The texts try the places where a path could be split wrongly: one folder with two names, one
  // name in two folders, no folder, a lone slash, a trailing slash, a drive, and a null string.
  // The null string must come back as null, which the isNull comparison checks because QString
  // treats null and empty as equal.
  const QString Texts[] = {QStringLiteral("/data/run/a.nam"), QStringLiteral("/data/run/b.nam"),
                           QStringLiteral("/data/other/a.nam"), QStringLiteral("a.nam"), QStringLiteral("/"),
                           QStringLiteral("/data/run/"), QStringLiteral("C:/Models/x.dis"), QString()};
  for (const QString& Text : Texts) {
    Layout.AddNode(Category, Text, ntFile, fsManual);
  }
  for (int I = 0; I < Category->ChildCount(); ++I) {
    EXPECT_EQ(Category->Child(I)->Text(), Texts[I]);
    EXPECT_EQ(Category->Child(I)->Text().isNull(), Texts[I].isNull());
    EXPECT_TRUE(Category->Child(I)->TextIs(Texts[I]));
  }
  // Same folder or same name is not the same text.
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("/data/run/a.nam")), Category->Child(0));
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("/data/other/a.nam")), Category->Child(2));
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("a.nam")), Category->Child(3));
  // The first of these is one character short, the second is the folder and the name joined
  // without their slash. Neither may match the stored /data/run/a.nam.
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("/data/run/a.na")), nullptr);
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("/data/runa.nam")), nullptr);
  EXPECT_FALSE(Category->Child(0)->TextIs(QStringLiteral("/data/run/b.nam")));

  TArchiveObject* File = Category->Child(0);
  // The serial lets a holder notice a changed text without comparing strings, so setting the same
  // text again must leave it as it is.
  const std::uint32_t Serial = File->TextSerial();
  File->SetText(QStringLiteral("/data/run/a.nam"));
  EXPECT_EQ(File->TextSerial(), Serial);
  File->SetText(QStringLiteral("/data/moved/a.nam"));
  EXPECT_NE(File->TextSerial(), Serial);
  EXPECT_EQ(File->Text(), QStringLiteral("/data/moved/a.nam"));
  EXPECT_EQ(Category->Child(1)->Text(), QStringLiteral("/data/run/b.nam"));  // its folder is its own
}

// The model name, directory and archive list read back per node, also when nodes share them.
TEST(ArchiveNode, ModelFieldsAreEachNodesOwn) {
  TArchiveLayout Layout;
  TArchiveObject* Category = Layout.CreateCategoryNode(QStringLiteral("model"));
  TArchiveObject* A = Layout.AddNode(Category, QStringLiteral("/m/a.dis"), ntFile, fsArchiveList);
  TArchiveObject* B = Layout.AddNode(Category, QStringLiteral("/m/b.dis"), ntFile, fsArchiveList);
  for (TArchiveObject* Node : {A, B}) {
    // cmKeepMark sets the value without marking the project as changed. SetArchiveList takes no
    // such argument, as it does not mark in the first place.
    Node->SetModelName(QStringLiteral("M"), cmKeepMark);
    Node->SetModelDirectory(QStringLiteral("/m/"), cmKeepMark);
    Node->SetArchiveList(QStringLiteral("/m/list.axml"));
  }
  // Both nodes held the same three values until now. Changing one on B must not reach A, and B's
  // other two must stay.
  B->SetModelDirectory(QStringLiteral("/n/"));
  EXPECT_EQ(A->ModelDirectory(), QStringLiteral("/m/"));
  EXPECT_EQ(B->ModelDirectory(), QStringLiteral("/n/"));
  EXPECT_EQ(B->ModelName(), QStringLiteral("M"));
  EXPECT_EQ(B->ArchiveList(), QStringLiteral("/m/list.axml"));
  A->SetArchiveList(QString());
  EXPECT_TRUE(A->ArchiveList().isEmpty());
  EXPECT_EQ(B->ArchiveList(), QStringLiteral("/m/list.axml"));
  // Clearing gives back null, not merely an empty string, and B's values are not touched by it.
  A->SetModelName(QString(), cmKeepMark);
  A->SetModelDirectory(QString(), cmKeepMark);
  EXPECT_TRUE(A->ModelName().isNull());
  EXPECT_TRUE(A->ModelDirectory().isNull());
  EXPECT_EQ(A->GetModelDirectory(), QString());
}
