// The model files dialog: its item models (checked with QAbstractItemModelTester) over the
// core's tree and lists, the keyboard (Space toggles, Tab moves between the views), and the
// flows from the main window's action: folder chosen, an extension toggled, OK, and the
// archive tree holding the files; Cancel in the dialog or during the listing changes nothing.
#include "frmModelFilesUnit.h"
#include "frmRavelstowUnit.h"

#include "../archive/LayoutTestHelpers.h"
#include "PathHelpersUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

const QStringList FixtureFiles = {QStringLiteral("run/m1/a.dis"), QStringLiteral("run/m1/a.lst"),
                                  QStringLiteral("run/m1/b.lst"), QStringLiteral("run/m1/notes.zzq"),
                                  QStringLiteral("run/m1/sub/c.dis")};

class ModelFilesDialogTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;

  void SetUp() override {
    for (const QString& Name : FixtureFiles) {
      WriteTestFile(Dir.filePath(Name), "x");
    }
  }
  QString Run() const { return Dir.filePath(QStringLiteral("run")); }
  QStringList Category(const TArchiveLayout& ALayout, const char* AName) const {
    return DumpCategory(ALayout, QString::fromLatin1(AName), Dir.path());
  }
};

// Runs AAction once the model files dialog is the modal window (the listing runs its own
// event loop before the dialog shows).
void WhenShown(const std::function<void(TfrmModelFiles*)>& AAction) {
  auto* Poll = new QTimer;
  Poll->setInterval(5);
  QObject::connect(Poll, &QTimer::timeout, [Poll, AAction] {
    if (auto* Dialog = qobject_cast<TfrmModelFiles*>(QApplication::activeModalWidget())) {
      Poll->stop();
      Poll->deleteLater();
      AAction(Dialog);
    }
  });
  Poll->start();
  // A dialog that never comes stops the polling.
  QTimer::singleShot(20000, Poll, [Poll] {
    Poll->stop();
    Poll->deleteLater();
  });
}

// Presses AKey on the widget that has the focus in ADialog.
void Key(QWidget* ADialog, Qt::Key AKey) {
  QWidget* Focused = ADialog->focusWidget();
  ASSERT_NE(Focused, nullptr);
  QTest::keyClick(Focused, AKey);
}

