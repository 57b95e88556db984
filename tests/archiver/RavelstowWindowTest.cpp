// The main window through its own actions and controls, with the scripted dialog service:
// start-up, the example's archive made from the window, the layout question answered No,
// Cancel during a create, the close question, and the settings boxes.
#include "PathHelpersUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "HelpPagesUnit.h"
#include "ArchiveTreeFrameUnit.h"
#include "frmArrangeModelsUnit.h"
#include "frmHelpUnit.h"
#include "frmPreviewUnit.h"
#include "frmEditMetadataUnit.h"
#include "frmUpdatePathsUnit.h"
#include "frmModelOrClassUnit.h"
#include "frmArchiveUpdateUnit.h"
#include "frmModelFilesUnit.h"
#include "frmExtensionsUnit.h"
#include "frmReadmeUnit.h"
#include "frmRavelstowUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/UnfinishedMarkUnit.h"
#include "tasks/ArchiveCheckUnit.h"
#include "project/ProjectActionsUnit.h"
#include "rules/RavelstowSettingsUnit.h"
#include "zip/ZipUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

const QString UrlRoot = QStringLiteral("https://files.example.org/valley/");

QString SettingsFile() {
  QString Error;
  return SettingsFileName(Error);
}

// Every file below AFolder, relative, sorted; a zip's entries follow it as "zip!entry".
QStringList ArchiveListing(const QString& AFolder) {
  QStringList Names;
  QDirIterator It(AFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString File = It.next();
    const QString Relative = QDir(AFolder).relativeFilePath(File);
    Names.append(Relative);
    if (Relative.endsWith(QStringLiteral(".zip"))) {
      for (const TZipEntryInfo& Entry : ReadZipEntries(File)) {
        Names.append(Relative + QLatin1Char('!') + Entry.Name);
      }
    }
  }
  Names.sort();
  return Names;
}

int FilesBelow(const QString& AFolder) {
  int Count = 0;
  QDirIterator It(AFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    It.next();
    ++Count;
  }
  return Count;
}

class RavelstowWindowTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;
  std::unique_ptr<TfrmRavelstow> Window;
  QStringList Opened;  // addresses handed to the shell

  void SetUp() override {
    QFile::remove(SettingsFile());
    MakeWindow();
  }
  void TearDown() override {
    Window.reset();
    QFile::remove(SettingsFile());
  }
  void MakeWindow() {
    Window = std::make_unique<TfrmRavelstow>(Dialogs);
    Window->OpenAddress = [this](const QString& AAddress) { Opened.append(AAddress); };
    Window->show();
  }

  template <typename T>
  T* Find(const char* AName) {
    T* Found = Window->findChild<T*>(QString::fromLatin1(AName));
    EXPECT_NE(Found, nullptr) << AName;
    return Found;
  }
  QAction* Action(const char* AName) { return Find<QAction>(AName); }

  // The example copied into the temporary folder, opened through File, Open.
  QString OpenExample() {
    CopyTestFolder(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples"), Dir.filePath(QStringLiteral("examples")));
    const QString Layout = Dir.filePath(QStringLiteral("examples/example.asxml"));
    Dialogs.ChosenNames = {Layout};
    Action("acOpen")->trigger();
    return Layout;
  }
  QString EmptyArchiveDirectory(const QString& AName) {
    const QString Archive = Dir.filePath(AName);
    QDir().mkpath(Archive);
    Dialogs.ChosenNames = {Archive};
    QTest::mouseClick(Find<QPushButton>("btnSelectArchiveDirectory"), Qt::LeftButton);
    return Archive;
  }
  // Runs a long command's action and serves the window's events until it has ended.
  void RunToEnd(const char* AAction) {
    QSignalSpy Finished(Window.get(), &TfrmRavelstow::TaskFinished);
    Action(AAction)->trigger();
    ASSERT_TRUE(Window->IsRunning());
    ASSERT_TRUE(Finished.wait(120000));
    EXPECT_FALSE(Window->IsRunning());
  }
  QStringList MessageTexts() const {
    QStringList Texts;
    for (const auto& M : Dialogs.Messages) {
      Texts.append(M.Text);
    }
    return Texts;
  }
};

