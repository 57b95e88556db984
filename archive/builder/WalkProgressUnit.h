// The progress of a walk over the layout that counts its nodes, and its Cancel.
#pragma once

#include "builder/ArchivePlacesUnit.h"

#include <QList>

#include <functional>

class TWalkProgress {
 public:
  TWalkProgress(std::function<void(double AFraction)> AOnProgress, std::function<bool()> AShouldCancel)
      : FOnProgress(std::move(AOnProgress)), FShouldCancel(std::move(AShouldCancel)) {}
  // A walk over ARoots and every node below them begins (counted only when progress is reported).
  void Begin(const QList<IArchiveNodeInterface*>& ARoots) {
    FSteps = 0;
    FDone = 0;
    if (FOnProgress) {
      for (const IArchiveNodeInterface* Root : ARoots) {
        FSteps += CountNodes(Root);
      }
    }
  }
  // Asks ShouldCancel (true throws ECancelled), then reports one more node done.
  void Step() {
    if (FShouldCancel && FShouldCancel()) {
      throw ECancelled();
    }
    if (!FOnProgress || FSteps == 0) {
      return;
    }
    FDone += 1;
    FOnProgress(FDone / FSteps);
  }

 private:
  std::function<void(double)> FOnProgress;
  std::function<bool()> FShouldCancel;
  double FSteps = 0;
  double FDone = 0;
};
