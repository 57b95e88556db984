// What the layout tells its observers: every batched edit is reported as the rows it inserts,
// removes, moves or reorders, so that a view following the notifications alone stays equal to
// the layout and keeps the rows of the nodes that survive (their expansion and selection).
// Only opening and clearing reset the views. The states a window shows report their changes.
#include "builder/ArchiveChecksUnit.h"
#include "project/PathUpdateUnit.h"
#include "project/ModelOrderUnit.h"
#include "io/ArchiveListUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "io/ArchiveStructureFileUnit.h"
#include "project/ArchiveTreeEditUnit.h"
#include "LayoutTestHelpers.h"
#include "TestHelpers.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// A view's picture of the tree, kept only from the notifications, as a QAbstractItemModel
// keeps its persistent indexes: rows are fetched from the layout only when they are new.
class TShadowObserver final : public IArchiveLayoutObserver {
 public:
  // The picture is read from the whole tree once, here. After that it changes through the
  // callbacks alone, so Difference() can show a notification that was left out or wrong.
  explicit TShadowObserver(TArchiveLayout& ALayout) : FLayout(ALayout) {
    Fetch(FLayout.Root());
    FLayout.AddObserver(this);
  }
  // The destructor calls the layout, so the layout must outlive its observer.
  ~TShadowObserver() { FLayout.RemoveObserver(this); }
  TShadowObserver(const TShadowObserver&) = delete;
  TShadowObserver& operator=(const TShadowObserver&) = delete;

  // Breaches of the notification protocol are gathered instead of asserted on the spot, so a test
  // can print them all after an edit.
  QStringList Errors;
  int Resets = 0, Inserts = 0, Removes = 0, Moves = 0, Reorders = 0, Changes = 0, States = 0;
  std::set<const TArchiveObject*> Dropped;  // nodes a view had to forget

  // The first difference between the picture and the layout; empty when they agree.
  QString Difference() const { return Compare(FLayout.Root(), QStringLiteral("root")); }

