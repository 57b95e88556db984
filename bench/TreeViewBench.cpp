// The archive tree page over a large layout (models of 10 000 files under "model"; 10 models
// make the 100 000-file layout): Expand All, paging from the top to the bottom of the expanded
// tree with a repaint of the viewport at each page, a select-all, and a cut and paste of one
// model of 10 000 files onto "output". Each step is timed; the repaints give their median and
// maximum. The files are not made on disk: the problem cache asks a counting stand-in, so the
// run also shows that painting asks for no file.
//
// Usage: tree_view_bench [MODELS] [WIDTHxHEIGHT]   (default: 10 models, 1000x800)
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another.
#include "ArchiveTreeFrameUnit.h"
#include "ScriptedDialogServiceForBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int FilesPerModel = 10000;

double Ms(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

void Report(const char* AWhat, double AMs) { std::printf("%-52s %10.1f ms\n", AWhat, AMs); }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication App(argc, argv);
  const int Models = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
  QSize Size(1000, 800);
  if (argc > 2) {
    const QStringList Parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
    if (Parts.size() == 2) {
      Size = QSize(Parts[0].toInt(), Parts[1].toInt());
    }
  }

  TBenchDialogs Dialogs;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  QElapsedTimer Timer;
  Timer.start();
  {
    TLayoutUpdate Update(Layout);
    for (int M = 0; M < Models; ++M) {
      TArchiveObject* Model = Layout.AddNode(Layout.InputNode(), QStringLiteral("run%1").arg(M, 3, 10, QLatin1Char('0')),
                                             ntModel, fsManual);
      Model->SetDescription(QStringLiteral("a model"), cmKeepMark);
      for (int F = 0; F < FilesPerModel; ++F) {
        TArchiveObject* File = Layout.AddNode(
            Model, QStringLiteral("/data/models/run%1/file%2.dat").arg(M, 3, 10, QLatin1Char('0')).arg(F, 5, 10, QLatin1Char('0')),
            ntFile, fsManual);
        File->SetDescription(F % 100 == 0 ? QString() : QStringLiteral("a file"), cmKeepMark);
      }
    }
  }
  std::printf("%d models of %d files (%d file rows), view %dx%d\n", Models, FilesPerModel, Models * FilesPerModel,
              Size.width(), Size.height());
  Report("layout built", Ms(Timer));

  int Asked = 0;  // every question about a file
  Timer.start();
  TframeArchiveTree Frame(Project, Dialogs, nullptr, [&Asked](const QString&) {
    ++Asked;
    return true;
  });
  Frame.resize(Size);
  Frame.show();
  QApplication::processEvents();
  Report("page made (problem cache built, every file looked for once)", Ms(Timer));
  TArchiveTreeView* Tree = Frame.Tree();
  const int AskedAtStart = Asked;

  Timer.start();
  Tree->expandAll();
  QApplication::processEvents();
  Tree->viewport()->repaint();
  Report("Expand All (and the first repaint)", Ms(Timer));

  QScrollBar* Bar = Tree->verticalScrollBar();
  std::vector<double> Repaints;
  Timer.start();
  QElapsedTimer Paint;
  for (int Value = Bar->minimum();; Value = std::min(Value + Bar->pageStep(), Bar->maximum())) {
    Bar->setValue(Value);
    Paint.start();
    Tree->viewport()->repaint();
    Repaints.push_back(Ms(Paint));
    if (Value == Bar->maximum()) {
      break;
    }
  }
  const double Paging = Ms(Timer);
  std::sort(Repaints.begin(), Repaints.end());
  Report("paging top to bottom", Paging);
  std::printf("  %zu pages; repaint of the viewport: median %.2f ms, max %.2f ms\n", Repaints.size(),
              Repaints[Repaints.size() / 2], Repaints.back());

  Timer.start();
  Tree->selectAll();
  QApplication::processEvents();
  Tree->viewport()->repaint();
  Report("select all (and a repaint)", Ms(Timer));

  TArchiveObject* Moving = Layout.InputNode()->Child(0);
  Tree->clearSelection();
  Timer.start();
  CutNodes(Project, Moving, {Moving}, Frame.TreeDialogs());
  PasteNodes(Project, Layout.OutputNode(), Frame.TreeDialogs());
  QApplication::processEvents();
  Tree->viewport()->repaint();
  Report("cut and paste of a model of 10 000 files (and a repaint)", Ms(Timer));
  std::printf("  the model is now under \"%s\"\n", qPrintable(Moving->Parent()->Text()));

  Bar->setValue(Bar->maximum() / 2);
  Paint.start();
  Tree->viewport()->repaint();
  Report("a repaint after the move", Ms(Paint));
  std::printf("files looked for while painting and editing: %d (%d when the model was made)\n", Asked - AskedAtStart,
              AskedAtStart);
  return Moving->Parent() == Layout.OutputNode() ? 0 : 1;
}
