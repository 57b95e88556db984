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

TEST(HelpWindow, OpensThePageAndBackReturns) {
  QWidget Main;
  Main.show();
  ShowHelpPage(&Main, HelpPages::Metadata);
  TfrmHelp* Help = HelpWindow(&Main);
  ASSERT_TRUE(Help->isVisible());
  EXPECT_EQ(S(Help->windowTitle()), "Ravelstow Help");
  EXPECT_EQ(S(QFileInfo(Page(*Help)).canonicalFilePath()), S(QFileInfo(SourceHelp + QStringLiteral("/metadata.htm")).canonicalFilePath()));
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
  // Every string literal naming an .htm or .html file in the programs' window code.
  static const QRegularExpression Literal(QStringLiteral("\"([A-Za-z0-9_./\\\\-]+\\.html?)\""));
  for (const char* Folder : {"archiver", "metadata_editor", "standalone_editor"}) {
    QDirIterator It(QStringLiteral(RAVELSTOW_SOURCE_DIR "/") + QLatin1String(Folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      QFile File(It.next());
      ASSERT_TRUE(File.open(QIODevice::ReadOnly));
      const QString Text = QString::fromUtf8(File.readAll());
      for (auto Match = Literal.globalMatch(Text); Match.hasNext();) {
        Names.insert(Match.next().captured(1));
      }
    }
  }
  EXPECT_GE(Names.size(), 18);
  for (const QString& Name : Names) {
    EXPECT_TRUE(QFileInfo(SourceHelp + QLatin1Char('/') + Name).isFile()) << "help/" << S(Name) << " is missing";
  }
}

TEST(HelpWindow, EveryLinkAndPictureOfTheHelpPagesIsThere) {
  static const QRegularExpression Reference(QStringLiteral("(?:href|src)=\"([^\"#]*)(#[^\"]*)?\""));
  int Pages = 0;
  int Pictures = 0;
  for (const QFileInfo& Info : QDir(SourceHelp).entryInfoList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files)) {
    ++Pages;
    QFile File(Info.filePath());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(File.readAll());
    EXPECT_TRUE(Text.contains(QStringLiteral("<title>"))) << S(Info.fileName());
    for (auto Match = Reference.globalMatch(Text); Match.hasNext();) {
      const QString Target = Match.next().captured(1);
      if (Target.isEmpty() || Target.contains(QLatin1Char(':'))) {
        continue;  // a place on the page, a web address
      }
      Pictures += Target.endsWith(QLatin1String(".png")) ? 1 : 0;
      EXPECT_TRUE(QFileInfo(Info.dir().filePath(Target)).isFile()) << S(Info.fileName()) << " refers to " << S(Target);
    }
  }
  EXPECT_GE(Pages, 18);
  EXPECT_GT(Pictures, 0);
}
