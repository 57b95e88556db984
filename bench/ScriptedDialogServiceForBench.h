// A dialog service for the benchmarks of the windows: it shows nothing, answers every question
// with Answer (an OK box with OK), cancels every file dialog, counts the boxes and, with Print,
// writes their texts to the error output.
#pragma once

#include "DialogServiceUnit.h"

#include <cstdio>

class TBenchDialogs final : public IDialogService {
 public:
  explicit TBenchDialogs(TMessageAnswer AAnswer = maNo, bool APrint = false) : Answer(AAnswer), Print(APrint) {}

  TMessageAnswer ShowMessage(TMessageKind, const QString& AText, TMessageButtons AButtons) override {
    ++Messages;
    if (Print) {
      std::fprintf(stderr, "%s\n", qPrintable(AText));
    }
    return AButtons == mbOK ? maOK : Answer;
  }
  std::optional<QString> OpenFileName(const TFileDialogRequest&) override { return std::nullopt; }
  QStringList OpenFileNames(const TFileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFileName(const TFileDialogRequest&) override { return std::nullopt; }
  std::optional<QString> FolderName(const TFileDialogRequest&) override { return std::nullopt; }
  void Beep() override {}
  void SetBusy(bool) override {}

  TMessageAnswer Answer;
  bool Print;
  int Messages = 0;
};
