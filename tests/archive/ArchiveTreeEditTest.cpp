// The rules of the archive tree: adding, deleting, renaming, moving, dropping, colours.
#include "builder/ArchiveChecksUnit.h"
#include "project/ArchiveTreeEditUnit.h"
#include "LayoutTestHelpers.h"
#include "PathHelpersUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the tree editing functions directly, without a window. Each test gets its own temporary
// folder, project and scripted dialogs. A test prepares the answers in Script, calls an edit
// function, and then checks the tree together with the questions and messages that Script
// recorded. The rules differ by node kind, by origin (manual or archive list) and for the fixed
// skeleton nodes, so most tests set up one of each.
class ArchiveTreeEditTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TArchiveProject Project;
  // Refers into Project, so it must be declared after it: members are initialised in the order of
  // declaration.
  TArchiveLayout& Layout = Project.Layout();
  TScriptedDialogs Script;

  // Creates the file on disk and returns its full path, so a call can stand directly in the
  // argument list of AddNode or DropOnNode.
  QString File(const QString& ARelative) {
    WriteTestFile(Dir.filePath(ARelative), "x");
    return Dir.filePath(ARelative);
  }
  // Starts at depth 0 with the node itself, so the first line is ANode and its children are
  // indented below it.
  QStringList Dump(const TArchiveObject* ANode) {
    QStringList Lines;
    DumpNode(ANode, 0, Dir.path(), Lines);
    return Lines;
  }
};

TEST_F(ArchiveTreeEditTest, AddingFilesOnceAndTheQuestionForSeveral) {
  const QString A = File(QStringLiteral("m/a.nam"));
  const QString B = File(QStringLiteral("m/b.dis"));
  TTreeDialogs Dialogs = Script.Dialogs();
  TArchiveObject* Model = GetOrMakeModelNode(Layout, Layout.AncillaryNode(), QStringLiteral("m"), Dir.path());
  AddFilesToNode(Project, Model, {A}, false, Dialogs);
  AddFilesToNode(Project, Model, {A}, false, Dialogs);
  AddFilesToNode(Project, Layout.BinNode(), {A}, false, Dialogs);
  EXPECT_EQ(Model->ChildCount(), 1);
  EXPECT_EQ(Layout.BinNode()->ChildCount(), 1);
  EXPECT_EQ(Model->Child(0)->ModelDirectory(), Dir.path() + QStringLiteral("/"));
  EXPECT_EQ(Layout.BinNode()->Child(0)->ModelDirectory(), Dir.filePath(QStringLiteral("m/")));
  EXPECT_EQ(Model->Child(0)->FileSource(), fsManual);
  EXPECT_TRUE(Script.Questions().isEmpty());  // one file: no question

  // Several files on "model": Yes and the model dialog make the model under all three.
  Project.SetLastOpenDialogFileName(A);
  Script.AnswerYes = true;
  Script.Name = {QStringLiteral("Regional"), Dir.filePath(QStringLiteral("m"))};
  TArchiveObject* Target = AddFilesToNode(Project, Layout.InputNode(), {A, B}, false, Script.Dialogs());
  ASSERT_EQ(Script.Questions(), QStringList{QStringLiteral("Should these files be part of a new model?")});
  ASSERT_EQ(Script.NameRequests.size(), 1);
  EXPECT_EQ(Script.NameRequests[0].Directory, Dir.filePath(QStringLiteral("m/")));  // folder of the dialog's file
  EXPECT_EQ(Target, Layout.InputNode()->GetChildByName(QStringLiteral("Regional")));
  EXPECT_EQ(Target->ChildCount(), 2);
  EXPECT_NE(Layout.OutputNode()->GetChildByName(QStringLiteral("Regional")), nullptr);
  EXPECT_NE(Layout.AncillaryNode()->GetChildByName(QStringLiteral("Regional")), nullptr);

  // Elsewhere the question is about a folder; with the question suppressed nothing is asked.
  AddFilesToNode(Project, Layout.SourceNode(), {A, B}, true, Script.Dialogs());
  EXPECT_EQ(Script.Questions().size(), 1);
  Script.AnswerYes = false;
  AddFilesToNode(Project, Layout.NonPublicNode(), {A, B}, false, Script.Dialogs());
  EXPECT_EQ(Script.Questions().last(), QStringLiteral("Should these files be part of a new folder?"));
  EXPECT_EQ(Layout.NonPublicNode()->ChildCount(), 2);
}

