// Quenmark's help: its own pages (every name the window uses is a page, every link and
// picture is there), the copy the build folder holds, and the Help menu and F1 opening them.
#include "../metadata_editor/PanelTestHelpers.h"
#include "TestHelpers.h"

#include "QuenmarkHelpPagesUnit.h"
#include "frmHelpUnit.h"
#include "frmMetaDataUnit.h"

#include <QAction>
#include <QMenuBar>
#include <QTextBrowser>

namespace {

// The macro and the suffix are adjacent string literals that the compiler joins, so both folders
// are fixed when the test is built.
const QString SourceHelp = QStringLiteral(RAVELSTOW_SOURCE_DIR "/standalone_editor/help");
const QString BuildHelp = QStringLiteral(RAVELSTOW_BUILD_DATADIR "/quenmark/Help");

// Resolves symbolic links and "." or ".." parts, so two spellings of one path compare equal; a
// path that does not exist gives an empty string.
QString Canonical(const QString& APath) { return QFileInfo(APath).canonicalFilePath(); }

}  // namespace

TEST(QuenmarkHelp, EveryPageNameOfTheWindowIsAPageAndEveryLinkAndPictureIsThere) {
  QStringList Names = QuenmarkHelpPages::AllPages();
  // Adding the names found in the code also catches a page the window uses but AllPages() leaves
  // out; a name in both lists is merely checked twice.
  Names += HelpPageNamesInCode({QStringLiteral("standalone_editor")});
  for (const QString& Name : Names) {
    EXPECT_TRUE(QFileInfo(SourceHelp + QLatin1Char('/') + Name).isFile()) << "standalone_editor/help/" << S(Name) << " is missing";
  }
  const THelpPagesCount Count = ExpectEveryLinkAndPictureThere(SourceHelp);
  // Ties the page list to the pages counted in the folder: adding a page to only one of them fails
  // here.
  EXPECT_EQ(Count.Pages, QuenmarkHelpPages::AllPages().size());
  EXPECT_GE(Count.Pictures, 4);
}

TEST(QuenmarkHelp, TheProgramFindsTheCopyOfTheBuildFolder) {
  const TProgramRun Run = RunQuenmark({QStringLiteral("--help-folder")});
  EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
  // The folder is read from the program's standard output, trimmed because a trailing line end
  // would spoil the path.
  EXPECT_EQ(S(Canonical(Run.Out.trimmed())), S(Canonical(BuildHelp)));
  for (const QString& Name : QuenmarkHelpPages::AllPages()) {
    // Compares contents, so a listed page that is present but stale in the build folder fails too.
    EXPECT_EQ(ReadTestFile(BuildHelp + QLatin1Char('/') + Name), ReadTestFile(SourceHelp + QLatin1Char('/') + Name)) << S(Name);
  }
}

TEST(QuenmarkHelp, TheHelpMenuAndF1OpenTheContents) {
  // The help program is state shared beyond this test, so the former value is kept and put back at
  // the end.
  const THelpProgram Before = HelpProgram();
  SetHelpProgram(QuenmarkHelp());
  TScriptedDialogService Dialogs;
  TfrmMetaData Window(Dialogs);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  EXPECT_EQ(S(Window.miHelp->title()), "&Help");
  // Must stop the test on a mismatch, because front() on an empty list is undefined.
  ASSERT_EQ(Window.miHelp->actions().size(), 1);
  EXPECT_EQ(Window.miHelp->actions().front(), Window.miHelpContents);
  EXPECT_EQ(Window.miHelpContents->shortcut(), QKeySequence(Qt::Key_F1));

  Window.miHelpContents->trigger();
  TfrmHelp* Help = HelpWindow(&Window);
  ASSERT_TRUE(Help->isVisible());
  EXPECT_EQ(S(Help->windowTitle()), "Quenmark Help");
  const QString Shown = Help->Browser()->source().toLocalFile();
  EXPECT_EQ(S(Canonical(Shown)), S(Canonical(BuildHelp + QStringLiteral("/index.html"))));
  EXPECT_TRUE(Help->Browser()->document()->toPlainText().contains(QStringLiteral("Quenmark Help")));

  // F1 in the element tree, the panel's own widget, opens it too.
  Help->hide();
  // Qt matches a window's shortcuts only while that window is active, so activation and focus come
  // before the key press. With the help window hidden first, its being visible afterwards is due
  // to F1 and not to the earlier trigger.
  Window.activateWindow();
  QApplication::setActiveWindow(&Window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  Window.frameMetaDataEditor->tvMetaData->setFocus();
  QTest::keyClick(Window.frameMetaDataEditor->tvMetaData, Qt::Key_F1);
  EXPECT_TRUE(Help->isVisible());
  delete Help;
  SetHelpProgram(Before);
}
