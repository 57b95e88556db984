// The search window: a small modeless window that collects a term and options and asks the
// editor panel (ActiveMetaDataEditor, which registers itself here as the search target) to
// find the next or previous matching row. The search
// itself is the record's (MetaDataSearchUnit, where TSearchItem, TSearchItems,
// TSearchDirection and TSearchRestriction are declared); the window only reads its controls.
//
// Keyboard: the term box has the focus whenever the window shows; Enter and F3 find
// forward, Shift+F3 backward, Escape hides the window.
#pragma once

#include "MetaDataSearchUnit.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// What the search window searches in: the editor panel. Declared here so that the panel
// can open the window without the window's unit including the panel's.
class IMetaDataSearchTarget {
 public:
  virtual ~IMetaDataSearchTarget() = default;
  virtual TSearchOutcome DoSearch(const QString& SearchTerm, TSearchItems SearchItems,
                                  TSearchDirection SearchDirection, TSearchRestriction SearchRestriction,
                                  bool CaseSensitive) = 0;
};

// The panel that exists registers itself (and clears it when it goes).
void SetActiveSearchTarget(IMetaDataSearchTarget* ATarget);
IMetaDataSearchTarget* ActiveSearchTarget();

class TfrmSearch : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSearch(QWidget* AParent = nullptr);

  // The one search window, made on first use as a window of AParent's window; it lives
  // until that window goes.
  static TfrmSearch* Instance(QWidget* AParent);
  // The instance when one was made, else null.
  static TfrmSearch* Existing();

  // Fills the fields from the controls.
  void ReadSearchOptions();
  void btnFindBackClick();
  void btnFindForwardClick();
  // ReadSearchOptions, then DoSearch of the active panel in ADirection.
  void Find(TSearchDirection ADirection);

  TSearchItems SearchItems() const { return FSearchItems; }
  TSearchRestriction SearchRestriction() const { return FSearchRestriction; }
  QString SearchTerm() const { return FSearchTerm; }
  bool CaseSensitive() const { return FCaseSensitive; }

  QLineEdit* edFindWhat = nullptr;
  QLabel* lblFindWhat = nullptr;
  QPushButton* btnFindBack = nullptr;
  QPushButton* btnFindForward = nullptr;
  QCheckBox* cbMatchCase = nullptr;
  QGroupBox* grpItemsToSearch = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbSelected = nullptr;
  QRadioButton* rbUnselected = nullptr;
  QGroupBox* grpPartsToSearch = nullptr;
  QCheckBox* cbValue = nullptr;
  QCheckBox* cbDescription = nullptr;
  QCheckBox* cbLongName = nullptr;
  QCheckBox* cbShortName = nullptr;

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  void FormShow();

  TSearchItems FSearchItems;
  TSearchRestriction FSearchRestriction = srAll;
  QString FSearchTerm;
  bool FCaseSensitive = false;
};
