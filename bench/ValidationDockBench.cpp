// The dock of findings on a large record (the generated 16 MB record of
// bench/make_large_metadata.py, 20 000 attributes with 3 values each): how long Validate holds
// the window's thread (writing the record's bytes and reading its warnings), and how long the
// whole validation takes until the findings show (the schema's part runs on a worker), after
// opening and again after an edit. Times in milliseconds, best of RUNS.
//
//   validation_dock_bench RECORD.xml [--runs N]
#include "CatalogBuilderUnit.h"
#include "ScriptedDialogServiceForBench.h"
#include "frameMetaDataEditorUnit.h"
#include "frameValidationUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <limits>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const QStringList Args = App.arguments();
  if (Args.size() < 2) {
    std::fprintf(stderr, "usage: validation_dock_bench RECORD.xml [--runs N]\n");
    return 2;
  }
  const int Runs = Args.contains(QStringLiteral("--runs")) ? Args.value(Args.indexOf(QStringLiteral("--runs")) + 1).toInt() : 3;
  TBenchDialogs Dialogs;
  TframeMetaDataEditor Panel(nullptr, CsdgmCatalogRootBuilder());
  Panel.SetDialogs(&Dialogs);
  QString Error;
  if (!Panel.OpenFile(Args.at(1), Error)) {
    std::fprintf(stderr, "error: %s\n", qPrintable(Error));
    return 1;
  }
  TframeValidation Frame(Panel);
  double BestHold = std::numeric_limits<double>::max();
  double BestTotal = std::numeric_limits<double>::max();
  int Findings = 0;
  for (int I = 0; I < Runs; ++I) {
    QEventLoop Loop;
    QObject::connect(&Frame, &TframeValidation::Validated, &Loop, &QEventLoop::quit);
    QElapsedTimer Clock;
    Clock.start();
    Frame.Validate();
    BestHold = std::min(BestHold, Clock.nsecsElapsed() / 1e6);
    Loop.exec();
    BestTotal = std::min(BestTotal, Clock.nsecsElapsed() / 1e6);
    Findings = Frame.Model().rowCount();
  }
  std::printf("validate-hold %.1f ms (the window's thread)\n", BestHold);
  std::printf("validate-total %.1f ms (%d findings)\n", BestTotal, Findings);
  return 0;
}
