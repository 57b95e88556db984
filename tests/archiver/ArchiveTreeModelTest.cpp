// The item model of the archive tree: it stays a correct QAbstractItemModel (checked by
// QAbstractItemModelTester) and equal to the layout through every kind of edit, a view on it
// keeps its expansion and selection, and the problem fills it answers are the core's, repainted
// on every row whose fills an edit changes (ancestors and siblings included).
#include "ArchiveTreeModelUnit.h"

#include "PathHelpersUnit.h"
#include "layout/LayoutEditUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "project/ArchiveListEditUnit.h"
#include "project/ArchiveTreeEditUnit.h"
#include "project/ModelOrderUnit.h"
#include "project/PathUpdateUnit.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// A Qt message handler is a plain function without captures, so the messages are gathered here at
// namespace scope. Each test clears the list before it installs the handler and reads it
// afterwards.
QStringList ModelWarnings;
void CollectWarning(QtMsgType AType, const QMessageLogContext&, const QString& AMessage) {
  // Warnings, critical and fatal messages are kept; debug and info output is dropped, so it can't
  // fail a test.
  if (AType != QtDebugMsg && AType != QtInfoMsg) {
    ModelWarnings << AMessage;
  }
}

// What differs between the model, read through its own interface only, and the layout.
void CompareWithLayout(const TArchiveTreeModel& AModel, const QModelIndex& AParent, const TArchiveObject* ANode,
                       QStringList& ADifferences) {
  // The row count is settled first, because pairing rows with children means nothing once the
  // counts differ. A model that missed an insert gives for instance "m: 2 rows, 3 children", and
  // the descent ends at that node.
  if (AModel.rowCount(AParent) != ANode->ChildCount()) {
    ADifferences << QStringLiteral("%1: %2 rows, %3 children")
                        .arg(ANode->Text())
                        .arg(AModel.rowCount(AParent))
                        .arg(ANode->ChildCount());
    return;
  }
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    // The index is built from the parent index handed down, so the walk tests index(), Node() and
    // the display text together. The layout keeps the path as it is; the model is expected to show
    // it in native form.
    const QModelIndex Index = AModel.index(I, 0, AParent);
    if (AModel.Node(Index) != ANode->Child(I) || Index.data().toString() != NativePath(ANode->Child(I)->Text())) {
      ADifferences << QStringLiteral("row %1 below %2").arg(I).arg(ANode->Text());
      // A wrong row isn't descended into, since everything below it would differ too; its siblings
      // are still compared.
      continue;
    }
    CompareWithLayout(AModel, Index, ANode->Child(I), ADifferences);
  }
}

// The fixture members depend on their order: Layout is a reference into Project and must be
// declared after it. Dir comes first, so the temporary folder is removed after the project is
// gone.
class ArchiveTreeModelTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  TScriptedDialogService Script;
  TNameDialogAnswer NameAnswer;
  TTreeDialogs TreeDialogs;

  ArchiveTreeModelTest() {
    TreeDialogs.Dialogs = &Script;
    // The answer is read when the dialog is asked for, not here, so a test sets NameAnswer just
    // before the edit that needs it. Returning true stands for a dialog closed with OK.
    TreeDialogs.AskName = [this](const TNameDialogRequest&, TNameDialogAnswer& AAnswer) {
      AAnswer = NameAnswer;
      return true;
    };
  }
  // Creates the file on disk before it answers the full path, so a node made from the result has
  // an existing file behind it.
  QString File(const QString& ARelative) {
    WriteTestFile(Dir.filePath(ARelative), "x");
    return Dir.filePath(ARelative);
  }
  // Searches the direct children of the input category by name at the moment of the call. A model
  // that was moved to another category isn't found here any more.
  TArchiveObject* Model(const char* AName) { return Layout.InputNode()->GetChildByName(QString::fromLatin1(AName)); }
};

