// Speed of the metadata editor panel on a large record (bench/metadata_editor_bench.sh runs it
// beside `quenmark format` and xmllint on the generated record): opening with Expand Used and
// the first paint, selecting a row, collapsing and expanding a subtree of about 10 000 shown
// rows, and search steps. Times are the best of RUNS runs, in milliseconds.
//
//   metadata_editor_bench RECORD.xml [--runs N]   the timings, one "name ms [rows]" a line
//   metadata_editor_bench RECORD.xml --open-only  opens it, paints once and ends (for the
//                                                 peak memory of the program with it open)
//   metadata_editor_bench RECORD.xml --relayouts N opens it and lays the tree out N times
//                                                 (for a profiler)
//   metadata_editor_bench RECORD.xml --record-only the same with the record alone, no panel
//                                                 (what the panel adds to it)
#include "CatalogBuilderUnit.h"
#include "MetaDataSearchUnit.h"
#include "MetaDataTreeModelUnit.h"
#include "ScriptedDialogServiceForBench.h"
#include "frameMetaDataEditorUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

double BestOf(int ARuns, const std::function<void()>& APrepare, const std::function<void()>& AAct) {
  double Best = std::numeric_limits<double>::max();
  for (int I = 0; I < ARuns; ++I) {
    if (APrepare) {
      APrepare();
    }
    QElapsedTimer Clock;
    Clock.start();
    AAct();
    Best = std::min(Best, Clock.nsecsElapsed() / 1e6);
  }
  return Best;
}

// Paints the tree's viewport now, as the first frame after a change.
void Paint(TframeMetaDataEditor& APanel) { APanel.tvMetaData->viewport()->repaint(); }

// Rows shown below ARow (expanded, not counting ARow).
long long ShownBelow(const QTreeView& ATree, const QModelIndex& ARow) {
  if (!ATree.isExpanded(ARow)) {
    return 0;
  }
  long long Count = 0;
  const QAbstractItemModel* Model = ATree.model();
  for (int I = 0; I < Model->rowCount(ARow); ++I) {
    Count += 1 + ShownBelow(ATree, Model->index(I, 0, ARow));
  }
  return Count;
}

