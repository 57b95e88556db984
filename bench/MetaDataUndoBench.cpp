// Memory of undo in the metadata editor panel on a large record (bench/make_large_metadata.py,
// 20 000 attributes): a thousand edits through the panel (texts typed into attribute labels,
// attributes' optional elements switched on, attributes duplicated), each one step on the undo
// stack, then all of them taken back and done again. Prints the resident memory the record
// open takes and what the edits add, and the allocator's bytes in use before and after them,
// in MB; the goal is under 50 MB for the thousand edits by both.
//
//   metadata_undo_bench RECORD.xml [EDITS]
#include "ScriptedDialogServiceForBench.h"
#include "frameMetaDataEditorUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>

#include <cstdio>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The resident memory of the process, in MB (Linux; 0 elsewhere).
double ResidentMb() {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly)) {
    return 0;
  }
  for (const QByteArray& Line : Status.readAll().split('\n')) {
    if (Line.startsWith("VmRSS:")) {
      return Line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
  }
  return 0;
}

// The bytes the allocator has handed out and not got back, in MB (glibc; 0 elsewhere): what
// the resident figure does not show when the edits reuse memory freed before.
double HeapInUseMb() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 Info = mallinfo2();
  return static_cast<double>(Info.uordblks + Info.hblkhd) / (1024.0 * 1024.0);
#else
  return 0;
#endif
}

void Collect(TCustomMetaDataItem* AItem, const char* ATag, std::vector<TCustomMetaDataItem*>& AFound) {
  if (AItem->ShortName() == QLatin1String(ATag)) {
    AFound.push_back(AItem);
  }
  for (int I = 0; I < AItem->ChildCount(); ++I) {
    Collect(AItem->Child(I), ATag, AFound);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: metadata_undo_bench RECORD.xml [EDITS]\n");
    return 2;
  }
  const QString Record = QString::fromLocal8Bit(argv[1]);
  const int Edits = argc > 2 ? std::atoi(argv[2]) : 1000;
  const double Start = ResidentMb();
  TBenchDialogs Dialogs;
  TframeMetaDataEditor Panel;
  Panel.SetDialogs(&Dialogs);
  Panel.resize(1000, 800);
  Panel.show();
  QString Error;
  if (!Panel.OpenFile(Record, Error)) {
    std::fprintf(stderr, "error: %s\n", qPrintable(Error));
    return 1;
  }
  QApplication::processEvents();
  const double Open = ResidentMb();
  const double OpenHeap = HeapInUseMb();

  std::vector<TCustomMetaDataItem*> Labels;
  std::vector<TCustomMetaDataItem*> Attributes;
  Collect(Panel.RootItem(), "attrlabl", Labels);
  Collect(Panel.RootItem(), "attr", Attributes);
  if (Labels.size() < static_cast<size_t>(Edits) || Attributes.empty()) {
    std::fprintf(stderr, "error: the record has too few attributes\n");
    return 1;
  }
  QElapsedTimer Clock;
  Clock.start();
  int Typed = 0;
  int Switched = 0;
  int Copied = 0;
  for (int I = 0; I < Edits; ++I) {
    const size_t Spread = static_cast<size_t>(I) * (Labels.size() / static_cast<size_t>(Edits));
    if (I % 10 == 9) {
      // An attribute duplicated (its whole subtree).
      Panel.SelectRow(Panel.IndexOf(Attributes[Spread % Attributes.size()]));
      Panel.btnDuplicateClick();
      ++Copied;
    } else if (I % 10 == 8) {
      // An optional element of an attribute switched on (Space on its row).
      TCustomMetaDataItem* Attribute = Labels[Spread]->ParentItem();
      for (int C = 0; C < Attribute->ChildCount(); ++C) {
        TCustomMetaDataItem* Child = Attribute->Child(C);
        if (!Child->Required() && !Child->Used() && Child->CheckType() == ctCheckBox) {
          Panel.ToggleCheckControl(Panel.IndexOf(Child));
          ++Switched;
          break;
        }
      }
    } else {
      // A new label typed over the old one.
      Panel.SelectRow(Panel.IndexOf(Labels[Spread]));
      auto* Memo = Panel.ValuePanel()->findChild<QPlainTextEdit*>(QStringLiteral("memoContent"));
      Memo->setPlainText(QStringLiteral("Edited label %1 of the attribute").arg(I));
      ++Typed;
    }
  }
  const double EditMs = Clock.nsecsElapsed() / 1e6;
  const double Edited = ResidentMb();
  const double EditedHeap = HeapInUseMb();
  const int Steps = Panel.UndoStack().count();
  Clock.restart();
  while (Panel.UndoStack().canUndo()) {
    Panel.UndoStack().undo();
  }
  const double UndoMs = Clock.nsecsElapsed() / 1e6;
  Clock.restart();
  while (Panel.UndoStack().canRedo()) {
    Panel.UndoStack().redo();
  }
  const double RedoMs = Clock.nsecsElapsed() / 1e6;
  const double Cycled = ResidentMb();
  std::printf("steps %d (%d typed, %d switched, %d duplicated)\n", Steps, Typed, Switched, Copied);
  std::printf("resident: before %.1f MB, record open %.1f MB, after the edits %.1f MB, after undo and redo of all "
              "%.1f MB\n",
              Start, Open, Edited, Cycled);
  std::printf("added by the edits: %.1f MB (goal < 50 MB); with undo and redo of all: %.1f MB\n", Edited - Open,
              Cycled - Open);
  std::printf("heap in use: record open %.1f MB, after the edits %.1f MB: %.1f MB added\n", OpenHeap, EditedHeap,
              EditedHeap - OpenHeap);
  std::printf("times: edits %.0f ms, undo of all %.0f ms, redo of all %.0f ms\n", EditMs, UndoMs, RedoMs);
  return Edited - Open < 50 && EditedHeap - OpenHeap < 50 ? 0 : 1;
}
