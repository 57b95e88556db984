/*
 * Asks for a name and, for two of the three set-ups, a directory, and hands both back as one
 * answer. Ask drives the sequence: SetUp fills the boxes from the request, exec shows the dialog,
 * and Answer reads the boxes once OK has been accepted. SetUp also enables or disables the
 * directory box, and accept passes that state on to the refusal rule, so the two must stay in
 * step. Paths are shown with native separators and converted back when read.
 */
#include "frmModelOrClassUnit.h"
#include "WindowSizeUnit.h"

#include "PathHelpersUnit.h"

#include <QGridLayout>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModelOrClass::TfrmModelOrClass(IDialogService& ADialogs, QWidget* AParent)
    : QDialog(AParent), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frmModelOrClass"));
  setWindowTitle(QStringLiteral("Add Model"));
  lblName = new QLabel(QStringLiteral("Model Name"), this);
  edtName = new QLineEdit(this);
  edtName->setObjectName(QStringLiteral("edtName"));
  lblName->setBuddy(edtName);
  lblModelDirectory = new QLabel(QStringLiteral("Model directory"), this);
  edModelDirectory = new QLineEdit(this);
  edModelDirectory->setObjectName(QStringLiteral("edModelDirectory"));
  lblModelDirectory->setBuddy(edModelDirectory);
  btnSelectDirectory = new QPushButton(QStringLiteral("Select Directory"), this);
  btnSelectDirectory->setObjectName(QStringLiteral("btnSelectDirectory"));
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(lblName);
  Layout->addWidget(edtName);
  Layout->addSpacing(6);
  Layout->addWidget(lblModelDirectory);
  // The button stays right after the box whatever the dialog's width.
  auto* DirectoryRow = new QHBoxLayout;
  DirectoryRow->addWidget(edModelDirectory, 1);
  DirectoryRow->addWidget(btnSelectDirectory);
  Layout->addLayout(DirectoryRow);
  Layout->addStretch(1);
  // The platform orders the buttons.
  auto* Buttons = new QDialogButtonBox(this);
  Buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
  Buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  Layout->addWidget(Buttons);

  connect(btnSelectDirectory, &QPushButton::clicked, this, &TfrmModelOrClass::SelectDirectory);
  connect(btnOK, &QPushButton::clicked, this, &TfrmModelOrClass::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmModelOrClass::reject);
  ResizeWithinScreen(this, 520, sizeHint().height());
}

void TfrmModelOrClass::SetUp(const TNameDialogRequest& ARequest) {
  struct TTexts {
    const char* Caption;
    const char* NameLabel;
    const char* DirectoryLabel;
  };
  static const TTexts Texts[] = {{"Add Model", "Model Name", "Model Folder"},
                                 {"Add Folder", "Archive Folder Name", "Folder"},
                                 {"Add Category", "Category Name", ""}};
  // The row is picked by the numeric value of Setup, so the table must follow the order of that
  // enumeration, and a new set-up needs a row of its own here.
  const TTexts& T = Texts[ARequest.Setup];
  setWindowTitle(ARequest.Caption.isEmpty() ? QString::fromLatin1(T.Caption) : ARequest.Caption);
  lblName->setText(QString::fromLatin1(T.NameLabel));
  lblModelDirectory->setText(QString::fromLatin1(T.DirectoryLabel));
  const bool Directory = ARequest.Setup != ndCategory;
  edModelDirectory->setEnabled(Directory);
  btnSelectDirectory->setEnabled(Directory);
  edtName->setText(ARequest.Name);
  if (Directory) {
    edModelDirectory->setText(NativePath(ARequest.Directory));
  }
  edtName->selectAll();
  edtName->setFocus();
}

TNameDialogAnswer TfrmModelOrClass::Answer() const {
  return {edtName->text(), InternalPath(edModelDirectory->text())};
}

bool TfrmModelOrClass::Ask(const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
  SetUp(ARequest);
  if (exec() != QDialog::Accepted) {
    return false;
  }
  // Written after OK alone; on Cancel the caller's answer stays as it was.
  AAnswer = Answer();
  return true;
}

std::function<bool(const TNameDialogRequest&, TNameDialogAnswer&)> TfrmModelOrClass::AskNameFunction() {
  // The function holds a bare pointer to this dialog, so it must not be called once the dialog is
  // gone.
  return [this](const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) { return Ask(ARequest, AAnswer); };
}

void TfrmModelOrClass::SelectDirectory() {
  const TFileDialogRequest Request =
      FolderRequest(QStringLiteral("Model Files Directory"), InternalPath(edModelDirectory->text()));
  if (const std::optional<QString> Folder = FDialogs.FolderName(Request)) {
    edModelDirectory->setText(NativePath(IncludeTrailingDelimiter(*Folder)));
  }
}

void TfrmModelOrClass::accept() {
  // The enabled state tells the core whether a directory is asked for. After a category set-up it
  // is false, although the box may still hold text from an earlier use.
  const QString Refusal = NameDialogRefusal(Answer(), edModelDirectory->isEnabled());
  if (!Refusal.isEmpty()) {
    FDialogs.Beep();
    FDialogs.Inform(mkError, Refusal);
    return;
  }
  // The base class closes the dialog with Accepted, the value Ask tests for; the return above
  // skips this call, so exec keeps running and the user can correct the entry.
  QDialog::accept();
}