TEST_F(RavelstowWindowTest, StartUpState) {
  // The settings are read at start-up.
  {
    QSettings Settings(SettingsFile(), QSettings::IniFormat);
    Settings.setValue(QStringLiteral("URLs/DOI_Create"), QStringLiteral("https://doi.test/new"));
    Settings.setValue(QStringLiteral("URLs/ArchivingSite"), QStringLiteral("https://archives.test/"));
  }
  MakeWindow();
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Ravelstow 1.0[*]"));
  EXPECT_FALSE(Window->Project().ShouldSaveFile());
  auto* Pages = Find<QTabWidget>("pcMain");
  auto* Contents = Find<QListWidget>("lbContents");
  ASSERT_EQ(Pages->count(), 11);
  ASSERT_EQ(Contents->count(), 11);
  EXPECT_FALSE(Pages->tabBar()->isVisible());
  EXPECT_EQ(Contents->font().pointSize(), 16);
  const QStringList Titles{"Getting Started", "readme.txt file", "modelgeoref.txt file", "georef",
                           "Browse graphic", "Metadata", "File extensions", "Archive lists",
                           "Files", "Archive structure", "Create archive"};
  for (int I = 0; I < 11; ++I) {
    EXPECT_EQ(Pages->tabText(I), Titles[I]);
    EXPECT_EQ(Contents->item(I)->text(), Titles[I]);
  }
  EXPECT_EQ(Pages->currentIndex(), 0);
  EXPECT_EQ(Contents->currentRow(), 0);
  EXPECT_FALSE(Action("acPreviousPage")->isEnabled());
  EXPECT_TRUE(Action("acNextPage")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>("edDoiCreate1")->text(), QStringLiteral("https://doi.test/new"));
  EXPECT_EQ(Find<QLineEdit>("edDoiCreate2")->text(), QStringLiteral("https://doi.test/new"));
  EXPECT_EQ(Find<QLineEdit>("edFileUrlRoot")->text(), DefaultFileUrlRoot());
  EXPECT_TRUE(Find<QCheckBox>("cbAppendDescriptions")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("cbAppendMetadataDescriptions")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>("edFileUrlRoot")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("edReadme")->text().isEmpty());
  EXPECT_FALSE(Find<QPushButton>("btnCancelCommand")->isEnabled());
  EXPECT_TRUE(Action("acCreateArchive")->isEnabled());
  // The web button names its site and the address from the settings file, and opens it.
  auto* Web = Find<QPushButton>("btnArchivingSite");
  EXPECT_EQ(Web->text(), QStringLiteral("Groundwater model archiving site: https://archives.test/"));
  QTest::mouseClick(Web, Qt::LeftButton);
  EXPECT_EQ(Opened, QStringList{QStringLiteral("https://archives.test/")});
  // Choosing an entry shows its page; the actions step through the pages.
  Contents->setCurrentRow(rpArchiveLists);
  EXPECT_EQ(Window->CurrentPage(), static_cast<int>(rpArchiveLists));
  Action("acNextPage")->trigger();
  EXPECT_EQ(Contents->currentRow(), static_cast<int>(rpFiles));
  Window->ShowPage(rpCreateArchive);
  EXPECT_FALSE(Action("acNextPage")->isEnabled());
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// Opening the example, reading its lists, creating the archive from the window: the archive
// on disk is the one "ravelstow create" makes of the same layout.
TEST_F(RavelstowWindowTest, CreatesTheExamplesArchiveThroughItsActions) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  const QString Layout = OpenExample();
  EXPECT_EQ(Window->windowTitle(), NativePath(Layout) + QStringLiteral("[*]; Ravelstow 1.0"));
  EXPECT_FALSE(Window->Project().ShouldSaveFile());
  EXPECT_EQ(Find<QListView>("lstArchives")->model()->rowCount(), 3);
  Window->ShowPage(rpReadme);
  EXPECT_EQ(Find<QLineEdit>("edReadme")->text(),
            NativePath(Dir.filePath(QStringLiteral("examples/readme.txt"))));
  Window->ShowPage(rpGeoref);
  EXPECT_TRUE(Find<QLineEdit>("edGeorefShapefile")->text().endsWith(QStringLiteral("VarnholtDomain.shp")));
  Window->ShowPage(rpMetadata);
  EXPECT_TRUE(Find<QLineEdit>("edMetadataFile")->text().endsWith(QStringLiteral("metadata.xml")));

  // The tree page shows the layout; the description box shows the item clicked.
  Window->ShowPage(rpArchiveStructure);
  auto* Tree = Find<QTreeView>("tvArchive");
  ASSERT_EQ(Tree->model(), &Window->TreeModel());
  EXPECT_EQ(Tree->model()->rowCount(), Window->Project().Layout().TopLevelCount());
  const TArchiveObject* Readme = Window->Project().Layout().ReadMeNode()->Child(0);
  const QModelIndex ReadmeIndex = Window->TreeModel().IndexOf(Readme);
  Tree->scrollTo(ReadmeIndex);
  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualRect(ReadmeIndex).center());
  EXPECT_EQ(Window->TreeFrame().memoDescription->toPlainText(), Readme->Description());
  EXPECT_FALSE(Readme->Description().isEmpty());

  Window->ShowPage(rpCreateArchive);
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));
  EXPECT_EQ(Find<QLineEdit>("edArchiveDirectory")->text(), NativePath(Archive));
  int MostProgress = 0;
  QObject::connect(Find<QProgressBar>("pbProgress"), &QProgressBar::valueChanged,
                   [&MostProgress](int AValue) { MostProgress = std::max(MostProgress, AValue); });
  RunToEnd("acCreateArchive");
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Done")});
  EXPECT_GT(MostProgress, 0);
  EXPECT_EQ(MostProgress, Find<QProgressBar>("pbProgress")->maximum());  // the bar ends full
  EXPECT_EQ(Dialogs.BusyDepth, 0);
  EXPECT_EQ(Dialogs.BusyCalls, 1);
  EXPECT_TRUE(Window->Project().ShouldSaveFile());
  EXPECT_TRUE(Action("acCreateArchive")->isEnabled());

  const QStringList Listing = ArchiveListing(Archive);
  for (const char* Top : {"readme.txt", "modelgeoref.txt", "bin.zip", "georef.zip", "model.zip", "output.zip",
                          "webrelease/metadata.xml", "webrelease/thumbnail.png"}) {
    EXPECT_TRUE(Listing.contains(QString::fromLatin1(Top))) << Top;
  }
  const QByteArray Metadata = ReadTestFile(Archive + QStringLiteral("/webrelease/metadata.xml"));
  EXPECT_TRUE(Metadata.contains((UrlRoot + QStringLiteral("archive/model.zip")).toUtf8()));
  // The size report and the updates of the finished archive, their questions asked from the
  // worker and shown through the service.
  Dialogs.Messages.clear();
  Action("acShowArchiveSize")->trigger();
  EXPECT_EQ(MessageTexts(),
            QStringList{UncompressedArchiveSizeText(UncompressedArchiveSize(Window->Project().Layout()))});
  Dialogs.Messages.clear();
  Dialogs.Answers = {maYes};
  RunToEnd("acUpdateReadme");
  EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("The readme.txt file in the archive directory will be replaced "
                                                        "by a new version. Do you want to continue?"),
                                         QStringLiteral("Done")}));
  Dialogs.Messages.clear();
  RunToEnd("acUpdateMetadata");
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Done")});
  EXPECT_EQ(Dialogs.BusyDepth, 0);

  // The subcommand makes the same archive of the same layout.
  const QString Other = Dir.filePath(QStringLiteral("archive-cli"));
  QDir().mkpath(Other);
  const TProgramRun Run = RunRavelstow({QStringLiteral("create"), Layout, QStringLiteral("--archive-dir"),
                                        Other, QStringLiteral("--url-root"), UrlRoot});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  EXPECT_EQ(Listing, ArchiveListing(Other));
}

// A structure file that does not read is reported in the error box and changes nothing.
TEST_F(RavelstowWindowTest, AFileThatDoesNotReadIsReported) {
  const QString Broken = Dir.filePath(QStringLiteral("broken.asxml"));
  WriteTestFile(Broken, "<Archive_Structure><Category>model");
  EXPECT_FALSE(Window->OpenStructureFile(Broken));
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkError);
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("broken.asxml"))) << Dialogs.Messages[0].Text.toStdString();
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Ravelstow 1.0[*]"));
  EXPECT_EQ(Window->Project().Layout().TopLevelCount(), 10);
  EXPECT_FALSE(Window->IsRunning());
}

TEST_F(RavelstowWindowTest, TheLayoutQuestionAnsweredNoChangesNothing) {
  Window->ShowPage(rpCreateArchive);
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));
  // Choosing the directory is an edit of the document (the structure file keeps it).
  EXPECT_TRUE(Window->Project().ShouldSaveFile());
  Window->Project().SetShouldSaveFile(false);
  for (const char* Command : {"acCreateArchive", "acMoveFiles"}) {
    SCOPED_TRACE(Command);
    Dialogs.Messages.clear();
    Dialogs.Answers = {maNo};
    RunToEnd(Command);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.startsWith(QStringLiteral("There are problems with this archive.")));
    EXPECT_TRUE(Dialogs.Messages[0].Text.endsWith(QStringLiteral("Do you want to continue anyway?")));
    EXPECT_EQ(Dialogs.Messages[0].Buttons, mbYesNo);
    EXPECT_EQ(FilesBelow(Archive), 0);
    EXPECT_FALSE(Window->Project().ShouldSaveFile());
  }
}

// A metadata record the standard refuses: Create asks through the dialog service before it
// packs; No leaves the archive directory empty, Yes makes the archive.
TEST_F(RavelstowWindowTest, CreateAsksAboutARecordTheStandardRefuses) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  OpenExample();
  const QString Record = Dir.filePath(QStringLiteral("examples/metadata.xml"));
  QByteArray Invalid = ReadTestFile(Record);
  Invalid.replace("<progress>Complete</progress>", "<progress>Done</progress>");
  WriteTestFile(Record, Invalid);
  Window->ShowPage(rpCreateArchive);
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));
  Dialogs.Messages.clear();
  Dialogs.Answers = {maNo};
  RunToEnd("acCreateArchive");
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].Text.startsWith(
      QStringLiteral("The metadata file %1 does not validate against the standard: 1 error.").arg(NativePath(Record))))
      << S(Dialogs.Messages[0].Text);
  EXPECT_TRUE(Dialogs.Messages[0].Text.endsWith(QStringLiteral("Do you want to create the archive anyway?")));
  EXPECT_EQ(Dialogs.Messages[0].Buttons, mbYesNo);
  EXPECT_EQ(FilesBelow(Archive), 0);
  Dialogs.Messages.clear();
  Dialogs.Answers = {maYes};
  RunToEnd("acCreateArchive");
  EXPECT_EQ(Dialogs.Messages.size(), 2u);
  EXPECT_EQ(Dialogs.Messages.last().Text, QStringLiteral("Done"));
  EXPECT_GT(FilesBelow(Archive), 0);
}

