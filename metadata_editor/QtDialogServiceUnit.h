// The dialog service of the windows: Qt's message boxes and file dialogs, the platform's
// beep and the busy cursor. A box asked for from a worker thread (a question the builder
// asks mid-run) is shown on the window's thread, and the worker waits for the answer.
#pragma once

#include "DialogServiceUnit.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

class TQtDialogService : public IDialogService {
 public:
  // AParent: the window the boxes and dialogs belong to (may be null or go away).
  explicit TQtDialogService(QWidget* AParent = nullptr) : FParent(AParent) {}

  void SetParentWindow(QWidget* AParent) { FParent = AParent; }

  TMessageAnswer ShowMessage(TMessageKind AKind, const QString& AText, TMessageButtons AButtons) override;
  std::optional<QString> OpenFileName(const TFileDialogRequest& ARequest) override;
  QStringList OpenFileNames(const TFileDialogRequest& ARequest) override;
  std::optional<QString> SaveFileName(const TFileDialogRequest& ARequest) override;
  std::optional<QString> FolderName(const TFileDialogRequest& ARequest) override;
  void Beep() override;
  void SetBusy(bool ABusy) override;

  // The title of a box of AKind.
  static QString MessageTitle(TMessageKind AKind);
  // The message box ShowMessage shows, not yet shown (its escape button answers as
  // IDialogService says); the answer of its clicked button is AnswerOf.
  static QMessageBox* MakeMessageBox(QWidget* AParent, TMessageKind AKind, const QString& AText,
                                     TMessageButtons AButtons);
  static TMessageAnswer AnswerOf(const QMessageBox& ABox, TMessageButtons AButtons);

 private:
  QPointer<QWidget> FParent;
};
