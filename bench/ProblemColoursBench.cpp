// The problem colours of a large layout (models of 1 000 existing files under "model"):
// asking NodeProblems for every row, as painting the whole tree once did, against the cache
// (made once, then read for every row), an edit followed by painting, and a refresh of file
// existence.
//
// Usage: problem_colours_bench [MODELS] [WORKDIR]   (default: 20 models in a temporary folder)
#include "layout/ArchiveProblemsUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "project/ArchiveTreeEditUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int FilesPerModel = 1000;

// The clock is read before the line is printed, so output costs nothing in the figure: 2 500 000
// ns shows as 2.5 ms. The timer is not stopped, so each measurement has to call start() again.
void Report(const char* AWhat, const QElapsedTimer& ATimer, int ARows) {
  std::printf("%-44s %9.1f ms  (%d rows)\n", AWhat, static_cast<double>(ATimer.nsecsElapsed()) / 1e6, ARows);
}

// Walks depth first, each parent before its children. The pointers are borrowed from the layout
// and hold only while their nodes exist.
std::vector<const TArchiveObject*> Rows(const TArchiveLayout& ALayout) {
  std::vector<const TArchiveObject*> Result;
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    Result.push_back(ANode);
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const int Models = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
  QTemporaryDir Temporary;
  const QString Root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : Temporary.path();
  // Set before the project is constructed, so that anything reading the variable from then on gets
  // a folder under Root.
  qputenv("RAVELSTOW_CONFIG_DIR", (Root + QStringLiteral("/config")).toUtf8());

  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  for (int M = 0; M < Models; ++M) {
    // Padded to three digits, so model 0 lies in run000, the folder the added file's path names
    // further down.
    const QString Folder = QStringLiteral("%1/run%2").arg(Root).arg(M, 3, 10, QLatin1Char('0'));
    QDir().mkpath(Folder);
    TArchiveObject* Model = Layout.AddNode(Layout.InputNode(), QStringLiteral("run%1").arg(M), ntModel, fsManual);
    Model->SetDescription(QStringLiteral("a model"));
    for (int F = 0; F < FilesPerModel; ++F) {
      const QString Name = QStringLiteral("%1/file%2.dat").arg(Folder).arg(F);
      QFile File(Name);
      // A file left in WORKDIR by an earlier run is kept as it is; opening a missing one for
      // writing creates it empty.
      if (!File.exists() && !File.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Name));
        return 1;
      }
      File.close();
      // Files 0, 100, ... 900 get an empty description, 10 in each model, so 200 of the 20 000
      // files at the default size.
      Layout.AddNode(Model, Name, ntFile, fsManual)->SetDescription(F % 100 == 0 ? QString() : QStringLiteral("d"));
    }
  }
  const std::vector<const TArchiveObject*> All = Rows(Layout);
  std::printf("%d models of %d files, %zu rows\n", Models, FilesPerModel, All.size());

  QElapsedTimer Timer;
  int Flagged = 0;
  Timer.start();
  for (const TArchiveObject* Node : All) {
    // The count keeps the result in use and is compared with the cache's count at the end.
    Flagged += ProblemFills(NodeProblems(Layout, Node)).size() > 0 ? 1 : 0;
  }
  Report("NodeProblems for every row", Timer, static_cast<int>(All.size()));

  Timer.start();
  for (int I = 0; I < Layout.TopLevelCount(); ++I) {
    ProblemFills(NodeProblems(Layout, Layout.TopLevel(I)));
  }
  Report("NodeProblems for the top-level rows only", Timer, Layout.TopLevelCount());

  Timer.start();
  // Constructed inside the timed span, because building the cache is what is measured.
  TNodeProblemCache Cache(Layout);
  Report("cache made (every file looked for once)", Timer, static_cast<int>(All.size()));

  Timer.start();
  int Cached = 0;
  for (const TArchiveObject* Node : All) {
    // Counted before the edits below, so both totals describe the same layout.
    Cached += Cache.Fills(Node).size() > 0 ? 1 : 0;
  }
  Report("cache read for every row", Timer, static_cast<int>(All.size()));

  // Needs at least one model.
  TArchiveObject* First = Layout.InputNode()->Child(0);
  Timer.start();
  SetDescriptionFromBox(First->Child(1), QString());
  // Asking for the fills again inside the timed span includes whatever the cache works out anew
  // after the edit.
  for (int I = 0; I < Layout.TopLevelCount(); ++I) {
    Cache.Fills(Layout.TopLevel(I));
  }
  Report("description cleared, top-level rows painted", Timer, Layout.TopLevelCount());

  Timer.start();
  AddFilesToNode(Project, First, {Root + QStringLiteral("/run000/file1.dat.archive")}, true, TTreeDialogs());
  for (int I = 0; I < Layout.TopLevelCount(); ++I) {
    Cache.Fills(Layout.TopLevel(I));
  }
  Report("a file added, top-level rows painted", Timer, Layout.TopLevelCount());

  Timer.start();
  Cache.RefreshFileExistence();
  // The row count reported next is that of the list collected before the file was added.
  Report("file existence refreshed", Timer, static_cast<int>(All.size()));

  std::printf("rows with a fill: %d fresh, %d cached\n", Flagged, Cached);
  // Compares totals only, not row by row; a difference makes the exit status 1.
  return Flagged == Cached ? 0 : 1;
}
