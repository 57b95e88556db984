// The help window: the folder it finds, the page F1 and the Help buttons open, Back, the
// address box, a missing page; every help page name the code uses is a page of help/, and
// every link and picture of those pages is there.
#include "HelpPagesUnit.h"
#include "frmHelpUnit.h"
#include "frmReadmeUnit.h"

#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

const QString SourceHelp = QStringLiteral(RAVELSTOW_SOURCE_DIR "/help");
// The copy of the pages the build folder holds, wherever it is: what the programs and the
// tests of the build show.
const QString BuildHelp = QStringLiteral(RAVELSTOW_BUILD_DATADIR "/ravelstow/Help");

QString Page(const TfrmHelp& AHelp) { return AHelp.Browser()->source().adjusted(QUrl::RemoveFragment).toLocalFile(); }

bool IsInside(const QWidget* AWidget, const QWidget* AAncestor) {
  for (; AWidget; AWidget = AWidget->parentWidget()) {
    if (AWidget == AAncestor) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(HelpWindow, FindsTheFolderBesideTheProgramInstalledOrInTheSourceTree) {
  QTemporaryDir Dir;
  const QString Root = Dir.path();
  const auto Pages = [&](const QString& AFolder) { WriteTestFile(Root + QLatin1Char('/') + AFolder + QStringLiteral("/index.html"), "<html/>"); };
  // beside the program
  Pages(QStringLiteral("a/Help"));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/a"))), S(Root + QStringLiteral("/a/Help")));
  // installed: bin/ and share/ravelstow/Help
  Pages(QStringLiteral("usr/share/ravelstow/Help"));
  QDir().mkpath(Root + QStringLiteral("/usr/bin"));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/usr/bin"))), S(Root + QStringLiteral("/usr/share/ravelstow/Help")));
  // a build folder anywhere: its programs and tests one level below its share/ravelstow/Help
  Pages(QStringLiteral("elsewhere/share/ravelstow/Help"));
  QDir().mkpath(Root + QStringLiteral("/elsewhere/tests"));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/elsewhere/tests"))), S(Root + QStringLiteral("/elsewhere/share/ravelstow/Help")));
  QDir().mkpath(Root + QStringLiteral("/elsewhere/tools/screenshots"));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/elsewhere/tools/screenshots"))),
            S(Root + QStringLiteral("/elsewhere/share/ravelstow/Help")));
  // another program's pages are not taken for Ravelstow's, nor Ravelstow's for its own
  Pages(QStringLiteral("other/share/quenmark/Help"));
  QDir().mkpath(Root + QStringLiteral("/other/bin"));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/other/bin"))), S(Root + QStringLiteral("/other/bin/Help")));
  const THelpProgram Quenmark{QStringLiteral("quenmark"), QStringLiteral("Quenmark Help"), QStringLiteral("standalone_editor/help")};
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/other/bin"), Quenmark)), S(Root + QStringLiteral("/other/share/quenmark/Help")));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/usr/bin"), Quenmark)), S(Root + QStringLiteral("/usr/bin/Help")));
  // a build folder inside the source tree
  Pages(QStringLiteral("src/help"));
  QDir().mkpath(Root + QStringLiteral("/src/build/tests"));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/src/build/tests"))), S(Root + QStringLiteral("/src/help")));
  // nowhere: where the pages belong, so that the missing page names it
  QDir().mkpath(Root + QStringLiteral("/lone"));
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/lone"))), S(Root + QStringLiteral("/lone/Help")));
  // a help folder without the contents page is not taken
  WriteTestFile(Root + QStringLiteral("/b/Help/other.htm"), "<html/>");
  EXPECT_EQ(S(FindHelpFolder(Root + QStringLiteral("/b"))), S(Root + QStringLiteral("/b/Help")));
  EXPECT_EQ(S(HelpPageUrl(QStringLiteral("/x/Help"), QStringLiteral("sub\\page.htm#part")).toString()),
            "file:///x/Help/sub/page.htm#part");
}

TEST(HelpWindow, TheBuildFolderHoldsTheCopyOfThePagesTheProgramFinds) {
  // Wherever the build folder is: the programs and the tests show the copy beside them.
  EXPECT_EQ(S(QFileInfo(HelpFolder()).canonicalFilePath()), S(QFileInfo(BuildHelp).canonicalFilePath()));
  const TProgramRun Run = RunRavelstow({QStringLiteral("--help-folder")});
  EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
  EXPECT_EQ(S(QFileInfo(Run.Out.trimmed()).canonicalFilePath()), S(QFileInfo(BuildHelp).canonicalFilePath()));
  for (const QString& Name : HelpPages::AllPages()) {
    EXPECT_EQ(ReadTestFile(BuildHelp + QLatin1Char('/') + Name), ReadTestFile(SourceHelp + QLatin1Char('/') + Name)) << S(Name);
  }
}

