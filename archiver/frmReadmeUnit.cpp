/*
 * Edits one text file in a dialog and writes it back in the form it was read. GetFile has to
 * succeed before the dialog is shown, because it sets the file name and the FFile copy that
 * SaveFile starts from. The text travels from a list of lines to one string for the memo, and back
 * to lines on saving. The memo document's modified flag decides what closing does: loading and
 * saving clear it, and while it is set, reject asks whether to save.
 */
#include "frmReadmeUnit.h"
#include "WindowSizeUnit.h"

#include "DialogServiceUnit.h"
#include "HelpPagesUnit.h"
#include "frmHelpUnit.h"

#include <QDir>
#include <QFontDatabase>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Lines a and b give "a\nb", with one more "\n" when FinalLineBreak is set. With no lines the flag
// is ignored, as a lone "\n" would come back from LinesOfText as one blank line.
QString TextOfLines(const TTextFile& AFile) {
  QString Text = AFile.Lines.join(QLatin1Char('\n'));
  if (AFile.FinalLineBreak && !AFile.Lines.isEmpty()) {
    Text += QLatin1Char('\n');
  }
  return Text;
}

void LinesOfText(const QString& AText, TTextFile& AFile) {
  // "a\nb\n" splits into a, b and an empty piece; "a\nb" into a and b. Even an empty text gives
  // one piece, so last() below has something to read.
  AFile.Lines = AText.split(QLatin1Char('\n'));
  // The empty piece after a final break is no line of its own; an empty text is no line.
  AFile.FinalLineBreak = AFile.Lines.last().isEmpty();
  if (AFile.FinalLineBreak) {
    AFile.Lines.removeLast();
  }
}

namespace {

// The memo's text without the editor's own conversions (a no-break space stays one).
QString MemoText(const QPlainTextEdit& AMemo) {
  QString Text = AMemo.document()->toRawText();
  // toRawText separates paragraphs with U+2029; left in, LinesOfText would see the whole memo as a
  // single line.
  Text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return Text;
}

}  // namespace

TfrmReadme::TfrmReadme(IDialogService& ADialogs, QWidget* AParent) : QDialog(AParent), FDialogs(ADialogs) {
  setObjectName(QStringLiteral("frmReadme"));
  setWindowTitle(QStringLiteral("Edit Readme File"));
  setSizeGripEnabled(true);

  FMemo = new QPlainTextEdit(this);
  FMemo->setObjectName(QStringLiteral("memoReadme"));
  FMemo->setAccessibleName(QStringLiteral("File text"));
  FMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FMemo->setTabChangesFocus(false);

  FSave = new QPushButton(QStringLiteral("&Save and Close"), this);
  FSave->setObjectName(QStringLiteral("btnSaveAndClose"));
  FSave->setToolTip(QStringLiteral("Save the file and close the editor (Ctrl+S)"));
  FSave->setShortcut(QKeySequence::Save);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // one.
  FSave->setAutoDefault(false);
  FCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FCancel->setObjectName(QStringLiteral("btnCancel"));
  FCancel->setAutoDefault(false);
  FHelp = new QPushButton(QStringLiteral("&Help"), this);
  FHelp->setObjectName(QStringLiteral("btnHelp"));
  FHelp->setAutoDefault(false);

  // The platform orders the buttons.
  auto* Buttons = new QDialogButtonBox(this);
  Buttons->addButton(FSave, QDialogButtonBox::AcceptRole);
  Buttons->addButton(FCancel, QDialogButtonBox::RejectRole);
  Buttons->addButton(FHelp, QDialogButtonBox::HelpRole);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FMemo, 1);
  Layout->addWidget(Buttons);

  connect(FSave, &QPushButton::clicked, this, &TfrmReadme::SaveAndClose);
  connect(FCancel, &QPushButton::clicked, this, &TfrmReadme::reject);
  connect(FHelp, &QPushButton::clicked, this, [this] { ShowHelpPage(this, HelpPages::ReadmeEditor); });
  AddHelpKey(this, HelpPages::ReadmeEditor);

  ResizeWithinScreen(this, 820, 600);
}

void TfrmReadme::showEvent(QShowEvent* AEvent) {
  // The button box made its accept button the default as it was shown.
  QDialog::showEvent(AEvent);
  FSave->setDefault(false);
}

bool TfrmReadme::GetFile(const QString& AFileName) {
  TTextFile File;
  QString Error;
  if (!ReadTextFile(AFileName, File, Error)) {
    FDialogs.Inform(mkError, Error);
    return false;
  }
  // Members change once the read has succeeded, so a failed load leaves the earlier file name and
  // text in place.
  FFileName = AFileName;
  FFile = File;
  setWindowTitle(QStringLiteral("Editing ") + QDir::toNativeSeparators(AFileName) );
  FMemo->setPlainText(TextOfLines(FFile));
  FMemo->document()->setModified(false);
  FMemo->moveCursor(QTextCursor::Start);
  FMemo->setFocus(Qt::OtherFocusReason);
  return true;
}

bool TfrmReadme::IsModified() const { return FMemo->document()->isModified(); }

bool TfrmReadme::SaveFile() {
  // A copy of FFile brings along the encoding and line breaks; if the write fails, FFile still
  // describes the file as last read or saved.
  TTextFile File = FFile;
  LinesOfText(MemoText(*FMemo), File);
  QString Error;
  if (!WriteTextFile(FFileName, File, Error)) {
    FDialogs.Inform(mkError, Error + QStringLiteral("\n\nThe file was not changed; your text is still in the editor."));
    return false;
  }
  // A changed encoding shows in File alone until FFile is assigned below, so the comparison comes
  // first. Later saves then start from the new encoding and do not repeat the message.
  if (File.Encoding != FFile.Encoding) {
    FDialogs.Inform(mkInformation,
                    QStringLiteral("The text holds characters that %1's encoding (Windows-1252) cannot store, "
                                   "so it was saved as UTF-8.")
                        .arg(QDir::toNativeSeparators(FFileName)));
  }
  FFile = File;
  FMemo->document()->setModified(false);
  return true;
}

void TfrmReadme::SaveAndClose() {
  if (SaveFile()) {
    accept();
  }
}

bool TfrmReadme::MayDiscard() {
  if (!IsModified()) {
    return true;
  }
  switch (FDialogs.AskYesNoCancel(QStringLiteral("Do you want to save your changes to %1?").arg(QDir::toNativeSeparators(FFileName)))) {
    case maYes:
      return SaveFile();
    case maNo:
      return true;
    // Cancel keeps the editor open, as does a Yes whose save failed.
    default:
      return false;
  }
}

void TfrmReadme::reject() {
  if (MayDiscard()) {
    // After a No the dropped edits no longer count as changes, so IsModified is false once the
    // dialog has closed.
    FMemo->document()->setModified(false);
    QDialog::reject();
  }
}
