// The archive-lists page: dropping .axml files, reordering by the mouse, Delete with its
// question, the buttons' dialogs, and the hint; each change reads the lists again.
#include "ArchiveListsFrameUnit.h"

#include "PathHelpersUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Builds the page on a real project and a scripted dialog service, so tests act through mouse,
// keys and drops, then look at both the rows shown and the project's layout. Script records the
// dialogs and messages and supplies the answers. Frame is declared last because it is built on
// Project and Script and must be destroyed before them.
class ArchiveListsFrameTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  TArchiveProject Project;
  // Bound when the fixture is built, so Project has to be declared above it.
  TArchiveLayout& Layout = Project.Layout();
  TScriptedDialogService Script;
  std::unique_ptr<TframeArchiveLists> Frame;

  // The window is sized, shown and waited for because row positions need a laid-out list and key
  // presses need an active window. If it is never exposed, the test body does not run.
  void SetUp() override {
    Frame = std::make_unique<TframeArchiveLists>(Project, Script);
    Frame->resize(700, 400);
    Frame->show();
    QApplication::setActiveWindow(Frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
  }
  // An archive list naming one model file of its own folder.
  QString List(const QString& AName, const char* AModel) {
    // List("a", "alpha") writes a/alpha.nam and a/a.axml and returns the second path. A name with
    // a slash repeats its folders: "deep/b" gives deep/b/deep/b.axml. A second call with the same
    // name rewrites that list at the same path.
    const QString Folder = Dir.filePath(AName);
    WriteTestFile(Folder + QStringLiteral("/") + QLatin1String(AModel) + QStringLiteral(".nam"), "x");
    const QString File = Folder + QStringLiteral("/") + AName + QStringLiteral(".axml");
    WriteTestFile(File, QByteArray("<?xml version=\"1.0\"?>\n<ArchiveList><In FileType=\"Model input\" Model_Name=\"") +
                            AModel + "\"><FileName>" + AModel + ".nam</FileName></In></ArchiveList>\n");
    return File;
  }
  // Plays a drag from outside: first the enter event, then the drop, both sent to the viewport,
  // which receives the mouse and drag events of an item view. The result tells whether the page
  // accepted the drop, not whether it added anything.
  bool Drop(const QStringList& APaths) {
    QMimeData Data;
    QList<QUrl> Urls;
    for (const QString& Path : APaths) {
      Urls.append(QUrl::fromLocalFile(Path));
    }
    Data.setUrls(Urls);
    QWidget* Viewport = Frame->lstArchives->viewport();
    const QPoint At(10, 10);
    QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport, &Enter);
    // A drag refused on entering gets no drop, as with a real one.
    if (!Enter.isAccepted()) {
      return false;
    }
    QDropEvent DropEvent(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport, &DropEvent);
    return DropEvent.isAccepted();
  }
  // Reads the texts from the view's model, so it shows what the user sees, apart from what Layout
  // holds.
  QStringList Shown() const {
    QStringList Rows;
    for (int I = 0; I < Frame->lstArchives->model()->rowCount(); ++I) {
      Rows.append(Frame->lstArchives->model()->index(I, 0).data().toString());
    }
    return Rows;
  }
  // The centre is in viewport coordinates, so mouse events using it must be sent to the viewport
  // and not to the list widget.
  QPoint Row(int ARow) const {
    return Frame->lstArchives->visualRect(Frame->lstArchives->model()->index(ARow, 0)).center();
  }
  // Takes the direct children of the input node, one per model, in the order of the tree.
  QStringList Models() const {
    QStringList Names;
    for (int I = 0; I < Layout.InputNode()->ChildCount(); ++I) {
      Names.append(Layout.InputNode()->Child(I)->Text());
    }
    return Names;
  }
};

TEST_F(ArchiveListsFrameTest, DroppedArchiveListsAreAddedInTheirOrderAndRead) {
  const QString B = List(QStringLiteral("b"), "beta");
  const QString A = List(QStringLiteral("a"), "alpha");
  WriteTestFile(Dir.filePath(QStringLiteral("notes.txt")), "x");
  // Four paths go in and two lists come out: the text file is passed over, and the second B is
  // dropped as a duplicate. B stays ahead of A, so the order is that of the drop and not the
  // alphabet.
  EXPECT_TRUE(Drop({B, Dir.filePath(QStringLiteral("notes.txt")), A, B}));
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{B, A}));
  EXPECT_EQ(Shown(), (QStringList{NativePath(B), NativePath(A)}));
  EXPECT_EQ(Models(), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha")}));  // read in list order
  EXPECT_TRUE(Project.ShouldSaveFile());
  // The hint of a row is its full path.
  EXPECT_EQ(Frame->lstArchives->model()->index(1, 0).data(Qt::ToolTipRole).toString(), NativePath(A));
  // Nothing new: nothing changes.
  Project.SetShouldSaveFile(false);
  // The drop is still accepted although A is already listed; only the save flag shows that nothing
  // changed.
  EXPECT_TRUE(Drop({A}));
  EXPECT_FALSE(Project.ShouldSaveFile());
  // A drop of something that is no local file is refused.
  QMimeData Text;
  Text.setText(QStringLiteral("words"));
  // Sent by hand because Drop can carry only file paths. The enter event is enough, since a
  // refusal ends the drag there.
  QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame->lstArchives->viewport(), &Enter);
  EXPECT_FALSE(Enter.isAccepted());
}