// The first and the last expanded row (in row order) whose shown subtree holds between
// ATarget / 2 and 2 x ATarget rows and has no such row below it.
std::vector<QModelIndex> SubtreesNear(const QTreeView& ATree, const QModelIndex& ARoot, long long ATarget, long long& ARows) {
  std::vector<QModelIndex> Found;
  std::function<void(const QModelIndex&)> Visit = [&](const QModelIndex& ARow) {
    const long long Count = ShownBelow(ATree, ARow);
    if (Count < ATarget / 2) {
      return;
    }
    const size_t Before = Found.size();
    for (int I = 0; I < ATree.model()->rowCount(ARow); ++I) {
      Visit(ATree.model()->index(I, 0, ARow));
    }
    if (Found.size() == Before && Count <= 2 * ATarget) {
      Found.push_back(ARow);
      ARows = Count;
    }
  };
  Visit(ARoot);
  if (Found.size() > 2) {
    Found = {Found.front(), Found.back()};
  }
  return Found;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication App(argc, argv);
  const QStringList Args = App.arguments();
  if (Args.size() < 2) {
    std::fprintf(stderr, "usage: metadata_editor_bench RECORD.xml [--runs N | --open-only]\n");
    return 2;
  }
  const QString Record = Args[1];
  int Runs = 3;
  if (const qsizetype At = Args.indexOf(QStringLiteral("--runs")); At > 0 && At + 1 < Args.size()) {
    Runs = std::max(1, Args[At + 1].toInt());
  }
  if (Args.contains(QStringLiteral("--record-only"))) {
    TMetaDataRecord Alone(CsdgmCatalogRootBuilder());
    QString Error;
    if (!Alone.OpenFile(Record, Error)) {
      std::fprintf(stderr, "error: %s\n", qPrintable(Error));
      return 1;
    }
    return 0;
  }
  TBenchDialogs Dialogs;  // No and OK at once, so that "No match found" does not wait
  TframeMetaDataEditor Panel;
  Panel.SetDialogs(&Dialogs);
  Panel.resize(1000, 800);
  Panel.show();
  QApplication::processEvents();
  QString Error;
  const auto Open = [&] {
    if (!Panel.OpenFile(Record, Error)) {
      std::fprintf(stderr, "error: %s\n", qPrintable(Error));
      std::exit(1);
    }
    Paint(Panel);
  };
  if (Args.contains(QStringLiteral("--open-only"))) {
    Open();
    return 0;
  }
  if (const qsizetype At = Args.indexOf(QStringLiteral("--relayouts")); At > 0 && At + 1 < Args.size()) {
    // Only the whole tree's layout, N times (for a profiler).
    Open();
    for (int I = 0; I < Args[At + 1].toInt(); ++I) {
      Panel.tvMetaData->BeginBulkLayout();
      Panel.tvMetaData->EndBulkLayout();
    }
    return 0;
  }
  const double OpenMs = BestOf(Runs, {}, Open);
  long long Shown = 0;
  for (QModelIndex Row = Panel.Model().index(0, 0); Row.isValid(); Row = Panel.tvMetaData->indexBelow(Row)) {
    ++Shown;
  }
  std::printf("open+expand-used+paint %.1f %lld\n", OpenMs, Shown);

  // Selecting rows spread over the record (the value panel is made each time).
  std::vector<QModelIndex> Targets;
  {
    const std::vector<TCustomMetaDataItem*> Rows = CollectRows(Panel.RootItem());
    for (size_t I = 1; I <= 20; ++I) {
      Targets.push_back(Panel.IndexOf(Rows[Rows.size() * I / 21]));
    }
  }
  double SelectMax = 0;
  for (const QModelIndex& Target : Targets) {
    QElapsedTimer Clock;
    Clock.start();
    Panel.SelectRow(Target);
    Paint(Panel);
    SelectMax = std::max(SelectMax, Clock.nsecsElapsed() / 1e6);
  }
  std::printf("select-row(max-of-%zu) %.1f\n", Targets.size(), SelectMax);

  // The subtrees of about 10 000 shown rows nearest the start and the end of the tree: the
  // rows shown after a subtree are what the tree moves when it expands.
  long long SubtreeRows = 0;
  const std::vector<QModelIndex> Subtrees = SubtreesNear(*Panel.tvMetaData, Panel.Model().index(0, 0), 10000, SubtreeRows);
  const char* Where[] = {"first", "last"};
  for (size_t I = 0; I < Subtrees.size(); ++I) {
    const QModelIndex Subtree = Subtrees[I];
    const long long Rows = ShownBelow(*Panel.tvMetaData, Subtree);
    Panel.tvMetaData->scrollTo(Subtree, QAbstractItemView::PositionAtTop);
    const double CollapseMs = BestOf(
        Runs, [&] { Panel.tvMetaData->expand(Subtree); },
        [&] {
          Panel.tvMetaData->collapse(Subtree);
          Paint(Panel);
        });
    const double ExpandMs = BestOf(
        Runs, [&] { Panel.tvMetaData->collapse(Subtree); },
        [&] {
          Panel.tvMetaData->ExpandRow(Subtree);  // what the arrow, Right and + do
          Paint(Panel);
        });
    std::printf("collapse-subtree(%s) %.1f %lld\n", Where[I], CollapseMs, Rows);
    std::printf("expand-subtree(%s) %.1f %lld\n", Where[I], ExpandMs, Rows);
  }
  std::printf("relayout %.1f\n", BestOf(Runs, {}, [&] { Panel.tvMetaData->BeginBulkLayout(); Panel.tvMetaData->EndBulkLayout(); Paint(Panel); }));

  // Search steps: a far match from the start, the next match from there, and a scan of the
  // whole tree that finds nothing.
  const TSearchItems Value{siValue};
  const auto Step = [&](const QString& ATerm, bool AFromStart) {
    return BestOf(
        Runs, [&] { if (AFromStart) Panel.tvMetaData->selectionModel()->clear(); },
        [&] {
          Panel.DoSearch(ATerm, Value, sdForward, srAll, false);
          Paint(Panel);
        });
  };
  std::printf("search-far-match %.1f\n", Step(QStringLiteral("ZONE_10000"), true));
  Panel.tvMetaData->selectionModel()->clear();
  Panel.DoSearch(QStringLiteral("ZONE_1000"), Value, sdForward, srAll, false);
  std::printf("search-next-match %.1f\n", BestOf(Runs, {}, [&] {
                Panel.DoSearch(QStringLiteral("ZONE_1000"), Value, sdForward, srAll, false);
                Paint(Panel);
              }));
  const int Before = Dialogs.Messages;
  std::printf("search-no-match(whole-tree) %.1f\n", Step(QStringLiteral("no such text"), true));
  if (Dialogs.Messages == Before) {
    std::fprintf(stderr, "error: the search without a match said nothing\n");
    return 1;
  }
  return 0;
}
