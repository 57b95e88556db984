// A dialog service that answers nothing and shows nothing, for benchmarks of the windows.
#pragma once

#include "DialogServiceUnit.h"

class TBenchDialogs final : public IDialogService {
 public:
  TMessageAnswer ShowMessage(TMessageKind, const QString&, TMessageButtons AButtons) override {
    return AButtons == mbOK ? maOK : maNo;
  }
  std::optional<QString> OpenFileName(const TFileDialogRequest&) override { return std::nullopt; }
  QStringList OpenFileNames(const TFileDialogRequest&) override { return {}; }
  std::optional<QString> SaveFileName(const TFileDialogRequest&) override { return std::nullopt; }
  std::optional<QString> FolderName(const TFileDialogRequest&) override { return std::nullopt; }
  void Beep() override {}
  void SetBusy(bool) override {}
};
