// Undo on the 100 000-file layout (10 models of 10 000 files under "model", shown by the tree
// page as in the window): the memory a thousand recorded edits add (descriptions typed, names
// given, files reordered, deleted and added, categories added), and a cut and paste of the
// 10 000 files of one model onto another, timed against its undo and its redo, and one of 500
// scattered files (each its own move) with its undo. The files are
// not made on disk (the problem cache asks a stand-in).
//
// Usage: undo_bench [MODELS] [collapsed]   (default: 10 models, the tree expanded). Memory is
// the process's resident set (Linux). Each move in an expanded tree costs Qt's upkeep of the
// view's rows, in the paste as in its undo; files in a row move as one move, scattered ones one
// move each: "collapsed" shows the same edits with only the top level open.
#include "ArchiveTreeFrameUnit.h"
#include "LayoutUndoUnit.h"
#include "ScriptedDialogServiceForBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int FilesPerModel = 10000;

double Ms(const QElapsedTimer& ATimer) { return static_cast<double>(ATimer.nsecsElapsed()) / 1e6; }

double ResidentMb() {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray& Line : Status.readAll().split('\n')) {
    if (Line.startsWith("VmRSS:")) {
      return Line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication App(argc, argv);
  const int Models = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
  const bool Collapsed = argc > 2 && qstrcmp(argv[2], "collapsed") == 0;

  TBenchDialogs Dialogs;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  {
    TLayoutUpdate Update(Layout);
    for (int M = 0; M < Models; ++M) {
      TArchiveObject* Model = Layout.AddNode(Layout.InputNode(), QStringLiteral("run%1").arg(M, 3, 10, QLatin1Char('0')),
                                             ntModel, fsManual);
      for (int F = 0; F < FilesPerModel; ++F) {
        Layout.AddNode(Model,
                       QStringLiteral("/data/models/run%1/file%2.dat").arg(M, 3, 10, QLatin1Char('0')).arg(F, 5, 10, QLatin1Char('0')),
                       ntFile, fsManual)
            ->SetDescription(QStringLiteral("a file"), cmKeepMark);
      }
    }
  }
  TframeArchiveTree Frame(Project, Dialogs, nullptr, [](const QString&) { return true; });
  TLayoutUndo Undo(Project);
  Frame.SetUndo(&Undo);
  Frame.resize(1000, 800);
  Frame.show();
  if (!Collapsed) {
    Frame.Tree()->expandAll();
  }
  QApplication::processEvents();
  std::printf("%d models of %d files (%d file rows), tree %s\n", Models, FilesPerModel, Models * FilesPerModel,
              Collapsed ? "collapsed" : "expanded");

  // A thousand edits, each one step, as the window makes them.
  const double Before = ResidentMb();
  QElapsedTimer Timer;
  Timer.start();
  TArchiveObject* First = Layout.InputNode()->Child(0);
  for (int I = 0; I < 1000; ++I) {
    TArchiveObject* File = First->Child(I % First->ChildCount());
    switch (I % 5) {
      case 0:
        Undo.Record(QStringLiteral("Description"), [&] {
          SetDescriptionFromBox(File, QStringLiteral("typed description number %1 of a file").arg(I));
        });
        break;
      case 1:
        Undo.Record(QStringLiteral("Reorder"), [&] { MoveAmongSiblings(Layout, File, First->Child(0)); });
        break;
      case 2:
        Undo.Record(QStringLiteral("Delete"), [&] { Layout.DeleteNode(File); });
        break;
      case 3:
        Undo.Record(QStringLiteral("Add File"), [&] {
          Layout.AddNode(First, QStringLiteral("/data/added/file%1.dat").arg(I), ntFile, fsManual);
        });
        break;
      case 4:
        Undo.Record(QStringLiteral("Add Category"), [&] { AddCategory(Project, QStringLiteral("c%1").arg(I)); });
        break;
    }
  }
  QApplication::processEvents();
  const double After = ResidentMb();
  std::printf("%-56s %10.1f ms\n", "1000 recorded edits", Ms(Timer));
  std::printf("%-56s %10.1f MB (%.1f to %.1f MB), %d steps\n", "memory they add", After - Before, Before, After,
              Undo.Stack().count());

  // A cut of the 10 000 files of one model, pasted onto another; its undo; its redo.
  TArchiveObject* From = Layout.InputNode()->Child(1);
  TArchiveObject* To = Layout.InputNode()->Child(2);
  // Cuts ANodes (below AFrom) and pastes them onto To as one step; the time it took.
  const auto CutAndPaste = [&](TArchiveObject* AFrom, const QSet<const TArchiveObject*>& ANodes) {
    Timer.start();
    Undo.Record(QStringLiteral("Move"), [&] {
      CutNodes(Project, AFrom->Child(0), ANodes, Frame.TreeDialogs());
      PasteNodes(Project, To, Frame.TreeDialogs());
    });
    QApplication::processEvents();
    return Ms(Timer);
  };
  const auto Timed = [&](const std::function<void()>& AStep) {
    Timer.start();
    AStep();
    QApplication::processEvents();
    return Ms(Timer);
  };
  QSet<const TArchiveObject*> Files;
  for (int I = 0; I < From->ChildCount(); ++I) {
    Files.insert(From->Child(I));
  }
  const int Moving = static_cast<int>(Files.size());
  const double Cut = CutAndPaste(From, Files);
  const bool Moved = From->ChildCount() == 0;
  const double Undone = Timed([&] { Undo.Undo(); });
  const bool Back = From->ChildCount() == Moving;
  const double Redone = Timed([&] { Undo.Redo(); });
  std::printf("%-56s %10.1f ms\n", "cut and paste of 10 000 files", Cut);
  std::printf("%-56s %10.1f ms\n", "its undo", Undone);
  std::printf("%-56s %10.1f ms\n", "its redo", Redone);

  // Siblings in a row move as one; scattered ones move one by one: every other file of the
  // first 1000 of a model is 500 moves.
  TArchiveObject* Scattered = Layout.InputNode()->Child(3);
  QSet<const TArchiveObject*> EveryOther;
  for (int I = 0; I < 1000; I += 2) {
    EveryOther.insert(Scattered->Child(I));
  }
  const double ScatteredCut = CutAndPaste(Scattered, EveryOther);
  const double ScatteredUndone = Timed([&] { Undo.Undo(); });
  std::printf("%-56s %10.1f ms\n", "cut and paste of 500 scattered files", ScatteredCut);
  std::printf("%-56s %10.1f ms\n", "its undo", ScatteredUndone);
  return Moved && Back && From->ChildCount() == 0 && Scattered->ChildCount() == FilesPerModel ? 0 : 1;
}