TEST_F(ArchiveTreeEditTest, AddModelAndFolderReuseExistingChildren) {
  TArchiveObject* Existing = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("m"), QStringLiteral("/old"));
  Existing->SetDescription(QStringLiteral("kept"));
  TArchiveObject* Made = AddModel(Project, QStringLiteral("m"), QStringLiteral("/new"), Layout.OutputNode());
  EXPECT_EQ(Made, Layout.OutputNode()->GetChildByName(QStringLiteral("m")));
  EXPECT_EQ(Layout.InputNode()->ChildCount(), 1);
  EXPECT_EQ(Existing->ModelDirectory(), QStringLiteral("/old/"));
  EXPECT_EQ(Layout.AncillaryNode()->GetChildByName(QStringLiteral("m"))->ModelDirectory(), QStringLiteral("/new/"));

  // "Add Folder   " with the name of an existing model turns it into a folder.
  Script.Name = {QStringLiteral("m"), QString()};
  EXPECT_EQ(AddFolder(Project, Layout.InputNode(), Script.Dialogs()), Existing);
  EXPECT_EQ(Existing->NodeType(), ntFolder);
  TArchiveObject* Named = AddFolder(Project, Existing, QStringLiteral("sub"), QStringLiteral("/d"));
  ASSERT_NE(Named, nullptr);
  EXPECT_EQ(Named->Parent(), Existing);
  EXPECT_EQ(Named->ModelDirectory(), QStringLiteral("/d/"));

  // Refused under the root slots, "webrelease" and "georef", also below one of their files.
  TArchiveObject* Readme = Layout.AddNode(Layout.ReadMeNode(), QStringLiteral("/r/readme.txt"), ntFile, fsManual);
  for (TArchiveObject* Node : {Readme, Layout.GeoRefNode(), Layout.WebReleaseNode(), Layout.GeoRefDirNode()}) {
    Script.Messages.clear();
    EXPECT_EQ(AddFolder(Project, Node, Script.Dialogs()), nullptr);
    ASSERT_EQ(Script.Shown().size(), 1);
    EXPECT_EQ(Script.Shown()[0].Text, QStringLiteral("Subfolders in this item are not allowed."));
    EXPECT_EQ(Script.Shown()[0].Kind, mkError);
  }
  EXPECT_EQ(AddCategory(Project, QStringLiteral("extra"))->FileSource(), fsManual);
  EXPECT_EQ(Layout.TopLevel(10)->Text(), QStringLiteral("extra"));
}

TEST_F(ArchiveTreeEditTest, DroppingFoldersAndFiles) {
  File(QStringLiteral("tools/one.exe"));
  File(QStringLiteral("tools/two.exe"));
  File(QStringLiteral("tools/three.exe"));
  File(QStringLiteral("tools/deeper/four.exe"));
  DropOnNode(Project, Layout.BinNode(), {Dir.filePath(QStringLiteral("tools"))}, Script.Dialogs());
  EXPECT_EQ(Script.Questions(), QStringList{QStringLiteral("Should these files be part of a new folder?")});
  EXPECT_EQ(Dump(Layout.BinNode()),
            (QStringList{QStringLiteral("bin\tntCategoryCompressed\tfsManual"),
                         QStringLiteral("  tools\tntFolder\tfsManual"),
                         QStringLiteral("    $/tools/one.exe\tntFile\tfsManual"),
                         QStringLiteral("    $/tools/three.exe\tntFile\tfsManual"),
                         QStringLiteral("    $/tools/two.exe\tntFile\tfsManual")}));

  // Files dropped on a file inside a model go to the category holding the model.
  TArchiveObject* Model = GetOrMakeModelNode(Layout, Layout.OutputNode(), QStringLiteral("m"), QString());
  TArchiveObject* Inside = Layout.AddNode(Model, File(QStringLiteral("o/a.hds")), ntFile, fsManual);
  DropOnNode(Project, Inside, {File(QStringLiteral("o/b.cbc"))}, Script.Dialogs());
  EXPECT_EQ(Model->ChildCount(), 1);
  EXPECT_EQ(Layout.OutputNode()->ChildCount(), 2);
}