  // The range is checked against the picture, which still has the old rows. With 3 rows shown,
  // 3..4 is a valid append, while 4..4 would leave a gap and is an error.
  void NodesAboutToBeInserted(TArchiveObject* AParent, int AFirst, int ALast) override {
    Begin(QStringLiteral("insert"), AParent, AFirst, ALast);
    if (AFirst < 0 || AFirst > Count(AParent) || ALast < AFirst) {
      Errors << QStringLiteral("insert at %1..%2 of %3 rows").arg(AFirst).arg(ALast).arg(Count(AParent));
    }
  }
  void NodesInserted(TArchiveObject* AParent, int AFirst, int ALast) override {
    End(QStringLiteral("insert"), AParent, AFirst, ALast);
    ++Inserts;
    // The reference stays good while Fetch adds entries for the new nodes, because std::map does
    // not move its elements.
    std::vector<TArchiveObject*>& Rows = FRows[AParent];
    for (int I = AFirst; I <= ALast; ++I) {
      TArchiveObject* Node = AParent->Child(I);
      // Going upwards, each node lands at its final row: for [p, q] and an insert of x, y at 1..2
      // the rows become [p, x, q] and then [p, x, y, q].
      Rows.insert(Rows.begin() + I, Node);
      // One notification covers the whole subtree of an inserted node, so its descendants are read
      // here as well.
      Fetch(Node);
    }
  }
  // At this moment the layout must still hold the rows, since a view may look at them one last
  // time.
  void NodesAboutToBeRemoved(TArchiveObject* AParent, int AFirst, int ALast) override {
    Begin(QStringLiteral("remove"), AParent, AFirst, ALast);
    CheckRowsStillThere(AParent, AFirst, ALast);
  }
  void NodesRemoved(TArchiveObject* AParent, int AFirst, int ALast) override {
    End(QStringLiteral("remove"), AParent, AFirst, ALast);
    ++Removes;
    std::vector<TArchiveObject*>& Rows = FRows[AParent];
    for (int I = AFirst; I <= ALast; ++I) {
      // Forgetting comes before the erase, because the picture is the one place that still tells
      // which nodes stood in these rows.
      Forget(Rows[static_cast<size_t>(I)]);
    }
    // ALast is inclusive and erase takes a half-open range, hence the + 1.
    Rows.erase(Rows.begin() + AFirst, Rows.begin() + ALast + 1);
  }
  // ADestinationRow is counted as the rows stand before the move. Within one parent of 4 rows,
  // rows 1..2 may go to 0 or 4, while 1, 2 and 3 would leave them where they are and are refused.
  void NodesAboutToBeMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject* ADestination,
                           int ADestinationRow) override {
    Begin(QStringLiteral("move"), ASource, AFirst, ALast, ADestination, ADestinationRow);
    CheckRowsStillThere(ASource, AFirst, ALast);
    // The rules of QAbstractItemModel::beginMoveRows.
    if (ADestinationRow < 0 || ADestinationRow > Count(ADestination) ||
        (ASource == ADestination && ADestinationRow >= AFirst && ADestinationRow <= ALast + 1)) {
      Errors << QStringLiteral("a move that a model refuses");
    }
  }
  void NodesMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject* ADestination,
                  int ADestinationRow) override {
    End(QStringLiteral("move"), ASource, AFirst, ALast, ADestination, ADestinationRow);
    ++Moves;
    std::vector<TArchiveObject*>& From = FRows[ASource];
    // The moving rows are copied out first, as the erase below destroys them in the source list.
    const std::vector<TArchiveObject*> Moving(From.begin() + AFirst, From.begin() + ALast + 1);
    From.erase(From.begin() + AFirst, From.begin() + ALast + 1);
    int Row = ADestinationRow;
    // Taking out rows above the destination shifts it up. For [a, b, c, d] with 0..1 moved to 4,
    // [c, d] remains, Row becomes 4 - 2 = 2, and the result is [c, d, a, b].
    if (ASource == ADestination && Row > ALast) {
      Row -= ALast - AFirst + 1;
    }
    // This may be the same vector as From, so it is filled only after the erase. The entries of
    // the moved nodes' own children are keyed by node and need no change.
    std::vector<TArchiveObject*>& To = FRows[ADestination];
    To.insert(To.begin() + Row, Moving.begin(), Moving.end());
  }
  void LayoutAboutToBeReordered(TArchiveObject* AParent) override {
    // A reorder has no row range; the zeros are placeholders that End must be given too, so in
    // effect the parent is what gets matched.
    Begin(QStringLiteral("reorder"), AParent, 0, 0);
  }
  void LayoutReordered(TArchiveObject* AParent) override {
    End(QStringLiteral("reorder"), AParent, 0, 0);
    ++Reorders;
    // The persistent rows find their new places; none may come or go.
    std::vector<TArchiveObject*>& Rows = FRows[AParent];
    std::vector<TArchiveObject*> Now;
    for (int I = 0; I < AParent->ChildCount(); ++I) {
      Now.push_back(AParent->Child(I));
    }
    // Multisets ignore the order but count duplicates, so [a, b, c] against [c, a, b] passes and a
    // lost, added or doubled node does not.
    if (std::multiset<TArchiveObject*>(Rows.begin(), Rows.end()) != std::multiset<TArchiveObject*>(Now.begin(), Now.end())) {
      Errors << QStringLiteral("a reorder of %1 that adds or removes rows").arg(AParent->Text());
    }
    Rows = Now;
  }
  // A change touches no rows, so it must come outside any begin/end pair and name a node the view
  // has. Leaves have an entry in FRows too, which makes the lookup valid for them.
  void NodeChanged(TArchiveObject* ANode) override {
    ++Changes;
    if (!FPending.isEmpty()) {
      Errors << QStringLiteral("a change of %1 inside a %2").arg(ANode->Text(), FPending);
    }
    if (!FRows.count(ANode)) {
      Errors << QStringLiteral("a change of %1, which the view does not show").arg(ANode->Text());
    }
  }
  void LayoutAboutToBeReset() override { Begin(QStringLiteral("reset"), nullptr, 0, 0); }
  void LayoutReset() override {
    End(QStringLiteral("reset"), nullptr, 0, 0);
    ++Resets;
    // A reset makes a view forget everything, so all the nodes shown count as dropped, even those
    // that live on.
    for (const auto& Entry : FRows) {
      Dropped.insert(Entry.first);
    }
    FRows.clear();
    Fetch(FLayout.Root());
  }
  void LayoutStateChanged(TLayoutState) override { ++States; }

 private:
  // Counts the rows in the picture, not in the layout. An unknown parent is recorded as an error
  // and counts as 0 rows; find is used because operator[] would quietly add it.
  int Count(TArchiveObject* AParent) {
    const auto Found = FRows.find(AParent);
    if (Found == FRows.end()) {
      Errors << QStringLiteral("rows of %1, which the view does not show").arg(AParent->Text());
      return 0;
    }
    return static_cast<int>(Found->second.size());
  }
  // Reads the subtree below ANode recursively. Each node visited gets an entry, leaves an empty
  // one, so having a key in FRows means being shown. Rows stays valid through the recursion
  // because std::map keeps references to its elements.
  void Fetch(TArchiveObject* ANode) {
    std::vector<TArchiveObject*>& Rows = FRows[ANode];
    Rows.clear();
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Rows.push_back(ANode->Child(I));
      Fetch(ANode->Child(I));
    }
  }
  // Takes the node and its whole pictured subtree out of FRows. The pointers serve purely as keys
  // and are not followed, so this works for nodes that no longer exist.
  void Forget(TArchiveObject* ANode) {
    Dropped.insert(ANode);
    const auto Found = FRows.find(ANode);
    if (Found == FRows.end()) {
      return;
    }
    // This has to be a copy, since erasing the entry destroys the vector it holds.
    const std::vector<TArchiveObject*> Rows = Found->second;
    FRows.erase(Found);
    for (TArchiveObject* Child : Rows) {
      Forget(Child);
    }
  }
  void CheckRowsStillThere(TArchiveObject* AParent, int AFirst, int ALast) {
    if (AFirst < 0 || ALast >= Count(AParent) || ALast < AFirst) {
      Errors << QStringLiteral("rows %1..%2 of %3 rows").arg(AFirst).arg(ALast).arg(Count(AParent));
      // Leaving here keeps the loop below from reading outside the rows.
      return;
    }
    for (int I = AFirst; I <= ALast; ++I) {
      if (FRows[AParent][static_cast<size_t>(I)] != AParent->Child(I)) {
        Errors << QStringLiteral("row %1 of %2 is not what the view shows").arg(I).arg(AParent->Text());
      }
    }
  }
  // Opens a notification pair. Pairs may not nest, so one still pending is an error; the new one
  // then replaces it, and the next End is judged against the new one.
  void Begin(const QString& AWhat, TArchiveObject* AParent, int AFirst, int ALast,
             TArchiveObject* ADestination = nullptr, int ARow = 0) {
    if (!FPending.isEmpty()) {
      Errors << QStringLiteral("a %1 inside a %2").arg(AWhat, FPending);
    }
    FPending = AWhat;
    FPendingArguments = {AParent, AFirst, ALast, ADestination, ARow};
  }
  // Closes the pair and requires the same kind and the same arguments as its Begin.
  void End(const QString& AWhat, TArchiveObject* AParent, int AFirst, int ALast,
           TArchiveObject* ADestination = nullptr, int ARow = 0) {
    const TArguments Arguments{AParent, AFirst, ALast, ADestination, ARow};
    if (FPending != AWhat || !(FPendingArguments == Arguments)) {
      Errors << QStringLiteral("a %1 ends that did not begin so (pending: %2)").arg(AWhat, FPending);
    }
    // Cleared even after a mismatch, so one bad pair does not make the following ones look nested.
    FPending.clear();
  }
  // Walks the layout depth first and stops at the first difference, naming it by the texts on the
  // way down, such as "root/x/y: 2 rows shown, 3 in the layout". An empty string means the whole
  // subtree agrees.
  QString Compare(TArchiveObject* ANode, const QString& APath) const {
    const auto Found = FRows.find(ANode);
    if (Found == FRows.end()) {
      return APath + QStringLiteral(": not shown");
    }
    const std::vector<TArchiveObject*>& Rows = Found->second;
    if (static_cast<int>(Rows.size()) != ANode->ChildCount()) {
      return APath + QStringLiteral(": %1 rows shown, %2 in the layout").arg(Rows.size()).arg(ANode->ChildCount());
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      if (Rows[static_cast<size_t>(I)] != ANode->Child(I)) {
        return APath + QStringLiteral(": row %1 shows another node than %2").arg(I).arg(ANode->Child(I)->Text());
      }
      // The nodes' own answers must match their positions as well, because TLayoutModel builds its
      // indexes from Row().
      if (ANode->Child(I)->Row() != I || ANode->IndexOfChild(ANode->Child(I)) != I) {
        return APath + QStringLiteral(": %1 answers row %2 at row %3").arg(ANode->Child(I)->Text()).arg(ANode->Child(I)->Row()).arg(I);
      }
      const QString Below = Compare(ANode->Child(I), APath + QLatin1Char('/') + ANode->Child(I)->Text());
      if (!Below.isEmpty()) {
        return Below;
      }
    }
    return QString();
  }

  struct TArguments {
    TArchiveObject* Parent;
    int First;
    int Last;
    TArchiveObject* Destination;
    int Row;
    // The defaulted comparison covers all the members; nodes are compared by address.
    bool operator==(const TArguments&) const = default;
  };
  TArchiveLayout& FLayout;
  // The rows shown below each node, with the root among the keys.
  std::map<const TArchiveObject*, std::vector<TArchiveObject*>> FRows;
  // The kind of the pair that is open, empty between pairs.
  QString FPending;
  TArguments FPendingArguments{};
};