TEST(HelpWindow, OpensThePageAndBackReturns) {
  QWidget Main;
  Main.show();
  ShowHelpPage(&Main, HelpPages::Metadata);
  TfrmHelp* Help = HelpWindow(&Main);
  ASSERT_TRUE(Help->isVisible());
  EXPECT_EQ(S(Help->windowTitle()), "Ravelstow Help");
  EXPECT_EQ(S(QFileInfo(Page(*Help)).canonicalFilePath()), S(QFileInfo(BuildHelp + QStringLiteral("/metadata.htm")).canonicalFilePath()));
  EXPECT_EQ(S(Help->AddressBox()->text()), S(QDir::toNativeSeparators(Page(*Help))));
  EXPECT_TRUE(Help->Browser()->document()->toPlainText().contains(QStringLiteral("Metadata"))) ;
  EXPECT_FALSE(Help->BackAction()->isEnabled());
  EXPECT_EQ(Help->focusWidget(), Help->Browser()) << "the keys scroll the page";

  // A link of the page, then the address box, then Back twice.
  emit Help->Browser()->anchorClicked(QUrl(QStringLiteral("create_archive.htm")));
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), "create_archive.htm");
  ASSERT_TRUE(Help->BackAction()->isEnabled());
  Help->AddressBox()->setFocus();
  ASSERT_EQ(Help->focusWidget(), Help->AddressBox());
  Help->AddressBox()->setText(QStringLiteral("files.htm"));
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), "create_archive.htm") << "typing alone does not navigate";
  QTest::keyClick(Help->AddressBox(), Qt::Key_Return);
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), "files.htm");
  EXPECT_EQ(S(Help->AddressBox()->text()), S(QDir::toNativeSeparators(Page(*Help))));
  EXPECT_EQ(Help->focusWidget(), Help->Browser()) << "Enter leaves the box";
  Help->BackAction()->trigger();
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), "create_archive.htm");
  Help->BackAction()->trigger();
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), "metadata.htm");
  EXPECT_EQ(S(QFileInfo(Help->AddressBox()->text()).fileName()), "metadata.htm");
  EXPECT_FALSE(Help->BackAction()->isEnabled());

  // One help window for the window and its dialogs; hidden on request.
  QDialog Dialog(&Main);
  ShowHelpPage(&Dialog, HelpPages::Contents);
  EXPECT_EQ(HelpWindow(&Dialog), Help);
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), "index.html");
  HideHelpWindow(&Main);
  EXPECT_FALSE(Help->isVisible());

  // A page that is not there says so and names the folder.
  ShowHelpPage(&Main, QStringLiteral("no_such_page.htm"));
  const QString Shown = Help->Browser()->document()->toPlainText();
  EXPECT_TRUE(Shown.contains(QStringLiteral("not found"))) << S(Shown);
  EXPECT_TRUE(Shown.contains(QDir::toNativeSeparators(Help->Folder()))) << S(Shown);
  EXPECT_TRUE(Help->AddressBox()->text().endsWith(QStringLiteral("no_such_page.htm")));
}

TEST(HelpWindow, F1AndHelpInAModalDialogShowItsPageUnblocked) {
  QWidget Main;
  Main.show();
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("readme.txt"));
  WriteTestFile(Path, "text\r\n");
  TScriptedDialogService Dialogs;
  TfrmReadme Editor(Dialogs, &Main);
  ASSERT_TRUE(Editor.GetFile(Path));
  Editor.setModal(true);
  Editor.show();
  QApplication::setActiveWindow(&Editor);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Editor));
  ASSERT_EQ(QApplication::activeModalWidget(), &Editor);

  QTest::keyClick(Editor.Memo(), Qt::Key_F1);
  TfrmHelp* Help = HelpWindow(&Main);
  ASSERT_TRUE(Help->isVisible());
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), S(HelpPages::ReadmeEditor));
  // A modal dialog blocks every window outside it.
  EXPECT_TRUE(IsInside(Help, &Editor));

  Help->hide();
  QTest::mouseClick(Editor.HelpButton(), Qt::LeftButton);
  EXPECT_TRUE(Help->isVisible());
  EXPECT_EQ(S(QFileInfo(Page(*Help)).fileName()), S(HelpPages::ReadmeEditor));

  // When the dialog closes the help window goes back to the main window.
  QTest::mouseClick(Editor.CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(Editor.isVisible());
  EXPECT_EQ(Help->parentWidget(), &Main);
  EXPECT_EQ(HelpWindow(&Main), Help);
}

TEST(HelpWindow, EveryPageNameTheCodeUsesIsAPageOfHelp) {
  QSet<QString> Names(HelpPages::AllPages().begin(), HelpPages::AllPages().end());
  // (Quenmark's window names its own pages: tests/standalone_editor.)
  for (const QString& Name : HelpPageNamesInCode({QStringLiteral("archiver"), QStringLiteral("metadata_editor")})) {
    Names.insert(Name);
  }
  EXPECT_GE(Names.size(), 18);
  for (const QString& Name : Names) {
    EXPECT_TRUE(QFileInfo(SourceHelp + QLatin1Char('/') + Name).isFile()) << "help/" << S(Name) << " is missing";
  }
}

TEST(HelpWindow, EveryLinkAndPictureOfTheHelpPagesIsThere) {
  const THelpPagesCount Count = ExpectEveryLinkAndPictureThere(SourceHelp);
  EXPECT_GE(Count.Pages, 18);
  EXPECT_GT(Count.Pictures, 0);
}
