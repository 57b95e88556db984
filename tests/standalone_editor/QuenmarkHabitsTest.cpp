// Quenmark's window between runs, offscreen: closed, it comes back at its size, place and
// splitter when the program opens it again; File > Open Recent lists the records opened and
// saved, opens one after the question about unsaved changes, and one that is gone is said
// through the dialog service and dropped.
#include "RecentFilesMenuUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "QuenmarkSettingsUnit.h"
#include "frmMetaDataUnit.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QByteArray Record =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata><idinfo><descript><abstract>A</abstract>"
    "</descript></idinfo></metadata>\n";

class QuenmarkHabitsTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;
  std::unique_ptr<TfrmMetaData> Window;

  void SetUp() override { QFile::remove(QuenmarkSettingsFileName()); }
  void TearDown() override {
    Window.reset();
    QFile::remove(QuenmarkSettingsFileName());
  }
  bool Open() {
    Window = std::make_unique<TfrmMetaData>(Dialogs);
    const bool Restored = Window->RestoreWindowState();
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    return Restored;
  }
};

TEST_F(QuenmarkHabitsTest, AClosedWindowComesBackAtItsGeometryAndSplitter) {
  EXPECT_FALSE(Open());
  const QRect Area = Window->screen()->availableGeometry();
  // (the window manager's side borders, a few pixels, are not counted)
  EXPECT_LE(Window->width(), Area.width());
  EXPECT_LE(Window->frameGeometry().height(), Area.height());
  Window->setGeometry(Area.left() + 10, Area.top() + 45, Window->width() - 30, Window->height() - 20);
  QSplitter* Splitter = Window->frameMetaDataEditor->spl1;
  Splitter->setSizes({Splitter->sizes()[0] + 60, Splitter->sizes()[1] - 60});
  const QRect Geometry = Window->geometry();
  const QList<int> Sizes = Splitter->sizes();
  ASSERT_TRUE(Window->close());

  EXPECT_TRUE(Open());
  EXPECT_EQ(Window->geometry(), Geometry);
  EXPECT_EQ(Window->frameMetaDataEditor->spl1->sizes(), Sizes);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(QuenmarkHabitsTest, OpenRecentListsOpensAndDropsWhatIsGone) {
  const QString First = Dir.filePath(QStringLiteral("first.xml"));
  const QString Gone = Dir.filePath(QStringLiteral("gone.xml"));
  WriteTestFile(First, Record);
  WriteTestFile(Gone, Record);
  Open();
  EXPECT_FALSE(Window->RecentFiles().Menu()->isEnabled());
  Dialogs.ChosenNames = {Gone, First};
  Window->miOpen->trigger();
  Window->miOpen->trigger();
  EXPECT_EQ(Window->RecentFiles().Files().Files(), (QStringList{First, Gone}));
  const QString Saved = Dir.filePath(QStringLiteral("saved.xml"));
  Dialogs.ChosenNames = {Saved};
  ASSERT_TRUE(Window->btnSaveXmlClick());
  EXPECT_EQ(Window->RecentFiles().Files().Files(), (QStringList{Saved, First, Gone}));
  ASSERT_TRUE(QFile::remove(Gone));

  Window.reset();
  Dialogs.Messages.clear();  // the save's question about the review date
  Open();
  ASSERT_EQ(Window->RecentFiles().Entries().size(), 3);
  Window->RecentFiles().Entries()[2]->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Text, MissingRecentFileMessage(Gone));
  EXPECT_EQ(ReadRecentFiles(QuenmarkSettingsFileName()).Files(), (QStringList{Saved, First}));
  EXPECT_EQ(Window->frameMetaDataEditor->Xml(), nullptr);  // nothing was opened

  Window->RecentFiles().Entries()[1]->trigger();
  EXPECT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_NE(Window->frameMetaDataEditor->Xml(), nullptr);
  EXPECT_TRUE(Window->windowTitle().contains(QStringLiteral("first.xml"))) << S(Window->windowTitle());
  EXPECT_EQ(Window->RecentFiles().Files().Files(), (QStringList{First, Saved}));
}

}  // namespace
