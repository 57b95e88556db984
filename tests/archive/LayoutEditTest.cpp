// Recorded edits of the layout: every kind of edit, undone, gives the structure file's bytes
// (and the extension rules) as before, and redone the bytes after.
#include "io/ArchiveStructureFileUnit.h"
#include "layout/LayoutEditUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "project/ArchiveTreeEditUnit.h"
#include "project/ModelOrderUnit.h"
#include "project/PathUpdateUnit.h"
#include "LayoutTestHelpers.h"
#include "TestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a small project on real files in a temporary folder. Dir is declared before Project and
// is therefore destroyed after it, so the files outlast the project that names them.
class LayoutEditTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  std::unique_ptr<TArchiveProject> Project;
  TScriptedDialogs Script;
  // Points to the model "own" inside the project's layout. Each SetUp replaces the project and
  // sets this again, so a node pointer kept from before a SetUp must not be used after it.
  TArchiveObject* Manual = nullptr;

  QString Path(const QString& ARelative) const { return Dir.filePath(ARelative); }
  QString Touch(const QString& ARelative) {
    WriteTestFile(Path(ARelative), "x");
    return Path(ARelative);
  }
  // Writing to a path that already has a list replaces it, which is how one case below changes a
  // list between two readings.
  QString List(const QString& ARelative, const QByteArray& AGroups) {
    WriteTestFile(Path(ARelative), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArchiveList>\n" + AGroups +
                                       "</ArchiveList>\n");
    return Path(ARelative);
  }
  TArchiveLayout& Layout() { return Project->Layout(); }

  // A project with two archive lists, a model of the user's own with two files, a file in bin.
  void SetUp() override {
    // Both folders hold the same names, so when the paths are updated from run/ to moved/ each
    // listed file has a counterpart. No list names extra.nam at first; it is there for the case
    // that reads the lists again.
    for (const char* Folder : {"run", "moved"}) {
      for (const char* File : {"a.nam", "a.dis", "b.nam", "b.hds", "extra.nam"}) {
        Touch(QStringLiteral("%1/%2").arg(QLatin1String(Folder), QLatin1String(File)));
      }
    }
    Touch(QStringLiteral("own/one.dat"));
    Touch(QStringLiteral("own/two.dat"));
    Touch(QStringLiteral("tools/t1.exe"));
    Touch(QStringLiteral("tools/t2.exe"));
    Touch(QStringLiteral("doc/readme.txt"));
    Touch(QStringLiteral("shp/x.shp"));
    Touch(QStringLiteral("shp/x.shx"));
    Touch(QStringLiteral("shp/x.dbf"));
    const QByteArray A = "<G FileType=\"Model input\" Model_Name=\"alpha\"><FileName>a.nam</FileName>"
                         "<FileName>a.dis</FileName></G>\n";
    const QByteArray B = "<G FileType=\"Model output\" Model_Name=\"beta\"><FileName>b.hds</FileName></G>\n"
                         "<G FileType=\"Model input\" Model_Name=\"beta\"><FileName>b.nam</FileName></G>\n";
    List(QStringLiteral("run/a.axml"), A);
    List(QStringLiteral("run/b.axml"), B);
    List(QStringLiteral("moved/a.axml"), A);
    List(QStringLiteral("moved/b.axml"), B);
    // Assigning the new project destroys the one before it, layout and nodes included. An edit
    // recorded on the old layout must be gone by then.
    Project = std::make_unique<TArchiveProject>();
    AddArchiveLists(*Project, {Path(QStringLiteral("run/a.axml")), Path(QStringLiteral("run/b.axml"))});
    Manual = GetOrMakeModelNode(Layout(), Layout().InputNode(), QStringLiteral("own"), Path(QStringLiteral("own")));
    AddFilesToNode(*Project, Manual, {Path(QStringLiteral("own/one.dat")), Path(QStringLiteral("own/two.dat"))}, true,
                   Script.Dialogs());
    AddFilesToNode(*Project, Layout().BinNode(), {Path(QStringLiteral("tools/t1.exe"))}, true, Script.Dialogs());
    // Building the project counts as changing it; clearing the mark lets a test see only what its
    // own steps do.
    Project->SetShouldSaveFile(false);
    Script.AnswerYes = true;
  }

  // The document as a save would write it: the structure file and the extension rules.
  QByteArray Document() {
    QByteArray Bytes = ArchiveStructureBytes(Layout(), Path(QStringLiteral("layout.asxml")));
    // The rules are added to the bytes so that the cases editing only extension rules also have
    // something to compare.
    const TExtensionList& Rules = Project->ExtensionRules().Extensions();
    for (int I = 0; I < Rules.Count(); ++I) {
      Bytes += (Rules[I]->Extension + QLatin1Char('|') + QString::number(Rules[I]->ExtensionType) +
                QLatin1Char('|') + Rules[I]->Description + QLatin1Char('\n'))
                   .toUtf8();
    }
    return Bytes;
  }

  // Finds the file by its full path in run/ under the model's input node, and gives nullptr when
  // the model is not there. The cases call it when they run, because the nodes are made anew for
  // each of them.
  TArchiveObject* ListFile(const QString& AModel, const QString& AName) {
    TArchiveObject* Model = Layout().InputNode()->GetChildByName(AModel);
    return Model ? Model->GetChildByName(Path(QStringLiteral("run/") + AName)) : nullptr;
  }
};

