// Times the main window's work on a layout, for bench/window_benchmark.sh:
//   window_bench open LAYOUT.asxml          open the layout with the tree page showing, until
//                                           the tree has painted
//   window_bench create LAYOUT.asxml DIR    open the layout, then "Create Archive" from the window
//                                           into the empty DIR until the command has ended
// Prints the wall time in seconds on standard output. Runs on the offscreen platform unless
// QT_QPA_PLATFORM names another; questions are answered Yes, messages go to standard error.
#include "ScriptedDialogServiceForBench.h"
#include "frmRavelstowUnit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTreeView>

#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication App(argc, argv);
  const QStringList Args = QApplication::arguments();
  if (Args.size() < 3 || (Args[1] == QLatin1String("create") && Args.size() < 4)) {
    std::fprintf(stderr, "usage: window_bench open LAYOUT.asxml | create LAYOUT.asxml DIR\n");
    return 2;
  }
  TBenchDialogs Dialogs(maYes, true);
  TfrmRavelstow Window(Dialogs);
  Window.resize(1280, 800);
  Window.show();
  QApplication::processEvents();
  QElapsedTimer Timer;
  if (Args[1] == QLatin1String("open")) {
    Window.ShowPage(rpArchiveStructure);
    QApplication::processEvents();
    Timer.start();
    if (!Window.OpenStructureFile(Args[2])) {
      return 1;
    }
    const qint64 Opened = Timer.nsecsElapsed();
    QApplication::processEvents();
    const qint64 Served = Timer.nsecsElapsed();
    if (auto* Tree = Window.findChild<QTreeView*>(QStringLiteral("tvArchive"))) {
      Tree->viewport()->repaint();
    }
    // The stages on standard error: the open with the views' notifications, the events it
    // queued, the tree's painting.
    std::fprintf(stderr, "open %.3f s, events %.3f s, paint %.3f s\n", static_cast<double>(Opened) / 1e9,
                 static_cast<double>(Served - Opened) / 1e9, static_cast<double>(Timer.nsecsElapsed() - Served) / 1e9);
  } else {
    // Opening counts, as it does in the subcommand's time.
    Timer.start();
    if (!Window.OpenStructureFile(Args[2])) {
      return 1;
    }
    Window.Project().SetArchiveDirectory(Args[3]);
    QEventLoop Loop;
    QObject::connect(&Window, &TfrmRavelstow::TaskFinished, &Loop, &QEventLoop::quit);
    const qint64 Opened = Timer.nsecsElapsed();
    Window.findChild<QAction*>(QStringLiteral("acCreateArchive"))->trigger();
    if (Window.IsRunning()) {
      Loop.exec();
    }
    std::fprintf(stderr, "open %.3f s, create from the click %.3f s\n", static_cast<double>(Opened) / 1e9,
                 static_cast<double>(Timer.nsecsElapsed() - Opened) / 1e9);
  }
  std::printf("%.3f\n", static_cast<double>(Timer.nsecsElapsed()) / 1e9);
  return 0;
}
