// The small dialogs of the tree: the name-and-directory dialog in its set-ups and refusals,
// the arrange-models dialog (moves by the mouse, Alphabetize, OK and Cancel) and the
// update-paths dialog with the path rewriting it drives.
#include "frmArrangeModelsUnit.h"
#include "frmModelOrClassUnit.h"
#include "frmUpdatePathsUnit.h"

#include "PathHelpersUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "project/ArchiveTreeEditUnit.h"
#include "project/PathUpdateUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A single dialog instance goes through all the set-ups, so a caption, label or enabled state left
// over from the row before makes the next row fail.
TEST(frmModelOrClass, EachSetUpHasItsCaptionLabelsAndDirectoryBox) {
  TScriptedDialogService Script;
  TfrmModelOrClass Dialog(Script);
  struct TCase {
    TNameDialogRequest Request;
    const char* Caption;
    const char* NameLabel;
    const char* DirectoryLabel;
    bool DirectoryEnabled;
    const char* Name;
    const char* Directory;  // after the set-up
  };
  // The order of the rows is part of the test. Row two expects "/d/m/" because row one put it
  // there, and row five "/d/o/" because of row four. Row three passes an empty directory and
  // expects an empty box, so the folder set-up does overwrite what it finds. A new row in between
  // changes what a following category row must expect.
  const TCase Cases[] = {
      {{ndModel, QStringLiteral("Add Model"), QString(), QStringLiteral("/d/m/")},
       "Add Model", "Model Name", "Model Folder", true, "", "/d/m/"},
      // The category set-up leaves the directory box as the model set-up left it.
      {{ndCategory, QStringLiteral("Add Category"), QString(), QStringLiteral("/ignored/")},
       "Add Category", "Category Name", "", false, "", "/d/m/"},
      {{ndFolder, QStringLiteral("Add Folder"), QString(), QString()},
       "Add Folder", "Archive Folder Name", "Folder", true, "", ""},
      {{ndModel, QStringLiteral("Rename Model"), QStringLiteral("old"), QStringLiteral("/d/o/")},
       "Rename Model", "Model Name", "Model Folder", true, "old", "/d/o/"},
      {{ndCategory, QStringLiteral("Rename Category"), QStringLiteral("extra"), QString()},
       "Rename Category", "Category Name", "", false, "extra", "/d/o/"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Caption);
    Dialog.SetUp(Case.Request);
    EXPECT_EQ(Dialog.windowTitle(), QLatin1String(Case.Caption));
    EXPECT_EQ(Dialog.lblName->text(), QLatin1String(Case.NameLabel));
    EXPECT_EQ(Dialog.lblModelDirectory->text(), QLatin1String(Case.DirectoryLabel));
    EXPECT_EQ(Dialog.edModelDirectory->isEnabled(), Case.DirectoryEnabled);
    EXPECT_EQ(Dialog.btnSelectDirectory->isEnabled(), Case.DirectoryEnabled);
    EXPECT_EQ(Dialog.edtName->text(), QLatin1String(Case.Name));
    // Read through Answer(), which gives the directory with '/' on all platforms, while the box
    // itself shows the native separators.
    EXPECT_EQ(Dialog.Answer().Directory, QLatin1String(Case.Directory));
  }
}

