/*
 * Shows a folder's files as a check tree above three check lists of extensions, and adds what is
 * checked to the project on OK. The tree model and the list models hold no checks of their own:
 * they read and write the one FFiles and turn its observer calls into dataChanged. GetFileData
 * must run to fill FFiles; it lists the folder on a worker thread while a nested event loop keeps
 * the windows alive, then fills FFiles on the calling thread. A false return from it means nothing
 * was filled in.
 */
#include "frmModelFilesUnit.h"
#include "WindowSizeUnit.h"

#include "HelpPagesUnit.h"
#include "PathHelpersUnit.h"
#include "frmHelpUnit.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>

namespace {

// How long a listing runs before its progress box shows, and how often the box counts.
constexpr int ProgressShowDelayMs = 300;
constexpr int ProgressTickMs = 100;

// Checks have two states here; a partly checked folder is never shown.
QVariant CheckState(bool AChecked) { return AChecked ? Qt::Checked : Qt::Unchecked; }

// Qt::Checked is 2, so a partial check (1) counts as unchecked, as does a value that is no number
// (0).
bool IsChecked(const QVariant& AValue) { return AValue.toInt() == Qt::Checked; }

}  // namespace

// ---- The file tree ----

TModelFilesTreeModel::TModelFilesTreeModel(TModelFiles& AFiles, QObject* AParent)
    : QAbstractItemModel(AParent), FFiles(AFiles) {
  FFiles.AddObserver(this);
}

TModelFilesTreeModel::~TModelFilesTreeModel() { FFiles.RemoveObserver(this); }

// An index carries its item in the internal pointer. Null stands for the invisible root, which the
// callers map to the top level of FFiles.
TModelFileItem* TModelFilesTreeModel::Item(const QModelIndex& AIndex) {
  return AIndex.isValid() ? static_cast<TModelFileItem*>(AIndex.internalPointer()) : nullptr;
}

// The inverse of Item: a null item gives the invalid index, Qt's form of the root. The const_cast
// is needed because an index stores a non-const pointer, which setData later uses to change the
// item.
QModelIndex TModelFilesTreeModel::IndexOf(const TModelFileItem* AItem) const {
  return AItem ? createIndex(AItem->Row(), 0, const_cast<TModelFileItem*>(AItem)) : QModelIndex();
}

QModelIndex TModelFilesTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  // Views may ask for rows that do not exist; checking against rowCount keeps Child and TopLevel
  // within their ranges.
  if (AColumn != 0 || ARow < 0 || ARow >= rowCount(AParent)) {
    return QModelIndex();
  }
  const TModelFileItem* Parent = Item(AParent);
  return createIndex(ARow, 0, Parent ? Parent->Child(ARow) : FFiles.TopLevel(ARow));
}

QModelIndex TModelFilesTreeModel::parent(const QModelIndex& AIndex) const {
  const TModelFileItem* I = Item(AIndex);
  return I ? IndexOf(I->Parent()) : QModelIndex();
}

int TModelFilesTreeModel::rowCount(const QModelIndex& AParent) const {
  // By Qt's convention only column 0 has children.
  if (AParent.column() > 0) {
    return 0;
  }
  const TModelFileItem* Parent = Item(AParent);
  return Parent ? Parent->ChildCount() : FFiles.TopLevelCount();
}

int TModelFilesTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TModelFilesTreeModel::data(const QModelIndex& AIndex, int ARole) const {
  const TModelFileItem* I = Item(AIndex);
  if (!I) {
    return QVariant();
  }
  switch (ARole) {
    case Qt::DisplayRole:
      return NativePath(I->Text());
    case Qt::ToolTipRole:
      return NativePath(I->Path());
    case Qt::CheckStateRole:
      return CheckState(I->Checked());
    default:
      return QVariant();
  }
}

bool TModelFilesTreeModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TModelFileItem* I = Item(AIndex);
  if (!I || ARole != Qt::CheckStateRole) {
    return false;
  }
  // No dataChanged is sent from here: one check can alter many items, and ItemChecksChanged
  // announces them in one go.
  FFiles.SetItemChecked(I, IsChecked(AValue));
  return true;
}

