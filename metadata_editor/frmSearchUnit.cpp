/*
 * Builds a modeless search dialog and turns the state of its controls into one call on whichever
 * object is registered as the search target. The buttons and the keyboard shortcuts end in Find,
 * which reads the controls afresh into the fields and hands those fields on with a direction. Two
 * pieces of state are shared across the code below: a guarded pointer to the single dialog and a
 * plain pointer to the target. With no target registered, a search does nothing.
 */
#include "frmSearchUnit.h"
#include "WindowSizeUnit.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QPointer turns null when the dialog is destroyed, for instance along with its parent window,
// so Instance then makes a new one instead of returning a dangling pointer.
QPointer<TfrmSearch> SearchInstance;
// Not owned here. Find checks it only for null, so a target must be unregistered before it is
// destroyed.
IMetaDataSearchTarget* SearchTarget = nullptr;

// The designed client area.
constexpr int DesignedWidth = 640;
constexpr int DesignedHeight = 207;
constexpr int DesignedFontSize = 16;

}  // namespace

// The latest registration replaces the one before, and null clears it.
void SetActiveSearchTarget(IMetaDataSearchTarget* ATarget) { SearchTarget = ATarget; }

IMetaDataSearchTarget* ActiveSearchTarget() { return SearchTarget; }

TfrmSearch::TfrmSearch(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(QStringLiteral("Search"));
  setModal(false);
  QFont Font = font();
  Font.setPixelSize(DesignedFontSize);
  setFont(Font);

  edFindWhat = new QLineEdit(this);
  edFindWhat->setObjectName(QStringLiteral("edFindWhat"));
  edFindWhat->setMinimumWidth(240);
  lblFindWhat = new QLabel(QStringLiteral("Find &what:"), this);
  lblFindWhat->setBuddy(edFindWhat);
  btnFindBack = new QPushButton(QStringLiteral("<< Find"), this);
  btnFindBack->setObjectName(QStringLiteral("btnFindBack"));
  btnFindForward = new QPushButton(QStringLiteral("Find >>"), this);
  btnFindForward->setObjectName(QStringLiteral("btnFindForward"));
  btnFindForward->setDefault(true);
  // Push buttons in a QDialog are auto-default; without this, Enter would search backward while
  // this button had the focus.
  btnFindBack->setAutoDefault(false);
  cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);

  grpItemsToSearch = new QGroupBox(QStringLiteral("Items to search"), this);
  rbAll = new QRadioButton(QStringLiteral("&All"), grpItemsToSearch);
  rbSelected = new QRadioButton(QStringLiteral("&Selected"), grpItemsToSearch);
  rbUnselected = new QRadioButton(QStringLiteral("&Not selected"), grpItemsToSearch);
  // Radio buttons under one parent exclude each other, so checking one here means that a choice
  // exists from the start.
  rbAll->setChecked(true);
  auto* ItemsLayout = new QVBoxLayout(grpItemsToSearch);
  ItemsLayout->addWidget(rbAll);
  ItemsLayout->addWidget(rbSelected);
  ItemsLayout->addWidget(rbUnselected);
  ItemsLayout->addStretch();

  grpPartsToSearch = new QGroupBox(QStringLiteral("Parts to search"), this);
  cbValue = new QCheckBox(QStringLiteral("&Value"), grpPartsToSearch);
  cbDescription = new QCheckBox(QStringLiteral("&Description"), grpPartsToSearch);
  cbLongName = new QCheckBox(QStringLiteral("&Long name"), grpPartsToSearch);
  cbShortName = new QCheckBox(QStringLiteral("Sh&ort name"), grpPartsToSearch);
  cbValue->setChecked(true);
  auto* PartsLayout = new QVBoxLayout(grpPartsToSearch);
  PartsLayout->addWidget(cbValue);
  PartsLayout->addWidget(cbDescription);
  PartsLayout->addWidget(cbLongName);
  PartsLayout->addWidget(cbShortName);

  // The designed arrangement: the term row at the top, Match case below it, the two
  // groups side by side under that.
  auto* Layout = new QGridLayout(this);
  Layout->setContentsMargins(8, 8, 8, 8);
  Layout->addWidget(lblFindWhat, 0, 0);
  Layout->addWidget(edFindWhat, 0, 1, 1, 3);
  Layout->addWidget(btnFindBack, 0, 4);
  Layout->addWidget(btnFindForward, 0, 5);
  Layout->addWidget(cbMatchCase, 1, 0, 1, 2);
  auto* Groups = new QHBoxLayout;
  Groups->addWidget(grpItemsToSearch, 0, Qt::AlignTop);
  Groups->addWidget(grpPartsToSearch, 0, Qt::AlignTop);
  Groups->addStretch();
  Layout->addLayout(Groups, 2, 0, 1, 6);
  Layout->setColumnStretch(1, 1);
  // Row 3 is empty and takes the spare height, which keeps the controls together at the top.
  Layout->setRowStretch(3, 1);
  // Comes after the layout is filled, because the size hint is computed from it. The larger value
  // wins per side: a hint of 700 x 190 gives 700 x 207.
  ResizeWithinScreen(this, std::max(DesignedWidth, sizeHint().width()), std::max(DesignedHeight, sizeHint().height()));

  connect(btnFindBack, &QPushButton::clicked, this, &TfrmSearch::btnFindBackClick);
  connect(btnFindForward, &QPushButton::clicked, this, &TfrmSearch::btnFindForwardClick);
  auto* Next = new QAction(this);
  Next->setShortcut(QKeySequence::FindNext);
  connect(Next, &QAction::triggered, this, &TfrmSearch::btnFindForwardClick);
  auto* Previous = new QAction(this);
  Previous->setShortcut(QKeySequence::FindPrevious);
  connect(Previous, &QAction::triggered, this, &TfrmSearch::btnFindBackClick);
  // A shortcut works only once its action belongs to a widget; here it responds while this window
  // is active.
  addAction(Next);
  addAction(Previous);
}