TEST(frmModelOrClass, OKStaysOpenOnARefusalAndSelectDirectoryFillsTheBox) {
  QTemporaryDir Dir;
  TScriptedDialogService Script;
  TfrmModelOrClass Dialog(Script);
  // The folder is never created and the name is empty, so the request has two faults at once. That
  // lets the clicks below show in which order OK finds them.
  Dialog.SetUp({ndModel, QStringLiteral("Add Model"), QString(), Dir.filePath(QStringLiteral("missing"))});
  // open() returns at once, unlike exec(), so the test itself can click and look at the dialog
  // between clicks.
  Dialog.open();
  QTest::mouseClick(Dialog.btnOK, Qt::LeftButton);
  // One message for two faults: the name is checked first and the check of the directory is not
  // reached. The assertion stops the test here because the next lines index into the list.
  ASSERT_EQ(Script.Messages.size(), 1);
  EXPECT_EQ(Script.Messages[0].Kind, mkError);
  EXPECT_EQ(Script.Messages[0].Text, QStringLiteral("No name has been specified."));
  EXPECT_EQ(Script.Beeps, 1);
  EXPECT_TRUE(Dialog.isVisible());

  // With a name given, the same click gets as far as the directory. The script keeps the earlier
  // message, hence last() in the next check.
  Dialog.edtName->setText(QStringLiteral("m"));
  QTest::mouseClick(Dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(Script.Messages.last().Text, QStringLiteral("The specified directory does not exist."));
  EXPECT_TRUE(Dialog.isVisible());

  // The answer has to be in place before the click, because the folder dialog is asked for and
  // answered while the click is handled.
  Script.ChosenNames = {Dir.path()};
  QTest::mouseClick(Dialog.btnSelectDirectory, Qt::LeftButton);
  ASSERT_EQ(Script.FileDialogs.size(), 1);
  EXPECT_EQ(Script.FileDialogs[0].Kind, TScriptedDialogService::fdFolder);
  EXPECT_EQ(Script.FileDialogs[0].Request.Caption, QStringLiteral("Model Files Directory"));
  EXPECT_EQ(Script.FileDialogs[0].Request.StartFolder, QString());  // the box named no folder
  // The chosen path comes without a closing slash; the dialog adds one and shows the result in
  // native form. The answer checked further down is the same path with '/'.
  EXPECT_EQ(Dialog.edModelDirectory->text(), NativePath(Dir.path() + QLatin1Char('/')));
  QTest::mouseClick(Dialog.btnOK, Qt::LeftButton);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Dialog.Answer().Name, QStringLiteral("m"));
  EXPECT_EQ(Dialog.Answer().Directory, Dir.path() + QLatin1Char('/'));

  // "Add Category" after that model with a box since made wrong: the disabled box is ignored.
  Dialog.edModelDirectory->setText(Dir.filePath(QStringLiteral("missing")));
  // This set-up leaves the directory box alone, so the missing folder written there just before is
  // still in it when OK is clicked.
  Dialog.SetUp({ndCategory, QStringLiteral("Add Category"), QString(), QString()});
  Dialog.edtName->setText(QStringLiteral("extra"));
  // open() sets the result back to 0, so the Accepted checked below cannot be the one left from
  // the model.
  Dialog.open();
  // The two refusals from above are still in the list, so "no new message" is tested as an
  // unchanged count.
  const qsizetype Shown = Script.Messages.size();
  QTest::mouseClick(Dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(Script.Messages.size(), Shown);
  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}

class ArrangeModelsTest : public ::testing::Test {
 public:
  // Declared first because Layout refers into it and Dialog is built on it: members are
  // constructed in this order and destroyed in reverse, so the dialog goes before its project.
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  TfrmArrangeModels Dialog{Project};

  // The input names are unsorted and mix capitals with small letters. The output node shares only
  // "model" and "alpha" with them and has a name of its own, so that OK has to order a list that
  // does not match the dialog's.
  void SetUp() override {
    for (const char* Name : {"output", "model", "Zeta", "alpha"}) {
      Layout.AddNode(Layout.InputNode(), QString::fromLatin1(Name), ntModel, fsManual)
          ->SetDescription(QStringLiteral("about ") + QLatin1String(Name));
    }
    for (const char* Name : {"model", "only-output", "alpha"}) {
      Layout.AddNode(Layout.OutputNode(), QString::fromLatin1(Name), ntModel, fsManual);
    }
    // Comes after the nodes are added, so that the dialog's list starts with the four input
    // models.
    Dialog.GetModelData(Layout.InputNode());
    Dialog.resize(400, 500);
    Dialog.show();
    // The tests click at positions taken from the list's layout, which needs a window that is
    // really shown and high enough for four rows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  }
  static QStringList Texts(const TArchiveObject* ANode) {
    QStringList Names;
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Names.append(ANode->Child(I)->Text());
    }
    return Names;
  }
  // Gives the centre of a row in viewport coordinates, which is what the mouse calls on viewport()
  // take. A row number stands for whatever entry is there at the moment of the call, so after a
  // move it may mean another model.
  QPoint Row(int ARow) const {
    return Dialog.lbModelNames->visualRect(Dialog.lbModelNames->model()->index(ARow, 0)).center();
  }
};

TEST_F(ArrangeModelsTest, AlphabetizeThenCancelLeavesTheTreeAsItWas) {
  const QStringList Before = Texts(Layout.InputNode());
  QTest::mouseClick(Dialog.btnAlphabetize, Qt::LeftButton);
  // "Zeta" comes last only when case is ignored; by character code 'Z' (90) would sort before 'a'
  // (97).
  EXPECT_EQ(Dialog.ModelNames(),
            (QStringList{QStringLiteral("alpha"), QStringLiteral("model"), QStringLiteral("output"),
                         QStringLiteral("Zeta")}));
  QTest::mouseClick(Dialog.btnCancel, Qt::LeftButton);
  EXPECT_EQ(Texts(Layout.InputNode()), Before);
}

TEST_F(ArrangeModelsTest, AnEntryDraggedOntoAnotherMovesThereAndOKOrdersModelAndOutput) {
  // "alpha" (row 3) pressed and released on "output" (row 0).
  QTest::mousePress(Dialog.lbModelNames->viewport(), Qt::LeftButton, Qt::NoModifier, Row(3));
  // No move event is sent in between, so the row under the release decides the target. Taking row
  // 3 out and putting it in at row 0 turns output, model, Zeta, alpha into alpha, output, model,
  // Zeta.
  QTest::mouseRelease(Dialog.lbModelNames->viewport(), Qt::LeftButton, Qt::NoModifier, Row(0));
  EXPECT_EQ(Dialog.ModelNames(),
            (QStringList{QStringLiteral("alpha"), QStringLiteral("output"), QStringLiteral("model"),
                         QStringLiteral("Zeta")}));
  // Clicking an entry shows its node's description.
  QTest::mouseClick(Dialog.lbModelNames->viewport(), Qt::LeftButton, Qt::NoModifier, Row(2));
  // Row 2 holds "model" since the drag. The click also makes it the current entry, which the key
  // press below relies on.
  EXPECT_EQ(Dialog.memoDescription->toPlainText(), QStringLiteral("about model"));
  // Ctrl+Down moves the current entry one down.
  QTest::keyClick(Dialog.lbModelNames, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Dialog.ModelNames(),
            (QStringList{QStringLiteral("alpha"), QStringLiteral("output"), QStringLiteral("Zeta"),
                         QStringLiteral("model")}));
  // OK carries the list's order, alpha, output, Zeta, model, to both nodes. The output node has
  // just alpha and model of these, so they follow in that order.
  QTest::mouseClick(Dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(Texts(Layout.InputNode()), Dialog.ModelNames());
  // A model only "output" has comes first there.
  EXPECT_EQ(Texts(Layout.OutputNode()),
            (QStringList{QStringLiteral("only-output"), QStringLiteral("alpha"), QStringLiteral("model")}));
  // The new order counts as a change of the project that has to be saved.
  EXPECT_TRUE(Project.ShouldSaveFile());
}

class UpdatePathsTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  TScriptedDialogService Script;
  TfrmUpdatePaths Dialog{Script};
  // Both are kept without a closing slash. "old" is never created on disk, while "new" comes into
  // being with the file that SetUp() writes there.
  QString Old, New;

  void SetUp() override {
    Old = Dir.filePath(QStringLiteral("old"));
    New = Dir.filePath(QStringLiteral("new"));
    WriteTestFile(New + QStringLiteral("/M1/A.nam"), "x");
  }
};

TEST_F(UpdatePathsTest, TheFolderDialogsFillTheBoxesAndOKRewritesThePathsKeepingTheirRest) {
  TArchiveObject* Model = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("m1"), Old + QStringLiteral("/M1"));
  TArchiveObject* File = Layout.AddNode(Model, Old + QStringLiteral("/M1/A.nam"), ntFile, fsManual);
  TArchiveObject* Elsewhere = Layout.AddNode(Model, Dir.filePath(QStringLiteral("older/M1/b.nam")), ntFile, fsManual);
  // The script hands these out one per folder dialog, so their order must be that of the two
  // clicks.
  Script.ChosenNames = {Old, New};
  QTest::mouseClick(Dialog.btnSelectPrevious, Qt::LeftButton);
  QTest::mouseClick(Dialog.btnSelectNew, Qt::LeftButton);
  ASSERT_EQ(Script.FileDialogs.size(), 2);
  EXPECT_EQ(Script.FileDialogs[0].Request.Caption, QStringLiteral("Previous Model Files Directory"));
  EXPECT_EQ(Script.FileDialogs[1].Request.Caption, QStringLiteral("New Model Files Directory"));
  // The closing slash is added to the chosen folder. It also marks where the folder's name ends,
  // which keeps "older" from matching.
  EXPECT_EQ(Dialog.PreviousDirectory(), Old + QLatin1Char('/'));
  EXPECT_EQ(Dialog.NewDirectory(), New + QLatin1Char('/'));

  // RunUpdatePaths() returns only after the dialog is closed, so the click is queued beforehand
  // and is delivered once the dialog's event loop runs.
  QTimer::singleShot(0, [&] { QTest::mouseClick(Dialog.btnOK, Qt::LeftButton); });
  EXPECT_TRUE(RunUpdatePaths(Project, Script, Dialog));
  // The rest of the path, its case included, is kept.
  EXPECT_EQ(File->Text(), New + QStringLiteral("/M1/A.nam"));
  EXPECT_EQ(Model->ModelDirectory(), New + QStringLiteral("/M1/"));
  EXPECT_EQ(Elsewhere->Text(), Dir.filePath(QStringLiteral("older/M1/b.nam")));  // "older" is not "old/"
  EXPECT_TRUE(Script.Messages.isEmpty());
  // The boxes keep their texts for the next use.
  EXPECT_EQ(Dialog.PreviousDirectory(), Old + QLatin1Char('/'));

  // Where the file system ignores case, a differently written previous directory matches too.
  if (FileSystemCaseSensitivity() == Qt::CaseInsensitive) {
    EXPECT_TRUE(ApplyUpdatePaths(Project, Script, New.toUpper(), Old));
    EXPECT_EQ(File->Text(), Old + QStringLiteral("/M1/A.nam"));
  }
}

