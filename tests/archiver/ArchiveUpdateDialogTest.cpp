// The archive update dialog: its item model over the core's comparison (checked with
// QAbstractItemModelTester), its layout and help, and "Update Archive" from the main window on
// a copy of the example: the comparison built as a long command, the dialog's coloured rows
// and check marks by mouse and keyboard, "Update and Close" run as a long command after the
// dialog has closed, and the errors that show no dialog.
#include "PathHelpersUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "ArchiveTreeFrameUnit.h"
#include "HelpPagesUnit.h"
#include "frmArchiveUpdateUnit.h"
#include "frmHelpUnit.h"
#include "frmRavelstowUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/ArchiveListingUnit.h"
#include "tasks/UpdateTasksUnit.h"
#include "project/ArchiveTreeEditUnit.h"
#include "rules/RavelstowSettingsUnit.h"
#include "zip/ZipUnit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Readable failure messages.
static void PrintTo(const QString& AText, std::ostream* AStream) { *AStream << '"' << AText.toStdString() << '"'; }

namespace {

const QDateTime T0(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
const QString UrlRoot = QStringLiteral("https://files.example.org/valley/");

QStringList ModelWarnings;
void CollectWarning(QtMsgType AType, const QMessageLogContext&, const QString& AMessage) {
  if (AType != QtDebugMsg && AType != QtInfoMsg) {
    ModelWarnings << AMessage;
  }
}

TZipEntryInfo Entry(const QString& AName) {
  TZipEntryInfo E;
  E.Name = AName;
  E.IsDirectory = AName.endsWith(QLatin1Char('/'));
  E.Modified = T0;
  return E;
}

// A small comparison: readme changed, bin.zip with a removed and an absent file, model.zip
// with one model holding a changed, an unchanged and an absent file.
void FillComparison(TArchiveComparison& ATree) {
  ATree.AddArchiveFile(QStringLiteral("readme.txt"), T0);
  ATree.AddArchiveZip(QStringLiteral("bin.zip"), T0, {Entry(QStringLiteral("solver.exe")), Entry(QStringLiteral("old.exe"))});
  ATree.AddArchiveZip(QStringLiteral("model.zip"), T0,
                      {Entry(QStringLiteral("model.Regional/run.nam")), Entry(QStringLiteral("model.Regional/run.wel"))});
  const auto Layout = [&ATree](const char* APath, int ASeconds) {
    ATree.AddLayoutFile({QStringLiteral("/src/") + QString::fromLatin1(APath), QString::fromLatin1(APath)},
                        T0.addSecs(ASeconds));
  };
  Layout("readme.txt", 3600);
  Layout("bin/solver.exe", 0);
  Layout("bin/new.exe", 0);
  Layout("model/model.Regional/run.nam", 0);
  Layout("model/model.Regional/run.wel", 10);
  Layout("model/model.Regional/new.oc", 0);
}

// The rectangle of a row's check box, as the view's style places it.
QRect CheckRect(QTreeView& AView, const QModelIndex& AIndex) {
  QStyleOptionViewItem Option;
  Option.initFrom(AView.viewport());
  Option.rect = AView.visualRect(AIndex);
  Option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  Option.text = AIndex.data().toString();
  Option.checkState = static_cast<Qt::CheckState>(AIndex.data(Qt::CheckStateRole).toInt());
  Option.showDecorationSelected = true;
  return AView.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, &AView);
}

bool IsChecked(const QModelIndex& AIndex) { return AIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked; }

QList<std::uint32_t> ColoursOf(const QModelIndex& AIndex) {
  QList<std::uint32_t> Colours;
  for (const QVariant& Colour : AIndex.data(TArchiveUpdateModel::ColoursRole).toList()) {
    Colours.append(Colour.value<QColor>().rgba());
  }
  return Colours;
}

// Every file below AFolder, relative, sorted; a zip's entries follow it as "zip!entry".
QStringList ArchiveListing(const QString& AFolder) {
  QStringList Names;
  for (const QString& Relative : ListArchiveFiles(AFolder)) {
    Names.append(Relative);
    if (Relative.endsWith(QStringLiteral(".zip"))) {
      for (const TZipEntryInfo& E : ReadZipEntries(AFolder + QLatin1Char('/') + Relative)) {
        Names.append(Relative + QLatin1Char('!') + E.Name);
      }
    }
  }
  Names.sort();
  return Names;
}

}  // namespace