TEST_F(ArchiveTreeModelTest, StaysACorrectModelEqualToTheLayoutThroughASequenceOfEdits) {
  for (const char* Name : {"b", "a"}) {
    TArchiveObject* M = AddModel(Project, QString::fromLatin1(Name), Dir.path(), Layout.InputNode());
    AddFilesToNode(Project, M, {File(QStringLiteral("%1/x.nam").arg(QLatin1String(Name)))}, true, TreeDialogs);
  }
  const QString ListFile = Dir.filePath(QStringLiteral("run/run.axml"));
  WriteTestFile(ListFile,
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArchiveList>\n"
                "<In FileType=\"Model input\" Model_Name=\"run\"><FileName>z.nam</FileName></In>\n"
                "<ancillary FileType=\"Ancillary\" Model_Name=\"run\"><FileName>n.txt</FileName>"
                "<FileName>m.txt</FileName></ancillary>\n</ArchiveList>\n");
  File(QStringLiteral("run/z.nam"));
  File(QStringLiteral("run/n.txt"));
  File(QStringLiteral("run/m.txt"));
  const QString Saved = Dir.filePath(QStringLiteral("saved.asxml"));

  // The model is made on a layout that already holds two models, so it has to take over existing
  // rows as well as follow later edits.
  TArchiveTreeModel TreeModel(Layout);
  // In Warning mode the tester reports a broken rule as a Qt message, which CollectWarning can
  // pick up and the loop below can assign to the edit that caused it.
  QAbstractItemModelTester Tester(&TreeModel, QAbstractItemModelTester::FailureReportingMode::Warning);
  QTreeView View;
  View.setModel(&TreeModel);
  View.setSelectionMode(QAbstractItemView::ExtendedSelection);
  View.resize(400, 600);
  View.show();
  View.expandAll();

  // Resets says whether the edit may replace the whole model. If false, the rows must follow
  // through inserts, removes and moves alone, and persistent indexes have to survive.
  struct TEdit {
    const char* Name;
    std::function<void()> Run;
    bool Resets;
  };
  // The edits form a chain and can't be reordered freely: "d" is added by the second and deleted
  // by the fourth, and "c", made by the first, is the target of the paste and a name in the sort.
  // The lambdas look their nodes up when they run, so they see the state the earlier edits left.
  const TEdit Edits[] = {
      {"add several files as a new model",
       [&] {
         // The yes agrees to put the files into a new node, and NameAnswer then supplies its name
         // and folder.
         Script.Answers = {maYes};
         NameAnswer = {QStringLiteral("c"), Dir.path()};
         AddFilesToNode(Project, Layout.OutputNode(), {File(QStringLiteral("c/p.f")), File(QStringLiteral("c/q.f"))},
                        false, TreeDialogs);
       },
       false},
      {"add a model", [&] { AddModel(Project, QStringLiteral("d"), Dir.path()); }, false},
      {"read archive lists", [&] { AddArchiveLists(Project, {ListFile}); }, false},
      {"delete a manual model",
       [&] {
         Script.Answers = {maYes};
         DeleteNode(Project, Model("d"), TreeDialogs);
       },
       false},
      {"delete an archive-list file, then undelete it",
       [&] {
         // Takes the first ancillary child that came from an archive list; the loop ends as soon
         // as Run is set. The source matters: deleting such a node marks it and keeps the object,
         // so the same pointer can be handed to UndeleteNode.
         TArchiveObject* Run = nullptr;
         for (int I = 0; I < Layout.AncillaryNode()->ChildCount() && !Run; ++I) {
           if (Layout.AncillaryNode()->Child(I)->FileSource() == fsArchiveList) {
             Run = Layout.AncillaryNode()->Child(I);
           }
         }
         // A failing ASSERT returns from this lambda alone, so the loop still puts the old message
         // handler back.
         ASSERT_NE(Run, nullptr);
         Script.Answers = {maYes};
         DeleteNode(Project, Run, TreeDialogs);
         UndeleteNode(Project, Run);
       },
       false},
      {"cut and paste two models",
       [&] {
         CutNodes(Project, Model("a"), {Model("a"), Model("b")}, TreeDialogs);
         PasteNodes(Project, Layout.OutputNode()->GetChildByName(QStringLiteral("c")), TreeDialogs);
       },
       false},
      {"reorder siblings", [&] { ReleaseMouse(Project, Layout.TopLevel(9), Layout.TopLevel(2), {}); }, false},
      {"sort the models",
       [&] { SortModels(Project, {QStringLiteral("run"), QStringLiteral("d"), QStringLiteral("c")}); }, false},
      {"read the lists again", [&] { Project.ReadArchiveLists(); }, false},
      {"update paths", [&] { UpdatePaths(Project, Dir.path(), Dir.path()); }, false},
      {"open another layout",
       [&] {
         // Opening swaps the whole content, even though the file was saved a moment before. It is
         // expected as a reset, and the indexes taken before it are not looked at afterwards.
         Project.Save(Saved);
         Project.Open(Saved);
       },
       true},
      {"clear", [&] { Layout.Clear(); }, true},
  };
  // Holds addresses of nodes that no longer exist. They serve for comparison and must not be
  // dereferenced.
  std::set<const TArchiveObject*> Destroyed;
  // The hook has room for one callback, so the wrapper passes each call on to the one it replaces.
  // It does so unchecked and relies on a callback being set already.
  const auto Previous = Layout.OnNodeDestroyed;
  Layout.OnNodeDestroyed = [&](const TArchiveObject* ANode) {
    Destroyed.insert(ANode);
    Previous(ANode);
  };
  for (const TEdit& Edit : Edits) {
    SCOPED_TRACE(Edit.Name);
    // A persistent index on every row, as a view keeps them for its expanded and selected rows.
    std::vector<std::pair<TArchiveObject*, QPersistentModelIndex>> Persistent;
    // A std::function rather than auto, because the lambda calls itself by name. It walks from the
    // root downwards and records the children, not the root, which is no row of the model.
    const std::function<void(TArchiveObject*)> Keep = [&](TArchiveObject* ANode) {
      for (int I = 0; I < ANode->ChildCount(); ++I) {
        Persistent.emplace_back(ANode->Child(I), QPersistentModelIndex(TreeModel.IndexOf(ANode->Child(I))));
        Keep(ANode->Child(I));
      }
    };
    Keep(Layout.Root());
    // Must be emptied for each edit: a new node can get the address of one destroyed earlier and
    // would then be taken for a dead one.
    Destroyed.clear();
    QSignalSpy Resets(&TreeModel, &QAbstractItemModel::modelReset);
    ModelWarnings.clear();
    // The handler is global to the process, so it is installed for the edit alone and the previous
    // one is put back at once. Messages from the comparisons below go their usual way.
    const QtMessageHandler Old = qInstallMessageHandler(CollectWarning);
    Edit.Run();
    qInstallMessageHandler(Old);
    // After a reset the recorded nodes may be gone and their indexes with them, so just the
    // comparison with the layout applies.
    if (!Edit.Resets) {
      for (const auto& [Node, Index] : Persistent) {
        // This test has to come first: a destroyed node may be compared by address, but the checks
        // below call its methods.
        if (Destroyed.count(Node)) {
          EXPECT_FALSE(Index.isValid());
          continue;
        }
        ASSERT_TRUE(Index.isValid()) << Node->Text().toStdString();
        EXPECT_EQ(TreeModel.Node(Index), Node);
        EXPECT_EQ(Index.row(), Node->Row());
        // The parent index of a top-level row is invalid, and the model answers nullptr for it,
        // while the node itself has the layout's root as its parent.
        EXPECT_EQ(TreeModel.Node(Index.parent()), Node->IsTopLevel() ? nullptr : Node->Parent());
      }
    }
    EXPECT_TRUE(ModelWarnings.isEmpty()) << ModelWarnings.join(QStringLiteral("; ")).toStdString();
    QStringList Differences;
    CompareWithLayout(TreeModel, QModelIndex(), Layout.Root(), Differences);
    EXPECT_TRUE(Differences.isEmpty()) << Differences.join(QStringLiteral("; ")).toStdString();
    // Opening has to arrive as a single reset, not as one for emptying and another for filling;
    // the other edits may not fall back on a reset at all.
    EXPECT_EQ(Resets.count(), Edit.Resets ? 1 : 0);
  }
  // The wrapper refers to locals of this test, but the layout belongs to the fixture and lives on
  // after them, so the old callback must be back before the end.
  Layout.OnNodeDestroyed = Previous;
}

