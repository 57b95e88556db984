// "Edit File Extensions..." of the main window: the extensions dialog on the project's live
// rules, made once and kept; OK without edits keeps the rules, rows added and filled with the
// keyboard (the file type picked from the cell's list) become rules and mark the project
// changed; Cancel keeps the rules; rows that cannot become a rule are asked about, and No
// goes back to the first of them; a header click sorts and keeps them; F1 shows the help.
#include "HelpPagesUnit.h"
#include "TestHelpers.h"
#include "ScriptedDialogService.h"
#include "StringHelpersUnit.h"
#include "frmExtensionsUnit.h"
#include "frmHelpUnit.h"
#include "frmRavelstowUnit.h"
#include "project/ProjectActionsUnit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ExtensionsDialogTest : public ::testing::Test {
 protected:
  TScriptedDialogService Dialogs;
  std::unique_ptr<TfrmRavelstow> Window;
  std::unique_ptr<QAbstractItemModelTester> Tester;

  void SetUp() override {
    Window = std::make_unique<TfrmRavelstow>(Dialogs);
    Window->OpenAddress = [](const QString&) {};
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
  void TearDown() override {
    Tester.reset();
    Window.reset();
  }

  const TExtensionList& Live() const { return Window->Project().ExtensionRules().Extensions(); }
  void CopyLive(TExtensionList& ACopy) const { ACopy.Assign(Live()); }

  // Runs "Edit File Extensions..." from the File extensions page's button; AInDialog runs
  // in the modal dialog (and closes it, or it is cancelled after). Answers the dialog shown.
  TfrmExtensions* RunDialog(const std::function<void(TfrmExtensions&)>& AInDialog) {
    TfrmExtensions* Shown = nullptr;
    QTimer::singleShot(0, [&] {
      Shown = qobject_cast<TfrmExtensions*>(QApplication::activeModalWidget());
      if (Shown == nullptr) {
        ADD_FAILURE() << "no extensions dialog";
        return;
      }
      // The keys go to the dialog once it is the active window.
      Shown->activateWindow();
      for (int I = 0; I < 100 && QApplication::activeWindow() != Shown; ++I) {
        QTest::qWait(10);
      }
      EXPECT_EQ(QApplication::activeWindow(), Shown);
      if (!Tester) {
        Tester = std::make_unique<QAbstractItemModelTester>(&Shown->Model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
      }
      AInDialog(*Shown);
      if (Shown->isVisible()) {
        Shown->reject();
      }
    });
    Window->ShowPage(rpFileExtensions);
    auto* Button = Window->findChild<QPushButton*>(QStringLiteral("btnEditExtensions"));
    if (Button == nullptr) {
      ADD_FAILURE() << "no Edit file extensions button";
      return nullptr;
    }
    EXPECT_TRUE(Button->isEnabled());
    QTest::mouseClick(Button, Qt::LeftButton);
    return Shown;
  }
};

// Keys typed where the focus is (the cell's editor once typing has opened it).
void Type(const QString& AText) {
  for (const QChar Char : AText) {
    QTest::keyClick(QApplication::focusWidget(), Char.toLatin1());
  }
}

void Key(Qt::Key AKey) { QTest::keyClick(QApplication::focusWidget(), AKey); }

// The open list of the file type cell being edited.
QComboBox* OpenTypeList(TfrmExtensions& ADialog) {
  for (int I = 0; I < 50; ++I) {
    auto* Combo = ADialog.findChild<QComboBox*>(QStringLiteral("comboExtensions"));
    if (Combo != nullptr && Combo->view()->isVisible()) {
      return Combo;
    }
    QTest::qWait(10);
  }
  return nullptr;
}

void ClickHeader(TfrmExtensions& ADialog, int AColumn) {
  QHeaderView* Header = ADialog.sgExtensions->horizontalHeader();
  const int X = Header->sectionViewportPosition(AColumn) + Header->sectionSize(AColumn) / 2;
  QTest::mouseClick(Header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(X, Header->height() / 2));
}

}  // namespace