// The views show the core's tree and lists: folders by name, files by their full path shown
// natively, rows 25 high; Space checks and unchecks in the tree and in a list, with the checks
// going where the core sends them; Tab goes from the tree through the three lists.
TEST_F(ModelFilesDialogTest, TheViewsAndTheKeyboard) {
  TArchiveProject Project;
  TfrmModelFiles Dialog(Project, Dialogs);
  QAbstractItemModelTester TreeTester(&Dialog.TreeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester ListTester(&Dialog.ListModel(mlOutput), QAbstractItemModelTester::FailureReportingMode::Fatal);
  Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  ASSERT_TRUE(Dialog.GetFileData(Run()));
  EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Model Files"));
  QStringList Labels;
  for (int Panel = 0; Panel < Dialog.splitLists->count(); ++Panel) {
    const QLabel* Label = Dialog.splitLists->widget(Panel)->findChild<QLabel*>();
    ASSERT_NE(Label, nullptr);
    Labels.append(Label->text());
    EXPECT_TRUE(Label->alignment() & Qt::AlignHCenter);
  }
  EXPECT_EQ(Labels, (QStringList{"Model (Input and Georef)", "Output", "Ancillary"}));

  TModelFilesTreeModel& Tree = Dialog.TreeModel();
  const QModelIndex Top = Tree.index(0, 0);
  EXPECT_EQ(Tree.rowCount(), 1);
  EXPECT_EQ(Top.data().toString(), NativePath(Run() + QStringLiteral("/m1/")));
  EXPECT_TRUE(Dialog.tvFiles->isExpanded(Top));
  const QModelIndex Sub = Tree.index(4, 0, Top);
  EXPECT_EQ(Sub.data().toString(), QStringLiteral("sub"));
  EXPECT_EQ(Tree.index(0, 0, Sub).data().toString(), NativePath(Run() + QStringLiteral("/m1/sub/c.dis")));
  EXPECT_EQ(Dialog.tvFiles->visualRect(Top).height(), TfrmModelFiles::RowHeight);

  // Space on the folder "sub" unchecks it and its file, and checks them again.
  Dialog.tvFiles->setFocus();
  Dialog.tvFiles->setCurrentIndex(Sub);
  Key(&Dialog, Qt::Key_Space);
  EXPECT_EQ(Tree.index(0, 0, Sub).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  Key(&Dialog, Qt::Key_Space);
  EXPECT_EQ(Tree.index(0, 0, Sub).data(Qt::CheckStateRole).toInt(), Qt::Checked);

  // Tab: the tree, then the lists from left to right.
  Key(&Dialog, Qt::Key_Tab);
  EXPECT_EQ(Dialog.focusWidget(), Dialog.lstInputExtensions);
  Key(&Dialog, Qt::Key_Tab);
  ASSERT_EQ(Dialog.focusWidget(), Dialog.lstOutputExtensions);
  // Space on ".lst" in "Output" unchecks both .lst files.
  const int Lst = Dialog.Files().EntryRow(QStringLiteral(".lst"));
  ASSERT_GE(Lst, 0);
  Dialog.lstOutputExtensions->setCurrentIndex(Dialog.ListModel(mlOutput).index(Lst));
  EXPECT_EQ(Dialog.ListModel(mlOutput).index(Lst).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  Key(&Dialog, Qt::Key_Space);
  EXPECT_EQ(Dialog.ListModel(mlOutput).index(Lst).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(Tree.index(1, 0, Top).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);  // a.lst
  EXPECT_EQ(Tree.index(2, 0, Top).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);  // b.lst
  Key(&Dialog, Qt::Key_Tab);
  EXPECT_EQ(Dialog.focusWidget(), Dialog.lstAncillaryExtensions);

  // A second directory refills everything.
  WriteTestFile(Dir.filePath(QStringLiteral("other/x/y.hds")), "x");
  ASSERT_TRUE(Dialog.GetFileData(Dir.filePath(QStringLiteral("other"))));
  EXPECT_EQ(Dialog.ListModel(mlOutput).rowCount(), 1);
  EXPECT_EQ(Tree.index(0, 0).data().toString(), NativePath(Dir.filePath(QStringLiteral("other/x/"))));
}

// From the main window: "Select files for the archive" asks for the folder, the dialog shows
// it; the keyboard unchecks .lst in "Output" and checks .zzq in "Ancillary"; OK puts the
// files into the archive tree and the project is changed. The dialog is kept for the next use.
TEST_F(ModelFilesDialogTest, SelectModelFilesAndOK) {
  TfrmRavelstow Window(Dialogs);
  Window.OpenAddress = [](const QString&) {};
  Window.show();
  const TArchiveLayout& Layout = Window.Project().Layout();
  ASSERT_FALSE(Window.Project().ShouldSaveFile());
  QAction* Select = Window.findChild<QAction*>(QStringLiteral("acSelectModelFiles"));
  ASSERT_NE(Select, nullptr);
  EXPECT_TRUE(Select->isEnabled());

  Dialogs.ChosenNames = {Run()};
  TfrmModelFiles* Shown = nullptr;
  WhenShown([&](TfrmModelFiles* ADialog) {
    Shown = ADialog;
    Shown->lstOutputExtensions->setFocus();
    const int Lst = Shown->Files().EntryRow(QStringLiteral(".lst"));
    for (int Row = 0; Row < Lst; ++Row) {
      Key(Shown, Qt::Key_Down);
    }
    Key(Shown, Qt::Key_Space);
    Key(Shown, Qt::Key_Tab);
    const int Zzq = Shown->Files().EntryRow(QStringLiteral(".zzq"));
    for (int Row = 0; Row < Zzq; ++Row) {
      Key(Shown, Qt::Key_Down);
    }
    Key(Shown, Qt::Key_Space);
    // .zzq has no rule: its file is checked only now.
    QTest::mouseClick(Shown->btnOK, Qt::LeftButton);
  });
  QTest::mouseClick(Window.findChild<QPushButton*>(QStringLiteral("btnSelectModelFiles")), Qt::LeftButton);
  ASSERT_NE(Shown, nullptr);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);
  EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TScriptedDialogService::fdFolder);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.Caption, QStringLiteral("Model Files Directory"));

  EXPECT_EQ(Category(Layout, "model"), (QStringList{"m1\tntModel\tfsManual", "  $/run/m1/a.dis\tntFile\tfsManual",
                                                    "  sub\tntFolder\tfsManual",
                                                    "    $/run/m1/sub/c.dis\tntFile\tfsManual"}));
  EXPECT_TRUE(Category(Layout, "output").isEmpty());
  EXPECT_EQ(Category(Layout, "ancillary"),
            (QStringList{"m1\tntModel\tfsManual", "  $/run/m1/notes.zzq\tntFile\tfsManual"}));
  EXPECT_TRUE(Window.Project().ShouldSaveFile());
  EXPECT_EQ(Shown->LastAdd().FilesAdded, 3);
  // The archive tree's view shows the new model.
  const QModelIndex Model = Window.TreeModel().IndexOf(Layout.InputNode()->Child(0));
  EXPECT_EQ(Model.data().toString(), QStringLiteral("m1"));
  EXPECT_EQ(Window.TreeModel().rowCount(Model), 2);

  // The OK is one step of the undo stack: undone, the tree is as before and unchanged.
  QAction* Undo = Window.findChild<QAction*>(QStringLiteral("acUndo"));
  EXPECT_EQ(Undo->text(), QStringLiteral("&Undo Select Model Files"));
  const QStringList Made = Category(Layout, "model");
  Undo->trigger();
  EXPECT_TRUE(Category(Layout, "model").isEmpty());
  EXPECT_TRUE(Category(Layout, "ancillary").isEmpty());
  EXPECT_FALSE(Window.Project().ShouldSaveFile());
  Window.findChild<QAction*>(QStringLiteral("acRedo"))->trigger();
  EXPECT_EQ(Category(Layout, "model"), Made);
  EXPECT_TRUE(Window.Project().ShouldSaveFile());

  // The next use starts the folder dialog in the directory of the last one, same dialog.
  Dialogs.ChosenNames = {QString()};
  Select->trigger();
  EXPECT_EQ(Dialogs.FileDialogs.last().Request.StartFolder, Run());
  EXPECT_EQ(Window.findChildren<TfrmModelFiles*>().size(), 1);
}

// Cancel in the dialog, or Cancel while the directory is listed, changes nothing.
TEST_F(ModelFilesDialogTest, CancelChangesNothing) {
  TfrmRavelstow Window(Dialogs);
  Window.OpenAddress = [](const QString&) {};
  Window.show();
  const TArchiveLayout& Layout = Window.Project().Layout();
  const QStringList Before = DumpTree(Layout);

  Dialogs.ChosenNames = {Run()};
  bool Shown = false;
  WhenShown([&](TfrmModelFiles* Dialog) {
    Shown = true;
    EXPECT_GT(Dialog->Files().FileCount(), 0);
    QTest::mouseClick(Dialog->btnCancel, Qt::LeftButton);
  });
  Window.findChild<QAction*>(QStringLiteral("acSelectModelFiles"))->trigger();
  EXPECT_TRUE(Shown);
  EXPECT_EQ(DumpTree(Layout), Before);
  EXPECT_FALSE(Window.Project().ShouldSaveFile());

  // Cancelled while listing another folder: the dialog is not shown and keeps the last one.
  auto* Dialog = Window.findChild<TfrmModelFiles*>();
  ASSERT_NE(Dialog, nullptr);
  Dialog->OnListingStarted = [Dialog] {
    EXPECT_TRUE(Dialog->IsListing());
    Dialog->CancelListing();
  };
  WriteTestFile(Dir.filePath(QStringLiteral("other/m9/z.dis")), "x");
  Dialogs.ChosenNames = {Dir.filePath(QStringLiteral("other"))};
  int Modal = 0;
  QTimer Watch;
  Watch.setInterval(5);
  QObject::connect(&Watch, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() == Dialog) {
      ++Modal;
      Dialog->reject();
    }
  });
  Watch.start();
  Window.findChild<QAction*>(QStringLiteral("acSelectModelFiles"))->trigger();
  Watch.stop();
  EXPECT_EQ(Modal, 0);
  EXPECT_FALSE(Dialog->IsListing());
  EXPECT_EQ(Dialog->Files().DirectoryName(), Run());
  EXPECT_EQ(Dialog->Files().FileCount(), FixtureFiles.size());
  EXPECT_EQ(DumpTree(Layout), Before);
  EXPECT_FALSE(Window.Project().ShouldSaveFile());
  EXPECT_EQ(Dialogs.BusyDepth, 0);
  EXPECT_GE(Dialogs.BusyCalls, 2);
}

