// The update-paths dialog: the previous and the new model directory, each with a folder
// dialog. Made once and reused, so the boxes keep their texts between uses. RunUpdatePaths is
// the "Update Paths" command of the lists and tree pages: the dialog, then the core's path
// rewriting (UpdatePaths) and the reading of the archive lists it ends with.
#pragma once

#include "DialogServiceUnit.h"
#include "project/ArchiveProjectUnit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmUpdatePaths : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmUpdatePaths(IDialogService& ADialogs, QWidget* AParent = nullptr);

  // The boxes' directories (with "/" inside; as typed otherwise).
  QString PreviousDirectory() const;
  QString NewDirectory() const;

  void SelectPreviousDirectory();
  void SelectNewDirectory();

  QLineEdit* edPreviousDirectory = nullptr;
  QPushButton* btnSelectPrevious = nullptr;
  QLineEdit* edNewDirectory = nullptr;
  QPushButton* btnSelectNew = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void SelectInto(QLineEdit* ABox, const QString& ACaption);
  IDialogService& FDialogs;
};

// Rewrites the paths from APrevious to ANew (UpdatePaths) and reads the archive lists again;
// a refusal or a failed reading is shown (an error, with a beep for a refusal). True when the
// paths were rewritten.
bool ApplyUpdatePaths(TArchiveProject& AProject, IDialogService& ADialogs, const QString& APrevious,
                      const QString& ANew);
// "Update Paths": shows ADialog modally, proposing as the previous directory the folder the
// layout misses (MissingPathsFolder), and, on OK, ApplyUpdatePaths with its boxes.
bool RunUpdatePaths(TArchiveProject& AProject, IDialogService& ADialogs, TfrmUpdatePaths& ADialog);