// The adapter a window puts over the layout: each notification becomes the matching
// begin/end call of QAbstractItemModel; the invisible root is the invalid index.
class TLayoutModel final : public QAbstractItemModel, public IArchiveLayoutObserver {
 public:
  explicit TLayoutModel(TArchiveLayout& ALayout) : FLayout(ALayout) { FLayout.AddObserver(this); }
  ~TLayoutModel() override { FLayout.RemoveObserver(this); }

  // Moves that beginMoveRows turned down; the test expects none.
  QStringList Refusals;

  // Together with IndexOf this translates between nodes and indexes. The node pointer travels in
  // the index, so an index still leads to its node after the row number has gone stale.
  TArchiveObject* Node(const QModelIndex& AIndex) const {
    return AIndex.isValid() ? static_cast<TArchiveObject*>(AIndex.internalPointer()) : FLayout.Root();
  }
  // Asks the node for its present row, so the result depends on whether it is called before or
  // after the layout has changed.
  QModelIndex IndexOf(TArchiveObject* ANode) const {
    return ANode->IsRoot() ? QModelIndex() : createIndex(ANode->Row(), 0, ANode);
  }

  QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent) const override {
    TArchiveObject* Parent = Node(AParent);
    if (AColumn != 0 || ARow < 0 || ARow >= Parent->ChildCount()) {
      return QModelIndex();
    }
    return createIndex(ARow, 0, Parent->Child(ARow));
  }
  QModelIndex parent(const QModelIndex& AChild) const override {
    // A top-level node has the root as its parent, and IndexOf turns that into the invalid index
    // Qt expects.
    return AChild.isValid() ? IndexOf(Node(AChild)->Parent()) : QModelIndex();
  }
  int rowCount(const QModelIndex& AParent) const override {
    // By Qt's convention children hang below column 0 alone.
    return AParent.column() > 0 ? 0 : Node(AParent)->ChildCount();
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    return AIndex.isValid() && ARole == Qt::DisplayRole ? QVariant(Node(AIndex)->Text()) : QVariant();
  }

  // The begin calls must run while the layout still has its old rows: Qt works out from them how
  // to shift its persistent indexes, and applies that in the matching end call.
  void NodesAboutToBeInserted(TArchiveObject* AParent, int AFirst, int ALast) override {
    beginInsertRows(IndexOf(AParent), AFirst, ALast);
  }
  void NodesInserted(TArchiveObject*, int, int) override { endInsertRows(); }
  void NodesAboutToBeRemoved(TArchiveObject* AParent, int AFirst, int ALast) override {
    beginRemoveRows(IndexOf(AParent), AFirst, ALast);
  }
  void NodesRemoved(TArchiveObject*, int, int) override { endRemoveRows(); }
  void NodesAboutToBeMoved(TArchiveObject* ASource, int AFirst, int ALast, TArchiveObject* ADestination,
                           int ADestinationRow) override {
    if (!beginMoveRows(IndexOf(ASource), AFirst, ALast, IndexOf(ADestination), ADestinationRow)) {
      Refusals << QStringLiteral("move refused");
    }
  }
  void NodesMoved(TArchiveObject*, int, int, TArchiveObject*, int) override { endMoveRows(); }
  void LayoutAboutToBeReordered(TArchiveObject* AParent) override {
    emit layoutAboutToBeChanged({QPersistentModelIndex(IndexOf(AParent))}, QAbstractItemModel::VerticalSortHint);
    // The list is taken after the signal, because views may create persistent indexes in answer to
    // it and those have to be carried over too.
    FBefore = persistentIndexList();
  }
  void LayoutReordered(TArchiveObject* AParent) override {
    QModelIndexList After;
    for (const QModelIndex& Index : FBefore) {
      // The stored pointer still finds the node, and IndexOf gives its new row: a node sorted from
      // row 0 to row 2 has its index (0, node) replaced by (2, node). Nodes under other parents
      // map to the index they had.
      After << IndexOf(Node(Index));
    }
    changePersistentIndexList(FBefore, After);
    FBefore.clear();
    emit layoutChanged({QPersistentModelIndex(IndexOf(AParent))}, QAbstractItemModel::VerticalSortHint);
  }
  void NodeChanged(TArchiveObject* ANode) override {
    const QModelIndex Index = IndexOf(ANode);
    emit dataChanged(Index, Index);
  }
  void LayoutAboutToBeReset() override { beginResetModel(); }
  void LayoutReset() override { endResetModel(); }

 private:
  TArchiveLayout& FLayout;
  QModelIndexList FBefore;
};