// Cancel while the archive is packed: the directory is empty again, the window usable, and a
// second create makes the archive. Meanwhile the layout's commands are off.
TEST_F(RavelstowWindowTest, CancelDuringACreateLeavesAnEmptyDirectory) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  OpenExample();
  Window->ShowPage(rpCreateArchive);
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));
  auto* Cancel = Find<QPushButton>("btnCancelCommand");
  QStringList DisabledWhileRunning;
  Window->ConfigureSaver = [&](TArchiveSaver& ASaver) {
    ASaver.BeforeZipFolder = [&](const QString&) {
      // On the window's thread, while the worker waits: what the user could click now.
      QMetaObject::invokeMethod(
          Window.get(),
          [&] {
            for (const char* Name : {"acCreateArchive", "acOpen", "acSave", "acMoveFiles", "acUpdateMetadata",
                                     "acUpdateReadme", "acSelectArchiveLists", "acShowArchiveSize"}) {
              if (!Action(Name)->isEnabled()) {
                DisabledWhileRunning.append(QString::fromLatin1(Name));
              }
            }
            for (const char* Name : {"edReadme", "edArchiveDirectory", "edFileUrlRoot"}) {
              if (!Find<QLineEdit>(Name)->isEnabled()) {
                DisabledWhileRunning.append(QString::fromLatin1(Name));
              }
            }
            // A second create into the same directory does not start.
            QTest::mouseClick(Find<QPushButton>("btnCreateArchive"), Qt::LeftButton);
            Action("acCreateArchive")->trigger();
            EXPECT_TRUE(Cancel->isEnabled());
            QTest::mouseClick(Cancel, Qt::LeftButton);
          },
          Qt::BlockingQueuedConnection);
    };
  };
  RunToEnd("acCreateArchive");
  EXPECT_EQ(DisabledWhileRunning.size(), 11) << DisabledWhileRunning.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("The operation was cancelled")});
  EXPECT_EQ(FilesBelow(Archive), 0);
  EXPECT_EQ(Dialogs.BusyDepth, 0);
  EXPECT_FALSE(Cancel->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("edReadme")->isEnabled());

  Window->ConfigureSaver = nullptr;
  Dialogs.Messages.clear();
  RunToEnd("acCreateArchive");
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Done")});
  EXPECT_TRUE(QFileInfo::exists(Archive + QStringLiteral("/model.zip")));
}

// Closing while a command runs asks whether to cancel it; Yes closes the window once it stopped.
TEST_F(RavelstowWindowTest, ClosingWhileACommandRunsAsksToCancelIt) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  OpenExample();
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));
  Window->Project().SetShouldSaveFile(false);
  bool ClosedAtOnce = true;
  Window->ConfigureSaver = [&](TArchiveSaver& ASaver) {
    ASaver.BeforeZipFolder = [&](const QString&) {
      QMetaObject::invokeMethod(
          Window.get(),
          [&] {
            Dialogs.Answers = {maNo};
            ClosedAtOnce = Window->close();  // No: goes on
            EXPECT_TRUE(Window->IsRunning());
            Dialogs.Answers = {maYes};
            ClosedAtOnce = ClosedAtOnce || Window->close();
          },
          Qt::BlockingQueuedConnection);
    };
  };
  RunToEnd("acCreateArchive");
  EXPECT_FALSE(ClosedAtOnce);
  const QStringList Questions = Dialogs.Questions();
  ASSERT_GE(Questions.size(), 2);
  EXPECT_EQ(Questions[0], QStringLiteral("A command is still running. Do you want to cancel it?"));
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(FilesBelow(Archive), 0);
}

// "Check" lists every problem at once beside the pages; choosing one shows where it is
// mended (its node in the tree, or the window's box).
TEST_F(RavelstowWindowTest, CheckListsEveryProblemAndLeadsToEach) {
  Window->ShowPage(rpCreateArchive);
  QTest::mouseClick(Find<QPushButton>("btnCheckArchive"), Qt::LeftButton);
  const QList<TCheckItem>& Items = Window->CheckItems();
  QListWidget& List = Window->ProblemList();
  ASSERT_GE(Items.size(), 6);  // readme, modelgeoref, bin, georef, webrelease, the directory
  EXPECT_EQ(List.count(), Items.size());
  EXPECT_TRUE(Find<QWidget>("dockProblems")->isVisible());
  EXPECT_EQ(List.item(0)->text(), QStringLiteral("The file \"readme.txt\" is required but has not been specified."));
  EXPECT_EQ(List.item(static_cast<int>(Items.size()) - 1)->text(),
            QStringLiteral("The archive directory has not been specified."));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());  // the list says it all

  // The readme's problem leads to its slot in the tree.
  QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, List.visualItemRect(List.item(0)).center());
  EXPECT_EQ(Window->CurrentPage(), static_cast<int>(rpArchiveStructure));
  EXPECT_EQ(Window->TreeFrame().SelectedNode(), Window->Project().Layout().ReadMeNode());
  // The directory's leads to its box, by the keyboard too.
  List.setFocus();
  List.setCurrentRow(List.count() - 1);
  QTest::keyClick(&List, Qt::Key_Return);
  EXPECT_EQ(Window->CurrentPage(), static_cast<int>(rpCreateArchive));
}

