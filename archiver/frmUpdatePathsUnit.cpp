/*
 * Asks for a previous and a new model directory and has a project's paths rewritten from the one
 * to the other. RunUpdatePaths puts a proposal in the first box, runs the dialog and, on OK, hands
 * both directories to ApplyUpdatePaths, which needs no dialog of its own and reports the outcome.
 * The boxes show native paths, while the two getters return the internal form that the rewriting
 * is given. The dialog itself leaves the project untouched.
 */
#include "frmUpdatePathsUnit.h"
#include "WindowSizeUnit.h"

#include "PathHelpersUnit.h"
#include "project/PathUpdateUnit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUpdatePaths::TfrmUpdatePaths(IDialogService& ADialogs, QWidget* AParent) : QDialog(AParent), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frmUpdatePaths"));
  setWindowTitle(QStringLiteral("Update Folder Paths"));
  auto* Layout = new QVBoxLayout(this);
  // Adds one label, box and button to the layout and sets the caller's two pointers through the
  // reference parameters. The button's object name and connections therefore have to follow the
  // call.
  const auto Row = [&](const QString& ALabel, const QString& ABoxName, QLineEdit*& ABox, QPushButton*& AButton) {
    auto* Label = new QLabel(ALabel, this);
    ABox = new QLineEdit(this);
    ABox->setObjectName(ABoxName);
    Label->setBuddy(ABox);
    AButton = new QPushButton(QStringLiteral("Select Directory"), this);
    Layout->addWidget(Label);
    auto* Line = new QHBoxLayout;
    Line->addWidget(ABox, 1);
    Line->addWidget(AButton);
    Layout->addLayout(Line);
  };
  Row(QStringLiteral("Previous model directory"), QStringLiteral("edPreviousDirectory"), edPreviousDirectory,
      btnSelectPrevious);
  btnSelectPrevious->setObjectName(QStringLiteral("btnSelectPrevious"));
  Layout->addSpacing(6);
  Row(QStringLiteral("New model directory"), QStringLiteral("edNewDirectory"), edNewDirectory, btnSelectNew);
  btnSelectNew->setObjectName(QStringLiteral("btnSelectNew"));
  Layout->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // The platform orders the buttons.
  auto* Buttons = new QDialogButtonBox(this);
  Buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
  Buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  Layout->addWidget(Buttons);
  connect(btnSelectPrevious, &QPushButton::clicked, this, &TfrmUpdatePaths::SelectPreviousDirectory);
  connect(btnSelectNew, &QPushButton::clicked, this, &TfrmUpdatePaths::SelectNewDirectory);
  connect(btnOK, &QPushButton::clicked, this, &TfrmUpdatePaths::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmUpdatePaths::reject);
  // The height comes from the size hint, so this runs after the last widget is in the layout.
  ResizeWithinScreen(this, 560, sizeHint().height());
}

QString TfrmUpdatePaths::PreviousDirectory() const { return InternalPath(edPreviousDirectory->text()); }

QString TfrmUpdatePaths::NewDirectory() const { return InternalPath(edNewDirectory->text()); }

// The folder dialog is given the box's present folder. When no folder comes back the box keeps its
// text; otherwise /models/a is entered as /models/a/, in native form.
void TfrmUpdatePaths::SelectInto(QLineEdit* ABox, const QString& ACaption) {
  if (const std::optional<QString> Folder = FDialogs.FolderName(FolderRequest(ACaption, InternalPath(ABox->text())))) {
    ABox->setText(NativePath(IncludeTrailingDelimiter(*Folder)));
  }
}

void TfrmUpdatePaths::SelectPreviousDirectory() {
  SelectInto(edPreviousDirectory, QStringLiteral("Previous Model Files Directory"));
}

void TfrmUpdatePaths::SelectNewDirectory() { SelectInto(edNewDirectory, QStringLiteral("New Model Files Directory")); }

bool ApplyUpdatePaths(TArchiveProject& AProject, IDialogService& ADialogs, const QString& APrevious,
                      const QString& ANew) {
  QString Refusal;
  try {
    // The cursor object is gone before either message below is shown, since it lives inside the
    // try block.
    TBusyCursor Busy(&ADialogs);
    Refusal = UpdatePaths(AProject, APrevious, ANew);
  } catch (const EArchiveLayoutError& E) {
    ADialogs.Inform(mkError, E.Message());  // the paths are rewritten; a list failed to read
    return true;
  }
  // An empty Refusal means that the paths were rewritten.
  if (!Refusal.isEmpty()) {
    ADialogs.Beep();
    ADialogs.Inform(mkError, Refusal);
    return false;
  }
  return true;
}

bool RunUpdatePaths(TArchiveProject& AProject, IDialogService& ADialogs, TfrmUpdatePaths& ADialog) {
  // The folder the layout misses is proposed, unless the box names one that is missing too.
  const QString Missing = MissingPathsFolder(AProject);
  const QString Previous = ADialog.PreviousDirectory().trimmed();
  // An empty box, or one naming a folder that still exists, takes the proposal. A box naming a
  // folder that is gone keeps its text, as that may well be the previous directory wanted. When
  // the layout misses no folder, the text of the last use stays.
  if (!Missing.isEmpty() && (Previous.isEmpty() || QFileInfo(Previous).isDir())) {
    ADialog.edPreviousDirectory->setText(NativePath(Missing));
  }
  if (ADialog.exec() != QDialog::Accepted) {
    return false;
  }
  // Both boxes are read anew here, because Previous dates from before the user could edit them.
  return ApplyUpdatePaths(AProject, ADialogs, ADialog.PreviousDirectory(), ADialog.NewDirectory());
}