TEST_F(LayoutEditTest, EveryKindOfEditIsUndoneAndRedoneToTheBytes) {
  struct TCase {
    const char* Name;
    // Prepares a state that undo has to come back to. It runs before recording starts, so undo
    // must not reach past it to what SetUp made.
    std::function<void(LayoutEditTest&)> Before;  // outside the edit
    std::function<void(LayoutEditTest&)> Edit;
  };
  const auto None = [](LayoutEditTest&) {};
  const TCase Cases[] = {
      {"add category", None, [](LayoutEditTest& T) { AddCategory(*T.Project, QStringLiteral("added")); }},
      {"add files", None,
       [](LayoutEditTest& T) {
         AddFilesToNode(*T.Project, T.Layout().SourceNode(), {T.Path(QStringLiteral("tools/t1.exe")),
                                                              T.Path(QStringLiteral("tools/t2.exe"))},
                        false, T.Script.Dialogs());
       }},
      {"add folder with its files", None,
       [](LayoutEditTest& T) {
         // The scripted answers belong to the fixture and SetUp resets only AnswerYes, so a case
         // that needs a name or a chosen file sets it itself.
         T.Script.Name = {QStringLiteral("tools"), T.Path(QStringLiteral("tools"))};
         AddFolderWithFiles(*T.Project, T.Layout().AncillaryNode(), T.Script.Dialogs());
       }},
      {"delete a model", None, [](LayoutEditTest& T) { DeleteNode(*T.Project, T.Manual, T.Script.Dialogs()); }},
      {"delete a list's file", None,
       [](LayoutEditTest& T) { DeleteNode(*T.Project, T.ListFile(QStringLiteral("alpha"), QStringLiteral("a.dis")), T.Script.Dialogs()); }},
      {"undelete",
       [](LayoutEditTest& T) { DeleteNode(*T.Project, T.ListFile(QStringLiteral("alpha"), QStringLiteral("a.dis")), T.Script.Dialogs()); },
       [](LayoutEditTest& T) { UndeleteNode(*T.Project, T.ListFile(QStringLiteral("alpha"), QStringLiteral("a.dis"))); }},
      {"rename a model", None,
       [](LayoutEditTest& T) { RenameModel(*T.Project, QStringLiteral("alpha"), QStringLiteral("renamed")); }},
      {"edit a file's name", None,
       [](LayoutEditTest& T) {
         T.Script.ChosenFile = T.Path(QStringLiteral("tools/t2.exe"));
         EditName(*T.Project, T.Layout().BinNode()->Child(0), T.Script.Dialogs());
       }},
      {"cut and paste",
       [](LayoutEditTest& T) { CutNodes(*T.Project, T.Manual, {T.Manual->Child(0), T.Manual->Child(1)}, T.Script.Dialogs()); },
       [](LayoutEditTest& T) { PasteNodes(*T.Project, T.Layout().NonPublicNode(), T.Script.Dialogs()); }},
      {"drag a model into a model", None,
       [](LayoutEditTest& T) {
         TArchiveObject* Alpha = T.Layout().InputNode()->GetChildByName(QStringLiteral("alpha"));
         ReleaseMouse(*T.Project, T.Manual, Alpha, {T.Manual}, T.Script.Dialogs());
       }},
      {"reorder", None,
       [](LayoutEditTest& T) {
         MoveAmongSiblings(T.Layout(), T.Layout().InputNode()->Child(2), T.Layout().InputNode()->Child(0));
       }},
      {"sort the models", None,
       [](LayoutEditTest& T) {
         SortModels(*T.Project, {QStringLiteral("own"), QStringLiteral("beta"), QStringLiteral("alpha")});
       }},
      {"description box", None,
       [](LayoutEditTest& T) { SetDescriptionFromBox(T.ListFile(QStringLiteral("alpha"), QStringLiteral("a.nam")), QStringLiteral("typed")); }},
      {"readme box", None,
       [](LayoutEditTest& T) { T.Project->SetReadmeFileName(T.Path(QStringLiteral("doc/readme.txt"))); }},
      {"georef box",
       [](LayoutEditTest& T) { T.Project->SetGeorefShapefileName(T.Path(QStringLiteral("shp/x.shp"))); },
       [](LayoutEditTest& T) {
         // The new shapefile comes without a .shx while the old one has it, so the two sets of
         // companion files differ in number as well as in name.
         T.Touch(QStringLiteral("shp2/y.shp"));
         T.Touch(QStringLiteral("shp2/y.dbf"));
         T.Project->SetGeorefShapefileName(T.Path(QStringLiteral("shp2/y.shp")));
       }},
      {"archive list removed", None,
       [](LayoutEditTest& T) { DeleteArchiveLists(*T.Project, {0}, &T.Script); }},
      {"archive lists reordered", None, [](LayoutEditTest& T) { MoveArchiveList(*T.Project, 0, 1); }},
      {"archive list added",
       [](LayoutEditTest& T) { DeleteArchiveLists(*T.Project, {1}, &T.Script); },
       [](LayoutEditTest& T) { AddArchiveLists(*T.Project, {T.Path(QStringLiteral("run/b.axml"))}); }},
      {"archive lists read again",
       [](LayoutEditTest& T) {
         // The new text drops a.dis and adds extra.nam, so reading again has both to remove and to
         // add a file. The next case is not affected, because SetUp writes the list afresh.
         T.List(QStringLiteral("run/a.axml"), "<G FileType=\"Model input\" Model_Name=\"alpha\"><FileName>a.nam"
                                              "</FileName><FileName>extra.nam</FileName></G>\n");
       },
       [](LayoutEditTest& T) { ReadArchiveLists(*T.Project); }},
      {"update paths", None,
       [](LayoutEditTest& T) { UpdatePaths(*T.Project, T.Path(QStringLiteral("run/")), T.Path(QStringLiteral("moved/"))); }},
      {"archive directory and options", None,
       [](LayoutEditTest& T) {
         // Three separate settings change within one edit, and a single Undo has to bring back all
         // of them.
         T.Project->SetArchiveDirectory(T.Path(QStringLiteral("out")));
         T.Project->SetAppendDescriptions(false);
         T.Project->SetAppendMetadataDescriptions(false);
       }},
      {"extension rules", None,
       [](LayoutEditTest& T) {
         TExtensionList Rules;
         Rules.Add(QStringLiteral(".nam"), etModelInput, QStringLiteral("Name file of a run"));
         T.Project->SetExtensions(Rules);
       }},
      {"use default extensions",
       [](LayoutEditTest& T) {
         // The project starts with the default rules, and asking for them then changes nothing. A
         // different list has to be in place first, or the check that the document changed would
         // fail.
         TExtensionList Rules;
         Rules.Add(QStringLiteral(".dat"), etModelInput, QStringLiteral("Data"));
         T.Project->SetExtensions(Rules);
       },
       [](LayoutEditTest& T) { T.Project->UseDefaultExtensions(&T.Script); }},
      {"drop a folder and files", None,
       [](LayoutEditTest& T) {
         T.Script.Name = {QStringLiteral("set"), T.Path(QStringLiteral("tools"))};
         DropOnNode(*T.Project, T.Layout().SourceNode(),
                    {T.Path(QStringLiteral("own")), T.Path(QStringLiteral("doc/readme.txt"))}, T.Script.Dialogs());
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The framework has called SetUp once before the test; calling it again gives each case a
    // fresh project in the same folder, so no case builds on the edits of another.
    SetUp();
    Case.Before(*this);
    const QByteArray Before = Document();
    // Made after SetUp because it is tied to the current layout, and destroyed at the end of each
    // pass, before the next SetUp replaces that layout.
    TLayoutEdit Edit(Layout());
    // Changes are recorded only between BeginEdit and EndEdit, so the case's edit has to run
    // entirely inside the pair.
    Layout().BeginEdit(&Edit);
    Case.Edit(*this);
    Layout().EndEdit();
    const QByteArray After = Document();
    // Guards the checks below: if the edit had changed nothing, undo and redo would pass without
    // having done anything. A failure here ends the whole test, not just this case.
    ASSERT_NE(Before, After);
    ASSERT_FALSE(Edit.IsEmpty());
    Edit.Undo();
    EXPECT_EQ(Document(), Before);
    Edit.Redo();
    EXPECT_EQ(Document(), After);
    // Undoing once more shows that Redo leaves the edit ready to be undone again, not merely the
    // document right.
    Edit.Undo();
    EXPECT_EQ(Document(), Before);
  }
}

// A node the edit took out comes back as itself, and is freed with the edit once undo can no
// longer bring it back; the cut list lets it go when it leaves the tree.
TEST_F(LayoutEditTest, RemovedNodesLiveOnInTheEdit) {
  TArchiveObject* File = Manual->Child(0);
  CutNodes(*Project, Manual, {File}, Script.Dialogs());
  ASSERT_EQ(Project->CopiedNodes().size(), 1);
  int Freed = 0;
  // Collects every report in order, repeats included. The handler is called when a node leaves the
  // tree, although the node is still alive, and again when it is really freed, so one node can
  // appear more than once.
  QList<const TArchiveObject*> Gone;
  const auto Destroyed = Layout().OnNodeDestroyed;
  Layout().OnNodeDestroyed = [&](const TArchiveObject* ANode) {
    Gone.append(ANode);
    Destroyed(ANode);
  };
  {
    TLayoutEdit Edit(Layout());
    Layout().BeginEdit(&Edit);
    DeleteNode(*Project, Manual, Script.Dialogs());
    Layout().EndEdit();
    EXPECT_EQ(Layout().InputNode()->GetChildByName(QStringLiteral("own")), nullptr);
    EXPECT_TRUE(Project->CopiedNodes().isEmpty());  // nothing pastes a node out of the tree
    // The file was reported through its model: deleting the parent reports the nodes below it too.
    EXPECT_TRUE(Gone.contains(File));
    EXPECT_EQ(File->Parent(), Manual);  // alive, with its model
    // Cleared after the deletion, so the check at the end covers all that follows: neither undo,
    // redo nor the freeing of the nodes may mark the project.
    Project->SetShouldSaveFile(false);
    Edit.Undo();
    // Compares pointers, not names: undo puts back the very same node, so pointers held elsewhere
    // stay good.
    EXPECT_EQ(Layout().InputNode()->GetChildByName(QStringLiteral("own")), Manual);
    EXPECT_EQ(Manual->Child(0), File);
    // Takes the model out again before the edit ends. After an undo it would be back in the tree,
    // and the edit would have nothing to free.
    Edit.Redo();
    // Counted after the redo, which reports the nodes as they leave once more. What is added later
    // comes from the edit's end alone: three nodes, the model and its two files.
    Freed = static_cast<int>(Gone.size());
  }
  // The edit is gone (the model was out of the tree then): the model and its files are freed,
  // without marking the project changed.
  EXPECT_EQ(Gone.size(), Freed + 3);
  EXPECT_FALSE(Project->ShouldSaveFile());
}

// Nodes moved one at a time, each from the same place of one parent to the row after the one
// moved before it in another, are undone and redone as one move the views hear of; other
// sequences stay a move each. Either way undo and redo give the rows as before and after.
TEST_F(LayoutEditTest, NodesMovedOneByOneInARowAreUndoneAsOneMove) {
  // Counts the moves announced to observers. It is attached only after recording, so it sees the
  // moves of undo and redo and not the original ones.
  struct TMoveCounter final : IArchiveLayoutObserver {
    int Moves = 0;
    void NodesAboutToBeMoved(TArchiveObject*, int, int, TArchiveObject*, int) override { ++Moves; }
  };
  struct TCase {
    const char* Name;
    // Each row is looked up in "from" as the earlier moves left it: {0, 0, 0} takes 0.dat, 1.dat
    // and 2.dat, while {0, 1} takes 0.dat and then 2.dat, which was not next to it.
    std::vector<int> Rows;  // the rows of "from" moved in turn to the end of "to" (-1: to "from"'s start)
    int Moves;              // that the undo reports
  };
  const TCase Cases[] = {
      {"three from the first row", {0, 0, 0}, 1},
      {"two from the middle, then one from elsewhere", {2, 2, 0}, 2},
      {"from rows that do not follow", {0, 1}, 2},
      {"a reorder among the siblings between", {0, -1, 0}, 3},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Made before the edit begins, so undo leaves both categories and their files in place and
    // reverses only the moves.
    TArchiveObject* From = Layout().AddNode(nullptr, QStringLiteral("from"), ntCategory, fsManual);
    TArchiveObject* To = Layout().AddNode(nullptr, QStringLiteral("to"), ntCategory, fsManual);
    for (int I = 0; I < 5; ++I) {
      Layout().AddNode(From, QStringLiteral("/f/%1.dat").arg(I), ntFile, fsManual);
    }
    // With one file already in "to", the moved ones land from row 1 on, so undo and redo have to
    // keep a target row other than 0.
    Layout().AddNode(To, QStringLiteral("/t/0.dat"), ntFile, fsManual);
    const QByteArray Before = Document();
    TLayoutEdit Edit(Layout());
    Layout().BeginEdit(&Edit);
    for (const int Row : Case.Rows) {
      if (Row < 0) {
        // In the last case this brings 4.dat to the front of "from", and the next step moves it on
        // to "to". Both moves into "to" start at row 0 and land in neighbouring rows, yet they
        // stay separate because of the reorder between them.
        Layout().MoveNode(From->Child(From->ChildCount() - 1), From, 0);
      } else {
        Layout().MoveNode(From->Child(Row), To);
      }
    }
    Layout().EndEdit();
    const QByteArray After = Document();
    TMoveCounter Counter;
    Layout().AddObserver(&Counter);
    Edit.Undo();
    EXPECT_EQ(Counter.Moves, Case.Moves);
    EXPECT_EQ(Document(), Before);
    // Reset so that the redo is counted by itself; it must announce as many moves as the undo did.
    Counter.Moves = 0;
    Edit.Redo();
    EXPECT_EQ(Counter.Moves, Case.Moves);
    EXPECT_EQ(Document(), After);
    // The counter lives only for this pass, so the layout must stop calling it before it goes.
    Layout().RemoveObserver(&Counter);
    // Recording is over, so these deletions are not part of the edit. They leave the next case a
    // layout without the two categories, to which it adds its own.
    Layout().DeleteNode(To);
    Layout().DeleteNode(From);
  }
}

}  // namespace