// The problems list opens beside the pages without taking their width where the screen has
// room: the window widens by it (the Create page's buttons and the structure page's text
// stayed squeezed behind a scroll bar before). On a screen without room it stays within it.
TEST_F(RavelstowWindowTest, TheProblemsListWidensTheWindowInsteadOfNarrowingThePages) {
  const QRect Area = Window->screen()->availableGeometry();
  Window->move(Area.topLeft());
  Window->resize(Window->minimumSizeHint().width() + 20, Window->height());
  QApplication::processEvents();
  ASSERT_GT(Area.width() - Window->width(), 300) << "the screen leaves no room for the test";
  const int PagesWidth = Window->centralWidget()->width();
  const int WindowWidth = Window->width();
  Window->ShowPage(rpCreateArchive);
  QTest::mouseClick(Find<QPushButton>("btnCheckArchive"), Qt::LeftButton);
  QApplication::processEvents();
  QWidget* Dock = Find<QWidget>("dockProblems");
  ASSERT_TRUE(Dock->isVisible());
  EXPECT_GT(Window->width(), WindowWidth + Dock->width() / 2);
  EXPECT_GE(Window->centralWidget()->width(), PagesWidth);
  EXPECT_LE(Window->width(), Area.width());

  // Shown again after it was closed: the window is as wide as the screen allows, no wider.
  Dock->hide();
  Window->resize(Area.width() - 40, Window->height());
  QApplication::processEvents();
  QTest::mouseClick(Find<QPushButton>("btnCheckArchive"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(Dock->isVisible());
  EXPECT_LE(Window->frameGeometry().right(), Area.right());
  EXPECT_LE(Window->width(), Area.width());
}

// Create checks everything first: what stops it (a missing file, the placeholder download
// root, which names the window's own box) is listed at once, one message says so, and nothing
// is written. An archive directory that does not exist is offered to be made.
TEST_F(RavelstowWindowTest, CreateListsWhatStopsItInsteadOfStoppingAtTheFirst) {
  OpenExample();
  Find<QLineEdit>("edFileUrlRoot")->setText(DefaultFileUrlRoot());
  const QString Gone = Dir.filePath(QStringLiteral("examples/thumbnail.png"));
  QFile::remove(Gone);
  const QString Archive = Dir.filePath(QStringLiteral("new-archive"));
  Window->Project().SetArchiveDirectory(Archive);
  Dialogs.Answers = {maYes};  // make the archive directory
  Action("acCreateArchive")->trigger();
  EXPECT_FALSE(Window->IsRunning());
  EXPECT_TRUE(QFileInfo(Archive).isDir());
  ASSERT_EQ(Dialogs.Questions().size(), 1);
  EXPECT_EQ(Dialogs.Questions()[0], QStringLiteral("The archive directory %1 does not exist. Do you want to make it?")
                                        .arg(NativePath(Archive)));
  const QStringList Listed = CheckMessages(Window->CheckItems());
  EXPECT_TRUE(Listed.contains(PlaceholderFileUrlRootWindowMessage())) << S(Listed.join('\n'));
  EXPECT_TRUE(PlaceholderFileUrlRootWindowMessage().contains(QStringLiteral("\"File URL root:\"")));
  bool NamesGone = false;
  for (const QString& Line : Listed) {
    NamesGone = NamesGone || Line.contains(NativePath(Gone));
  }
  EXPECT_TRUE(NamesGone);
  ASSERT_FALSE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(Dialogs.Messages.last().Kind, mkError);
  EXPECT_TRUE(Dialogs.Messages.last().Text.startsWith(QStringLiteral("2 problems stop the archive from being made")))
      << S(Dialogs.Messages.last().Text);
  EXPECT_EQ(FilesBelow(Archive), 0);

  // Move Files offers to make a missing archive directory too; No leaves it missing.
  const QString Other = Dir.filePath(QStringLiteral("another-archive"));
  Window->Project().SetArchiveDirectory(Other);
  Dialogs.Answers = {maNo};
  Action("acMoveFiles")->trigger();
  EXPECT_FALSE(Window->IsRunning());
  EXPECT_FALSE(QFileInfo::exists(Other));
  EXPECT_EQ(Dialogs.Questions().last(),
            QStringLiteral("The archive directory %1 does not exist. Do you want to make it?").arg(NativePath(Other)));
  Window->Project().SetArchiveDirectory(Archive);

  // The window's own box is where the placeholder is mended.
  for (int Row = 0; Row < Window->CheckItems().size(); ++Row) {
    if (Window->CheckItems()[Row].Place == cpFileUrlRoot) {
      Window->ProblemList().setCurrentRow(Row);
      emit Window->ProblemList().itemActivated(Window->ProblemList().item(Row));
    }
  }
  EXPECT_EQ(Window->CurrentPage(), static_cast<int>(rpMetadata));
}

// A file reached through a link and a file from outside the layout's folders are named in the
// check list as `ravelstow check` names them (as warnings), lead to their node, and let Create
// go on: it names them once more and makes the whole archive.
TEST_F(RavelstowWindowTest, FilesFromElsewhereAreListedWithoutStoppingCreate) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  const QString Layout = OpenExample();
  const QString Linked = Dir.filePath(QStringLiteral("examples/georef/VarnholtDomain.prj"));
  const QString Outside = Dir.filePath(QStringLiteral("outside/VarnholtDomain.prj"));
  QDir().mkpath(QFileInfo(Outside).path());
  ASSERT_TRUE(QFile::rename(Linked, Outside));
  ASSERT_TRUE(QFile::link(Outside, Linked));
  Window->ShowPage(rpCreateArchive);
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));

  QTest::mouseClick(Find<QPushButton>("btnCheckArchive"), Qt::LeftButton);
  const QStringList Expected{
      QStringLiteral("The file %1 is reached through a link: it is %2").arg(NativePath(Linked), NativePath(Outside)),
      QStringLiteral("The file %1 lies outside the folders the layout names (the folders of its archive lists, its "
                     "model directories and the structure file's folder)")
          .arg(NativePath(Outside))};
  const QList<TCheckItem> Items = Window->CheckItems();
  QStringList Warnings;
  for (const TCheckItem& Item : Items) {
    if (Item.Warning) {
      Warnings.append(Item.Message);
      EXPECT_FALSE(Item.Stops);
      ASSERT_NE(Item.Node, nullptr);
      EXPECT_TRUE(Item.Node->Text().endsWith(QStringLiteral("VarnholtDomain.prj"))) << S(Item.Node->Text());
    }
  }
  EXPECT_EQ(Warnings, Expected) << S(CheckMessages(Items).join('\n'));
  ASSERT_EQ(Items.size(), Expected.size()) << S(CheckMessages(Items).join('\n'));  // nothing else
  ASSERT_EQ(Window->ProblemList().count(), Items.size());
  EXPECT_EQ(Window->ProblemList().item(0)->text(), Expected[0]);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  // What the subcommand prints as warnings is what the list holds.
  const TProgramRun Check = RunRavelstow({QStringLiteral("check"), Layout, QStringLiteral("--archive-dir"), Archive});
  EXPECT_EQ(Check.ExitCode, 0) << S(Check.Out);
  for (const QString& Line : Expected) {
    EXPECT_TRUE(Check.Out.contains(QStringLiteral("warning: ") + Line)) << S(Check.Out);
  }

  // The warning leads to its file in the tree.
  Window->ProblemList().setCurrentRow(0);
  emit Window->ProblemList().itemActivated(Window->ProblemList().item(0));
  EXPECT_EQ(Window->CurrentPage(), static_cast<int>(rpArchiveStructure));
  EXPECT_EQ(Window->TreeFrame().SelectedNode(), Items[0].Node);

  Window->ShowPage(rpCreateArchive);
  Dialogs.Messages.clear();
  RunToEnd("acCreateArchive");
  ASSERT_EQ(Dialogs.Messages.size(), 2u) << S(MessageTexts().join('\n'));
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkWarning);
  for (const QString& Line : Expected) {
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(Line)) << S(Dialogs.Messages[0].Text);
  }
  EXPECT_EQ(Dialogs.Messages[1].Text, QStringLiteral("Done"));
  EXPECT_TRUE(QFileInfo::exists(Archive + QStringLiteral("/georef.zip")));
  EXPECT_TRUE(QFileInfo::exists(Archive + QStringLiteral("/readme.txt")));
}

// What a killed create left (the unfinished mark) is in the check list; it does not stop Create,
// which asks through the dialog service to remove it and then makes the archive. What a killed
// update left does stop it.
TEST_F(RavelstowWindowTest, AnUnfinishedArchiveIsListedAndCreateOffersToRemoveIt) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  OpenExample();
  Window->ShowPage(rpCreateArchive);
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));
  const QString Mark = Archive + QLatin1Char('/') + UnfinishedMarkName;
  WriteTestFile(Archive + QStringLiteral("/bin.zip"), "half a zip");

  WriteTestFile(Mark, "update\n");
  QTest::mouseClick(Find<QPushButton>("btnCheckArchive"), Qt::LeftButton);
  ASSERT_EQ(Window->CheckItems().size(), 1) << S(CheckMessages(Window->CheckItems()).join('\n'));
  EXPECT_TRUE(Window->CheckItems()[0].Stops);
  Dialogs.Messages.clear();
  Action("acCreateArchive")->trigger();
  EXPECT_FALSE(Window->IsRunning());
  ASSERT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkError);

  QString Error;
  ASSERT_TRUE(MarkUnfinished(Archive, QStringLiteral("create"), Error)) << S(Error);
  QTest::mouseClick(Find<QPushButton>("btnCheckArchive"), Qt::LeftButton);
  const QList<TCheckItem> Items = Window->CheckItems();
  ASSERT_EQ(Items.size(), 1) << S(CheckMessages(Items).join('\n'));
  EXPECT_EQ(Items[0].Message, UnfinishedArchiveProblem(Archive));
  EXPECT_TRUE(Items[0].Message.contains(QStringLiteral("a create into it did not end. It holds bin.zip")))
      << S(Items[0].Message);
  EXPECT_EQ(Items[0].Place, cpArchiveDirectory);
  EXPECT_FALSE(Items[0].Stops);
  EXPECT_EQ(Window->ProblemList().item(0)->text(), Items[0].Message);

  // No leaves it as it is.
  Dialogs.Messages.clear();
  Dialogs.Answers = {maNo};
  RunToEnd("acCreateArchive");
  ASSERT_EQ(Dialogs.Questions().size(), 1);
  EXPECT_EQ(Dialogs.Questions()[0],
            Items[0].Message + QStringLiteral(".\n\nDo you want to remove all of it and create the archive again?"));
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/bin.zip")), QByteArray("half a zip"));
  EXPECT_TRUE(QFileInfo::exists(Mark));
  // Yes removes it and makes the archive.
  Dialogs.Messages.clear();
  Dialogs.Answers = {maYes};
  RunToEnd("acCreateArchive");
  EXPECT_EQ(Dialogs.Messages.last().Text, QStringLiteral("Done")) << S(MessageTexts().join('\n'));
  EXPECT_FALSE(QFileInfo::exists(Mark));
  EXPECT_FALSE(ReadZipEntries(Archive + QStringLiteral("/bin.zip")).isEmpty());
  QTest::mouseClick(Find<QPushButton>("btnCheckArchive"), Qt::LeftButton);
  for (const TCheckItem& Item : Window->CheckItems()) {
    EXPECT_FALSE(Item.Message.contains(QStringLiteral("unfinished"))) << S(Item.Message);
  }
}