Qt::ItemFlags TModelFilesTreeModel::flags(const QModelIndex& AIndex) const {
  return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

// Turns a list of changed items into as few signals as there are parents among them. Items in rows
// 5, 2 and 3 of one folder give the single range 2 to 5; row 4 is then merely read again by the
// views.
void TModelFilesTreeModel::ItemChecksChanged(const std::vector<const TModelFileItem*>& AItems) {
  // One range of rows per parent.
  QHash<const TModelFileItem*, std::pair<int, int>> Ranges;
  for (const TModelFileItem* I : AItems) {
    auto It = Ranges.find(I->Parent());
    if (It == Ranges.end()) {
      Ranges.insert(I->Parent(), {I->Row(), I->Row()});
    } else {
      It->first = std::min(It->first, I->Row());
      It->second = std::max(It->second, I->Row());
    }
  }
  for (auto It = Ranges.cbegin(); It != Ranges.cend(); ++It) {
    // Top-level items have a null parent, which IndexOf turns into the root index, so they need no
    // case of their own.
    const QModelIndex Parent = IndexOf(It.key());
    emit dataChanged(index(It->first, 0, Parent), index(It->second, 0, Parent), {Qt::CheckStateRole});
  }
}

// ---- The check lists ----

TExtensionCheckListModel::TExtensionCheckListModel(TModelFiles& AFiles, TModelFilesList AList, QObject* AParent)
    : QAbstractListModel(AParent), FFiles(AFiles), FList(AList) {
  FFiles.AddObserver(this);
}

TExtensionCheckListModel::~TExtensionCheckListModel() { FFiles.RemoveObserver(this); }

// The count takes no list, so the three lists have the same number of rows; a valid parent has
// none, as a list is flat.
int TExtensionCheckListModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : FFiles.EntryCount();
}

QVariant TExtensionCheckListModel::data(const QModelIndex& AIndex, int ARole) const {
  // Also refuses a row at or past rowCount, which keeps the unchecked subscript below in range.
  if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return QVariant();
  }
  const TExtensionEntry& Entry = FFiles.Entries(FList)[static_cast<size_t>(AIndex.row())];
  switch (ARole) {
    case Qt::DisplayRole:
      return Entry.Extension;
    case Qt::CheckStateRole:
      return CheckState(Entry.Checked);
    default:
      return QVariant();
  }
}

bool TExtensionCheckListModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  if (ARole != Qt::CheckStateRole ||
      !checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return false;
  }
  FFiles.SetEntryChecked(FList, AIndex.row(), IsChecked(AValue));
  return true;
}

Qt::ItemFlags TExtensionCheckListModel::flags(const QModelIndex& AIndex) const {
  return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren
                          : Qt::NoItemFlags;
}

// Every list model observes the same FFiles, so each must pass over changes that belong to another
// list.
void TExtensionCheckListModel::EntryCheckChanged(TModelFilesList AList, int ARow) {
  if (AList == FList) {
    emit dataChanged(index(ARow), index(ARow), {Qt::CheckStateRole});
  }
}

// Only the height is fixed; the width still follows the text, which the tree's column needs to fit
// its longest path.
QSize TFixedRowDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  return QSize(QStyledItemDelegate::sizeHint(AOption, AIndex).width(), FHeight);
}

// ---- The dialog ----