// The dialog proposes the folder the layout misses: the outermost missing folder of the first
// missing file; a box that names an existing folder is replaced, one that names another
// missing folder is kept.
TEST_F(UpdatePathsTest, TheMissingFolderIsProposed) {
  TArchiveObject* Model = GetOrMakeModelNode(Layout, Layout.InputNode(), QStringLiteral("m1"), Old + QStringLiteral("/M1"));
  Layout.AddNode(Model, New + QStringLiteral("/M1/A.nam"), ntFile, fsManual);  // there
  Layout.AddNode(Model, Old + QStringLiteral("/M1/deep/b.nam"), ntFile, fsManual);
  // Of the missing file's folders, "old/M1/deep", "old/M1" and "old" are all absent and the
  // temporary folder above them exists, so the outermost missing one is "old".
  EXPECT_EQ(MissingPathsFolder(Project), Old + QLatin1Char('/'));
  // "new" exists, so it cannot be the folder the layout misses and the proposal takes its place.
  Dialog.edPreviousDirectory->setText(NativePath(New));
  QString Proposed;
  // The proposal is read from inside the dialog's event loop, while the dialog is open; Cancel
  // then ends the loop, so the project stays unchanged for the second run.
  QTimer::singleShot(0, [&] {
    Proposed = Dialog.PreviousDirectory();
    QTest::mouseClick(Dialog.btnCancel, Qt::LeftButton);
  });
  RunUpdatePaths(Project, Script, Dialog);
  EXPECT_EQ(Proposed, Old + QLatin1Char('/'));
  // Never created, so it counts as a missing folder. It is written with the closing slash that
  // PreviousDirectory() gives back.
  const QString Other = Dir.filePath(QStringLiteral("gone-too/"));
  Dialog.edPreviousDirectory->setText(NativePath(Other));
  QTimer::singleShot(0, [&] {
    Proposed = Dialog.PreviousDirectory();
    QTest::mouseClick(Dialog.btnCancel, Qt::LeftButton);
  });
  RunUpdatePaths(Project, Script, Dialog);
  EXPECT_EQ(Proposed, Other);
}