// A drop asks all its questions before the tree changes, so that it is one edit (undone in
// one step): the name dialog and the questions of both folders and of the loose files come
// first, and then the nodes.
TEST_F(ArchiveTreeEditTest, DroppingAsksEverythingBeforeTheTreeChanges) {
  File(QStringLiteral("a/one.exe"));
  File(QStringLiteral("a/two.exe"));
  File(QStringLiteral("b/three.exe"));
  File(QStringLiteral("b/four.exe"));
  const QString Loose1 = File(QStringLiteral("five.exe"));
  const QString Loose2 = File(QStringLiteral("six.exe"));
  Layout.SetShouldSaveFile(false);
  int Inserts = 0;
  struct TCountInserts : IArchiveLayoutObserver {
    int& Count;
    explicit TCountInserts(int& ACount) : Count(ACount) {}
    void NodesInserted(TArchiveObject*, int, int) override { ++Count; }
  } Counter(Inserts);
  Layout.AddObserver(&Counter);
  QList<int> InsertsWhenAsked;
  TTreeDialogs Dialogs = Script.Dialogs();
  const auto AskName = Dialogs.AskName;
  Dialogs.AskName = [&](const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
    InsertsWhenAsked.append(Inserts);
    return AskName(ARequest, AAnswer);
  };
  Script.AnswerYes = true;
  Script.Name = {QStringLiteral("set"), Dir.path()};
  DropOnNode(Project, Layout.BinNode(),
             {Dir.filePath(QStringLiteral("a")), Dir.filePath(QStringLiteral("b")), Loose1, Loose2}, Dialogs);
  Layout.RemoveObserver(&Counter);
  EXPECT_EQ(Script.Questions().size(), 3);
  EXPECT_EQ(InsertsWhenAsked, (QList<int>{0, 0, 0}));
  EXPECT_GT(Inserts, 0);
  // The same result as asking along the way: the folders, each holding the new folder
  // "set", which got the files of both folders and the loose ones.
  EXPECT_EQ(Dump(Layout.BinNode()),
            (QStringList{QStringLiteral("bin\tntCategoryCompressed\tfsManual"),
                         QStringLiteral("  a\tntFolder\tfsManual"),
                         QStringLiteral("  set\tntFolder\tfsManual"),
                         QStringLiteral("    $/a/one.exe\tntFile\tfsManual"),
                         QStringLiteral("    $/a/two.exe\tntFile\tfsManual"),
                         QStringLiteral("    $/b/four.exe\tntFile\tfsManual"),
                         QStringLiteral("    $/b/three.exe\tntFile\tfsManual"),
                         QStringLiteral("    $/five.exe\tntFile\tfsManual"),
                         QStringLiteral("    $/six.exe\tntFile\tfsManual"),
                         QStringLiteral("  b\tntFolder\tfsManual")}));
}