TfrmModelFiles::TfrmModelFiles(TArchiveProject& AProject, IDialogService& ADialogs, QWidget* AParent)
    : QDialog(AParent), FDialogs(ADialogs), FFiles(AProject), FTreeModel(FFiles) {
  setObjectName(QStringLiteral("frmModelFiles"));
  setWindowTitle(QStringLiteral("Model Files"));
  // The list models must exist before MakeListPanel runs, since it hands them to the views.
  for (int L = 0; L < ModelFilesListCount; ++L) {
    FListModels[L] = std::make_unique<TExtensionCheckListModel>(FFiles, static_cast<TModelFilesList>(L));
  }

  auto* Split = new QSplitter(Qt::Vertical, this);
  Split->setObjectName(QStringLiteral("splitFiles"));
  Split->setChildrenCollapsible(false);
  tvFiles = new QTreeView(Split);
  tvFiles->setObjectName(QStringLiteral("tvFiles"));
  tvFiles->setModel(&FTreeModel);
  tvFiles->setHeaderHidden(true);
  tvFiles->setUniformRowHeights(true);
  tvFiles->setItemDelegate(new TFixedRowDelegate(RowHeight, tvFiles));
  tvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  // Check boxes still work without edit triggers: the delegate toggles them on a click or Space
  // without opening an editor.
  tvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvFiles->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tvFiles->header()->setStretchLastSection(false);
  // The one column is as wide as its longest path, and at least as wide as the view, so that
  // a row's highlight spans the view.
  FTreeViewport = tvFiles->viewport();
  FTreeViewport->installEventFilter(this);
  tvFiles->setToolTip(QStringLiteral("Check the files for the archive; a folder's check goes to everything in it "
                                     "(Space checks or unchecks the current row)"));

  splitLists = new QSplitter(Qt::Horizontal, Split);
  splitLists->setObjectName(QStringLiteral("splitLists"));
  splitLists->setChildrenCollapsible(false);
  splitLists->addWidget(MakeListPanel(mlModel, lstInputExtensions, splitLists));
  splitLists->addWidget(MakeListPanel(mlOutput, lstOutputExtensions, splitLists));
  splitLists->addWidget(MakeListPanel(mlAncillary, lstAncillaryExtensions, splitLists));
  // The order of these two calls makes the tree index 0, on top, and the lists index 1; the
  // stretch factors below rely on it.
  Split->addWidget(tvFiles);
  Split->addWidget(splitLists);
  Split->setStretchFactor(0, 3);
  Split->setStretchFactor(1, 2);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  // The platform orders the buttons.
  auto* Buttons = new QDialogButtonBox(this);
  Buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
  Buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  Buttons->addButton(btnHelp, QDialogButtonBox::HelpRole);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Split, 1);
  Layout->addWidget(Buttons);

  // Each call starts with the widget the one before ended with, because Qt links pairs and the
  // chain gives the whole order.
  setTabOrder(tvFiles, lstInputExtensions);
  setTabOrder(lstInputExtensions, lstOutputExtensions);
  setTabOrder(lstOutputExtensions, lstAncillaryExtensions);
  setTabOrder(lstAncillaryExtensions, btnOK);
  setTabOrder(btnOK, btnCancel);
  setTabOrder(btnCancel, btnHelp);

  connect(btnOK, &QPushButton::clicked, this, &TfrmModelFiles::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmModelFiles::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpPage(this, HelpPages::ModelFilesDialog); });
  AddHelpKey(this, HelpPages::ModelFilesDialog);
  ResizeWithinScreen(this, 900, 660);
}

