// Description assignment over many files: loading the default rules, rebuilding the search
// structures, and describing 1 000 000 file nodes (plain rules, patterns, ".archive" twins
// and names that match nothing), then the same through FindRule without nodes.
//
// Usage: description_assignment_bench [FILES]   (default 1000000)
#include "layout/ArchiveLayoutUnit.h"
#include "rules/DescriptionAssignmentUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

// Times four stages with one timer: loading the default rules, rebuilding the search structures,
// assigning descriptions to nodes, and looking up the same names without nodes. The stages depend
// on their order, since the rules must be loaded and the file nodes made before matching starts.
// The match counts are printed beside the times, so a change in matching shows up as well as a
// change in speed. A FILES argument that is not a number becomes 0, and both matching loops are
// then skipped.
int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const int Files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

  QElapsedTimer Timer;
  Timer.start();
  TExtensionRules Rules;
  Rules.SetDefaultExtensions();
  // restart returns the elapsed time and starts the next stage at once, so the rebuild is measured
  // from here.
  const qint64 LoadMs = Timer.restart();
  Rules.InitializeDescriptionSearchObjects();
  const qint64 RebuildUs = Timer.nsecsElapsed() / 1000;

  const QStringList Names = {
      QStringLiteral("/data/models/Regional/Regional.nam"),
      QStringLiteral("/data/models/Regional/Regional.nam.archive"),
      QStringLiteral("/data/models/Regional/Regional.rch.R_Mult12"),
      QStringLiteral("/data/models/Regional/Regional.sfrg7"),
      QStringLiteral("/data/models/Regional/Regional.cbc"),
      QStringLiteral("/data/models/Regional/Regional.SwtDeltaPreConStrOut"),
      QStringLiteral("/data/models/Regional/SOLUTEX001.UCN"),
      QStringLiteral("/data/models/Regional/notes.final.docx"),
      QStringLiteral("/data/models/Regional/README"),
      QStringLiteral("/data/models/Regional/domain.shp"),
  };

  // Nodes first, so that the timing covers matching only.
  TArchiveLayout Layout;
  TArchiveObject* Model = Layout.AddNode(nullptr, QStringLiteral("model"), ntCategory, fsManual);
  // The ten names are used in turn, so nodes 0 and 10 get the same one, and the default 1000000
  // files use each name 100000 times.
  for (int I = 0; I < Files; ++I) {
    Layout.AddNode(Model, Names[I % Names.size()], ntFile, fsManual);
  }

  Timer.restart();
  int Matched = 0;
  for (int I = 0; I < Files; ++I) {
    // Reset for each node, so that a rule found for an earlier one cannot be counted again.
    TExtensionObject* Rule = nullptr;
    Rules.AssignDescription(Model->Child(I), Rule);
    Matched += Rule ? 1 : 0;
  }
  const qint64 AssignMs = Timer.restart();
  int Found = 0;
  for (int I = 0; I < Files; ++I) {
    // Uses the same index pattern as the nodes, so both loops work through the same sequence of
    // names.
    Found += Rules.FindRule(Names[I % Names.size()]) ? 1 : 0;
  }
  const qint64 FindMs = Timer.elapsed();

  std::printf("default rules: %d, set up in %lld ms; search structures rebuilt in %lld us\n",
              Rules.Extensions().Count(), static_cast<long long>(LoadMs), static_cast<long long>(RebuildUs));
  std::printf("AssignDescription: %d file nodes in %lld ms (%d matched)\n", Files,
              static_cast<long long>(AssignMs), Matched);
  std::printf("FindRule: %d names in %lld ms (%d matched)\n", Files, static_cast<long long>(FindMs), Found);
  return 0;
}
