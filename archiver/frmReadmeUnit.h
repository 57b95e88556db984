// The text editor for readme.txt and modelgeoref.txt: the file in a memo, saved back in the
// encoding and with the line breaks it was read with.
#pragma once

#include "TextFileUnit.h"

#include <QDialog>
#include <QString>

class IDialogService;
class QPlainTextEdit;
class QPushButton;

class TfrmReadme : public QDialog {
  Q_OBJECT
 public:
  TfrmReadme(IDialogService& ADialogs, QWidget* AParent = nullptr);

  // Loads AFileName into the memo; the caption becomes "Editing " and the file name. False,
  // after the error box, when the file cannot be read (the editor is then not to be shown).
  bool GetFile(const QString& AFileName);
  // Writes the memo to the file. False, after the error box, when that fails: the file on
  // disk is then the one it was.
  bool SaveFile();

  QString FileName() const { return FFileName; }
  bool IsModified() const;
  QPlainTextEdit* Memo() const { return FMemo; }
  QPushButton* SaveButton() const { return FSave; }
  QPushButton* CancelButton() const { return FCancel; }
  QPushButton* HelpButton() const { return FHelp; }

  // "Save and Close": saves, and closes only when the save went through.
  void SaveAndClose();
  // Closing without "Save and Close" (Cancel, Escape, the close box): with changes, asks
  // whether to save them first.
  void reject() override;

 protected:
  // Enter belongs to the text: "Save and Close" is no default button.
  void showEvent(QShowEvent* AEvent) override;

 private:
  // True when the editor may close without saving (no changes, or the user said No, or
  // said Yes and the save went through).
  bool MayDiscard();

  IDialogService& FDialogs;
  QString FFileName;
  TTextFile FFile;  // the encoding and line breaks read
  QPlainTextEdit* FMemo = nullptr;
  QPushButton* FSave = nullptr;
  QPushButton* FCancel = nullptr;
  QPushButton* FHelp = nullptr;
};

// The memo's text as the lines of a file, and back: the text ends with a break when the
// file's last line does.
QString TextOfLines(const TTextFile& AFile);
void LinesOfText(const QString& AText, TTextFile& AFile);