// What QAbstractItemModelTester finds wrong in the adapter's calls.
QStringList ModelWarnings;
// Qt takes a plain function as message handler, which cannot carry state, so the messages go to a
// variable at namespace scope.
void CollectWarning(QtMsgType AType, const QMessageLogContext&, const QString& AMessage) {
  if (AType != QtDebugMsg && AType != QtInfoMsg) {
    ModelWarnings << AMessage;
  }
}

class ArchiveLayoutObserverTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  TArchiveProject Project;
  // Bound to the layout inside Project, so Project has to be declared before it.
  TArchiveLayout& Layout = Project.Layout();
  TScriptedDialogs Script;

  // Creates the file on disk and returns its full path, so that edits are given files that exist.
  QString File(const QString& ARelative) {
    WriteTestFile(Dir.filePath(ARelative), "x");
    return Dir.filePath(ARelative);
  }
  // Wraps the groups in a complete list document; calling it again with the same name replaces the
  // earlier content.
  QString List(const QString& ARelative, const QByteArray& AGroups) {
    WriteTestFile(Dir.filePath(ARelative), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArchiveList>\n" + AGroups +
                                               "</ArchiveList>\n");
    return Dir.filePath(ARelative);
  }
  // A layout with models, folders and files under several categories.
  void Fill() {
    // Three models under one node give the rows 0 to 2 that the reorder case picks from.
    for (const char* Name : {"b", "c", "a"}) {
      TArchiveObject* Model = AddModel(Project, QString::fromLatin1(Name), Dir.path(), Layout.InputNode());
      for (const char* FileName : {"x.nam", "x.dis"}) {
        AddFilesToNode(Project, Model,
                       {File(QStringLiteral("%1/%2").arg(QString::fromLatin1(Name), QString::fromLatin1(FileName)))},
                       true, Script.Dialogs());
      }
    }
    AddFolder(Project, Layout.BinNode(), QStringLiteral("tools"), Dir.path());
    AddFilesToNode(Project, Layout.BinNode()->Child(0), {File(QStringLiteral("t/one.exe")), File(QStringLiteral("t/two.exe"))},
                   true, Script.Dialogs());
  }
  // Collects the nodes parents first, without the root, which has no row of its own to follow.
  std::vector<TArchiveObject*> AllNodes() const {
    std::vector<TArchiveObject*> Nodes;
    const std::function<void(TArchiveObject*)> Visit = [&](TArchiveObject* ANode) {
      for (int I = 0; I < ANode->ChildCount(); ++I) {
        Nodes.push_back(ANode->Child(I));
        Visit(ANode->Child(I));
      }
    };
    Visit(Layout.Root());
    return Nodes;
  }
};