TEST_F(ArchiveTreeEditTest, DeleteUndeleteAndEditName) {
  TArchiveObject* Manual = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("manual"), QString());
  Layout.AddNode(Manual, QStringLiteral("/x/a.nam"), ntFile, fsManual);
  TArchiveObject* Listed = Layout.AddNode(Layout.InputNode(), QStringLiteral("listed"), ntModel, fsArchiveList);
  Layout.AddNode(Listed, QStringLiteral("/x/b.nam"), ntFile, fsArchiveList);

  EXPECT_FALSE(DeleteNode(Project, Layout.BinNode(), Script.Dialogs()));
  EXPECT_EQ(Script.Shown().last().Text, QStringLiteral("You can not delete this node."));
  EXPECT_FALSE(DeleteNode(Project, Manual, Script.Dialogs()));  // answered No
  EXPECT_EQ(Script.Questions().last(),
            QStringLiteral("Are you sure you want to delete manual?\n\nThe files below it stay on disk; only their "
                           "places in the archive are removed."));
  EXPECT_EQ(DeleteNodeQuestion(Manual->Child(0)),
            QStringLiteral("Are you sure you want to delete /x/a.nam?\n\nThe file stays on disk; only its place in "
                           "the archive is removed."));
  Script.AnswerYes = true;
  EXPECT_TRUE(DeleteNode(Project, Manual, Script.Dialogs()));
  EXPECT_TRUE(DeleteNode(Project, Listed, Script.Dialogs()));
  EXPECT_EQ(Dump(Layout.InputNode()),
            (QStringList{QStringLiteral("model\tntCategory\tfsManual"), QStringLiteral("  listed\tntSkip\tfsArchiveListDeleted"),
                         QStringLiteral("    /x/b.nam\tntFile\tfsArchiveList")}));
  Script.Name = {QStringLiteral("renamed"), QString()};
  EXPECT_FALSE(EditName(Project, Listed, Script.Dialogs()));
  EXPECT_EQ(Script.Shown().last().Kind, mkError);
  UndeleteNode(Project, Listed);
  EXPECT_EQ(Listed->FileSource(), fsArchiveListEdited);

  // A model renamed under "output" renames its namesakes under "model" and "ancillary".
  AddModel(Project, QStringLiteral("listed"), QString());
  EXPECT_TRUE(EditName(Project, Layout.OutputNode()->GetChildByName(QStringLiteral("listed")), Script.Dialogs()));
  EXPECT_EQ(Script.NameRequests.last().Caption, QStringLiteral("Rename Model"));
  EXPECT_EQ(Listed->Text(), QStringLiteral("renamed"));
  EXPECT_EQ(Listed->FileSource(), fsArchiveListEdited);
  EXPECT_NE(Layout.AncillaryNode()->GetChildByName(QStringLiteral("renamed")), nullptr);
  EXPECT_EQ(Layout.OutputNode()->GetChildByName(QStringLiteral("renamed"))->FileSource(), fsManual);

  // A file takes the chosen path and its parent's model directory; its description stays.
  TArchiveObject* FileNode = Listed->Child(0);
  FileNode->SetDescription(QStringLiteral("d"), cmKeepMark);
  Listed->SetModelDirectory(QStringLiteral("/models/"));
  Script.ChosenFile = QStringLiteral("/y/c.nam");
  EXPECT_TRUE(EditName(Project, FileNode, Script.Dialogs()));
  EXPECT_EQ(FileNode->Text(), QStringLiteral("/y/c.nam"));
  EXPECT_EQ(FileNode->ModelDirectory(), QStringLiteral("/models/"));
  EXPECT_EQ(FileNode->Description(), QStringLiteral("d"));
  EXPECT_EQ(FileNode->FileSource(), fsArchiveListEdited);
  EXPECT_EQ(Project.LastOpenDialogFileName(), QStringLiteral("/y/c.nam"));

  EXPECT_FALSE(EditName(Project, Layout.InputNode(), Script.Dialogs()));
  EXPECT_EQ(Script.Shown().last().Text, QStringLiteral("You can not rename this node."));

  // A model of the user's own category takes the name itself; its namesake under "model" stays.
  TArchiveObject* Survey = Layout.AddNode(Layout.CreateCategoryNode(QStringLiteral("fielddata")),
                                          QStringLiteral("renamed"), ntModel, fsManual);
  Project.SetShouldSaveFile(false);
  Script.Name = {QStringLiteral("survey"), QString()};
  EXPECT_TRUE(EditName(Project, Survey, Script.Dialogs()));
  EXPECT_EQ(Survey->Text(), QStringLiteral("survey"));
  EXPECT_EQ(Listed->Text(), QStringLiteral("renamed"));
  EXPECT_TRUE(Project.ShouldSaveFile());
}

TEST_F(ArchiveTreeEditTest, ANodeHoldingASkeletonNodeIsNotFreed) {
  // "readme.txt" inside a manual model (as a layout saved by an older version can hold it):
  // deleting the model would free the slot too.
  TArchiveObject* Model = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("m"), QString());
  Layout.MoveNode(Layout.ReadMeNode(), Model);
  ASSERT_EQ(Layout.ReadMeNode()->Parent(), Model);
  Script.AnswerYes = true;
  EXPECT_FALSE(DeleteNode(Project, Model, Script.Dialogs()));
  EXPECT_EQ(Script.Shown().last().Text, QStringLiteral("You can not delete this node."));
  EXPECT_TRUE(Script.Questions().isEmpty());
  // An archive-list node holding it is only marked.
  Model->SetFileSource(fsArchiveList, cmKeepMark);
  EXPECT_TRUE(DeleteNode(Project, Model, Script.Dialogs()));
  EXPECT_EQ(Model->GetNodeType(), ntSkip);

  // Freed some other way, the skeleton node leaves FBaseNodes and its field.
  Layout.DeleteNode(Model);
  EXPECT_EQ(Layout.ReadMeNode(), nullptr);
  EXPECT_EQ(Layout.BaseNodes().size(), 9);
  EXPECT_EQ(LayoutProblems(Layout).first(),
            QStringLiteral("The file \"readme.txt\" is required but has not been specified."));
}