// With a name file in the folder, the dialog checks exactly the files it reaches there, OK puts
// them where their roles say, and a file named but missing is reported.
TEST_F(ModelFilesDialogTest, ANameFileDecidesForItsFolder) {
  WriteTestFile(Dir.filePath(QStringLiteral("run/m1/a.nam")),
                "LIST 7 a.lst\nDIS 8 a.dis\nDATA 9 notes.zzq REPLACE\nBAS6 10 gone.bas\n");
  TfrmRavelstow Window(Dialogs);
  Window.OpenAddress = [](const QString&) {};
  Window.show();
  const TArchiveLayout& Layout = Window.Project().Layout();
  Dialogs.ChosenNames = {Run()};
  TfrmModelFiles* Shown = nullptr;
  QStringList Unchecked;
  WhenShown([&](TfrmModelFiles* ADialog) {
    Shown = ADialog;
    const std::function<void(const TModelFileItem*)> Visit = [&](const TModelFileItem* AItem) {
      if (AItem->IsFile() && !AItem->Checked()) {
        Unchecked.append(QDir(Dir.path()).relativeFilePath(AItem->Path()));
      }
      for (int I = 0; I < AItem->ChildCount(); ++I) {
        Visit(AItem->Child(I));
      }
    };
    for (int I = 0; I < Shown->Files().TopLevelCount(); ++I) {
      Visit(Shown->Files().TopLevel(I));
    }
    QTest::mouseClick(Shown->btnOK, Qt::LeftButton);
  });
  QTest::mouseClick(Window.findChild<QPushButton*>(QStringLiteral("btnSelectModelFiles")), Qt::LeftButton);
  ASSERT_NE(Shown, nullptr);
  EXPECT_EQ(Unchecked, QStringList{QStringLiteral("run/m1/b.lst")});  // in the name file's folder, not named
  ASSERT_FALSE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(Dialogs.Messages.last().Kind, mkWarning);
  EXPECT_TRUE(Dialogs.Messages.last().Text.contains(NativePath(Dir.filePath(QStringLiteral("run/m1/gone.bas")))))
      << S(Dialogs.Messages.last().Text);
  EXPECT_EQ(Category(Layout, "model"),
            (QStringList{"m1\tntModel\tfsManual", "  $/run/m1/a.dis\tntFile\tfsManual",
                         "  $/run/m1/a.nam\tntFile\tfsManual", "  sub\tntFolder\tfsManual",
                         "    $/run/m1/sub/c.dis\tntFile\tfsManual"}));
  EXPECT_EQ(Category(Layout, "output"), (QStringList{"m1\tntModel\tfsManual", "  $/run/m1/a.lst\tntFile\tfsManual",
                                                     "  $/run/m1/notes.zzq\tntFile\tfsManual"}));
  EXPECT_TRUE(Category(Layout, "ancillary").isEmpty());
}

}  // namespace