// The model through its own interface against the comparison; a check mark set through it
// is the core's SetChecked, reported for the item and everything below it.
TEST(ArchiveUpdateModel, IsAViewOfTheComparison) {
  TArchiveComparison Tree(QStringLiteral("/archive"));
  FillComparison(Tree);
  TArchiveUpdateModel Model;
  ModelWarnings.clear();
  const QtMessageHandler Old = qInstallMessageHandler(CollectWarning);
  {
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Warning);
    Model.SetComparison(&Tree);
    ASSERT_EQ(Model.rowCount(), Tree.TopLevelCount());
    // Every index points at its item, and the item's row and parent lead back to it.
    std::function<void(const QModelIndex&, const TExistingArchiveItem*)> Compare =
        [&](const QModelIndex& AParent, const TExistingArchiveItem* AItem) {
          const int Rows = AItem ? AItem->ChildCount() : Tree.TopLevelCount();
          ASSERT_EQ(Model.rowCount(AParent), Rows);
          for (int Row = 0; Row < Rows; ++Row) {
            const TExistingArchiveItem* Child = AItem ? AItem->Child(Row) : Tree.TopLevel(Row);
            const QModelIndex Index = Model.index(Row, 0, AParent);
            EXPECT_EQ(Model.Item(Index), Child);
            EXPECT_EQ(Model.IndexOf(Child), Index);
            EXPECT_EQ(Index.parent(), AParent);
            EXPECT_EQ(Index.data().toString(), Child->Name());
            EXPECT_EQ(Index.data(Qt::ToolTipRole).toString(), Child->Hint());
            EXPECT_EQ(IsChecked(Index), Child->Checked());
            EXPECT_EQ(ColoursOf(Index), Child->Colours());
            Compare(Index, Child);
          }
        };
    Compare(QModelIndex(), nullptr);

    const QModelIndex Model0 = Model.IndexOf(Tree.FindItem(QStringLiteral("model")));
    const QModelIndex Regional = Model.IndexOf(Tree.FindItem(QStringLiteral("model/model.Regional")));
    const QModelIndex Wel = Model.IndexOf(Tree.FindItem(QStringLiteral("model/model.Regional/run.wel")));
    ASSERT_TRUE(IsChecked(Model0));
    ASSERT_TRUE(IsChecked(Wel));
    const QList<std::uint32_t> ModelColours = ColoursOf(Model0);
    QSignalSpy Changed(&Model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(Model.setData(Model0, Qt::Unchecked, Qt::CheckStateRole));
    for (const TExistingArchiveItem* Leaf : Tree.FindItem(QStringLiteral("model"))->Leaves()) {
      EXPECT_FALSE(Leaf->Checked()) << Leaf->DisplayPath().toStdString();
    }
    EXPECT_FALSE(IsChecked(Regional));
    // The item, its children and theirs were reported; the colours are the states', unchanged.
    QSet<const TExistingArchiveItem*> Reported;
    for (const QList<QVariant>& Signal : Changed) {
      const QModelIndex First = Signal[0].value<QModelIndex>();
      const QModelIndex Last = Signal[1].value<QModelIndex>();
      for (int Row = First.row(); Row <= Last.row(); ++Row) {
        Reported.insert(Model.Item(First.siblingAtRow(Row)));
      }
    }
    for (const TExistingArchiveItem* Item : {Tree.FindItem(QStringLiteral("model")), Tree.FindItem(QStringLiteral("model/model.Regional")),
                                             Tree.FindItem(QStringLiteral("model/model.Regional/run.wel")),
                                             Tree.FindItem(QStringLiteral("model/model.Regional/new.oc"))}) {
      EXPECT_TRUE(Reported.contains(Item)) << Item->DisplayPath().toStdString();
    }
    EXPECT_FALSE(Reported.contains(Tree.FindItem(QStringLiteral("bin"))));
    EXPECT_EQ(ColoursOf(Model0), ModelColours);
    // Checking a leaf checks only the leaf.
    EXPECT_TRUE(Model.setData(Wel, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(Tree.FindItem(QStringLiteral("model/model.Regional/run.wel"))->Checked());
    EXPECT_FALSE(Tree.FindItem(QStringLiteral("model/model.Regional/new.oc"))->Checked());
    // Only the check state is editable.
    EXPECT_FALSE(Model.setData(Wel, QStringLiteral("x"), Qt::EditRole));
    Model.SetComparison(nullptr);
    EXPECT_EQ(Model.rowCount(), 0);
  }
  qInstallMessageHandler(Old);
  EXPECT_TRUE(ModelWarnings.isEmpty()) << ModelWarnings.join(QStringLiteral("; ")).toStdString();
}

// The dialog as designed: caption, size, tree, memo, buttons; Space toggles the selected
// rows; Help and F1 show its page; closing clears the tree.
TEST(ArchiveUpdateDialog, LayoutKeysHelpAndClose) {
  QWidget Owner;
  Owner.show();
  auto* Dialog = new TfrmArchiveUpdate(&Owner);
  TArchiveComparison Tree(QStringLiteral("/archive"));
  FillComparison(Tree);
  Dialog->DisplayArchive(&Tree);
  Dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog));
  EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Archive Update"));
  // 640 wide; as high as the memo needs to show its text whole, 480 at least.
  EXPECT_EQ(Dialog->width(), 640);
  EXPECT_GE(Dialog->height(), 480);
  EXPECT_LE(Dialog->height(), 600);
  EXPECT_EQ(Dialog->memoExplanation->verticalScrollBar()->maximum(), 0);
  TArchiveUpdateTreeView* View = Dialog->tvArchive;
  EXPECT_EQ(View->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(View->visualRect(View->model()->index(0, 0)).height(), 25);
  EXPECT_EQ(Dialog->memoExplanation->width(), 336);
  EXPECT_TRUE(Dialog->memoExplanation->isReadOnly());
  EXPECT_EQ(Dialog->memoExplanation->font().pixelSize(), 16);
  EXPECT_EQ(Dialog->memoExplanation->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  const QStringList Paragraphs = Dialog->memoExplanation->toPlainText().split(QStringLiteral("\n\n"));
  ASSERT_EQ(Paragraphs.size(), 4);
  EXPECT_EQ(Paragraphs[2], QStringLiteral("Files that have a yellow background have a different modification time in the "
                                          "archive than in the original files. If checked, they will be replaced."));
  EXPECT_EQ(Dialog->pnlBottom->height(), 40);
  EXPECT_EQ(Dialog->btnUpdate->text().remove(QLatin1Char('&')), QStringLiteral("Update and Close"));
  EXPECT_GE(Dialog->btnUpdate->width(), 144);
  EXPECT_GE(Dialog->btnCancel->width(), 80);
  EXPECT_EQ(Dialog->btnHelp->font().pixelSize(), 16);
  EXPECT_GE(Dialog->btnUpdate->height(), 25);
  EXPECT_GE(Dialog->btnUpdate->width(), Dialog->btnUpdate->sizeHint().width());  // the text is not cut
  const QList<int> Sizes = Dialog->splitter->sizes();
  EXPECT_EQ(Sizes.value(1), 336);
  // The rows with differences show: the model's file is visible without a click.
  const QModelIndex Wel = Dialog->Model().IndexOf(Tree.FindItem(QStringLiteral("model/model.Regional/run.wel")));
  EXPECT_FALSE(View->visualRect(Wel).isEmpty());

  // Space gives the selected rows the opposite of the current row's mark.
  const QModelIndex Bin = Dialog->Model().IndexOf(Tree.FindItem(QStringLiteral("bin")));
  const QModelIndex Readme = Dialog->Model().IndexOf(Tree.FindItem(QStringLiteral("readme.txt")));
  ASSERT_TRUE(IsChecked(Bin));
  ASSERT_TRUE(IsChecked(Readme));
  View->setFocus();
  View->setCurrentIndex(Bin);
  View->selectionModel()->select(Readme, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(View, Qt::Key_Space);
  EXPECT_FALSE(IsChecked(Bin));
  EXPECT_FALSE(IsChecked(Readme));
  EXPECT_FALSE(Tree.FindItem(QStringLiteral("bin/new.exe"))->Checked());
  QTest::keyClick(View, Qt::Key_Space);
  EXPECT_TRUE(Tree.FindItem(QStringLiteral("bin/old.exe"))->Checked());  // checking a folder checks all below
  EXPECT_TRUE(IsChecked(Readme));
  // Enter in the tree is no "Update and Close": the dialog has no default button.
  EXPECT_FALSE(Dialog->btnUpdate->isDefault());
  QTest::keyClick(View, Qt::Key_Return);
  EXPECT_TRUE(Dialog->isVisible());

  // Help and F1.
  QTest::mouseClick(Dialog->btnHelp, Qt::LeftButton);
  TfrmHelp* Help = HelpWindow(Dialog);
  ASSERT_NE(Help, nullptr);
  EXPECT_EQ(Help->Browser()->source().fileName(), HelpPages::ArchiveUpdateDialog);
  HideHelpWindow(Dialog);
  Help->Browser()->setSource(QUrl());
  QTest::keyClick(View, Qt::Key_F1);
  EXPECT_TRUE(HelpWindow(Dialog)->isVisible());
  EXPECT_EQ(HelpWindow(Dialog)->Browser()->source().fileName(), HelpPages::ArchiveUpdateDialog);
  HideHelpWindow(Dialog);

  // Cancel closes and clears the tree; the comparison is the caller's.
  QTest::mouseClick(Dialog->btnCancel, Qt::LeftButton);
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), QDialog::Rejected);
  EXPECT_EQ(Dialog->Model().rowCount(), 0);
  EXPECT_EQ(Dialog->Model().Comparison(), nullptr);
  EXPECT_EQ(Tree.TopLevelCount(), 3);
}

namespace {

QString SettingsFile() {
  QString Error;
  return SettingsFileName(Error);
}

void SetTime(const QString& APath, const QDateTime& ATime) {
  QFile F(APath);
  ASSERT_TRUE(F.open(QIODevice::ReadWrite | QIODevice::Append)) << APath.toStdString();
  ASSERT_TRUE(F.setFileTime(ATime, QFileDevice::FileModificationTime));
}

// The main window on a copy of the example, its archive created through the window.
class UpdateArchiveFromWindow : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;
  std::unique_ptr<TfrmRavelstow> Window;
  QString Examples;
  QString Archive;

  void SetUp() override {
    QFile::remove(SettingsFile());
    Window = std::make_unique<TfrmRavelstow>(Dialogs);
    Window->OpenAddress = [](const QString&) {};
    Window->show();
    Window->findChild<QLineEdit*>(QStringLiteral("edFileUrlRoot"))->setText(UrlRoot);
    Examples = Dir.filePath(QStringLiteral("examples"));
    CopyTestFolder(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples"), Examples);
    ASSERT_TRUE(Window->OpenStructureFile(Examples + QStringLiteral("/example.asxml")));
    Window->ShowPage(rpCreateArchive);
    Archive = Dir.filePath(QStringLiteral("archive"));
    QDir().mkpath(Archive);
    Window->Project().SetArchiveDirectory(Archive);
  }
  void TearDown() override {
    Window.reset();
    QFile::remove(SettingsFile());
  }

  QAction* Action(const char* AName) { return Window->findChild<QAction*>(QString::fromLatin1(AName)); }

  // Runs a long command's action and serves the window's events until it has ended.
  void RunToEnd(const char* AAction) {
    QSignalSpy Finished(Window.get(), &TfrmRavelstow::TaskFinished);
    Action(AAction)->trigger();
    ASSERT_TRUE(Window->IsRunning());
    ASSERT_TRUE(Finished.wait(120000));
  }

  // "Update Archive": when its dialog comes up modally, AInDialog runs in it. Returns
  // whether the dialog was shown; waits for the update when the dialog was accepted.
  bool UpdateArchive(const std::function<void(TfrmArchiveUpdate&)>& AInDialog) {
    bool Shown = false;
    bool Accepted = false;
    QTimer Poll;
    Poll.setInterval(10);
    QObject::connect(&Poll, &QTimer::timeout, [&] {
      auto* Dialog = qobject_cast<TfrmArchiveUpdate*>(QApplication::activeModalWidget());
      if (Dialog && Dialog->isVisible() && !Shown) {
        Shown = true;
        Poll.stop();
        AInDialog(*Dialog);
        Accepted = !Dialog->isVisible() && Dialog->result() == QDialog::Accepted;
        if (Dialog->isVisible()) {
          // A failed assertion left the dialog open: close it, so that the test ends.
          ADD_FAILURE() << "the dialog was left open";
          Dialog->reject();
        }
      }
    });
    Poll.start();
    QSignalSpy Finished(Window.get(), &TfrmRavelstow::TaskFinished);
    Action("acUpdateArchive")->trigger();
    EXPECT_TRUE(Window->IsRunning());
    EXPECT_TRUE(Finished.wait(120000));  // the comparison
    // The dialog comes right after; give it the time a slow machine needs.
    for (int I = 0; I < 50 && !Shown; ++I) {
      QTest::qWait(10);
    }
    Poll.stop();
    if (Accepted) {
      // The update, a second command of the window (it may have ended already).
      EXPECT_TRUE(Finished.count() >= 2 || Finished.wait(120000));
      EXPECT_EQ(Finished.count(), 2);
    } else {
      EXPECT_EQ(Finished.count(), 1);
    }
    return Shown;
  }

  QStringList MessageTexts() const {
    QStringList Texts;
    for (const auto& M : Dialogs.Messages) {
      Texts.append(M.Text);
    }
    return Texts;
  }
};

}  // namespace

// Create, then touch a model file, add a file to bin, remove a georef file from the layout;
// the dialog shows them yellow, blue and red with their default marks; a folder unchecked
// by mouse unchecks everything below it and Space checks it all again (the red file too);
// "Update and Close" brings the archive to what a fresh create of the layout makes.
TEST_F(UpdateArchiveFromWindow, TouchedAddedAndRemovedFilesAreBroughtInLine) {
  RunToEnd("acCreateArchive");
  ASSERT_EQ(MessageTexts(), QStringList{QStringLiteral("Done")});
  TArchiveProject& Project = Window->Project();
  const TArchiveLayout& Layout = Project.Layout();

  const QString Touched = Examples + QStringLiteral("/models/Steady/Steady.wel");
  SetTime(Touched, QFileInfo(Touched).lastModified().addSecs(10));
  const QString Added = Examples + QStringLiteral("/tools/extra.exe");
  WriteTestFile(Added, "an added tool");
  AddFilesToNode(Project, Layout.BinNode(), {Added}, true, Window->TreeFrame().TreeDialogs());
  TArchiveObject* Removed = nullptr;
  for (int I = 0; I < Layout.GeoRefDirNode()->ChildCount(); ++I) {
    if (Layout.GeoRefDirNode()->Child(I)->Text().endsWith(QStringLiteral("VarnholtDomain.prj"))) {
      Removed = Layout.GeoRefDirNode()->Child(I);
    }
  }
  ASSERT_NE(Removed, nullptr);
  Project.Layout().DeleteNode(Removed);

  Dialogs.Messages.clear();
  QStringList Seen;
  bool RunningAfterClose = false;
  bool UpdateOffMeanwhile = false;
  QString Stage;
  const bool Shown = UpdateArchive([&](TfrmArchiveUpdate& ADialog) {
    TArchiveUpdateModel& Model = ADialog.Model();
    TArchiveComparison* Tree = Model.Comparison();
    ASSERT_NE(Tree, nullptr);
    // Every coloured row, its colours and mark, as the tree shows them.
    for (const TExistingArchiveItem* Leaf : Tree->Leaves()) {
      const QModelIndex Index = Model.IndexOf(Leaf);
      if (!ColoursOf(Index).isEmpty()) {
        EXPECT_FALSE(ADialog.tvArchive->visualRect(Index).isEmpty()) << Leaf->DisplayPath().toStdString();
        Seen << QStringLiteral("%1 %2 %3")
                    .arg(UpdateStateName(Leaf->State()), IsChecked(Index) ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                         Leaf->DisplayPath());
      }
    }
    const TExistingArchiveItem* Wel = Tree->FindItem(QStringLiteral("model/model.Varnholt_steady/Steady.wel"));
    const TExistingArchiveItem* Extra = Tree->FindItem(QStringLiteral("bin/extra.exe"));
    const TExistingArchiveItem* Prj = Tree->FindItem(QStringLiteral("georef/VarnholtDomain.prj"));
    ASSERT_TRUE(Wel && Extra && Prj);
    EXPECT_EQ(ColoursOf(Model.IndexOf(Wel)), QList<std::uint32_t>{UpdateChangedColour});
    EXPECT_EQ(ColoursOf(Model.IndexOf(Extra)), QList<std::uint32_t>{UpdateAbsentColour});
    EXPECT_EQ(ColoursOf(Model.IndexOf(Prj)), QList<std::uint32_t>{UpdateRemovedColour});
    EXPECT_EQ(ColoursOf(Model.IndexOf(Prj->Parent())), QList<std::uint32_t>{UpdateRemovedColour});

    // The red file of a category's zip is checked to begin with (else the archive would keep
    // a file its listings no longer describe). The georef zip's check box clicked twice: it
    // and all below it are unchecked, then checked again.
    QTreeView& View = *ADialog.tvArchive;
    const QModelIndex Georef = Model.IndexOf(Prj->Parent());
    ASSERT_TRUE(IsChecked(Georef));
    ASSERT_TRUE(Prj->Checked());
    QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, CheckRect(View, Georef).center());
    EXPECT_FALSE(IsChecked(Georef));
    EXPECT_FALSE(Prj->Checked());
    QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, CheckRect(View, Georef).center());
    EXPECT_TRUE(IsChecked(Georef));
    EXPECT_TRUE(Prj->Checked());
    // The model item unchecked by mouse: nothing below it stays checked; Space checks it all.
    const QModelIndex ModelItem = Model.IndexOf(Tree->FindItem(QStringLiteral("model")));
    ASSERT_TRUE(IsChecked(ModelItem));
    QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, CheckRect(View, ModelItem).center());
    EXPECT_FALSE(IsChecked(ModelItem));
    for (const TExistingArchiveItem* Leaf : Model.Item(ModelItem)->Leaves()) {
      EXPECT_FALSE(Leaf->Checked()) << Leaf->DisplayPath().toStdString();
    }
    // The row chosen by its text, then Space.
    QTest::mouseClick(View.viewport(), Qt::LeftButton, {},
                      QPoint(CheckRect(View, ModelItem).right() + 30, View.visualRect(ModelItem).center().y()));
    EXPECT_EQ(View.currentIndex(), ModelItem);
    EXPECT_FALSE(IsChecked(ModelItem));  // a click on the text is no check
    QTest::keyClick(&View, Qt::Key_Space);
    EXPECT_TRUE(Wel->Checked());
    EXPECT_TRUE(IsChecked(ModelItem));
    // Right after the dialog has closed: the update is running as the window's command.
    QTimer::singleShot(0, Window.get(), [&] {
      RunningAfterClose = Window->IsRunning();
      UpdateOffMeanwhile = !Action("acUpdateArchive")->isEnabled() && !Action("acCreateArchive")->isEnabled();
      Stage = Window->findChild<QLabel*>(QStringLiteral("lblStage"))->text();
    });
    QTest::mouseClick(ADialog.btnUpdate, Qt::LeftButton);
    // Closed at once; the tree is empty, the update runs in the main window.
    EXPECT_FALSE(ADialog.isVisible());
    EXPECT_EQ(Model.rowCount(), 0);
  });
  ASSERT_TRUE(Shown);
  EXPECT_TRUE(RunningAfterClose);
  EXPECT_TRUE(UpdateOffMeanwhile);
  EXPECT_EQ(Stage, QStringLiteral("Updating the archive"));
  EXPECT_TRUE(Seen.contains(QStringLiteral("changed checked model.zip!model.Varnholt_steady/Steady.wel"))) << Seen.join('\n').toStdString();
  EXPECT_TRUE(Seen.contains(QStringLiteral("absent checked bin.zip!extra.exe"))) << Seen.join('\n').toStdString();
  EXPECT_TRUE(Seen.contains(QStringLiteral("removed checked georef.zip!VarnholtDomain.prj"))) << Seen.join('\n').toStdString();
  EXPECT_FALSE(Window->IsRunning());
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Done")});
  EXPECT_EQ(Dialogs.BusyDepth, 0);

  // The archive is what creating it from the layout now makes.
  const QStringList Updated = ArchiveListing(Archive);
  EXPECT_TRUE(Updated.contains(QStringLiteral("bin.zip!extra.exe")));
  EXPECT_FALSE(Updated.contains(QStringLiteral("georef.zip!VarnholtDomain.prj")));
  const QString Fresh = Dir.filePath(QStringLiteral("fresh"));
  QDir().mkpath(Fresh);
  Project.SetArchiveDirectory(Fresh);
  Dialogs.Messages.clear();
  RunToEnd("acCreateArchive");
  ASSERT_EQ(MessageTexts(), QStringList{QStringLiteral("Done")});
  EXPECT_EQ(Updated, ArchiveListing(Fresh));
  // Compared again, only the files the update itself rewrites differ from their sources.
  Project.SetArchiveDirectory(Archive);
  const std::unique_ptr<TArchiveComparison> Again = UpdateArchiveTask(Project, UrlRoot, {});
  for (const TExistingArchiveItem* Leaf : Again->Leaves()) {
    if (Leaf->State() == usAbsent || Leaf->State() == usRemoved) {
      ADD_FAILURE() << Leaf->DisplayPath().toStdString();
    }
  }
  EXPECT_EQ(UpdateStateName(Again->FindItem(QStringLiteral("model/model.Varnholt_steady/Steady.wel"))->State()),
            UpdateStateName(usUnchanged));
}