// The view ties expansion and selection to persistent indexes, so they survive only if the model
// reports the right positions for what was inserted, moved and removed.
TEST_F(ArchiveTreeModelTest, AViewKeepsItsExpansionAndSelectionThroughAnAddAndADelete) {
  for (const char* Name : {"a", "b", "c"}) {
    TArchiveObject* M = AddModel(Project, QString::fromLatin1(Name), Dir.path(), Layout.InputNode());
    AddFilesToNode(Project, M, {File(QStringLiteral("%1/x.nam").arg(QLatin1String(Name)))}, true, TreeDialogs);
  }
  TArchiveTreeModel TreeModel(Layout);
  QTreeView View;
  View.setModel(&TreeModel);
  View.setSelectionMode(QAbstractItemView::ExtendedSelection);
  View.show();
  View.expand(TreeModel.IndexOf(Layout.InputNode()));
  View.expand(TreeModel.IndexOf(Model("c")));
  View.selectionModel()->select(TreeModel.IndexOf(Model("c")->Child(0)), QItemSelectionModel::Select);
  View.selectionModel()->select(TreeModel.IndexOf(Layout.BinNode()), QItemSelectionModel::Select);
  // Select adds to the selection instead of replacing it, so three rows are selected from here on:
  // the file of c, the bin category and c itself.
  View.selectionModel()->setCurrentIndex(TreeModel.IndexOf(Model("c")), QItemSelectionModel::Select);

  const auto Check = [&](const char* AWhen) {
    SCOPED_TRACE(AWhen);
    EXPECT_TRUE(View.isExpanded(TreeModel.IndexOf(Layout.InputNode())));
    EXPECT_TRUE(View.isExpanded(TreeModel.IndexOf(Model("c"))));
    EXPECT_FALSE(View.isExpanded(TreeModel.IndexOf(Model("b"))));
    std::set<const TArchiveObject*> Selected;
    for (const QModelIndex& Index : View.selectionModel()->selectedIndexes()) {
      Selected.insert(TreeModel.Node(Index));
    }
    // The nodes are looked up anew at each check. Child(0) of c must still be x.nam, so a file
    // added to c has to come after it.
    EXPECT_EQ(Selected, (std::set<const TArchiveObject*>{Model("c")->Child(0), Layout.BinNode(), Model("c")}));
    EXPECT_EQ(TreeModel.Node(View.currentIndex()), Model("c"));
  };
  Check("before");
  // Added before the expanded, selected rows: they move down and keep their state.
  TArchiveObject* Added = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("0"), Dir.path());
  // The input category now reads 0, a, b, c, so c has gone from row 2 to row 3. After the two
  // deletes below, b and c are left and c is at row 1.
  Layout.MoveNode(Added, Layout.InputNode(), 0);
  AddFilesToNode(Project, Model("c"), {File(QStringLiteral("c/a.dis"))}, true, TreeDialogs);
  Check("after the adds");
  // One yes for each of the two deletes, used up in order.
  Script.Answers = {maYes, maYes};
  DeleteNode(Project, Model("a"), TreeDialogs);
  DeleteNode(Project, Added, TreeDialogs);
  Check("after the deletes");
}