TfrmModelFiles::~TfrmModelFiles() {
  // The views go before the models they show, and the tree without this watching it.
  FTreeViewport->removeEventFilter(this);
  FTreeViewport = nullptr;
  // Left to the base class, the child widgets would be deleted only after this class's members,
  // and the views would outlive their models.
  delete layout();
  // Direct children only: each deletes its own descendants, so a recursive list would hold
  // pointers already freed by the time they are reached.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Builds a caption above a list view and returns the panel; the view itself goes into the member
// passed as AView. Names is indexed by AList, so its order must match the enum's.
QWidget* TfrmModelFiles::MakeListPanel(TModelFilesList AList, QListView*& AView, QWidget* AParent) {
  static const char* const Names[ModelFilesListCount] = {"lstInputExtensions", "lstOutputExtensions",
                                                         "lstAncillaryExtensions"};
  auto* Panel = new QWidget(AParent);
  auto* Layout = new QVBoxLayout(Panel);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Label = new QLabel(ModelFilesListCaption(AList), Panel);
  Label->setAlignment(Qt::AlignHCenter);
  AView = new QListView(Panel);
  AView->setObjectName(QString::fromLatin1(Names[AList]));
  AView->setModel(FListModels[AList].get());
  AView->setSelectionMode(QAbstractItemView::SingleSelection);
  AView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AView->setUniformItemSizes(true);
  AView->setItemDelegate(new TFixedRowDelegate(ListRowHeight, AView));
  Label->setBuddy(AView);
  Layout->addWidget(Label);
  Layout->addWidget(AView, 1);
  // Keeps the splitter from squeezing a panel until its caption is cut off.
  Panel->setMinimumWidth(Label->sizeHint().width() + 16);
  return Panel;
}

bool TfrmModelFiles::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FTreeViewport && AEvent->type() == QEvent::Resize) {
    // With a longest path of 320 pixels in a viewport 500 wide the column is 500; a path of 700
    // makes it 700 and the tree scrolls sideways. The event is passed on below, so the viewport
    // still handles its resize.
    tvFiles->header()->setMinimumSectionSize(static_cast<QResizeEvent*>(AEvent)->size().width());
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

QListView* TfrmModelFiles::ListView(TModelFilesList AList) const {
  switch (AList) {
    case mlModel:
      return lstInputExtensions;
    case mlOutput:
      return lstOutputExtensions;
    case mlAncillary:
      return lstAncillaryExtensions;
  }
  return nullptr;
}

// The equal split waits for the first show, when the splitter has its laid-out width, and is done
// once so that widths the user has dragged survive a later show. A width of 870 gives 290 each.
void TfrmModelFiles::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  if (!FListWidthsSet) {
    // The three lists start equally wide.
    FListWidthsSet = true;
    const int Width = splitLists->width() / ModelFilesListCount;
    splitLists->setSizes({Width, Width, Width});
  }
}