// Cancel in the dialog changes nothing and asks nothing.
TEST_F(UpdateArchiveFromWindow, CancelChangesNothing) {
  RunToEnd("acCreateArchive");
  const QString Touched = Examples + QStringLiteral("/models/Steady/Steady.wel");
  SetTime(Touched, QFileInfo(Touched).lastModified().addSecs(10));
  const QByteArray Zip = ReadTestFile(Archive + QStringLiteral("/model.zip"));
  Dialogs.Messages.clear();
  int Rows = 0;
  EXPECT_TRUE(UpdateArchive([&](TfrmArchiveUpdate& ADialog) {
    Rows = ADialog.Model().rowCount();
    QTest::keyClick(ADialog.tvArchive, Qt::Key_Escape);
  }));
  EXPECT_GT(Rows, 0);
  EXPECT_FALSE(Window->IsRunning());
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/model.zip")), Zip);
}

// A source file gone, or a directory that is no archive of the layout: the core's message
// in the error box, and no dialog.
TEST_F(UpdateArchiveFromWindow, ErrorsShowTheCoresMessageAndNoDialog) {
  RunToEnd("acCreateArchive");
  const struct {
    const char* Name;
    std::function<void()> Break;
  } Cases[] = {
      {"a missing source file", [&] { QFile::remove(Examples + QStringLiteral("/models/Steady/Steady.wel")); }},
      {"not an archive", [&] {
         const QString Empty = Dir.filePath(QStringLiteral("empty"));
         QDir().mkpath(Empty);
         WriteTestFile(Empty + QStringLiteral("/stray.txt"), "x");
         Window->Project().SetArchiveDirectory(Empty);
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Break();
    QString Expected;
    try {
      UpdateArchiveTask(Window->Project(), UrlRoot, {});
    } catch (const std::exception& E) {
      Expected = QString::fromUtf8(E.what());
    }
    ASSERT_FALSE(Expected.isEmpty());
    Dialogs.Messages.clear();
    EXPECT_FALSE(UpdateArchive([](TfrmArchiveUpdate& ADialog) { ADialog.reject(); }));
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Kind, mkError);
    EXPECT_EQ(Dialogs.Messages[0].Text, Expected);
    EXPECT_FALSE(Window->IsRunning());
  }
  EXPECT_TRUE(Action("acUpdateArchive")->isEnabled());
}