// The fills of each problem, alone and mixed, as the role answers them: a layout with a file
// for every case, the existence of files decided by name (the ones called "missing*").
TEST_F(ArchiveTreeModelTest, TheFillRoleAnswersEachProblemAndTheirMixing) {
  const QColor Gray = TArchiveTreeModel::FillColor({0xFF020202u, 0.5});
  const QColor Yellow = TArchiveTreeModel::FillColor({0xFFFFFF00u, 0.4});
  const QColor Red = TArchiveTreeModel::FillColor({0xFFFF0000u, 0.2});
  const QColor Blue = TArchiveTreeModel::FillColor({0xFF0000FFu, 0.4});
  // The opacity becomes an alpha out of 255: 0.4 gives 102, 0.2 gives 51, and 0.5 gives 127.5,
  // which is rounded up to 128.
  EXPECT_EQ(Yellow.alpha(), 102);
  EXPECT_EQ(Red.alpha(), 51);
  EXPECT_EQ(Gray.alpha(), 128);

  // Replaces the look at the disk, so nothing under /data/ has to exist. The match is
  // case-sensitive and covers the whole path.
  const auto Exists = [](const QString& AName) { return !AName.contains(QLatin1String("missing")); };
  const auto AddFile = [&](TArchiveObject* AParent, const char* AName, const char* ADescription) {
    TArchiveObject* Node = Layout.AddNode(AParent, QStringLiteral("/data/") + QLatin1String(AName), ntFile, fsManual);
    Node->SetDescription(QString::fromLatin1(ADescription));
    return Node;
  };
  const auto AddModelNode = [&](TArchiveObject* AParent, const char* AName, const char* ADescription) {
    TArchiveObject* Node = Layout.AddNode(AParent, QString::fromLatin1(AName), ntModel, fsManual);
    Node->SetDescription(QString::fromLatin1(ADescription));
    return Node;
  };
  // Everything is described and present except where a case says otherwise.
  for (TArchiveObject* Required : {Layout.BinNode(), Layout.GeoRefDirNode(), Layout.SourceNode()}) {
    // An empty required category is red by itself. These three get a described file so that their
    // fills come from the cases alone; the web release category stays empty because it is the case
    // for that rule.
    AddFile(Required, "tool.exe", "described");
  }
  AddFile(Layout.ReadMeNode(), "readme.txt", "described");
  TArchiveObject* Good = AddFile(Layout.BinNode(), "good.exe", "described");
  TArchiveObject* Undescribed = AddFile(Layout.BinNode(), "plain.exe", "");
  TArchiveObject* Missing = AddFile(Layout.SourceNode(), "missing.f", "described");
  TArchiveObject* MissingUndescribed = AddFile(Layout.SourceNode(), "missing2.f", "");
  // Collects three problems in one model: no description of its own, a missing file, and two names
  // that differ just by ".archive".
  TArchiveObject* Mixed = AddModelNode(Layout.InputNode(), "mixed", "");
  TArchiveObject* Twin = AddFile(Mixed, "x.dat", "described");
  TArchiveObject* TwinArchive = AddFile(Mixed, "x.dat.archive", "described");
  AddFile(Mixed, "missing.nam", "described");
  TArchiveObject* DeletedModel = AddModelNode(Layout.OutputNode(), "gone", "");
  AddFile(DeletedModel, "gone.hds", "described");
  // Undescribed, the model would be yellow and colour the output category too. Marked as deleted
  // it shows gray alone and adds nothing above, which leaves the category with the blue of "dups".
  DeletedModel->SetFileSource(fsArchiveListDeleted);
  TArchiveObject* OnlyDuplicates = AddModelNode(Layout.OutputNode(), "dups", "described");
  AddFile(OnlyDuplicates, "y.dat", "described");
  AddFile(OnlyDuplicates, "Y.DAT", "described");

  TArchiveTreeModel TreeModel(Layout, nullptr, Exists);
  struct TCase {
    const char* Name;
    const TArchiveObject* Node;
    QList<QColor> Fills;
  };
  const TCase Cases[] = {
      {"present and described", Good, {}},
      {"no description", Undescribed, {Yellow}},
      {"a file below without a description", Layout.BinNode(), {Yellow}},
      {"missing file", Missing, {Red}},
      {"missing and undescribed", MissingUndescribed, {Yellow, Red}},
      {"a category holding missing files", Layout.SourceNode(), {Yellow, Red}},
      {"root slot with its one file", Layout.ReadMeNode(), {}},
      {"root slot without a file", Layout.GeoRefNode(), {Red}},
      {"empty required category", Layout.WebReleaseNode(), {Red}},
      {"a duplicate and its .archive twin", Twin, {Blue}},
      {"the twin", TwinArchive, {Blue}},
      {"a model without description, a missing file and duplicates", Mixed, {Yellow, Red, Blue}},
      {"the category above it", Layout.InputNode(), {Yellow, Red, Blue}},
      {"deleted: gray only", DeletedModel, {Gray}},
      {"a deleted model's missing description does not count above", Layout.OutputNode(), {Blue}},
      {"names equal but for case", OnlyDuplicates->Child(1), {Blue}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QList<QColor> Fills;
    for (const QVariant& Fill : TreeModel.IndexOf(Case.Node).data(TArchiveTreeModel::ProblemFillsRole).toList()) {
      Fills.append(Fill.value<QColor>());
    }
    // The order counts as well: yellow, then red, then blue. The fills are painted over one
    // another, so another order would give another colour.
    EXPECT_EQ(Fills, Case.Fills);
  }
}

// A change far down shows on every ancestor and on the siblings it makes duplicates: the
// model reports those rows changed, and their fills are the new ones.
TEST_F(ArchiveTreeModelTest, AnEditRepaintsTheAncestorsAndSiblingsWhoseFillsChange) {
  // The one problem in this layout is the missing description of a: m and b are described, and the
  // existence test below answers true for any file. So each fill counted can be traced to a single
  // edit.
  TArchiveObject* M = Layout.AddNode(Layout.InputNode(), QStringLiteral("m"), ntModel, fsManual);
  M->SetDescription(QStringLiteral("described"));
  TArchiveObject* A = Layout.AddNode(M, QStringLiteral("/d/a.dat"), ntFile, fsManual);
  TArchiveObject* B = Layout.AddNode(M, QStringLiteral("/d/b.dat"), ntFile, fsManual);
  B->SetDescription(QStringLiteral("described"));
  TArchiveTreeModel TreeModel(Layout, nullptr, [](const QString&) { return true; });
  const auto Fills = [&](const TArchiveObject* ANode) {
    return TreeModel.IndexOf(ANode).data(TArchiveTreeModel::ProblemFillsRole).toList().size();
  };
  QList<const TArchiveObject*> Reported;
  QObject::connect(&TreeModel, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& ATop, const QModelIndex& ABottom) {
                     // The signal names a range of rows under one parent. It is unfolded into
                     // nodes, so a test can ask for a node however the model grouped the rows.
                     for (int Row = ATop.row(); Row <= ABottom.row(); ++Row) {
                       Reported.append(TreeModel.Node(TreeModel.index(Row, 0, ATop.parent())));
                     }
                   });
  ASSERT_EQ(Fills(M), 1);  // yellow: a has no description
  ASSERT_EQ(Fills(Layout.InputNode()), 1);

  A->SetDescription(QStringLiteral("now described"));
  EXPECT_EQ(Fills(M), 0);
  EXPECT_EQ(Fills(Layout.InputNode()), 0);
  // Right fills are not enough: a view repaints a row when dataChanged names it, so the signal is
  // checked for the node and for both ancestors.
  EXPECT_TRUE(Reported.contains(A));
  EXPECT_TRUE(Reported.contains(M));
  EXPECT_TRUE(Reported.contains(Layout.InputNode()));

  Reported.clear();
  A->SetText(QStringLiteral("/d/b.dat.archive"));  // now b's twin: both blue
  // b itself wasn't touched. It turns blue because a's new name without ".archive" equals its own,
  // so the model has to report siblings of the edited row too.
  EXPECT_EQ(Fills(B), 1);
  EXPECT_TRUE(Reported.contains(B));
  EXPECT_TRUE(Reported.contains(Layout.InputNode()));

  // Inside a batch the rows are reported once, at its end.
  Reported.clear();
  {
    // The batch lasts as long as this object. Its destructor at the closing brace sends the
    // reports, so the check for silence has to stand inside the block.
    TLayoutUpdate Update(Layout);
    for (int I = 0; I < 50; ++I) {
      Layout.AddNode(M, QStringLiteral("/d/n%1.dat").arg(I), ntFile, fsManual);
    }
    EXPECT_TRUE(Reported.isEmpty());
  }
  // Fifty files were added below, yet the category is reported a single time.
  EXPECT_EQ(Reported.count(Layout.InputNode()), 1);
  EXPECT_EQ(Reported.count(B), 1);
  EXPECT_EQ(Fills(Layout.InputNode()), 2);  // yellow (the new files) and blue
}