struct TEditCase {
  const char* Name;
  // The edit receives the fixture as an argument, so most of the lambdas need no capture.
  std::function<void(ArchiveLayoutObserverTest&)> Edit;
  bool Resets;  // only opening and clearing start the views afresh
  // The edit inserts, removes, moves or reorders rows (a path update of a layout without
  // lists only changes texts: the lists read again keep every node where it is).
  bool Structural = true;
};

TEST_F(ArchiveLayoutObserverTest, AViewFollowingTheNotificationsStaysEqualAndKeepsTheRowsThatSurvive) {
  const QString ListFile = List(QStringLiteral("run/run.axml"),
                                "<In FileType=\"Model input\" Model_Name=\"run\">\n"
                                "  <FileName>z.nam</FileName><FileName>a.dis</FileName>\n"
                                "</In>\n"
                                "<ancillary FileType=\"Ancillary\" Model_Name=\"run\">\n"
                                "  <FileName>zeta.txt</FileName><FileName>Alpha.txt</FileName>\n"
                                "</ancillary>\n");
  File(QStringLiteral("run/z.nam"));
  File(QStringLiteral("run/a.dis"));
  File(QStringLiteral("run/zeta.txt"));
  File(QStringLiteral("run/Alpha.txt"));
  const QString Saved = Dir.filePath(QStringLiteral("saved.asxml"));

  using T = ArchiveLayoutObserverTest;
  const TEditCase Cases[] = {
      {"add several files as a new folder",
       [](T& F) {
         F.Script.AnswerYes = true;
         F.Script.Name = {QStringLiteral("new"), F.Dir.path()};
         AddFilesToNode(F.Project, F.Layout.SourceNode(), {F.File(QStringLiteral("s/p.f")), F.File(QStringLiteral("s/q.f"))},
                        false, F.Script.Dialogs());
       },
       false},
      {"add a model under three categories", [](T& F) { AddModel(F.Project, QStringLiteral("m"), F.Dir.path()); }, false},
      {"add a category", [](T& F) { AddCategory(F.Project, QStringLiteral("extra")); }, false},
      {"drop a folder",
       [](T& F) {
         F.File(QStringLiteral("dropped/one.txt"));
         F.File(QStringLiteral("dropped/two.txt"));
         DropOnNode(F.Project, F.Layout.AncillaryNode()->Child(0), {F.Dir.filePath(QStringLiteral("dropped"))},
                    F.Script.Dialogs());
       },
       false},
      {"delete a model with its files",
       [](T& F) {
         F.Script.AnswerYes = true;
         DeleteNode(F.Project, F.Layout.InputNode()->GetChildByName(QStringLiteral("c")), F.Script.Dialogs());
       },
       false},
      {"replace the georef files",
       [](T& F) {
         F.File(QStringLiteral("g/one.shp"));
         F.File(QStringLiteral("g/one.dbf"));
         F.Project.SetGeorefShapefileName(F.Dir.filePath(QStringLiteral("g/one.shp")));
         F.File(QStringLiteral("g/two.shp"));
         F.File(QStringLiteral("g/two.shx"));
         // The second name shares no file with the first, so the nodes of the first set have to
         // give way to new ones.
         F.Project.SetGeorefShapefileName(F.Dir.filePath(QStringLiteral("g/two.shp")));
       },
       false},
      {"cut and paste models",
       [](T& F) {
         TArchiveObject* A = F.Layout.InputNode()->GetChildByName(QStringLiteral("a"));
         TArchiveObject* B = F.Layout.InputNode()->GetChildByName(QStringLiteral("b"));
         CutNodes(F.Project, A, {A, B}, F.Script.Dialogs());
         PasteNodes(F.Project, F.Layout.OutputNode(), F.Script.Dialogs());
       },
       false},
      {"move a model into a model", [](T& F) {
         MoveNodes(F.Project, F.Layout.InputNode()->GetChildByName(QStringLiteral("a")),
                   {F.Layout.InputNode()->GetChildByName(QStringLiteral("b"))});
       },
       false},
      {"reorder siblings down and up",
       [](T& F) {
         TArchiveObject* First = F.Layout.InputNode()->Child(0);
         ReleaseMouse(F.Project, First, F.Layout.InputNode()->Child(2), {First});
         // The nodes are looked up by row afresh, since the release before this one may have
         // shifted them.
         ReleaseMouse(F.Project, F.Layout.InputNode()->Child(2), F.Layout.InputNode()->Child(0), {});
         // CreateBaseNodes makes ten top-level nodes, so 9 and 0 are the last and the first of
         // them.
         ReleaseMouse(F.Project, F.Layout.TopLevel(9), F.Layout.TopLevel(0), {});
       },
       false},
      {"sort the models", [](T& F) { SortModels(F.Project, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}); },
       false},
      {"import archive lists, then read them again", [&](T& F) {
         AddArchiveLists(F.Project, {ListFile});
         F.File(QStringLiteral("run/b.wel"));
         // The second version shares only a.dis with the first: b.wel is new, while z.nam and the
         // whole ancillary group are gone. Reading again thus meets names to keep, to add and to
         // drop.
         List(QStringLiteral("run/run.axml"), "<In FileType=\"Model input\" Model_Name=\"run\">\n"
                                              "  <FileName>b.wel</FileName><FileName>a.dis</FileName>\n"
                                              "</In>\n");
         F.Project.ReadArchiveLists();
       },
       false},
      {"update paths", [](T& F) { UpdatePaths(F.Project, F.Dir.path(), F.Dir.path()); }, false, false},
      {"open a structure file", [&](T& F) {
         // Saving first gives Open a file with the content the layout has at this point.
         F.Project.Save(Saved);
         F.Project.Open(Saved);
       },
       true},
      {"clear", [](T& F) { F.Layout.Clear(); }, true},
  };
  for (const TEditCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case on the same filling of the layout.
    ArchiveLayoutObserverTest& F = *this;
    // The refill runs before the observers below are attached, so the reset from this Clear and
    // the inserts from Fill do not count towards the case.
    F.Script = TScriptedDialogs();
    F.Layout.Clear();
    F.Layout.CreateBaseNodes();
    F.Fill();

    std::set<const TArchiveObject*> Destroyed;
    const auto Previous = F.Layout.OnNodeDestroyed;
    // Records the addresses of destroyed nodes, which tells later which rows were allowed to
    // vanish. The handler that was installed before is still called.
    F.Layout.OnNodeDestroyed = [&](const TArchiveObject* ANode) {
      Destroyed.insert(ANode);
      Previous(ANode);
    };
    const std::vector<TArchiveObject*> Before = F.AllNodes();
    // Shadow, model, tester and persistent indexes live for one case and go in reverse order, so
    // the indexes and the tester are gone before the model they refer to.
    TShadowObserver Shadow(F.Layout);
    TLayoutModel Model(F.Layout);
    // In Warning mode the tester logs what it finds instead of aborting, and CollectWarning picks
    // it up.
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<std::pair<TArchiveObject*, QPersistentModelIndex>> Persistent;
    for (TArchiveObject* Node : Before) {
      Persistent.emplace_back(Node, QPersistentModelIndex(Model.IndexOf(Node)));
    }

    ModelWarnings.clear();
    // The handler applies to the whole process, so it is installed just for the edit and then put
    // back.
    const QtMessageHandler OldHandler = qInstallMessageHandler(CollectWarning);
    Case.Edit(F);
    qInstallMessageHandler(OldHandler);

    EXPECT_TRUE(ModelWarnings.isEmpty()) << ModelWarnings.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(Shadow.Errors.isEmpty()) << Shadow.Errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(Shadow.Difference().toStdString(), "");
    // Exactly one reset is expected even from Open, so clearing and refilling must reach the views
    // as a single step.
    EXPECT_EQ(Shadow.Resets, Case.Resets ? 1 : 0);
    EXPECT_TRUE(Model.Refusals.isEmpty());
    // Both directions are checked: a structural edit must report rows, and the path update must
    // report none, though NodeChanged is allowed there.
    EXPECT_EQ(Shadow.Inserts + Shadow.Removes + Shadow.Moves + Shadow.Reorders + Shadow.Resets > 0, Case.Structural);
    // A reset invalidates all persistent indexes, so there are no kept rows to look for after one.
    if (!Case.Resets) {
      // Every node that was there and still is kept its row: nothing was removed and made again.
      const std::vector<TArchiveObject*> After = F.AllNodes();
      const std::set<TArchiveObject*> Now(After.begin(), After.end());
      for (const auto& [Node, Index] : Persistent) {
        // Node may point to freed memory here; it is used as a key alone, and the loop goes on
        // before anything reads from it.
        if (Destroyed.count(Node)) {
          EXPECT_FALSE(Index.isValid());
          continue;
        }
        // A node that was not destroyed must still hang in the tree. The assertion stops the test
        // before the lines below rely on that.
        ASSERT_TRUE(Now.count(Node));
        // Catches a node that was removed and inserted again: the trees would be equal at the end,
        // but a view would have lost its expansion and selection on the way.
        EXPECT_FALSE(Shadow.Dropped.count(Node)) << Node->Text().toStdString();
        ASSERT_TRUE(Index.isValid()) << Node->Text().toStdString();
        // The index must have followed the node to its present row and parent, which also covers
        // nodes that were moved or reordered.
        EXPECT_EQ(Index.internalPointer(), Node);
        EXPECT_EQ(Index.row(), Node->Row());
        EXPECT_EQ(Model.Node(Index.parent()), Node->Parent());
      }
    }
    // The handler refers to Destroyed and Previous, which end with this pass of the loop, while
    // the next pass destroys nodes as soon as it clears the layout.
    F.Layout.OnNodeDestroyed = Previous;
  }
}

