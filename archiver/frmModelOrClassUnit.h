// The name-and-directory dialog of the archive tree: the name of a new (or renamed) model,
// folder or category, and for models and folders the directory their files come from. It is
// made once and reused, so the directory box keeps its text between uses where a set-up
// leaves it alone. What it accepts is the core's to say (NameDialogRefusal); refusals and the
// folder dialog go through the dialog service.
#pragma once

#include "DialogServiceUnit.h"
#include "project/ArchiveTreeEditUnit.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmModelOrClass : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmModelOrClass(IDialogService& ADialogs, QWidget* AParent = nullptr);

  // Sets the dialog up for ARequest: its caption, labels and the enabling of the directory
  // box. The name box gets ARequest.Name (empty when adding); the model and folder set-ups put
  // ARequest.Directory in the directory box, the category set-up leaves the box's text.
  void SetUp(const TNameDialogRequest& ARequest);
  // What the boxes hold now (the directory with "/" inside).
  TNameDialogAnswer Answer() const;
  // SetUp, then shows the dialog modally; true for OK, with AAnswer filled.
  bool Ask(const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer);
  // The tree's name dialog (TTreeDialogs::AskName) answered by this dialog.
  std::function<bool(const TNameDialogRequest&, TNameDialogAnswer&)> AskNameFunction();

  // "Select Directory": the folder dialog, starting at the box's directory when it exists.
  void SelectDirectory();
  // "OK": closes with OK unless the core refuses the answer (beep and the refusal; the
  // dialog stays open).
  void accept() override;

  QLabel* lblName = nullptr;
  QLineEdit* edtName = nullptr;
  QLabel* lblModelDirectory = nullptr;
  QLineEdit* edModelDirectory = nullptr;
  QPushButton* btnSelectDirectory = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  IDialogService& FDialogs;
};