// Nodes built apart from the layout and then put in, or taken out and kept, are no rows of
// the model while they are outside.
TEST_F(ArchiveTreeModelTest, ASubtreeOutsideTheLayoutIsNoPartOfTheModel) {
  TArchiveTreeModel TreeModel(Layout);
  QAbstractItemModelTester Tester(&TreeModel, QAbstractItemModelTester::FailureReportingMode::Warning);
  ModelWarnings.clear();
  const QtMessageHandler Old = qInstallMessageHandler(CollectWarning);
  // Ownership passes to Taken, and with it the whole subtree leaves the model.
  std::unique_ptr<TArchiveObject> Taken = Layout.TakeNode(Layout.NonPublicNode());
  // The parent has no index at this point. If the model announced this row, the tester would
  // object or the row would turn up in the wrong place.
  Layout.AddNode(Taken.get(), QStringLiteral("/x/a.txt"), ntFile, fsManual)->SetDescription(QStringLiteral("d"));
  // The node comes back under another parent with a child already in it, so one insert has to
  // bring in both levels. The comparison below descends into them.
  Layout.InsertNode(Layout.AncillaryNode(), std::move(Taken));
  qInstallMessageHandler(Old);
  EXPECT_TRUE(ModelWarnings.isEmpty()) << ModelWarnings.join(QStringLiteral("; ")).toStdString();
  QStringList Differences;
  CompareWithLayout(TreeModel, QModelIndex(), Layout.Root(), Differences);
  EXPECT_TRUE(Differences.isEmpty()) << Differences.join(QStringLiteral("; ")).toStdString();
}

