// Quenmark's about box: the release notice, the libraries the program is built with (their
// licences and where their source is published) and the version.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// A library Quenmark uses, as the about box lists it.
struct TQuenmarkLibrary {
  QString Item;     // name and version in use, and what it does here
  QString Licence;
  QString Url;      // where its source is published
};
// Qt and pugixml, with the versions the program runs with.
QList<TQuenmarkLibrary> QuenmarkLibraries();

class TfrmAboutQuenmark : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAboutQuenmark(QWidget* AParent = nullptr);

  // Hands a library's address to the desktop (a double-click or Enter on its row); tests
  // record it instead.
  std::function<bool(const QString& AAddress)> OpenAddress;

  QPlainTextEdit* memoDisclaimer = nullptr;
  QTableWidget* sgAcknowledgements = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel* lblVersion = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  void showEvent(QShowEvent* AEvent) override;
};