TEST_F(ArchiveListsFrameTest, AnEntryReleasedOnAnotherMovesThereAndTheListsAreReadAgain) {
  const QString A = List(QStringLiteral("a"), "alpha");
  const QString B = List(QStringLiteral("b"), "beta");
  const QString C = List(QStringLiteral("c"), "gamma");
  // Sets the lists on the layout directly and clears the save flag, so that the flag seen later
  // comes from the mouse alone.
  Layout.SetArchiveLists({A, B, C});
  Project.ReadArchiveLists();
  Project.SetShouldSaveFile(false);
  QWidget* Viewport = Frame->lstArchives->viewport();
  // Pressing on C in row 2 and releasing on row 0 moves it there and shifts the others down: A, B,
  // C becomes C, A, B. A swap would have given C, B, A.
  QTest::mousePress(Viewport, Qt::LeftButton, Qt::NoModifier, Row(2));
  QTest::mouseMove(Viewport, Row(0));
  QTest::mouseRelease(Viewport, Qt::LeftButton, Qt::NoModifier, Row(0));
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{C, A, B}));
  EXPECT_TRUE(Project.ShouldSaveFile());
  // Released on the pressed entry: nothing.
  Project.SetShouldSaveFile(false);
  // Besides changing nothing, this click makes row 1, now A, the current entry, and the key press
  // below depends on that.
  QTest::mouseClick(Viewport, Qt::LeftButton, Qt::NoModifier, Row(1));
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{C, A, B}));
  EXPECT_FALSE(Project.ShouldSaveFile());
  // Ctrl+Down moves the current entry one down.
  QTest::keyClick(Frame->lstArchives, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{C, B, A}));
}

TEST_F(ArchiveListsFrameTest, DeleteAsksAndRemovesOnlyOnYesButReadsTheListsEitherWay) {
  const QString A = List(QStringLiteral("a"), "alpha");
  const QString B = List(QStringLiteral("b"), "beta");
  Layout.SetArchiveLists({A, B});
  Project.ReadArchiveLists();
  Frame->lstArchives->setFocus();

  QTest::keyClick(Frame->lstArchives, Qt::Key_Delete);  // nothing selected
  // With no selection the user gets a message instead of a question, and no answer has to be
  // scripted.
  ASSERT_EQ(Script.Messages.size(), 1);
  EXPECT_EQ(Script.Messages[0].Text, QStringLiteral("Nothing to delete."));

  // Selects both rows, so the question has to name two paths.
  Frame->lstArchives->selectAll();
  // Answering No keeps the lists, but they are read again (list a names another model now).
  EXPECT_EQ(List(QStringLiteral("a"), "renamed"), A);
  // The answer must be in place before the key press, because the question is asked and answered
  // while the key is handled.
  Script.Answers = {maNo};
  QTest::keyClick(Frame->lstArchives, Qt::Key_Delete);
  EXPECT_EQ(Script.Questions().last(), QStringLiteral("Are you sure you want to delete %1,\nand\n%2?")
                                           .arg(NativePath(A), NativePath(B)));
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{A, B}));
  // The reread drops alpha, keeps beta where it is and appends renamed, so here the tree order
  // differs from the list order.
  EXPECT_EQ(Models(), (QStringList{QStringLiteral("beta"), QStringLiteral("renamed")}));  // a new model comes last

  // Replaces the selection of both rows, so the confirmed delete takes list a only.
  Frame->lstArchives->setCurrentIndex(Frame->lstArchives->model()->index(0, 0));
  Script.Answers = {maYes};
  Frame->acDelete->trigger();
  EXPECT_EQ(Layout.ArchiveLists(), QStringList{B});
  // The model goes together with the list that named it.
  EXPECT_EQ(Models(), QStringList{QStringLiteral("beta")});
}

