// The about box: the release notice, the libraries Ravelstow is built with (their licences
// and where their source is published) and the version.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QPlainTextEdit;
class QTableWidget;

// A library the program uses, as the about box lists it.
struct TLibraryNotice {
  QString Item;     // name and version in use
  QString Licence;
  QString Url;      // where its source is published
};
// Qt, pugixml, libzip and zlib, with the versions the program runs with.
QList<TLibraryNotice> LibraryNotices();

class TfrmAboutRavelstow : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAboutRavelstow(QWidget* AParent = nullptr);

  QPlainTextEdit* Notice() const { return FNotice; }
  QTableWidget* Libraries() const { return FLibraries; }

 private:
  QPlainTextEdit* FNotice = nullptr;
  QTableWidget* FLibraries = nullptr;
};

// Shows the about box modally.
void ShowAboutBox(QWidget* AParent);