TEST_F(UpdatePathsTest, RefusalsAreShownWithABeepAndChangeNothing) {
  TArchiveObject* File = Layout.AddNode(Layout.BinNode(), Old + QStringLiteral("/a.exe"), ntFile, fsManual);
  struct TCase {
    QString Previous, New;
    const char* Error;
  };
  // Each row has one fault and is otherwise valid, so the message shows which check refused it.
  const TCase Cases[] = {
      {Old, Dir.filePath(QStringLiteral("none")), "The new directory does not exist."},
      {QString(), New, "The previous directory has not been specified correctly."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Error);
    // The script collects over all calls; without clearing it, the second row would find the first
    // row's message at index 0 and two beeps.
    Script.Messages.clear();
    Script.Beeps = 0;
    EXPECT_FALSE(ApplyUpdatePaths(Project, Script, Case.Previous, Case.New));
    ASSERT_EQ(Script.Messages.size(), 1);
    EXPECT_EQ(Script.Messages[0].Kind, mkError);
    EXPECT_EQ(Script.Messages[0].Text, QLatin1String(Case.Error));
    EXPECT_EQ(Script.Beeps, 1);
    EXPECT_EQ(File->Text(), Old + QStringLiteral("/a.exe"));
  }
  // Cancel changes nothing either.
  Dialog.edPreviousDirectory->setText(Old);
  // Both boxes are valid here, so OK would have rewritten the path; that it stays the same is due
  // to Cancel.
  Dialog.edNewDirectory->setText(New);
  QTimer::singleShot(0, [&] { QTest::mouseClick(Dialog.btnCancel, Qt::LeftButton); });
  EXPECT_FALSE(RunUpdatePaths(Project, Script, Dialog));
  EXPECT_EQ(File->Text(), Old + QStringLiteral("/a.exe"));
}

}  // namespace