TEST_F(ArchiveTreeEditTest, MoveNodesByKind) {
  struct TCase {
    TNodeType Target;
    TNodeType Moved;
    bool Moves;
  };
  const TCase Cases[] = {
      {ntCategory, ntFile, true},          {ntFolder, ntFile, true},           {ntModel, ntFolder, true},
      {ntCategory, ntModel, true},         {ntModel, ntModel, true},           {ntFolder, ntModel, false},
      {ntCategory, ntCategory, false},     {ntCategoryCompressed, ntCategoryUncompressed, false},
      {ntCategory, ntCategoryCompressed, true}, {ntFile, ntFile, false},       {ntCategory, ntArchiveRoot, true},
  };
  for (const TCase& Case : Cases) {
    TArchiveProject P;
    TArchiveObject* Target = P.Layout().AddNode(P.Layout().AncillaryNode(), QStringLiteral("t"), Case.Target, fsManual);
    Target->SetModelDirectory(QStringLiteral("/target/"));
    TArchiveObject* Moved = P.Layout().AddNode(P.Layout().BinNode(), QStringLiteral("n"), Case.Moved, fsManual);
    MoveNodes(P, Target, {Moved});
    EXPECT_EQ(Moved->Parent() == Target, Case.Moves) << NodeTypeName(Case.Target).toStdString() << " "
                                                      << NodeTypeName(Case.Moved).toStdString();
    EXPECT_EQ(Moved->ModelDirectory(), Case.Moves ? QStringLiteral("/target/") : QString());
    if (Case.Target == ntModel && Case.Moved == ntModel) {
      EXPECT_EQ(Moved->NodeType(), ntFolder);  // the moved model becomes a folder
      EXPECT_EQ(Target->NodeType(), ntModel);
    }
  }
  // Never under itself or its own descendant.
  TArchiveObject* Outer = Layout.AddNode(Layout.InputNode(), QStringLiteral("outer"), ntModel, fsManual);
  TArchiveObject* Inner = Layout.AddNode(Outer, QStringLiteral("inner"), ntModel, fsManual);
  MoveNodes(Project, Inner, {Outer});
  MoveNodes(Project, Outer, {Outer});
  EXPECT_EQ(Outer->Parent(), Layout.InputNode());
  EXPECT_EQ(Inner->Parent(), Outer);
}