TEST_F(ExtensionsDialogTest, OkKeepsTheRulesAndRowsTypedWithTheKeyboardBecomeRules) {
  ASSERT_FALSE(Window->Project().ShouldSaveFile());
  TExtensionList Before;
  CopyLive(Before);
  ASSERT_EQ(Before.Count(), DefaultExtensionCount());

  // Opened and closed with OK: the same rules in the same order, nothing to save.
  TfrmExtensions* Dialog = RunDialog([&](TfrmExtensions& ADialog) {
    EXPECT_TRUE(ADialog.isModal());
    EXPECT_EQ(S(ADialog.windowTitle()), "File Extensions");
    EXPECT_EQ(ADialog.size(), QSize(800, 480));
    EXPECT_EQ(ADialog.sgExtensions->font().pixelSize(), 16);
    EXPECT_EQ(ADialog.sgExtensions->columnWidth(ecFileType), 160);
    EXPECT_EQ(ADialog.sgExtensions->columnWidth(ecDescription), 600);
    EXPECT_EQ(ADialog.sbExtensionCount->value(), Before.Count());
    EXPECT_EQ(ADialog.Model().rowCount(), Before.Count());
    EXPECT_EQ(S(ADialog.Model().index(0, ecFileType).data().toString()),
              S(ExtensionTypeCaption(Before[0]->ExtensionType)));
    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(ADialog.isVisible());
  });
  ASSERT_NE(Dialog, nullptr);
  EXPECT_TRUE(Live().SameRules(Before));
  EXPECT_FALSE(Window->Project().ShouldSaveFile());

  // Two rows more; the first filled from the keyboard, the second left empty.
  const int Count = Before.Count();
  EXPECT_EQ(RunDialog([&](TfrmExtensions& ADialog) {
    TExtensionsGrid& Grid = *ADialog.sgExtensions;
    ADialog.sbExtensionCount->setFocus();
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    ASSERT_EQ(ADialog.Model().rowCount(), Count + 2);
    EXPECT_EQ(ADialog.sbExtensionCount->value(), Count + 2);

    Grid.setFocus();
    Grid.setCurrentIndex(ADialog.Model().index(Count, ecExtension));
    Type(QStringLiteral(".Dat"));  // typing opens the cell's editor
    ASSERT_TRUE(Grid.IsEditing());
    Key(Qt::Key_Return);  // takes the text, and the dialog stays open
    QApplication::processEvents();
    EXPECT_TRUE(ADialog.isVisible());
    EXPECT_FALSE(Grid.IsEditing());
    EXPECT_EQ(S(ADialog.Model().index(Count, ecExtension).data().toString()), ".Dat");

    Key(Qt::Key_Right);
    EXPECT_EQ(Grid.currentIndex(), ADialog.Model().index(Count, ecFileType));
    Key(Qt::Key_F2);  // the list of the eleven captions opens over the cell
    QPointer<QComboBox> List = OpenTypeList(ADialog);
    ASSERT_NE(List, nullptr);
    ASSERT_EQ(List->count(), ExtensionTypeCount);
    EXPECT_EQ(List->currentIndex(), -1);  // an empty cell names no type
    const QRect Cell = Grid.visualRect(Grid.currentIndex());
    EXPECT_EQ(List->geometry(), Cell);
    QTest::keyClick(List->view(), Qt::Key_End);
    QTest::keyClick(List->view(), Qt::Key_Return);  // picking writes the caption
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(List.isNull());  // the list has closed with its editor
    EXPECT_EQ(S(ADialog.Model().index(Count, ecFileType).data().toString()), "Ancillary");
    EXPECT_TRUE(ADialog.isVisible());

    // Tab in the open list takes the entry it is on and goes on to the next cell, as in a form.
    Grid.setCurrentIndex(ADialog.Model().index(Count, ecFileType));
    Key(Qt::Key_F2);
    QPointer<QComboBox> Again = OpenTypeList(ADialog);
    ASSERT_NE(Again, nullptr);
    QTest::keyClick(Again->view(), Qt::Key_Home);
    QTest::keyClick(Again->view(), Qt::Key_Tab);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Again.isNull());
    EXPECT_EQ(S(ADialog.Model().index(Count, ecFileType).data().toString()), S(ExtensionTypeCaptions().first()));
    EXPECT_EQ(Grid.currentIndex(), ADialog.Model().index(Count, ecDescription));
    if (Grid.IsEditing()) {
      Key(Qt::Key_Escape);
    }
    // The rule is put back as it was for what follows.
    Grid.setCurrentIndex(ADialog.Model().index(Count, ecFileType));
    Key(Qt::Key_F2);
    QPointer<QComboBox> Back = OpenTypeList(ADialog);
    ASSERT_NE(Back, nullptr);
    QTest::keyClick(Back->view(), Qt::Key_End);
    QTest::keyClick(Back->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(S(ADialog.Model().index(Count, ecFileType).data().toString()), "Ancillary");
    // ".Dat" beside the rule for ".dat" would be a second rule for one extension: refused,
    // naming the first, and the dialog goes to the row.
    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);
    EXPECT_TRUE(ADialog.isVisible());
    ASSERT_FALSE(Dialogs.Messages.isEmpty());
    EXPECT_EQ(Dialogs.Messages.last().Kind, mkError);
    EXPECT_TRUE(Dialogs.Messages.last().Text.contains(QStringLiteral("a second rule for the extension \".Dat\"")))
        << S(Dialogs.Messages.last().Text);
    EXPECT_TRUE(Dialogs.Messages.last().Text.contains(QStringLiteral("has one for \".dat\"")));
    EXPECT_EQ(Grid.currentIndex(), ADialog.Model().index(Count, ecExtension));
    ASSERT_TRUE(ADialog.Model().setData(ADialog.Model().index(Count, ecExtension), QStringLiteral(".Qzx")));

    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);  // the empty row goes without a question
    EXPECT_FALSE(ADialog.isVisible());
  }), Dialog);  // the same dialog again
  EXPECT_TRUE(Dialogs.Questions().isEmpty());
  ASSERT_EQ(Live().Count(), Count + 1);
  EXPECT_EQ(S(Live()[Count]->Extension), ".Qzx");
  EXPECT_EQ(Live()[Count]->ExtensionType, etAncillary);
  EXPECT_EQ(S(Live()[Count]->Description), "");
  EXPECT_TRUE(Window->Project().ShouldSaveFile());

  // Closing asks to save; the save writes the rules to Extensions.xml.
  QString RulesFile;
  QString Error;
  ASSERT_TRUE(GetExtensionsFileName(RulesFile, Error)) << S(Error);
  QFile::remove(RulesFile);
  QTemporaryDir Dir;
  Dialogs.Answers = {maYes};
  Dialogs.ChosenNames = {Dir.filePath(QStringLiteral("project.asxml"))};
  EXPECT_TRUE(Window->close());
  ASSERT_FALSE(Dialogs.Questions().isEmpty());
  EXPECT_EQ(S(Dialogs.Questions().last()), S(SaveProjectQuestion()));
  QFile Saved(RulesFile);
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(Saved.readAll().contains("<Extension_Item FileType=\"Ancillary\" Description=\"\">.Qzx</Extension_Item>"));
  Saved.close();
  QFile::remove(RulesFile);  // the other tests of the program start from the defaults
}