// Lists ADirectoryName and fills the dialog from it. Returns false, before FFiles is refilled,
// when a listing is already running, was cancelled or did not complete; unreadable folders only
// bring a warning and still return true.
bool TfrmModelFiles::GetFileData(const QString& ADirectoryName) {
  // The event loop below can deliver a second call while the first one waits; that call is turned
  // away here.
  if (FListing) {
    return false;
  }
  const QString Directory = ExcludeTrailingDelimiter(InternalPath(ADirectoryName));
  FListing = true;
  FCancelListing = false;
  // Optional, so that it can be ended before the warnings at the end, while an early return still
  // ends it by scope.
  std::optional<TBusyCursor> Busy;
  Busy.emplace(&FDialogs);

  // The worker fills its own copy and hands it over through the future, so the file lists are not
  // shared while it runs.
  struct TListing {
    bool Done = false;
    QStringList Files;
    QStringList Unreadable;
    TNameFileReach Reach;
  };
  std::atomic<int> Found{0};
  // Called on this thread before the worker starts, as the worker goes on to call ReadNameFiles.
  FFiles.PrepareNameFileReading();
  QEventLoop Loop;
  QFutureWatcher<TListing> Watcher;
  // Connected before setFuture, so that even a very quick listing cannot finish unheard.
  connect(&Watcher, &QFutureWatcher<TListing>::finished, &Loop, &QEventLoop::quit);
  // The worker refers to Found in this stack frame and to members of the dialog, so this method
  // must not return before it has finished.
  Watcher.setFuture(QtConcurrent::run([this, Directory, &Found] {
    TListing Listing;
    Listing.Done = ListModelFiles(Directory, Listing.Files, &FCancelListing,
                                  [&Found](int AFound) { Found = AFound; }, &Listing.Unreadable);
    // After a cancel or a failed listing the name files are not read, and Reach keeps its initial
    // value.
    if (Listing.Done && !FCancelListing) {
      Listing.Reach = FFiles.ReadNameFiles(Listing.Files);
    }
    return Listing;
  }));

  // The progress box, once the listing takes a moment; it blocks the windows below it.
  QWidget* Host = isVisible() ? this : parentWidget();
  QProgressDialog Progress(Host);
  Progress.setObjectName(QStringLiteral("dlgModelFilesProgress"));
  Progress.setWindowTitle(QStringLiteral("Model Files"));
  Progress.setWindowModality(Qt::WindowModal);
  // An empty range makes the bar a plain busy sign, as the total is not known beforehand.
  Progress.setRange(0, 0);
  // QProgressDialog would otherwise show itself after its own delay. A day is 86,400,000 ms, which
  // still fits an int.
  Progress.setMinimumDuration(24 * 3600 * 1000);  // shown by the timer below only
  Progress.setAutoClose(false);
  Progress.setAutoReset(false);
  Progress.setCancelButtonText(QStringLiteral("Cancel"));
  const QString Below = QStringLiteral("Listing the files below %1").arg(ShownPath(Directory));
  Progress.setLabelText(Below);
  Progress.setMinimumWidth(460);
  // Cancel only raises the flag; the wait goes on until the worker has noticed it and ended.
  connect(&Progress, &QProgressDialog::canceled, this, [this] { FCancelListing = true; });
  QTimer Ticker;
  Ticker.setInterval(ProgressTickMs);
  connect(&Ticker, &QTimer::timeout, &Progress, [&] {
    Progress.setLabelText(Below + QStringLiteral("\n%1 files found").arg(Found.load()));
  });
  // Progress is the timer's context object, so a shot still pending when this method returns is
  // dropped together with the locals it refers to. A listing that ends within the delay shows no
  // box.
  QTimer::singleShot(ProgressShowDelayMs, &Progress, [&] {
    if (!Watcher.isFinished()) {
      Progress.show();
      Ticker.start();
    }
  });
  if (OnListingStarted) {
    OnListingStarted();
  }
  // If OnListingStarted ran events, the finished signal may have come already; quit has no effect
  // on a loop not yet started, and exec would then wait forever.
  if (!Watcher.isFinished()) {
    Loop.exec();
  }
  Ticker.stop();
  Progress.hide();
  const TListing Listing = Watcher.result();
  FListing = false;
  // A cancel that came too late to stop the listing still counts: the finished result is dropped.
  if (!Listing.Done || FCancelListing) {
    return false;
  }

  // Done on this thread, with the worker ended, because FFiles feeds models that live views are
  // showing.
  FFiles.GetFileData(Directory, Listing.Files, &Listing.Reach);
  tvFiles->collapseAll();
  const QModelIndex Top = FTreeModel.index(0, 0);
  if (Top.isValid()) {
    tvFiles->expand(Top);
    tvFiles->setCurrentIndex(Top);
  }
  // Each list's first entry is current, so that the keyboard starts there; nothing is
  // selected until the user moves.
  for (QListView* View : {lstInputExtensions, lstOutputExtensions, lstAncillaryExtensions}) {
    View->selectionModel()->setCurrentIndex(View->model()->index(0, 0), QItemSelectionModel::NoUpdate);
  }
  tvFiles->setFocus();
  // Ended before the warnings, which wait for the user.
  Busy.reset();
  if (!Listing.Unreadable.isEmpty()) {
    FDialogs.Inform(mkWarning, UnreadableFoldersWarning(Listing.Unreadable));
  }
  if (const QString Warning = NameFileReachWarning(Listing.Reach); !Warning.isEmpty()) {
    FDialogs.Inform(mkWarning, Warning);
  }
  return true;
}

void TfrmModelFiles::accept() {
  {
    // The inner block ends the busy state before the dialog closes.
    TBusyCursor Busy(&FDialogs);
    // Stored before QDialog::accept, so the outcome is in place once the dialog reports that it
    // was accepted.
    FLastAdd = FFiles.AddCheckedFiles();
  }
  QDialog::accept();
}