TEST_F(ArchiveTreeEditTest, CutPasteReorderAndReleaseMouse) {
  TArchiveObject* A = Layout.AddNode(Layout.AncillaryNode(), QStringLiteral("a"), ntFolder, fsManual);
  TArchiveObject* B = Layout.AddNode(Layout.AncillaryNode(), QStringLiteral("b"), ntFolder, fsManual);
  TArchiveObject* C = Layout.AddNode(Layout.AncillaryNode(), QStringLiteral("c"), ntFolder, fsManual);
  TArchiveObject* Inside = Layout.AddNode(A, QStringLiteral("/f/x.dat"), ntFile, fsManual);

  // The focused base node is refused, and so is a selection that holds one.
  EXPECT_FALSE(CutNodes(Project, Layout.BinNode(), {Layout.BinNode()}, Script.Dialogs()));
  EXPECT_EQ(Script.Shown().last().Text, QStringLiteral("You can not cut this node."));
  EXPECT_FALSE(CutNodes(Project, A, {A, Inside, Layout.BinNode()}, Script.Dialogs()));
  EXPECT_EQ(Script.Shown().last().Text,
            QStringLiteral("\"bin\" is part of the archive's fixed layout and can not be moved. Leave it out of the "
                           "selection and try again."));
  EXPECT_TRUE(Project.CopiedNodes().isEmpty());
  ASSERT_TRUE(CutNodes(Project, A, {A, Inside}, Script.Dialogs()));
  EXPECT_EQ(Project.CopiedNodes(), (QList<TArchiveObject*>{A}));  // A's subtree not entered
  EXPECT_FALSE(PasteNodes(Project, nullptr, Script.Dialogs()));
  EXPECT_EQ(Script.Shown().last().Text, QStringLiteral("You need to select a parent node."));
  ASSERT_TRUE(PasteNodes(Project, Layout.InputNode(), Script.Dialogs()));
  EXPECT_EQ(Layout.BinNode()->Parent(), Layout.Root());
  EXPECT_EQ(A->Parent(), Layout.InputNode());
  EXPECT_TRUE(Project.CopiedNodes().isEmpty());
  Layout.MoveNode(A, Layout.AncillaryNode());

  // A drag that holds a skeleton node moves nothing, and says why; MoveNodes never moves one.
  const int Shown = Script.Shown().size();
  EXPECT_FALSE(ReleaseMouse(Project, A, Layout.InputNode(), {A, Layout.BinNode()}, Script.Dialogs()));
  EXPECT_EQ(Script.Shown().size(), Shown + 1);
  EXPECT_EQ(Layout.BinNode()->Parent(), Layout.Root());
  EXPECT_EQ(A->Parent(), Layout.AncillaryNode());
  MoveNodes(Project, Layout.InputNode(), {Layout.BinNode(), Layout.SourceNode()});
  EXPECT_TRUE(Layout.BinNode()->IsTopLevel());
  EXPECT_TRUE(Layout.SourceNode()->IsTopLevel());

  // A cut node that is freed before the paste is left out.
  CutNodes(Project, B, {B}, Script.Dialogs());
  Layout.DeleteNode(B);
  EXPECT_TRUE(Project.CopiedNodes().isEmpty());

  // Releasing on a sibling reorders; releasing on a file moves the selection under its parent.
  TArchiveObject* D = Layout.AddNode(Layout.AncillaryNode(), QStringLiteral("d"), ntFolder, fsManual);
  ReleaseMouse(Project, D, C, {D});
  EXPECT_EQ(Layout.AncillaryNode()->Child(0), D);
  ReleaseMouse(Project, C, D, {C});
  EXPECT_EQ(Layout.AncillaryNode()->Child(0), C);
  TArchiveObject* E = Layout.AddNode(Layout.AncillaryNode(), QStringLiteral("/f/e.dat"), ntFile, fsManual);
  ReleaseMouse(Project, E, Inside, {E});
  EXPECT_EQ(E->Parent(), A);
  ReleaseMouse(Project, C, Inside, {C});  // a folder does not go into a folder
  EXPECT_EQ(C->Parent(), Layout.AncillaryNode());
}

TEST_F(ArchiveTreeEditTest, DescriptionBoxAppliesTheOriginRule) {
  TArchiveObject* Node = Layout.AddNode(Layout.BinNode(), QStringLiteral("/x/a.exe"), ntFile, fsArchiveList);
  Node->SetDescription(QStringLiteral("same"), cmKeepMark);
  EXPECT_FALSE(SetDescriptionFromBox(Node, QStringLiteral("  same ")));
  EXPECT_EQ(Node->FileSource(), fsArchiveList);
  EXPECT_TRUE(SetDescriptionFromBox(Node, QStringLiteral(" new ")));
  EXPECT_EQ(Node->Description(), QStringLiteral("new"));
  EXPECT_EQ(Node->FileSource(), fsArchiveListEdited);
}