TEST_F(ArchiveLayoutObserverTest, TheKindsOfEditAreReportedAsWhatTheyAre) {
  Fill();
  // Attached after Fill, so the counters start from zero for the edits below. They add up over the
  // test and are not reset between steps.
  TShadowObserver Shadow(Layout);
  TArchiveObject* A = Layout.InputNode()->GetChildByName(QStringLiteral("a"));
  CutNodes(Project, A, {A}, Script.Dialogs());
  PasteNodes(Project, Layout.OutputNode(), Script.Dialogs());
  // Cutting and pasting must arrive as one move; a remove followed by an insert would give the
  // same tree but make views forget the node.
  EXPECT_EQ(Shadow.Moves, 1);
  EXPECT_EQ(Shadow.Removes + Shadow.Inserts, 0);
  SortModels(Project, {QStringLiteral("c"), QStringLiteral("b")});
  EXPECT_EQ(Shadow.Reorders, 2);  // one for "model", one for "output"
  SortModels(Project, {QStringLiteral("c"), QStringLiteral("b")});
  EXPECT_EQ(Shadow.Reorders, 2);  // already in order: nothing to tell
  EXPECT_EQ(Shadow.Removes + Shadow.Inserts + Shadow.Resets, 0);
  EXPECT_EQ(Shadow.Difference().toStdString(), "");
}

