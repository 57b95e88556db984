// A dialog service for tests: answers from a script and records what was asked and shown,
// so flows that need the user run without a person and without blocking.
#pragma once

#include "DialogServiceUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TScriptedDialogService : public IDialogService {
 public:
  // A message box as it was shown.
  struct TShownMessage {
    TMessageKind Kind;
    QString Text;
    TMessageButtons Buttons;
  };
  enum TFileDialogKind { fdOpenFile, fdOpenFiles, fdSaveFile, fdFolder };
  struct TAskedFileDialog {
    TFileDialogKind Kind;
    TFileDialogRequest Request;
  };

  // The answers of boxes with Yes and No (or Yes, No and Cancel), taken in turn; when they
  // run out, AnswerYes answers (maYes, else maNo). Boxes with only OK answer maOK.
  QList<TMessageAnswer> Answers;
  bool AnswerYes = false;
  // The names the file and folder dialogs choose, taken in turn; an empty one, or none
  // left, is Cancel. OpenFileNames takes one entry and splits it at '\n'.
  QStringList ChosenNames;

  // Runs while a box is open, before it is answered, as a real box's own event loop would
  // let the window go on meanwhile (a command may end while its question is shown).
  std::function<void(const QString& AText)> WhileShown;

  QList<TShownMessage> Messages;          // every box, questions included
  QList<TAskedFileDialog> FileDialogs;
  int Beeps = 0;
  int BusyDepth = 0;                      // how many busy cursors are on now
  int BusyCalls = 0;                      // how often it was turned on

  // The texts of the boxes with Yes and No (or Yes, No and Cancel), in order.
  QStringList Questions() const {
    QStringList Texts;
    for (const TShownMessage& M : Messages) {
      if (M.Buttons != mbOK) {
        Texts.append(M.Text);
      }
    }
    return Texts;
  }

  TMessageAnswer ShowMessage(TMessageKind AKind, const QString& AText, TMessageButtons AButtons) override {
    Messages.append({AKind, AText, AButtons});
    if (WhileShown) {
      const std::function<void(const QString&)> Hook = std::move(WhileShown);
      WhileShown = nullptr;  // once: boxes shown meanwhile do not run it again
      Hook(AText);
    }
    if (AButtons == mbOK) {
      return maOK;
    }
    TMessageAnswer Answer = AnswerYes ? maYes : maNo;
    if (!Answers.isEmpty()) {
      Answer = Answers.takeFirst();
    }
    // A box without Cancel cannot answer it: closing it is No.
    return AButtons == mbYesNo && Answer == maCancel ? maNo : Answer;
  }
  std::optional<QString> OpenFileName(const TFileDialogRequest& ARequest) override {
    return Choose(fdOpenFile, ARequest);
  }
  QStringList OpenFileNames(const TFileDialogRequest& ARequest) override {
    const std::optional<QString> Chosen = Choose(fdOpenFiles, ARequest);
    return Chosen ? Chosen->split(QLatin1Char('\n')) : QStringList();
  }
  std::optional<QString> SaveFileName(const TFileDialogRequest& ARequest) override {
    return Choose(fdSaveFile, ARequest);
  }
  std::optional<QString> FolderName(const TFileDialogRequest& ARequest) override {
    return Choose(fdFolder, ARequest);
  }
  void Beep() override { ++Beeps; }
  void SetBusy(bool ABusy) override {
    BusyDepth += ABusy ? 1 : -1;
    BusyCalls += ABusy ? 1 : 0;
  }

 private:
  std::optional<QString> Choose(TFileDialogKind AKind, const TFileDialogRequest& ARequest) {
    FileDialogs.append({AKind, ARequest});
    if (ChosenNames.isEmpty()) {
      return std::nullopt;
    }
    const QString Name = ChosenNames.takeFirst();
    return Name.isEmpty() ? std::nullopt : std::optional<QString>(Name);
  }
};