TEST_F(ArchiveTreeEditTest, ProblemColours) {
  const QString X = File(QStringLiteral("x.dat"));
  const QString Twin = File(QStringLiteral("x.dat.archive"));
  TArchiveObject* Model = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("m"), QString());
  TArchiveObject* First = Layout.AddNode(Model, X, ntFile, fsManual);
  TArchiveObject* Second = Layout.AddNode(Model, Twin, ntFile, fsManual);
  First->SetDescription(QStringLiteral("d"), cmKeepMark);
  Second->SetDescription(QStringLiteral("d"), cmKeepMark);
  EXPECT_TRUE(IsDuplicateFile(First));
  EXPECT_TRUE(IsDuplicateFile(Second));

  TNodeProblems Problems = NodeProblems(Layout, Model);
  EXPECT_TRUE(Problems.MissingDescription);  // the model itself has none
  EXPECT_TRUE(Problems.Duplicate);
  EXPECT_FALSE(Problems.MissingFileBelow);
  EXPECT_TRUE(NodeProblems(Layout, Layout.InputNode()).MissingDescription);  // holds the model
  const QList<TProblemFill> Fills = ProblemFills(Problems);
  ASSERT_EQ(Fills.size(), 2);
  EXPECT_EQ(Fills[0].Argb, 0xFFFFFF00u);
  EXPECT_EQ(Fills[1].Argb, 0xFF0000FFu);

  Second->SetFileSource(fsArchiveListDeleted);  // deleted siblings do not count
  EXPECT_FALSE(IsDuplicateFile(First));
  const QList<TProblemFill> Gray = ProblemFills(NodeProblems(Layout, Second));
  ASSERT_EQ(Gray.size(), 1);
  EXPECT_EQ(Gray[0].Argb, 0xFF020202u);
  EXPECT_DOUBLE_EQ(Gray[0].Opacity, 0.5);

  TArchiveObject* Gone = Layout.AddNode(Model, Dir.filePath(QStringLiteral("gone.dat")), ntFile, fsManual);
  Gone->SetDescription(QStringLiteral("d"), cmKeepMark);
  EXPECT_TRUE(NodeProblems(Layout, Gone).MissingFileOrSlot);
  EXPECT_TRUE(NodeProblems(Layout, Model).MissingFileBelow);
  EXPECT_TRUE(NodeProblems(Layout, Layout.ReadMeNode()).MissingFileOrSlot);  // a slot without its file
  EXPECT_TRUE(NodeProblems(Layout, Layout.BinNode()).EmptyRequiredCategory);
  EXPECT_FALSE(NodeProblems(Layout, Layout.NonPublicNode()).EmptyRequiredCategory);
  EXPECT_EQ(ProblemFills(NodeProblems(Layout, Layout.NonPublicNode())).size(), 0);
}

}  // namespace

// The georef box takes the shapefile with every side file of its base name that shapefile
// readers use, whatever the letter case of the side file's extension, and nothing else.
TEST_F(ArchiveTreeEditTest, TheGeorefShapefileBringsEverySideFile) {
  const QStringList Side = {QStringLiteral("g/domain.shp"),     QStringLiteral("g/domain.shx"),
                            QStringLiteral("g/domain.dbf"),     QStringLiteral("g/domain.cpg"),
                            QStringLiteral("g/domain.SBN"),     QStringLiteral("g/domain.sbx"),
                            QStringLiteral("g/domain.prj"),     QStringLiteral("g/domain.qix"),
                            QStringLiteral("g/domain.shp.xml")};
  for (const QString& Name : Side) {
    File(Name);
  }
  File(QStringLiteral("g/other.dbf"));
  File(QStringLiteral("g/domain2.cpg"));
  Project.SetGeorefShapefileName(Dir.filePath(QStringLiteral("g/domain.shp")));
  QStringList Added;
  for (int I = 0; I < Layout.GeoRefDirNode()->ChildCount(); ++I) {
    Added.append(QDir(Dir.path()).relativeFilePath(Layout.GeoRefDirNode()->Child(I)->Text()));
  }
  Added.sort();
  QStringList Expected = Side;
  Expected.sort();
  EXPECT_EQ(Added, Expected);
}