// File > New starts an empty layout after the save question; the first save of a new layout
// puts its name into the caption.
TEST_F(RavelstowWindowTest, NewStartsAnEmptyLayoutAndTheFirstSaveNamesIt) {
  OpenExample();
  Window->Project().SetArchiveDirectory(Dir.filePath(QStringLiteral("somewhere")));
  Window->Project().SetShouldSaveFile(true);
  Dialogs.Messages.clear();
  Dialogs.Answers = {maCancel};
  Action("acNew")->trigger();
  EXPECT_EQ(Window->Project().Layout().ReadMeNode()->ChildCount(), 1);  // Cancel keeps it
  Dialogs.Answers = {maNo};
  Action("acNew")->trigger();
  EXPECT_EQ(Dialogs.Questions(),
            (QStringList{QStringLiteral("Do you want to save your project"), QStringLiteral("Do you want to save your project")}));
  const TArchiveLayout& Layout = Window->Project().Layout();
  ASSERT_EQ(Layout.TopLevelCount(), 10);
  for (int I = 0; I < Layout.TopLevelCount(); ++I) {
    EXPECT_EQ(Layout.TopLevel(I)->ChildCount(), 0) << S(Layout.TopLevel(I)->Text());
  }
  EXPECT_TRUE(Layout.ArchiveLists().isEmpty());
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Ravelstow 1.0[*]"));
  EXPECT_FALSE(Window->Project().ShouldSaveFile());
  EXPECT_TRUE(Find<QLineEdit>("edArchiveDirectory")->text().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>("edReadme")->text().isEmpty());

  const QString Saved = Dir.filePath(QStringLiteral("new-layout.asxml"));
  Dialogs.ChosenNames = {Saved};
  Action("acSave")->trigger();
  EXPECT_TRUE(QFileInfo(Saved).isFile());
  EXPECT_EQ(Window->windowTitle(), NativePath(Saved) + QStringLiteral("[*]; Ravelstow 1.0"));
}

// readme.txt or the record edited after Create: the Create page says the archive's copies
// are out of date and offers the update, which brings them in line again.
TEST_F(RavelstowWindowTest, TheCreatePageTellsOfCopiesOlderThanTheirSources) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  OpenExample();
  const QString Archive = EmptyArchiveDirectory(QStringLiteral("archive"));
  RunToEnd("acCreateArchive");
  Window->ShowPage(rpCreateArchive);
  auto* Notice = Find<QWidget>("frStaleCopies");
  EXPECT_FALSE(Notice->isVisible());

  // The readme is edited later (its time moved past the copy's).
  const QString Readme = Window->Project().ReadmeFileName();
  {
    QFile File(Readme);
    ASSERT_TRUE(File.open(QIODevice::Append));
    File.write("A line added after the archive was made.\r\n");
  }
  // The archive was made a minute before: the edit and the copy must not share a second.
  {
    QFile Copy(Archive + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(Copy.open(QIODevice::ReadWrite));
    ASSERT_TRUE(Copy.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
  }
  Window->ShowPage(rpArchiveStructure);
  Window->ShowPage(rpCreateArchive);
  EXPECT_TRUE(Notice->isVisible());
  EXPECT_TRUE(Find<QLabel>("lblStaleCopies")->text().startsWith(QStringLiteral("readme.txt was changed after")));
  EXPECT_TRUE(Find<QPushButton>("btnStaleReadme")->isVisible());
  EXPECT_FALSE(Find<QPushButton>("btnStaleMetadata")->isVisible());

  Dialogs.Messages.clear();
  Dialogs.Answers = {maYes};  // replace the archive's readme.txt
  QSignalSpy Finished(Window.get(), &TfrmRavelstow::TaskFinished);
  QTest::mouseClick(Find<QPushButton>("btnStaleReadme"), Qt::LeftButton);
  if (Window->IsRunning()) {
    ASSERT_TRUE(Finished.wait(120000));
  }
  EXPECT_TRUE(ReadTestFile(Archive + QStringLiteral("/readme.txt")).contains("A line added after the archive"));
  EXPECT_FALSE(Notice->isVisible()) << S(Find<QLabel>("lblStaleCopies")->text()) << S(MessageTexts().join('|'));
}

// A command that ends while its close question is still open (a real box lets the window go
// on) does not make the window forget the close: Yes closes it, after the save question.
TEST_F(RavelstowWindowTest, ACloseAnsweredAfterTheCommandEndedStillCloses) {
  Find<QLineEdit>("edFileUrlRoot")->setText(UrlRoot);
  OpenExample();
  EmptyArchiveDirectory(QStringLiteral("archive"));
  bool Posted = false;
  Window->ConfigureSaver = [&](TArchiveSaver& ASaver) {
    ASaver.BeforeZipFolder = [&](const QString&) {
      if (Posted) {
        return;
      }
      Posted = true;
      QMetaObject::invokeMethod(
          Window.get(),
          [&] {
            Dialogs.WhileShown = [&](const QString&) {
              EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->IsRunning(); }, 120000));
            };
            Window->close();
          },
          Qt::QueuedConnection);
    };
  };
  Dialogs.Answers = {maYes, maNo};  // cancel it: Yes; save the project: No
  QSignalSpy Finished(Window.get(), &TfrmRavelstow::TaskFinished);
  Action("acCreateArchive")->trigger();
  ASSERT_TRUE(Finished.wait(120000));
  QTest::qWait(50);
  EXPECT_EQ(Dialogs.Questions(), (QStringList{QStringLiteral("A command is still running. Do you want to cancel it?"),
                                              QStringLiteral("Do you want to save your project")}));
  EXPECT_FALSE(Window->isVisible());
}

