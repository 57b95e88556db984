// The metadata dialog: the editor panel with "Save and Close", "Cancel" and "Help" below it
// and a "Search" button in the panel's button bar, for editing one metadata file from a host
// window (ravelstow's "Edit metadata file"). The host calls EditFile and then shows the
// dialog modally; the file is read shortly after the dialog has appeared, with the panel
// disabled meanwhile. After a "Save and Close" that wrote the file, SavedFileName names it.
//
// The dialog lives as long as its host and is reused: the record in the panel survives
// between uses, so a cancelled edit of a missing file is still there the next time.
//
// Keyboard: F1 shows the help page, Escape cancels, the panel's keys work in the tree
// (Ctrl+F opens the search window).
#pragma once

class QSplitter;
class TframeValidation;

#include "frameMetaDataEditorUnit.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>

class TMetaDataFileDropGate;

class TfrmEditMetadata : public QDialog {
  Q_OBJECT

 public:
  // ADialogs: the panel's questions and messages (not owned).
  explicit TfrmEditMetadata(IDialogService& ADialogs, QWidget* AParent = nullptr);
  ~TfrmEditMetadata() override;

  // Prepares the dialog for a file: the panel is disabled until the file has been read, in
  // about 100 ms (when the modal dialog is already on the screen). A missing file is no
  // error: the record the panel holds stays, with its used rows expanded.
  void EditFile(const QString& AXmlFileName);

  // The file being edited (EditFile's, or the one dropped on the panel since); empty after
  // a file could not be read: "Save and Close" then asks for a name, and never writes over
  // the file that was not read.
  QString XmlFileName() const { return FXmlFileName; }
  // The file the last "Save and Close" wrote; empty when it wrote nothing (nothing changed,
  // or the dialog was cancelled). Cleared by EditFile.
  QString SavedFileName() const { return FSavedFileName; }
  // The file has been read (or found missing) and the panel is enabled again.
  bool IsLoaded() const { return !tmrLoadFile->isActive(); }

  // Shows the help page of the dialog (its Help button and F1); the host's help window.
  // Without it Help is disabled.
  void SetShowHelp(std::function<void(QWidget* ADialog)> AShowHelp);

  // The data set "Fill from data set…" proposes first: the layout's georef shapefile (empty
  // for none).
  void SetGeorefShapefile(const QString& AFileName) { FGeorefShapefile = AFileName; }
  QString GeorefShapefile() const { return FGeorefShapefile; }

  // The commands.
  void btnOKClick();
  void btnFillFromDataSetClick();
  void btnCancelClick();
  void btnHelpClick();
  void btnSearchClick();
  // Shows the findings below the panel and validates the record.
  void btnValidateClick();
  void tmrLoadFileTimer();

  // The designed controls.
  QWidget* pnl1 = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnFillFromDataSet = nullptr;
  TframeMetaDataEditor* frameMetaDataEd = nullptr;
  QPushButton* btnSearch = nullptr;
  QPushButton* btnValidate = nullptr;
  QSplitter* splFindings = nullptr;
  TframeValidation* frameValidation = nullptr;
  QTimer* tmrLoadFile = nullptr;

 signals:
  // The file has been read after EditFile (or found missing).
  void FileLoaded();

 public:
  // Closing the dialog in any way hides the search window.
  void done(int AResult) override;

 private:
  // The question before a dropped file replaces a record with unsaved changes; Yes saves it
  // to the file being edited.
  bool ConfirmDrop();
  bool SaveToFile();
  void frameMetaDataEdDragDrop(const QString& AFileName);
  // No file is behind the panel: AFileName could not be read.
  void FileNotRead(const QString& AFileName);

  IDialogService& FDialogs;
  QString FXmlFileName;
  QString FSavedFileName;
  QString FUnreadFileName;
  QString FGeorefShapefile;
  std::function<void(QWidget*)> FShowHelp;
  TMetaDataFileDropGate* FDropGate = nullptr;
};