// "Add Folder   " from the popup takes the chosen folder's files, and its sub-folders as
// folders with theirs; a folder left with no file is named by the checks rather than dropped
// without a word.
TEST_F(ArchiveTreeEditTest, AddFolderTakesTheFolderWithItsFiles) {
  const QString A = File(QStringLiteral("notes/a.txt"));
  const QString B = File(QStringLiteral("notes/deep/b.txt"));
  QDir().mkpath(Dir.filePath(QStringLiteral("notes/empty")));
  Script.Name = {QStringLiteral("notes"), Dir.filePath(QStringLiteral("notes"))};
  TArchiveObject* Folder = AddFolderWithFiles(Project, Layout.SourceNode(), Script.Dialogs());
  ASSERT_NE(Folder, nullptr);
  EXPECT_EQ(Dump(Layout.SourceNode()),
            (QStringList{"source\tntCategoryCompressed\tfsManual", "  notes\tntFolder\tfsManual",
                         "    $/notes/a.txt\tntFile\tfsManual", "    deep\tntFolder\tfsManual",
                         "      $/notes/deep/b.txt\tntFile\tfsManual", "    empty\tntFolder\tfsManual"}));
  const QStringList Problems = LayoutCheckProblems(Layout, QString());
  EXPECT_EQ(FoldersWithoutFiles(Layout),
            QStringList{QStringLiteral("The folder empty under %1 holds no file, so the archive leaves it out")
                            .arg(NativePath(QStringLiteral("source/notes/")))});
  EXPECT_TRUE(Problems.contains(FoldersWithoutFiles(Layout).first()));

  // A folder made without a directory to fill it from, or emptied, is named by the check
  // (the outermost of a nest only).
  Layout.DeleteNode(Folder->GetChildByName(QStringLiteral("empty")));
  TArchiveObject* Outer = AddFolder(Project, Layout.SourceNode(), QStringLiteral("outer"), QString());
  AddFolder(Project, Outer, QStringLiteral("inner"), QString());
  EXPECT_EQ(FoldersWithoutFiles(Layout),
            QStringList{QStringLiteral("The folder outer under source%1 holds no file, so the archive leaves it out")
                            .arg(QDir::separator())});
}

// New extension rules reach the files already in the layout: a description that came from a
// rule, or none at all, becomes the new rule's; a description the user typed stays.
TEST_F(ArchiveTreeEditTest, NewRulesDescribeTheFilesAlreadyInTheLayout) {
  TExtensionList& Live = Project.ExtensionRules().Extensions();
  Live.Clear();
  Live.Add(QStringLiteral(".dis"), etModelInput, QStringLiteral("discretization"));
  Live.Add(QStringLiteral(".nam"), etModelInput, QStringLiteral("name file"));
  TScriptedDialogs Quiet;
  const QStringList Names = {File(QStringLiteral("m/a.zzq")), File(QStringLiteral("m/b.yyq")),
                             File(QStringLiteral("m/c.dis")), File(QStringLiteral("m/d.nam"))};
  TArchiveObject* Model = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("m"), Dir.filePath("m"));
  AddFilesToNode(Project, Model, Names, true, Quiet.Dialogs());
  ASSERT_EQ(Model->ChildCount(), 4);
  EXPECT_TRUE(SetDescriptionFromBox(Model->Child(2), QStringLiteral("Typed by the modeller")));
  EXPECT_EQ(Model->Child(0)->Description(), QString());

  TExtensionList Rules;
  Rules.Add(QStringLiteral(".zzq"), etModelInput, QStringLiteral("zone file"));
  Rules.Add(QStringLiteral(".yyq"), etModelOutput, QStringLiteral("yield file"));
  Rules.Add(QStringLiteral(".dis"), etModelInput, QStringLiteral("grid"));
  Rules.Add(QStringLiteral(".nam"), etModelInput, QStringLiteral("name of the run"));
  EXPECT_TRUE(Project.SetExtensions(Rules));
  EXPECT_EQ(Model->Child(0)->Description(), QStringLiteral("zone file"));
  EXPECT_EQ(Model->Child(1)->Description(), QStringLiteral("yield file"));
  EXPECT_EQ(Model->Child(2)->Description(), QStringLiteral("Typed by the modeller"));
  EXPECT_EQ(Model->Child(3)->Description(), QStringLiteral("name of the run"));

  // The defaults, too, reach them (the default table describes .dis files); the question
  // about the rules that go is answered Yes.
  Quiet.AnswerYes = true;
  EXPECT_TRUE(Project.UseDefaultExtensions(&Quiet));
  EXPECT_NE(Model->Child(3)->Description(), QStringLiteral("name of the run"));
  EXPECT_FALSE(Model->Child(3)->Description().isEmpty());
  EXPECT_EQ(Model->Child(2)->Description(), QStringLiteral("Typed by the modeller"));
}