// The file boxes of the first pages show their place in the tree and put a file given there.
TEST_F(RavelstowWindowTest, TheFileBoxesAreViewsOfTheTree) {
  CopyTestFolder(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples"), Dir.filePath(QStringLiteral("examples")));
  const TArchiveLayout& Layout = Window->Project().Layout();
  // The shapefile's set comes with its .shp.
  Window->ShowPage(rpGeoref);
  Dialogs.ChosenNames = {Dir.filePath(QStringLiteral("examples/georef/VarnholtDomain.shp"))};
  QTest::mouseClick(Find<QPushButton>("btnSelectGeorefShapefile"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.Filter, QStringLiteral("Shapefiles (*.shp)"));
  EXPECT_EQ(Layout.GeoRefDirNode()->ChildCount(), 4);
  EXPECT_TRUE(Window->Project().ShouldSaveFile());
  // A name typed into a box goes into the tree when it is given (Enter), not letter by letter.
  Window->ShowPage(rpBrowseGraphic);
  auto* Graphic = Find<QLineEdit>("edBrowseGraphic");
  const QString Thumbnail = Dir.filePath(QStringLiteral("examples/thumbnail.png"));
  Graphic->setFocus();
  QTest::keyClicks(Graphic, Thumbnail);
  EXPECT_EQ(Layout.WebReleaseNode()->ChildCount(), 0);
  QTest::keyClick(Graphic, Qt::Key_Return);
  ASSERT_EQ(Layout.WebReleaseNode()->ChildCount(), 1);
  EXPECT_EQ(Layout.WebReleaseNode()->Child(0)->Text(), Thumbnail);
  // The metadata box adds its file beside the thumbnail, and shows the tree's file on its page.
  Window->ShowPage(rpMetadata);
  Dialogs.ChosenNames = {Dir.filePath(QStringLiteral("examples/metadata.xml"))};
  QTest::mouseClick(Find<QPushButton>("btnSelectMetadataFile"), Qt::LeftButton);
  EXPECT_EQ(Layout.WebReleaseNode()->ChildCount(), 2);
  EXPECT_EQ(Window->Project().MetadataFileName(), Dir.filePath(QStringLiteral("examples/metadata.xml")));
  // An emptied box changes nothing; the page shows the tree's file again.
  auto* Metadata = Find<QLineEdit>("edMetadataFile");
  Metadata->setFocus();
  Metadata->selectAll();
  QTest::keyClick(Metadata, Qt::Key_Delete);
  QTest::keyClick(Metadata, Qt::Key_Return);
  EXPECT_EQ(Layout.WebReleaseNode()->ChildCount(), 2);
  Window->ShowPage(rpBrowseGraphic);
  Window->ShowPage(rpMetadata);
  EXPECT_EQ(Metadata->text(), NativePath(Dir.filePath(QStringLiteral("examples/metadata.xml"))));
}

TEST_F(RavelstowWindowTest, TheArchiveListsCommands) {
  CopyTestFolder(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples"), Dir.filePath(QStringLiteral("examples")));
  auto* Lists = Find<QListView>("lstArchives");
  Window->ShowPage(rpArchiveLists);
  const QString Steady = Dir.filePath(QStringLiteral("examples/models/Steady/Steady.axml"));
  Dialogs.ChosenNames = {Steady};
  QTest::mouseClick(Find<QPushButton>("btnSelectArchiveLists"), Qt::LeftButton);
  ASSERT_EQ(Lists->model()->rowCount(), 1);
  EXPECT_EQ(Lists->model()->index(0, 0).data().toString(), NativePath(Steady));
  EXPECT_GT(Window->Project().Layout().InputNode()->ChildCount(), 0);
  EXPECT_TRUE(Window->Project().ShouldSaveFile());
  // A folder's lists, in all its sub-folders, are appended (the first one a second time).
  Dialogs.ChosenNames = {Dir.filePath(QStringLiteral("examples/models"))};
  Action("acSelectArchiveListDirectory")->trigger();
  EXPECT_EQ(Lists->model()->rowCount(), 4);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 2);
  EXPECT_EQ(Dialogs.FileDialogs[1].Request.Caption, QStringLiteral("Model Files Directory"));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// F1 shows the help page of the page that is showing; Help Contents the contents.
TEST_F(RavelstowWindowTest, F1ShowsThePagesHelp) {
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  EXPECT_EQ(Action("acHelpPage")->shortcut(), QKeySequence(Qt::Key_F1));
  for (int Page = 0; Page < rpPageCount; ++Page) {
    SCOPED_TRACE(Page);
    Window->ShowPage(Page);
    Window->activateWindow();
    QTest::keyClick(Window->focusWidget() ? Window->focusWidget() : Window.get(), Qt::Key_F1);
    TfrmHelp* Help = HelpWindow(Window.get());
    ASSERT_NE(Help, nullptr);
    EXPECT_TRUE(Help->isVisible());
    EXPECT_EQ(Help->Browser()->source().adjusted(QUrl::RemoveFragment).fileName(),
              HelpPages::MainWindowPages().at(Page));
  }
  Action("acHelpContents")->trigger();
  EXPECT_EQ(HelpWindow(Window.get())->Browser()->source().fileName(), HelpPages::Contents);
  HideHelpWindow(Window.get());
}

// "Edit Readme file" without a file asks for one and warns when none is chosen; "Edit
// modelgeoref.txt file" makes a missing file from the outline and opens it in the editor.
TEST_F(RavelstowWindowTest, TheEditorCommands) {
  Window->ShowPage(rpReadme);
  QTest::mouseClick(Find<QPushButton>("btnEditReadme"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);  // the "Select file" dialog, cancelled
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You must specify a readme.txt file name before you can edit it")});
  EXPECT_EQ(Dialogs.Beeps, 1);

  Dialogs.Messages.clear();
  Window->ShowPage(rpModelGeoref);
  const QString GeoRef = Dir.filePath(QStringLiteral("modelgeoref.txt"));
  auto* Box = Find<QLineEdit>("edModelGeoref");
  Box->setFocus();
  QTest::keyClicks(Box, GeoRef);  // typed, not yet given: the command gives it
  QString EditorCaption;
  QStringList EditorLines;
  QTimer::singleShot(0, [&] {
    auto* Editor = qobject_cast<TfrmReadme*>(QApplication::activeModalWidget());
    ASSERT_NE(Editor, nullptr);
    EditorCaption = Editor->windowTitle();
    EditorLines = Editor->Memo()->toPlainText().split(QLatin1Char('\n'));
    Editor->reject();
  });
  QTest::mouseClick(Find<QPushButton>("btnEditModelGeoref"), Qt::LeftButton);
  EXPECT_EQ(EditorCaption, QStringLiteral("Editing ") + NativePath(GeoRef));
  EXPECT_EQ(EditorLines.mid(0, 11), ModelGeorefTemplate());
  EXPECT_TRUE(QFileInfo(GeoRef).isFile());
  EXPECT_EQ(Window->Project().ModelGeorefFileName(), GeoRef);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  // The tree's marks follow the file the command wrote: the file's row and its slot no longer
  // paint the missing file's red.
  const TArchiveObject* Slot = Window->Project().Layout().GeoRefNode();
  const auto PaintsRed = [&](const TArchiveObject* ANode) {
    for (const QVariant& Fill : Window->TreeModel().IndexOf(ANode).data(TArchiveTreeModel::ProblemFillsRole).toList()) {
      if (Fill.value<QColor>().rgb() == QColor(Qt::red).rgb()) {
        return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(PaintsRed(Slot->Child(0)));
  EXPECT_FALSE(PaintsRed(Slot));

  // With the box empty the command offers a new file: a save dialog names it, and it is made
  // from the outline.
  MakeWindow();
  Dialogs = TScriptedDialogService();
  Window->ShowPage(rpModelGeoref);
  const QString Fresh = Dir.filePath(QStringLiteral("fresh/modelgeoref.txt"));
  QDir().mkpath(QFileInfo(Fresh).path());
  Dialogs.ChosenNames = {Fresh};
  QStringList FreshLines;
  QTimer::singleShot(0, [&] {
    auto* Editor = qobject_cast<TfrmReadme*>(QApplication::activeModalWidget());
    ASSERT_NE(Editor, nullptr);
    FreshLines = Editor->Memo()->toPlainText().split(QLatin1Char('\n'));
    Editor->reject();
  });
  QTest::mouseClick(Find<QPushButton>("btnEditModelGeoref"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);
  EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TScriptedDialogService::fdSaveFile);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.FileName, QStringLiteral("modelgeoref.txt"));
  EXPECT_EQ(FreshLines.mid(0, 11), ModelGeorefTemplate());
  EXPECT_EQ(Window->Project().ModelGeorefFileName(), Fresh);
  EXPECT_EQ(Find<QLineEdit>("edModelGeoref")->text(), NativePath(Fresh));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// With a georef shapefile in the layout, a new modelgeoref.txt takes its datum, projection and
// corners from it; one the library cannot read leaves the plain outline, and the window says why.
TEST_F(RavelstowWindowTest, ANewModelGeorefTakesTheGeorefShapefile) {
  CopyTestFolder(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/georef"), Dir.filePath(QStringLiteral("georef")));
  const struct {
    const char* Name;
    bool WithProjection;
  } Cases[] = {{"with projection", true}, {"without projection", false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (!Case.WithProjection) {
      ASSERT_TRUE(QFile::remove(Dir.filePath(QStringLiteral("georef/VarnholtDomain.prj"))));
    }
    Window->Project().SetGeorefShapefileName(Dir.filePath(QStringLiteral("georef/VarnholtDomain.shp")));
    Dialogs.Messages.clear();
    Window->ShowPage(rpModelGeoref);
    const QString GeoRef = Dir.filePath(QStringLiteral("%1.txt").arg(QString::fromUtf8(Case.Name)));
    auto* Box = Find<QLineEdit>("edModelGeoref");
    Box->setFocus();
    Box->selectAll();
    QTest::keyClicks(Box, GeoRef);
    QStringList EditorLines;
    QTimer::singleShot(0, [&] {
      auto* Editor = qobject_cast<TfrmReadme*>(QApplication::activeModalWidget());
      ASSERT_NE(Editor, nullptr);
      EditorLines = Editor->Memo()->toPlainText().split(QLatin1Char('\n'));
      Editor->reject();
    });
    QTest::mouseClick(Find<QPushButton>("btnEditModelGeoref"), Qt::LeftButton);
    if (Case.WithProjection) {
      EXPECT_TRUE(Dialogs.Messages.isEmpty());
      EXPECT_EQ(EditorLines.value(6), QStringLiteral("North American Datum of 1983"));
      EXPECT_EQ(EditorLines.value(7), QStringLiteral("# Projection"));
      EXPECT_TRUE(EditorLines.value(8).startsWith(QStringLiteral("Universal Transverse Mercator, zone 13 north")))
          << S(EditorLines.value(8));
      EXPECT_TRUE(EditorLines.filter(QRegularExpression(QStringLiteral(R"(^upper_left  -105\.\d+ 40\.\d+$)"))).size() == 1)
          << S(EditorLines.join(u'\n'));
    } else {
      EXPECT_EQ(EditorLines.mid(0, 11), ModelGeorefTemplate());
      ASSERT_EQ(Dialogs.Messages.size(), 1);
      EXPECT_EQ(Dialogs.Messages[0].Kind, mkInformation);
      EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("has no spatial reference"))) << S(Dialogs.Messages[0].Text);
    }
  }
}

// "Add Model..." asks the name dialog and makes the model under model, output and ancillary;
// "Change Model Order..." shows the arrange dialog on "model", whose OK orders the models.
TEST_F(RavelstowWindowTest, AddModelAndChangeModelOrder) {
  const TArchiveLayout& Layout = Window->Project().Layout();
  QList<TNameDialogRequest> Asked;
  Window->TreeFrame().SetAskName([&](const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
    Asked.append(ARequest);
    AAnswer.Name = Asked.size() == 1 ? QStringLiteral("Zeta") : QStringLiteral("Alpha");
    AAnswer.Directory = Dir.path();
    return true;
  });
  Action("acAddModel")->trigger();
  Action("acAddModel")->trigger();
  ASSERT_EQ(Asked.size(), 2);
  EXPECT_EQ(Asked[0].Setup, ndModel);
  for (const TArchiveObject* Category : {Layout.InputNode(), Layout.OutputNode(), Layout.AncillaryNode()}) {
    ASSERT_EQ(Category->ChildCount(), 2);
    EXPECT_EQ(Category->Child(0)->Text(), QStringLiteral("Zeta"));
  }
  EXPECT_TRUE(Window->Project().ShouldSaveFile());

  QStringList Listed;
  QTimer::singleShot(0, [&] {
    auto* Arrange = qobject_cast<TfrmArrangeModels*>(QApplication::activeModalWidget());
    ASSERT_NE(Arrange, nullptr);
    for (const QString& Name : Arrange->ModelNames()) {
      Listed.append(Name);
    }
    Arrange->Alphabetize();
    Arrange->accept();
  });
  Action("acChangeModelOrder")->trigger();
  EXPECT_EQ(Listed, (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
  EXPECT_EQ(Layout.InputNode()->Child(0)->Text(), QStringLiteral("Alpha"));
  EXPECT_EQ(Layout.OutputNode()->Child(0)->Text(), QStringLiteral("Alpha"));
  EXPECT_EQ(Layout.AncillaryNode()->Child(0)->Text(), QStringLiteral("Zeta"));  // not sorted here
}

TEST_F(RavelstowWindowTest, TheAboutBoxIsShownModally) {
  QString Shown;
  QTimer::singleShot(0, [&] {
    QWidget* Box = QApplication::activeModalWidget();
    ASSERT_NE(Box, nullptr);
    Shown = Box->objectName();
    qobject_cast<QDialog*>(Box)->reject();
  });
  Action("acAbout")->trigger();
  EXPECT_EQ(Shown, QStringLiteral("frmAboutRavelstow"));
}

// The close question's answers; Yes with a cancelled save dialog keeps the window open.
TEST_F(RavelstowWindowTest, TheCloseQuestion) {
  struct TCase {
    const char* Name;
    bool Changed;
    TMessageAnswer Answer;
    const char* SaveAs;  // "" cancels the save dialog
    bool Closes;
    bool Saved;
  };
  const TCase Cases[] = {
      {"nothing changed", false, maYes, "", true, false},
      {"yes saves and closes", true, maYes, "saved.asxml", true, true},
      {"yes with a cancelled save stays open", true, maYes, "", false, false},
      {"no closes unsaved", true, maNo, "", true, false},
      {"cancel stays open", true, maCancel, "", false, false},
  };
  const QString Readme = Dir.filePath(QStringLiteral("readme.txt"));
  WriteTestFile(Readme, "r");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Dialogs = TScriptedDialogService();
    MakeWindow();
    if (C.Changed) {
      Window->ShowPage(rpReadme);
      auto* Box = Find<QLineEdit>("edReadme");
      Box->setFocus();
      QTest::keyClicks(Box, Readme);
      QTest::keyClick(Box, Qt::Key_Return);
      ASSERT_EQ(Window->Project().ReadmeFileName(), Readme);
      ASSERT_TRUE(Window->Project().ShouldSaveFile());
    }
    QFile::remove(Dir.filePath(QStringLiteral("saved.asxml")));
    Dialogs.Answers = {C.Answer};
    Dialogs.ChosenNames = {*C.SaveAs ? Dir.filePath(QString::fromLatin1(C.SaveAs)) : QString()};
    Action("acExit")->trigger();
    EXPECT_EQ(!Window->isVisible(), C.Closes);
    EXPECT_EQ(Dialogs.Questions().size(), C.Changed ? 1 : 0);
    if (C.Changed) {
      EXPECT_EQ(Dialogs.Questions()[0], QStringLiteral("Do you want to save your project"));
      EXPECT_EQ(Dialogs.Messages[0].Buttons, mbYesNoCancel);
    }
    EXPECT_EQ(QFileInfo::exists(Dir.filePath(QStringLiteral("saved.asxml"))), C.Saved);
    EXPECT_EQ(Window->Project().ShouldSaveFile(), C.Changed && !C.Saved);
  }
}

// The two DOI boxes show one text, and every change of them or of the file URL root writes
// the settings file; the root's box is enabled by its check box.
TEST_F(RavelstowWindowTest, TheDoiBoxesAndTheFileUrlRootWriteTheSettings) {
  ASSERT_FALSE(QFileInfo::exists(SettingsFile()));
  auto* Doi1 = Find<QLineEdit>("edDoiCreate1");
  auto* Doi2 = Find<QLineEdit>("edDoiCreate2");
  Window->ShowPage(rpReadme);
  Doi1->clear();
  QTest::keyClicks(Doi1, QStringLiteral("https://doi.test/a"));
  EXPECT_EQ(Doi2->text(), QStringLiteral("https://doi.test/a"));
  EXPECT_EQ(ReadRavelstowSettings().DoiCreate, QStringLiteral("https://doi.test/a"));
  Window->ShowPage(rpMetadata);
  QTest::keyClicks(Doi2, QStringLiteral("/b"));
  EXPECT_EQ(Doi1->text(), QStringLiteral("https://doi.test/a/b"));
  EXPECT_EQ(ReadRavelstowSettings().DoiCreate, QStringLiteral("https://doi.test/a/b"));
  // Both DOI buttons open the address of the first box.
  QTest::mouseClick(Find<QPushButton>("btnOpenDoiTool2"), Qt::LeftButton);
  Window->ShowPage(rpReadme);
  QTest::mouseClick(Find<QPushButton>("btnOpenDoiTool1"), Qt::LeftButton);
  EXPECT_EQ(Opened, (QStringList{QStringLiteral("https://doi.test/a/b"), QStringLiteral("https://doi.test/a/b")}));

  Window->ShowPage(rpMetadata);
  auto* Root = Find<QLineEdit>("edFileUrlRoot");
  Root->selectAll();
  QTest::keyClicks(Root, UrlRoot);
  EXPECT_EQ(ReadRavelstowSettings().FileUrlRoot, UrlRoot);
  auto* Check = Find<QCheckBox>("cbAppendMetadataDescriptions");
  QTest::keyClick(Check, Qt::Key_Space);
  EXPECT_FALSE(Root->isEnabled());
  EXPECT_FALSE(Window->Project().AppendMetadataDescriptions());
  QTest::keyClick(Check, Qt::Key_Space);
  EXPECT_TRUE(Root->isEnabled());
  EXPECT_TRUE(Window->Project().AppendMetadataDescriptions());
  // A new window reads what was written.
  MakeWindow();
  EXPECT_EQ(Find<QLineEdit>("edDoiCreate2")->text(), QStringLiteral("https://doi.test/a/b"));
  EXPECT_EQ(Find<QLineEdit>("edFileUrlRoot")->text(), UrlRoot);
}

}  // namespace

// The main window and every dialog open within the screen's available area, their buttons
// on screen, and their layouts need no more than it holds.
TEST(WindowSizes, TheWindowsOpenWithinTheScreensAvailableArea) {
  QFile::remove(SettingsFile());
  TScriptedDialogService Dialogs;
  TfrmRavelstow Window(Dialogs);
  const QRect Area = Window.screen()->availableGeometry();
  const auto Fits = [&](QWidget* AWindow) {
    SCOPED_TRACE(S(AWindow->metaObject()->className()));
    EXPECT_LE(AWindow->width(), Area.width());
    EXPECT_LE(AWindow->height(), Area.height());
    // What the layout needs fits this screen and a small one: 1920 x 1080 at a scale of 2
    // leaves about 940 x 500 beside the desktop's panels.
    const QSize Needed = AWindow->minimumSizeHint();
    EXPECT_LE(Needed.width(), std::min(Area.width(), 940));
    EXPECT_LE(Needed.height(), std::min(Area.height(), 500));
  };
  Fits(&Window);
  // The dialogs made with the window, and those made on first use.
  new TfrmExtensions(Window.Project(), Dialogs, &Window);
  new TfrmModelFiles(Window.Project(), Dialogs, &Window);
  new TfrmArchiveUpdate(&Window);
  new TfrmModelOrClass(Dialogs, &Window);
  new TfrmUpdatePaths(Dialogs, &Window);
  new TfrmEditMetadata(Dialogs, &Window);
  new TfrmHelp(&Window);
  new TfrmPreview(&Window);
  const QList<QDialog*> Made = Window.findChildren<QDialog*>();
  EXPECT_GE(Made.size(), 10);
  for (QWidget* Dialog : Made) {
    Fits(Dialog);
  }
  for (QWidget* Other : QApplication::topLevelWidgets()) {
    if (qobject_cast<TfrmHelp*>(Other) || qobject_cast<TfrmPreview*>(Other)) {
      Fits(Other);
    }
  }
}

// The page list shows when it has the focus.
TEST_F(RavelstowWindowTest, ThePageListShowsItsFocus) {
  auto* Contents = Find<QListWidget>("lbContents");
  QApplication::setActiveWindow(Window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  Find<QLineEdit>("edArchiveDirectory");  // some other box takes the focus first
  Window->ShowPage(rpReadme);
  Find<QLineEdit>("edReadme")->setFocus();
  QApplication::processEvents();
  const QImage Unfocused = Contents->grab().toImage();
  Contents->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(Contents->hasFocus());
  const QImage Focused = Contents->grab().toImage();
  EXPECT_NE(Unfocused, Focused);
  // A frame in the highlight colour all round, not only a mark on the current entry.
  const QRgb Highlight = Contents->palette().color(QPalette::Highlight).rgb();
  EXPECT_EQ(Focused.pixelColor(0, Focused.height() - 1).rgb(), Highlight);
  EXPECT_EQ(Focused.pixelColor(Focused.width() - 1, Focused.height() / 2).rgb(), Highlight);
  EXPECT_NE(Unfocused.pixelColor(0, Unfocused.height() - 1).rgb(), Highlight);
}

// Tab reaches every box and button of every page in reading order: top to bottom, and left to
// right along a row.
TEST_F(RavelstowWindowTest, TabGoesThroughEveryPageInReadingOrder) {
  for (int Page = 0; Page < rpPageCount; ++Page) {
    SCOPED_TRACE(S(TfrmRavelstow::PageTitle(Page)));
    Window->ShowPage(Page);
    auto* Scroll = Find<QWidget>(QStringLiteral("scrollPage%1").arg(Page).toLatin1().constData());
    QList<QWidget*> Focusable;
    for (QWidget* W : Scroll->findChildren<QWidget*>()) {
      if (W->isVisibleTo(Scroll) && W->isEnabled() && (W->focusPolicy() & Qt::TabFocus) && !W->focusProxy() &&
          !qobject_cast<QScrollBar*>(W)) {
        Focusable.append(W);
      }
    }
    ASSERT_FALSE(Focusable.isEmpty());
    // The chain from the first in reading order.
    const auto Place = [&](QWidget* W) { return W->mapTo(Scroll, QPoint(0, 0)); };
    const auto Before = [&](QWidget* A, QWidget* B) {
      const QPoint PA = Place(A), PB = Place(B);
      const bool SameRow = std::abs(PA.y() - PB.y()) < std::min(A->height(), B->height()) / 2 + 4;
      return SameRow ? PA.x() < PB.x() : PA.y() < PB.y();
    };
    QList<QWidget*> Reading = Focusable;
    std::stable_sort(Reading.begin(), Reading.end(), Before);
    QList<QWidget*> Chain;
    QWidget* W = Reading.first();
    do {
      if (Focusable.contains(W) && !Chain.contains(W)) {
        Chain.append(W);
      }
      W = W->nextInFocusChain();
    } while (W != Reading.first() && Chain.size() < Focusable.size());
    QStringList Expected, Got;
    for (QWidget* R : Reading) Expected.append(R->objectName() + QLatin1Char(':') + QString::fromLatin1(R->metaObject()->className()));
    for (QWidget* C : Chain) Got.append(C->objectName() + QLatin1Char(':') + QString::fromLatin1(C->metaObject()->className()));
    EXPECT_EQ(Got, Expected);
  }
}