TEST_F(ExtensionsDialogTest, IncompleteRowsAreAskedAboutKeptBySortingAndCancelKeepsTheRules) {
  TExtensionList Before;
  CopyLive(Before);
  const int Count = Before.Count();
  Dialogs.Answers = {maNo, maYes};
  RunDialog([&](TfrmExtensions& ADialog) {
    TExtensionsGrid& Grid = *ADialog.sgExtensions;
    TExtensionTableModel& Model = ADialog.Model();
    // A number typed counts when Enter is pressed, which does not close the dialog; the
    // numbers on the way (3, 37 for 372) do not cut the table.
    ADialog.sbExtensionCount->setFocus();
    ADialog.sbExtensionCount->selectAll();
    Type(QString::number(Count + 3));
    EXPECT_EQ(Model.rowCount(), Count);
    Key(Qt::Key_Return);
    EXPECT_TRUE(ADialog.isVisible());
    ASSERT_EQ(Model.rowCount(), Count + 3);
    EXPECT_EQ(S(Model.index(Count - 1, ecExtension).data().toString()), S(Before[Count - 1]->Extension));
    // A row with an extension and no type, and an empty one; then a row with only a type.
    ASSERT_TRUE(Model.setData(Model.index(Count, ecExtension), QStringLiteral(".untyped")));
    ASSERT_TRUE(Model.setData(Model.index(Count + 2, ecFileType), QStringLiteral("model output")));

    // OK asks; No goes back to the table at the first such row's missing cell.
    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Questions().size(), 1);
    EXPECT_EQ(S(Dialogs.Questions().first()),
              "2 rows have no extension or no file type and will be left out. Leave them out?");
    EXPECT_TRUE(ADialog.isVisible());
    EXPECT_EQ(Grid.currentIndex(), Model.index(Count, ecFileType));
    EXPECT_TRUE(Grid.hasFocus());

    // A header click sorts by description and keeps both rows, at the end; the empty row goes.
    ClickHeader(ADialog, ecDescription);
    EXPECT_EQ(Model.Table().PriorColumn(), ecDescription);
    ASSERT_EQ(Model.rowCount(), Count + 2);
    EXPECT_EQ(ADialog.sbExtensionCount->value(), Count + 2);
    EXPECT_EQ(S(Model.index(Count, ecExtension).data().toString()), ".untyped");
    EXPECT_EQ(S(Model.index(Count + 1, ecFileType).data().toString()), "model output");
    for (int Row = 1; Row < Count; ++Row) {
      ASSERT_LE(CompareIgnoringCase(Model.index(Row - 1, ecDescription).data().toString(),
                                    Model.index(Row, ecDescription).data().toString()),
                0);
    }
    // F1 shows the dialog's help page.
    QTest::keyClick(&Grid, Qt::Key_F1);
    TfrmHelp* Help = HelpWindow(&ADialog);
    ASSERT_NE(Help, nullptr);
    EXPECT_TRUE(Help->isVisible());
    EXPECT_EQ(S(QFileInfo(Help->Browser()->source().toLocalFile()).fileName()), S(HelpPages::ExtensionsDialog));
    ADialog.activateWindow();
    for (int I = 0; I < 100 && QApplication::activeWindow() != &ADialog; ++I) {
      QTest::qWait(10);
    }

    // Tab leaves the grid for the number of rows; Escape is Cancel.
    Grid.setFocus();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(ADialog.sbExtensionCount->hasFocus());
    Grid.setFocus();
    QTest::keyClick(&Grid, Qt::Key_Escape);
    EXPECT_FALSE(ADialog.isVisible());
  });
  EXPECT_TRUE(Live().SameRules(Before));
  EXPECT_FALSE(Window->Project().ShouldSaveFile());

  // The next opening starts from the live rules again, and keeps the sort column: the
  // description column sorts nothing now, the extension column does.
  RunDialog([&](TfrmExtensions& ADialog) {
    TExtensionTableModel& Model = ADialog.Model();
    EXPECT_EQ(Model.rowCount(), Count);
    EXPECT_EQ(Model.Table().PriorColumn(), ecDescription);
    ASSERT_TRUE(Model.setData(Model.index(0, ecExtension), QStringLiteral("~first")));
    ClickHeader(ADialog, ecDescription);
    EXPECT_EQ(S(Model.index(0, ecExtension).data().toString()), "~first");
    ClickHeader(ADialog, ecExtension);
    EXPECT_EQ(S(Model.index(Count - 1, ecExtension).data().toString()), "~first");
    // An incomplete row, left out with Yes.
    ADialog.sbExtensionCount->setValue(Count + 1);
    ASSERT_TRUE(Model.setData(Model.index(Count, ecDescription), QStringLiteral("a description alone")));
    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(ADialog.isVisible());
  });
  EXPECT_EQ(S(Dialogs.Questions().last()),
            "1 row has no extension or no file type and will be left out. Leave it out?");
  ASSERT_EQ(Live().Count(), Count);
  EXPECT_EQ(S(Live()[Count - 1]->Extension), "~first");
  EXPECT_TRUE(Window->Project().ShouldSaveFile());
}