// Every state a window shows tells the observers once when it takes a new value, and not
// when it is set to the value it has.
TEST(ArchiveLayoutState, EachStateReportsItsChanges) {
  // Overrides the state callback alone; row notifications fall through to the interface's own
  // implementations and are not recorded.
  struct TRecorder final : IArchiveLayoutObserver {
    QList<TLayoutState> States;
    void LayoutStateChanged(TLayoutState AState) override { States << AState; }
  };
  struct TCase {
    TLayoutState State;
    std::function<void(TArchiveProject&)> Set;
    // Checks the value itself, so a report without an effect fails too.
    std::function<bool(const TArchiveProject&)> Holds;
  };
  // Set must bring a new value to a fresh project, or there is nothing to report: the description
  // flags are set to false and so must start as true. The category case reaches the save mark
  // indirectly, through an edit of the layout.
  const TCase Cases[] = {
      {lsShouldSaveFile, [](TArchiveProject& P) { P.SetShouldSaveFile(true); },
       [](const TArchiveProject& P) { return P.ShouldSaveFile(); }},
      {lsShouldSaveFile, [](TArchiveProject& P) { P.Layout().CreateCategoryNode(QStringLiteral("c")); },
       [](const TArchiveProject& P) { return P.ShouldSaveFile(); }},
      {lsArchiveLists, [](TArchiveProject& P) { P.Layout().SetArchiveLists({QStringLiteral("/l/a.axml")}); },
       [](const TArchiveProject& P) { return P.Layout().ArchiveLists() == QStringList{QStringLiteral("/l/a.axml")}; }},
      {lsArchiveDirectory, [](TArchiveProject& P) { P.SetArchiveDirectory(QStringLiteral("/archive")); },
       [](const TArchiveProject& P) { return P.ArchiveDirectory() == QStringLiteral("/archive"); }},
      {lsAppendDescriptions, [](TArchiveProject& P) { P.SetAppendDescriptions(false); },
       [](const TArchiveProject& P) { return !P.AppendDescriptions(); }},
      {lsAppendMetadataDescriptions, [](TArchiveProject& P) { P.SetAppendMetadataDescriptions(false); },
       [](const TArchiveProject& P) { return !P.AppendMetadataDescriptions(); }},
      {lsLastOpenDialogFileName, [](TArchiveProject& P) { P.SetLastOpenDialogFileName(QStringLiteral("/d/f.nam")); },
       [](const TArchiveProject& P) { return P.LastDialogFolder() == QStringLiteral("/d/"); }},
  };
  for (const TCase& Case : Cases) {
    TArchiveProject Project;
    TRecorder Recorder;
    Project.Layout().AddObserver(&Recorder);
    Case.Set(Project);
    EXPECT_TRUE(Case.Holds(Project));
    Case.Set(Project);  // the same value again
    // The whole list is compared, so this fails on a second report for the repeated value and
    // equally on a report of some other state.
    EXPECT_EQ(Recorder.States, QList<TLayoutState>{Case.State}) << static_cast<int>(Case.State);
    // Recorder is destroyed before Project, so it must be taken off the layout first.
    Project.Layout().RemoveObserver(&Recorder);
  }

  // Opening a file and clearing the lists report the states they change; saving clears the mark.
  QTemporaryDir Dir;
  TArchiveProject Project;
  TRecorder Recorder;
  // Both values are set before the recorder is attached, so they leave no entries. The mark has to
  // be true for Save to have something to clear.
  Project.SetArchiveDirectory(Dir.filePath(QStringLiteral("a")));
  Project.SetShouldSaveFile(true);
  Project.Layout().AddObserver(&Recorder);
  Project.Save(Dir.filePath(QStringLiteral("s.asxml")));
  EXPECT_EQ(Recorder.States, QList<TLayoutState>{lsShouldSaveFile});
  EXPECT_FALSE(Project.ShouldSaveFile());
  // Moves the directory away from the saved value; otherwise Open would set what is already there
  // and have no change to report.
  Project.SetArchiveDirectory(QString());
  // Drops what the line above has just reported, so the next check sees the reports from Open
  // alone.
  Recorder.States.clear();
  Project.Open(Dir.filePath(QStringLiteral("s.asxml")));
  // Opening may change several states, so this asks for the one state and not for an exact list.
  EXPECT_TRUE(Recorder.States.contains(lsArchiveDirectory));
  EXPECT_EQ(Project.ArchiveDirectory(), Dir.filePath(QStringLiteral("a")));
  EXPECT_FALSE(Project.ShouldSaveFile());
  Project.Layout().RemoveObserver(&Recorder);
}

