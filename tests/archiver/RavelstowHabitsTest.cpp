// The habits of the main window between runs, offscreen: closed, it comes back at its size,
// place, splitters and page when the program opens it again (a first start fits the screen);
// File > Open Recent lists the structure files opened and saved, opens one with the save
// question first, and one that is gone is said through the dialog service and dropped.
#include "RecentFilesMenuUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "frmRavelstowUnit.h"
#include "rules/RavelstowSettingsUnit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString SettingsFile() {
  QString Error;
  return SettingsFileName(Error);
}

class RavelstowHabitsTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;
  std::unique_ptr<TfrmRavelstow> Window;

  void SetUp() override { QFile::remove(SettingsFile()); }
  void TearDown() override {
    Window.reset();
    QFile::remove(SettingsFile());
  }
  // The window as the program opens it: what was kept given back, then shown.
  bool Open() {
    Window = std::make_unique<TfrmRavelstow>(Dialogs);
    const bool Restored = Window->RestoreWindowState();
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    return Restored;
  }
  QSplitter* Splitter(const char* AName) const {
    auto* Found = Window->findChild<QSplitter*>(QString::fromLatin1(AName));
    EXPECT_NE(Found, nullptr) << AName;
    return Found;
  }
  QString Example() {
    CopyTestFolder(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples"), Dir.filePath(QStringLiteral("examples")));
    return Dir.filePath(QStringLiteral("examples/example.asxml"));
  }
  QStringList EntryTexts() const {
    QStringList Texts;
    for (QAction* Entry : Window->RecentFiles().Entries()) {
      Texts.append(Entry->text());
    }
    return Texts;
  }
};

TEST_F(RavelstowHabitsTest, AClosedWindowComesBackAtItsGeometrySplittersAndPage) {
  EXPECT_FALSE(Open());  // the first start: nothing kept
  const QRect Area = Window->screen()->availableGeometry();
  // (the window manager's side borders, a few pixels, are not counted)
  EXPECT_LE(Window->width(), Area.width());
  EXPECT_LE(Window->frameGeometry().height(), Area.height());
  EXPECT_EQ(Window->CurrentPage(), rpGettingStarted);

  const QSize First = Window->size();
  Window->setGeometry(Area.left() + 30, Area.top() + 50, First.width() - 40, First.height() - 30);
  Window->ShowPage(rpArchiveStructure);
  QSplitter* Pages = Splitter("splPages");
  QSplitter* Structure = Splitter("splStructure");
  Pages->setSizes({Pages->sizes()[0] + 50, Pages->sizes()[1] - 50});
  Structure->setSizes({Structure->sizes()[0] - 80, Structure->sizes()[1] + 80});
  const QRect Geometry = Window->geometry();
  const QList<int> PagesSizes = Pages->sizes();
  const QList<int> StructureSizes = Structure->sizes();
  ASSERT_TRUE(Window->close());

  EXPECT_TRUE(Open());
  EXPECT_EQ(Window->geometry(), Geometry);
  EXPECT_EQ(Window->CurrentPage(), rpArchiveStructure);
  EXPECT_EQ(Splitter("splPages")->sizes(), PagesSizes);
  EXPECT_EQ(Splitter("splStructure")->sizes(), StructureSizes);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());

  // A window that is not closed (the close question answered Cancel) keeps nothing.
  Window->ShowPage(rpMetadata);
  Window->Project().SetShouldSaveFile(true);
  Dialogs.Answers = {maCancel};
  EXPECT_FALSE(Window->close());
  Window->Project().SetShouldSaveFile(false);
  ASSERT_TRUE(Window->close());
  Window.reset();
  Window = std::make_unique<TfrmRavelstow>(Dialogs);
  EXPECT_EQ(Window->CurrentPage(), rpGettingStarted);  // only the program asks for the kept state
  EXPECT_TRUE(Window->RestoreWindowState());
  EXPECT_EQ(Window->CurrentPage(), rpMetadata);
}

TEST_F(RavelstowHabitsTest, OpenRecentListsOpensAndDropsWhatIsGone) {
  const QString Layout = Example();
  const QString Gone = Dir.filePath(QStringLiteral("gone.asxml"));
  Open();
  QMenu* Menu = Window->RecentFiles().Menu();
  EXPECT_EQ(Menu->title(), QStringLiteral("Open &Recent"));
  EXPECT_FALSE(Menu->isEnabled());  // nothing yet

  Dialogs.ChosenNames = {Layout};
  Window->findChild<QAction*>(QStringLiteral("acOpen"))->trigger();
  ASSERT_EQ(Window->Project().StructureFileName(), Layout);
  Dialogs.ChosenNames = {Gone};  // saved under another name, which then goes
  Window->findChild<QAction*>(QStringLiteral("acSave"))->trigger();
  ASSERT_TRUE(QFileInfo::exists(Gone));
  EXPECT_TRUE(Menu->isEnabled());
  EXPECT_EQ(EntryTexts(), (QStringList{QStringLiteral("&1 ") + QDir::toNativeSeparators(Gone),
                                       QStringLiteral("&2 ") + QDir::toNativeSeparators(Layout)}));
  ASSERT_TRUE(QFile::remove(Gone));

  // Kept for the next run.
  Window.reset();
  Open();
  EXPECT_EQ(Window->RecentFiles().Files().Files(), (QStringList{Gone, Layout}));
  ASSERT_TRUE(Dialogs.Messages.isEmpty());
  Window->RecentFiles().Entries()[0]->trigger();
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Text, MissingRecentFileMessage(Gone));
  EXPECT_EQ(Window->RecentFiles().Files().Files(), QStringList{Layout});
  EXPECT_EQ(EntryTexts(), QStringList{QStringLiteral("&1 ") + QDir::toNativeSeparators(Layout)});
  EXPECT_EQ(ReadRecentFiles(SettingsFile()).Files(), QStringList{Layout});
  EXPECT_TRUE(Window->Project().StructureFileName().isEmpty());  // nothing was opened

  // One that is there opens, after the save question.
  Window->Project().SetShouldSaveFile(true);
  Dialogs.Answers = {maNo};
  Window->RecentFiles().Entries()[0]->trigger();
  EXPECT_EQ(Dialogs.Questions().size(), 1);
  EXPECT_EQ(Window->Project().StructureFileName(), Layout);
  EXPECT_EQ(Window->RecentFiles().Files().Files(), QStringList{Layout});
}

}  // namespace
