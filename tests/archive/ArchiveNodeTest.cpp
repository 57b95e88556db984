// The archive node model: reported kinds, archive names, child lookup, change marks, skeleton.
#include "layout/ArchiveLayoutUnit.h"

#include <gtest/gtest.h>

namespace {

struct TNameCase {
  const char* Category;
  const char* Model;
  const char* Expected;
};

}  // namespace

TEST(ArchiveNode, ArchiveNamePrefixesOnlyExactModelAndOutput) {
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
  Layout.AddNode(Category, QStringLiteral("readme.txt"), ntFolder, fsManual);
  TArchiveObject* Second = Layout.AddNode(Category, QStringLiteral("readme.txt"), ntFolder, fsManual);
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("readme.txt")), Second);
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("Readme.txt")), nullptr);
  EXPECT_EQ(Category->GetChildByName(QStringLiteral("other")), nullptr);
  IArchiveNodeInterface* Child = nullptr;
  Category->GetChild(1, Child);
  EXPECT_EQ(Child, Second);
  Category->GetChild(2, Child);
  EXPECT_EQ(Child, nullptr);
}

TEST(ArchiveNode, EverySetterButArchiveListMarksTheProjectChanged) {
  TArchiveLayout Layout;
  TArchiveObject* Node = Layout.CreateCategoryNode(QStringLiteral("c"));
  EXPECT_TRUE(Layout.ShouldSaveFile());  // creation marks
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
  Node->SetArchiveList(QStringLiteral("/lists/a.axml"));
  EXPECT_FALSE(Layout.ShouldSaveFile());
  Layout.DeleteNode(Node);  // destruction marks
  EXPECT_TRUE(Layout.ShouldSaveFile());
}

TEST(ArchiveNode, SkeletonHasTenBaseNodesInOrderAndRebuildsCleanly) {
  TArchiveLayout Layout;
  Layout.CreateBaseNodes();
  Layout.Clear();
  Layout.CreateBaseNodes();
  const QStringList Names = {"readme.txt", "modelgeoref.txt", "bin",        "georef",    "model",
                             "output",     "source",          "webrelease", "ancillary", "nonpublic"};
  const TNodeType Kinds[] = {ntArchiveRoot,        ntArchiveRoot, ntCategoryCompressed,
                             ntCategoryCompressed, ntCategory,    ntCategory,
                             ntCategoryCompressed, ntCategoryUncompressed,
                             ntCategoryCompressed, ntCategoryCompressed};
  ASSERT_EQ(Layout.BaseNodes().size(), 10);
  ASSERT_EQ(Layout.TopLevelCount(), 10);
  for (int I = 0; I < 10; ++I) {
    TArchiveObject* Node = Layout.TopLevel(I);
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