// The root is nobody's node: never counted, never handed to the builder as a parent.
TEST(ArchiveLayoutRoot, TopLevelNodesHangBelowAnInvisibleRoot) {
  TArchiveLayout Layout;
  Layout.CreateBaseNodes();
  TArchiveObject* Root = Layout.Root();
  EXPECT_TRUE(Root->IsRoot());
  EXPECT_EQ(Root->Parent(), nullptr);
  EXPECT_EQ(Layout.TopLevelCount(), 10);
  EXPECT_EQ(Root->ChildCount(), 10);
  EXPECT_EQ(Layout.BinNode()->Parent(), Root);
  EXPECT_TRUE(Layout.BinNode()->IsTopLevel());
  // Parent starts as a real node, so the null found below proves that GetParentNode wrote it and
  // did not just leave the argument alone.
  IArchiveNodeInterface* Parent = Layout.InputNode();
  Layout.BinNode()->GetParentNode(Parent);
  EXPECT_EQ(Parent, nullptr);
  EXPECT_EQ(Layout.InputNode()->GetName(), QStringLiteral("model"));
  TArchiveObject* Model = Layout.AddNode(Layout.InputNode(), QStringLiteral("m"), ntModel, fsManual);
  Model->GetParentNode(Parent);
  EXPECT_EQ(Parent, Layout.InputNode());
  // The name joins the names on the way down with dots, "model" and "m" giving "model.m"; the root
  // adds no part.
  EXPECT_EQ(Model->GetName(), QStringLiteral("model.m"));
  EXPECT_FALSE(Layout.IsBaseNode(Root));
  EXPECT_FALSE(Layout.MoveNode(Layout.InputNode(), Model));  // not below itself
  // A null destination stands for the top level, and row 0 puts the node in front of the other
  // categories.
  EXPECT_TRUE(Layout.MoveNode(Layout.InputNode(), nullptr, 0));
  EXPECT_EQ(Layout.TopLevel(0), Layout.InputNode());
}

}  // namespace