// Counts the moves the layout reports (and any insert or remove).
class TMoveCounter final : public IArchiveLayoutObserver {
 public:
  int AboutToMove = 0;
  int Moved = 0;
  // Stays at zero as long as a move is reported as a move. A remove followed by an insert would
  // leave the same tree but cost the view its selection and expansion.
  int Structural = 0;
  void NodesAboutToBeMoved(TArchiveObject*, int, int, TArchiveObject*, int) override { ++AboutToMove; }
  void NodesMoved(TArchiveObject*, int, int, TArchiveObject*, int) override { ++Moved; }
  void NodesAboutToBeInserted(TArchiveObject*, int, int) override { ++Structural; }
  void NodesAboutToBeRemoved(TArchiveObject*, int, int) override { ++Structural; }
};

// A cut and paste of many files is reported as one move per run of siblings in a row, in the
// paste as in its undo and redo (a move per file made an expanded tree of 100 000 rows freeze
// for minutes), and the view's selection and expansion and every row follow.
TEST_F(ArchiveTreeModelTest, APasteOfSiblingsInARowIsOneMoveThroughUndoAndRedo) {
  // Answers a copy of the child list, so an order taken before the paste can be compared after it.
  const auto Children = [](const TArchiveObject* AParent) {
    std::vector<TArchiveObject*> Result;
    for (int I = 0; I < AParent->ChildCount(); ++I) {
      Result.push_back(AParent->Child(I));
    }
    return Result;
  };
  TArchiveObject* A = AddModel(Project, QStringLiteral("a"), Dir.path(), Layout.InputNode());
  TArchiveObject* B = AddModel(Project, QStringLiteral("b"), Dir.path(), Layout.InputNode());
  TArchiveObject* C = AddModel(Project, QStringLiteral("c"), Dir.path(), Layout.InputNode());
  for (int I = 0; I < 6; ++I) {
    Layout.AddNode(A, QStringLiteral("/m/a/f%1.dat").arg(I), ntFile, fsManual);
  }
  for (int I = 0; I < 3; ++I) {
    Layout.AddNode(B, QStringLiteral("/m/b/g%1.dat").arg(I), ntFile, fsManual);
  }
  Layout.AddNode(C, QStringLiteral("/m/c/h.dat"), ntFile, fsManual);

  // The selection is given as parent and row, resolved at the start of each case. That works
  // because each case ends with an undo that puts the files back in their rows.
  struct TCase {
    const char* Name;
    std::vector<std::pair<TArchiveObject*, int>> Selected;  // parent and row
    int Moves;
  };
  // Moves counts the runs of adjacent siblings. In the third case rows 0 and 1 of a are one run,
  // row 3 is a second because row 2 stays behind, and rows 1 and 2 of b are the third.
  const TCase Cases[] = {
      {"four files in a row", {{A, 1}, {A, 2}, {A, 3}, {A, 4}}, 1},
      {"all the files of a model", {{B, 0}, {B, 1}, {B, 2}}, 1},
      {"two runs of one model and a run of another", {{A, 0}, {A, 1}, {A, 3}, {B, 1}, {B, 2}}, 3},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TArchiveTreeModel TreeModel(Layout);
    QAbstractItemModelTester Tester(&TreeModel, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTreeView View;
    View.setModel(&TreeModel);
    View.setSelectionMode(QAbstractItemView::ExtendedSelection);
    View.show();
    View.expandAll();
    // The same nodes twice: the QSet is what CutNodes takes, the std::set is compared with what
    // the view has selected.
    QSet<const TArchiveObject*> Selected;
    std::set<const TArchiveObject*> SelectedSet;
    for (const auto& [Parent, Row] : Case.Selected) {
      Selected.insert(Parent->Child(Row));
      SelectedSet.insert(Parent->Child(Row));
      View.selectionModel()->select(TreeModel.IndexOf(Parent->Child(Row)), QItemSelectionModel::Select);
    }
    const std::vector<TArchiveObject*> OrderA = Children(A);
    const std::vector<TArchiveObject*> OrderB = Children(B);
    const std::vector<TArchiveObject*> OrderC = Children(C);
    std::vector<std::pair<TArchiveObject*, QPersistentModelIndex>> Persistent;
    for (TArchiveObject* Parent : {A, B, C}) {
      for (int I = 0; I < Parent->ChildCount(); ++I) {
        Persistent.emplace_back(Parent->Child(I), QPersistentModelIndex(TreeModel.IndexOf(Parent->Child(I))));
      }
    }
    TMoveCounter Counter;
    Layout.AddObserver(&Counter);
    const auto Check = [&](const char* AWhen, int AMoves) {
      SCOPED_TRACE(AWhen);
      EXPECT_EQ(Counter.AboutToMove, AMoves);
      EXPECT_EQ(Counter.Moved, AMoves);
      EXPECT_EQ(Counter.Structural, 0);
      // Assigning a fresh counter sets the numbers to zero while the object stays where it is, so
      // the layout's pointer to it remains good and the next step is counted alone.
      Counter = TMoveCounter();
      EXPECT_TRUE(ModelWarnings.isEmpty()) << ModelWarnings.join(QStringLiteral("; ")).toStdString();
      ModelWarnings.clear();
      QStringList Differences;
      CompareWithLayout(TreeModel, QModelIndex(), Layout.Root(), Differences);
      EXPECT_TRUE(Differences.isEmpty()) << Differences.join(QStringLiteral("; ")).toStdString();
      std::set<const TArchiveObject*> Now;
      for (const QModelIndex& Index : View.selectionModel()->selectedIndexes()) {
        Now.insert(TreeModel.Node(Index));
      }
      EXPECT_EQ(Now, SelectedSet);
      for (const auto& [Node, Index] : Persistent) {
        ASSERT_TRUE(Index.isValid());
        EXPECT_EQ(TreeModel.Node(Index), Node);
        EXPECT_EQ(Index.row(), Node->Row());
        // The files lie under a, b or c and never at top level, so the parent can be compared
        // directly, without the root case of the first test.
        EXPECT_EQ(TreeModel.Node(Index.parent()), Node->Parent());
      }
      for (TArchiveObject* Parent : {A, B, C}) {
        // This holds for b too while the second case has taken all its files away.
        EXPECT_TRUE(View.isExpanded(TreeModel.IndexOf(Parent)));
      }
    };
    ModelWarnings.clear();
    const QtMessageHandler Old = qInstallMessageHandler(CollectWarning);
    // Cut and paste run between BeginEdit and EndEdit and are recorded as one edit, so a single
    // Undo takes back both. The layout is given a pointer to it, and Undo and Redo are called
    // after the recording has ended.
    TLayoutEdit Edit(Layout);
    Layout.BeginEdit(&Edit);
    ASSERT_TRUE(CutNodes(Project, Case.Selected.front().first->Child(Case.Selected.front().second), Selected,
                         TreeDialogs));
    ASSERT_TRUE(PasteNodes(Project, C, TreeDialogs));
    Layout.EndEdit();
    // The expected order is c's own file, then the chosen files of a, then those of b, each in
    // their old order. The selection is an unordered set and can't supply this. The third case
    // gives h, f0, f1, f3, g1, g2.
    std::vector<TArchiveObject*> Pasted = OrderC;
    for (TArchiveObject* Parent : {A, B}) {
      for (TArchiveObject* Node : Parent == A ? OrderA : OrderB) {
        if (Selected.contains(Node)) {
          Pasted.push_back(Node);
        }
      }
    }
    EXPECT_EQ(Children(C), Pasted);
    Check("paste", Case.Moves);
    Edit.Undo();
    EXPECT_EQ(Children(A), OrderA);
    EXPECT_EQ(Children(B), OrderB);
    EXPECT_EQ(Children(C), OrderC);
    Check("undo", Case.Moves);
    Edit.Redo();
    EXPECT_EQ(Children(C), Pasted);
    Check("redo", Case.Moves);
    // Shows that the edit can still be undone after a redo, and gives the next case the layout it
    // counts on: six files in a, three in b, one in c.
    Edit.Undo();
    Check("undo again", Case.Moves);
    qInstallMessageHandler(Old);
    // The layout holds a plain pointer to the counter, which goes out of scope at the end of this
    // pass.
    Layout.RemoveObserver(&Counter);
  }
}

}  // namespace