TfrmSearch* TfrmSearch::Instance(QWidget* AParent) {
  if (SearchInstance.isNull()) {
    // The parent is the top-level window, not the widget passed in. AParent counts only when a
    // dialog is made; later calls ignore it.
    SearchInstance = new TfrmSearch(AParent != nullptr ? AParent->window() : nullptr);
  }
  return SearchInstance.data();
}

TfrmSearch* TfrmSearch::Existing() { return SearchInstance.data(); }

void TfrmSearch::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  FormShow();
}

void TfrmSearch::FormShow() {
  // Runs at each show, so typing replaces the term left from the previous search.
  edFindWhat->setFocus(Qt::OtherFocusReason);
  edFindWhat->selectAll();
}

void TfrmSearch::ReadSearchOptions() {
  // Starting from an empty set drops parts unchecked since the last read. With Value and Long name
  // checked, the set becomes siValue and siName; with no box checked it stays empty and is passed
  // on like that.
  FSearchItems = TSearchItems();
  if (cbValue->isChecked()) {
    FSearchItems.Include(siValue);
  }
  if (cbDescription->isChecked()) {
    FSearchItems.Include(siDescription);
  }
  if (cbLongName->isChecked()) {
    FSearchItems.Include(siName);
  }
  if (cbShortName->isChecked()) {
    FSearchItems.Include(siAbbreviation);
  }
  if (rbAll->isChecked()) {
    FSearchRestriction = srAll;
  } else if (rbSelected->isChecked()) {
    FSearchRestriction = srUsed;
  } else if (rbUnselected->isChecked()) {
    FSearchRestriction = srUnused;
  } else {
    FSearchRestriction = srAll;
  }
  FSearchTerm = edFindWhat->text();
  FCaseSensitive = cbMatchCase->isChecked();
}

void TfrmSearch::Find(TSearchDirection ADirection) {
  ReadSearchOptions();
  // The fields are refreshed even without a target. The outcome that DoSearch returns is not used
  // here.
  if (IMetaDataSearchTarget* Editor = ActiveSearchTarget()) {
    Editor->DoSearch(FSearchTerm, FSearchItems, ADirection, FSearchRestriction, FCaseSensitive);
  }
}

void TfrmSearch::btnFindBackClick() { Find(sdBackward); }

void TfrmSearch::btnFindForwardClick() { Find(sdForward); }