TEST_F(ArchiveListsFrameTest, TheButtonsAskForListsOrAFolderAndReadTheLists) {
  const QString A = List(QStringLiteral("a"), "alpha");
  const QString B = List(QStringLiteral("deep/b"), "beta");
  // Stands in for what the user picks in the next file dialog.
  Script.ChosenNames = {A};
  QTest::mouseClick(Frame->btnSelectArchiveLists, Qt::LeftButton);
  ASSERT_EQ(Script.FileDialogs.size(), 1);
  EXPECT_EQ(Script.FileDialogs[0].Kind, TScriptedDialogService::fdOpenFiles);
  EXPECT_EQ(Script.FileDialogs[0].Request.Filter, QStringLiteral("Archive File Lists(*.axml)"));
  EXPECT_EQ(Layout.ArchiveLists(), QStringList{A});
  EXPECT_EQ(Models(), QStringList{QStringLiteral("alpha")});

  // The list lies at deep/b/deep/b.axml, two folders below the chosen one, so the search has to go
  // down into subfolders. What it finds is added behind A.
  Script.ChosenNames = {Dir.filePath(QStringLiteral("deep"))};
  QTest::mouseClick(Frame->btnSelectArchiveListDirectory, Qt::LeftButton);
  EXPECT_EQ(Script.FileDialogs.last().Kind, TScriptedDialogService::fdFolder);
  EXPECT_EQ(Script.FileDialogs.last().Request.Caption, QStringLiteral("Model Files Directory"));
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{A, B}));
  EXPECT_EQ(Models(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));

  // A list that no longer reads is reported, and the page stays usable.
  WriteTestFile(A, "<ArchiveList><In Model_Name=\"x\"><FileName>f</FileName></In></ArchiveList>");
  // No chosen names plays a cancelled dialog. List A was just rewritten without its FileType
  // attribute, so the reread that follows has to meet the error.
  Script.ChosenNames.clear();
  QTest::mouseClick(Frame->btnSelectArchiveLists, Qt::LeftButton);  // cancelled: read again anyway
  // Guards the calls of last below, which need at least one message.
  ASSERT_FALSE(Script.Messages.isEmpty());
  EXPECT_EQ(Script.Messages.last().Kind, mkError);
  // The message must name the missing attribute, so the user can tell what is wrong with the list.
  EXPECT_TRUE(Script.Messages.last().Text.contains(QStringLiteral("FileType"))) << Script.Messages.last().Text.toStdString();
}

// "Add name file…" takes name files beside the archive lists, one model each; a name file that
// does not read is reported with its line; a cancelled dialog changes nothing.
TEST_F(ArchiveListsFrameTest, AddNameFileTakesNameFilesBesideTheLists) {
  // An archive list is added first, so the test can show that a name file joins the same list
  // behind it and leaves it in place.
  const QString A = List(QStringLiteral("a"), "alpha");
  Script.ChosenNames = {A};
  QTest::mouseClick(Frame->btnSelectArchiveLists, Qt::LeftButton);
  const QString NameFile = Dir.filePath(QStringLiteral("flow/flow.nam"));
  // Each line gives a file type, a unit number and a file. Only flow.dis is created on disk;
  // flow.lst is not.
  WriteTestFile(NameFile, "LIST 7 flow.lst\nDIS 8 flow.dis\n");
  WriteTestFile(Dir.filePath(QStringLiteral("flow/flow.dis")), "d");
  Script.ChosenNames = {NameFile};
  ASSERT_EQ(Frame->btnAddNameFile->text(), QStringLiteral("Add name file…"));
  QTest::mouseClick(Frame->btnAddNameFile, Qt::LeftButton);
  EXPECT_EQ(Script.FileDialogs.last().Kind, TScriptedDialogService::fdOpenFiles);
  EXPECT_EQ(Script.FileDialogs.last().Request.Caption, QStringLiteral("Add name file"));
  EXPECT_EQ(Script.FileDialogs.last().Request.Filter, QStringLiteral("Name files(*.nam *.mfn *.mt_nam *.mpn *.mpsim)"));
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{A, NameFile}));
  EXPECT_EQ(Models(), (QStringList{QStringLiteral("alpha"), QStringLiteral("flow")}));
  // The LIST file belongs to the output side, with its full path, even though it does not exist.
  // The alpha model brings no output, so one model node is expected.
  ASSERT_EQ(Layout.OutputNode()->ChildCount(), 1);
  EXPECT_EQ(Layout.OutputNode()->Child(0)->Child(0)->Text(), Dir.filePath(QStringLiteral("flow/flow.lst")));
  EXPECT_EQ(Frame->lstArchives->model()->rowCount(), 2);

  Script.ChosenNames.clear();
  // Earlier messages are counted rather than assumed absent, so the check is that the cancelled
  // dialog adds none.
  const int Asked = static_cast<int>(Script.Messages.size());
  QTest::mouseClick(Frame->btnAddNameFile, Qt::LeftButton);
  EXPECT_EQ(Layout.ArchiveLists(), (QStringList{A, NameFile}));
  EXPECT_EQ(Script.Messages.size(), Asked);

  const QString Bad = Dir.filePath(QStringLiteral("bad/bad.nam"));
  WriteTestFile(Bad, "LIST 7 bad.lst\nDIS 7 bad.dis\n");
  Script.ChosenNames = {Bad};
  QTest::mouseClick(Frame->btnAddNameFile, Qt::LeftButton);
  ASSERT_FALSE(Script.Messages.isEmpty());
  EXPECT_EQ(Script.Messages.last().Kind, mkError);
  EXPECT_TRUE(Script.Messages.last().Text.contains(QStringLiteral("line 2 uses the unit 7"))) << S(Script.Messages.last().Text);
}

}  // namespace
