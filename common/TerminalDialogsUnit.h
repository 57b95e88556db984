// The dialog service of the subcommands. Questions are answered Yes with --yes and No
// otherwise (Yes-No-Cancel too: a terminal run never cancels by itself); file and folder
// dialogs are cancelled, since a headless run names its files on the command line; the beep
// and the busy cursor do nothing.
//
// What it prints: information on standard output; warnings as "warning: <text>" and errors
// as "error: <text>" on standard error; a question (a box with Yes and No, of any kind) on
// standard error followed by "(answered Yes)" or "(answered No; --yes goes on)"; a
// confirmation with only OK on standard error as it stands.
#pragma once

#include "DialogServiceUnit.h"

#include <functional>

class TTerminalDialogs : public IDialogService {
 public:
  bool AnswerYes = false;      // --yes
  bool PrintQuestions = true;  // false: questions are answered without a line (an option said it)
  // Called before a message (not a question) is printed, so that a progress line of
  // standard error can end first.
  std::function<void()> BeforeMessage;

  // Whether an error message has been shown.
  bool ErrorShown() const { return FErrorShown; }

  TMessageAnswer ShowMessage(TMessageKind AKind, const QString& AText, TMessageButtons AButtons) override;
  std::optional<QString> OpenFileName(const TFileDialogRequest& ARequest) override;
  QStringList OpenFileNames(const TFileDialogRequest& ARequest) override;
  std::optional<QString> SaveFileName(const TFileDialogRequest& ARequest) override;
  std::optional<QString> FolderName(const TFileDialogRequest& ARequest) override;
  void Beep() override {}
  void SetBusy(bool ABusy) override { (void)ABusy; }

 private:
  bool FErrorShown = false;
};
