// Quenmark's main window through its menus, keys and drops, offscreen, with the scripted
// dialog service: start-up with and without a file on the command line; opening a sample
// record and a fixture, editing and saving them (the bytes against `quenmark format` after
// the same edit); the question before closing and before opening another file with every
// answer; a dropped file; the search window; the validation service; the about box; and the
// program itself opening its window.
#include "../metadata_editor/PanelTestHelpers.h"
#include "TestHelpers.h"

#include "DisclaimerTextUnit.h"
#include "MetaDataFileDropUnit.h"
#include "QuenmarkSettingsUnit.h"
#include "frameTextMetaDataUnit.h"
#include "frmMetaDataUnit.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

namespace {

// The window with a scripted dialog service, shown; its start file (if any) opened.
struct TWindowFixture {
  QTemporaryDir Folder;
  TScriptedDialogService Dialogs;
  std::unique_ptr<TfrmMetaData> Window;
  QStringList Opened;  // addresses handed to the desktop

  explicit TWindowFixture(const QStringList& AArguments = {}) { Make(AArguments); }
  void Make(const QStringList& AArguments) {
    Window = std::make_unique<TfrmMetaData>(Dialogs, AArguments);
    Window->OpenAddress = [this](const QString& AAddress) {
      Opened << AAddress;
      return true;
    };
    Window->resize(1000, 800);
    QSignalSpy Started(Window.get(), &TfrmMetaData::StartFileOpened);
    Window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    if (!Window->PendingFileName().isEmpty()) {
      EXPECT_TRUE(Started.wait(5000));
    }
  }
  TframeMetaDataEditor& Panel() const { return *Window->frameMetaDataEditor; }
  TCustomMetaDataItem* At(const QString& APath) const {
    TCustomMetaDataItem* Item = FindItem(Panel().RootItem(), APath);
    EXPECT_NE(Item, nullptr) << S(APath);
    return Item;
  }
  QString Write(const QByteArray& AXml, const QString& AName) const {
    const QString Path = Folder.filePath(AName);
    WriteTestFile(Path, AXml);
    return Path;
  }
  // A click on the check control of an element's row, as the user makes it.
  void ClickCheck(const QString& APath) const {
    QTreeView& Tree = *Panel().tvMetaData;
    const QModelIndex Row = Panel().IndexOf(At(APath));
    Tree.scrollTo(Row);
    const QRect Rect = Tree.visualRect(Row);
    const int X = Rect.left() - MetaDataRowIndent +
                  TMetaDataRowDelegate::CheckControlLeft(At(APath)->MoreThanOneAllowed()) + 10;
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(X, Rect.center().y()));
  }
  // A click on the text of an element's row: it is selected and its value panel shows.
  void ClickRow(const QString& APath) const {
    QTreeView& Tree = *Panel().tvMetaData;
    const QModelIndex Row = Panel().IndexOf(At(APath));
    Tree.scrollTo(Row);
    const QRect Rect = Tree.visualRect(Row);
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(Rect.left() + 80, Rect.center().y()));
  }
  // Opens AFile through "File > Open".
  void OpenThroughMenu(const QString& AFile) {
    Dialogs.ChosenNames << AFile;
    Window->miOpen->trigger();
  }
  QString Abstract() const { return At(QStringLiteral("idinfo/descript/abstract"))->GetStringContent(); }
};

// What `quenmark format` writes for AInput, with its options.
QByteArray FormatOutput(const QString& AInput, const QString& AOutput, const QStringList& AOptions = {}) {
  const TProgramRun Run = RunQuenmark(QStringList{QStringLiteral("format"), AInput, QStringLiteral("-o"), AOutput} + AOptions);
  EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
  return ReadTestFile(AOutput);
}

QString Native(const QString& AFileName) { return QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath()); }

}  // namespace

TEST(QuenmarkWindow, StartsWithTheDefaultRecordAndItsMenus) {
  TWindowFixture F;
  EXPECT_EQ(S(F.Window->windowTitle()), "Quenmark 1.0[*]");
  EXPECT_EQ(F.Window->centralWidget(), &F.Panel());
  EXPECT_EQ(ActiveMetaDataEditor(), &F.Panel());
  EXPECT_FALSE(F.Panel().Changed());
  EXPECT_EQ(F.Panel().Xml(), nullptr);
  // The menu bar: File, Quality Control and Help, and Search and About as commands on the bar.
  QStringList Bar;
  for (QAction* Action : F.Window->menuBar()->actions()) {
    Bar << Action->text().remove(QLatin1Char('&'));
  }
  EXPECT_EQ(Bar, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Quality Control"),
                              QStringLiteral("Search"), QStringLiteral("Help"), QStringLiteral("About")}));
  EXPECT_EQ(F.Window->miSearch->menu(), nullptr);
  EXPECT_EQ(F.Window->miAbout->menu(), nullptr);
  QStringList File;
  for (QAction* Action : F.Window->miFile->actions()) {
    if (!Action->isSeparator()) {
      File << Action->text().remove(QLatin1Char('&'));
    }
  }
  EXPECT_EQ(File, (QStringList{QStringLiteral("Open..."), QStringLiteral("Open Recent"), QStringLiteral("Save..."),
                               QStringLiteral("Fill from data set…"), QStringLiteral("Exit")}));
  EXPECT_EQ(F.Window->miOpen->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(F.Window->miSave->shortcut(), QKeySequence(QKeySequence::Save));
}

TEST(QuenmarkWindow, AFileOnTheCommandLineOpensWhenTheWindowIsFirstShown) {
  QTemporaryDir Folder;
  const QString Record = Folder.filePath(QStringLiteral("record.xml"));
  WriteTestFile(Record, SmallRecord());
  const struct {
    QString Argument;
    bool Opens;
  } Cases[] = {{Record, true},
               {Folder.filePath(QStringLiteral("missing.xml")), false},
               {Folder.path(), false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(S(Case.Argument));
    TWindowFixture F({Case.Argument});
    EXPECT_TRUE(F.Window->PendingFileName().isEmpty());
    if (Case.Opens) {
      EXPECT_EQ(F.Window->windowTitle(), Native(Record) + QStringLiteral("; Quenmark 1.0[*]"));
      EXPECT_EQ(S(F.Abstract()), "A model.");
      EXPECT_EQ(F.Window->FileNames().OpenDialog, Record);
    } else {
      // Ignored: the default record.
      EXPECT_EQ(S(F.Window->windowTitle()), "Quenmark 1.0[*]");
      EXPECT_EQ(F.Panel().Xml(), nullptr);
      EXPECT_TRUE(F.Window->FileNames().SaveDialog.isEmpty());
    }
    EXPECT_FALSE(F.Panel().Changed());
    EXPECT_TRUE(F.Dialogs.Messages.isEmpty());
    // A later showing opens nothing again.
    F.Window->hide();
    F.Window->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(F.Panel().Changed());
    // "Save" proposes the file opened.
    F.Window->btnSaveXmlClick();
    ASSERT_EQ(F.Dialogs.FileDialogs.size(), 1);
    EXPECT_EQ(F.Dialogs.FileDialogs.front().Kind, TScriptedDialogService::fdSaveFile);
    EXPECT_EQ(F.Dialogs.FileDialogs.front().Request.FileName,
              Case.Opens ? QStringLiteral("record.xml") : QString());
  }
}

TEST(QuenmarkWindow, AFixtureOpenedEditedAndSavedIsWhatQuenmarkFormatWritesAfterTheSameEdit) {
  TWindowFixture F;
  const QString Record = F.Write(RecordWithNative(), QStringLiteral("record.xml"));
  F.OpenThroughMenu(Record);
  EXPECT_EQ(F.Window->windowTitle(), Native(Record) + QStringLiteral("; Quenmark 1.0[*]"));
  EXPECT_TRUE(F.At(QStringLiteral("idinfo/native"))->Used());
  EXPECT_FALSE(F.Panel().Changed());

  // The edit: the optional element switched off by a click on its check box, and the
  // abstract retyped in its value panel, as the user does both.
  F.ClickCheck(QStringLiteral("idinfo/native"));
  EXPECT_FALSE(F.At(QStringLiteral("idinfo/native"))->Used());
  EXPECT_TRUE(F.Panel().Changed());
  F.ClickRow(QStringLiteral("idinfo/descript/abstract"));
  auto* Text = qobject_cast<TframeTextMetaData*>(F.Panel().ValuePanel());
  ASSERT_NE(Text, nullptr);
  QTest::keyClick(Text->ContentMemo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Text->ContentMemo(), QStringLiteral("A revised model."));
  EXPECT_EQ(S(F.Abstract()), "A revised model.");

  // Saved under a new name without extension; the review date question answered No.
  const QString Saved = F.Folder.filePath(QStringLiteral("edited"));
  F.Dialogs.ChosenNames << Saved;
  F.Dialogs.Answers << maNo;
  EXPECT_TRUE(F.Window->btnSaveXmlClick());
  EXPECT_FALSE(F.Panel().Changed());
  // The caption has one form, after opening and after saving.
  EXPECT_EQ(F.Window->windowTitle(), Native(Saved + QStringLiteral(".xml")) + QStringLiteral("; Quenmark 1.0[*]"));
  // The save dialog proposed the opened file in its folder.
  const TFileDialogRequest& Asked = F.Dialogs.FileDialogs.back().Request;
  EXPECT_EQ(Asked.StartFolder, QFileInfo(Record).absolutePath());
  EXPECT_EQ(S(Asked.FileName), "record.xml");
  // Only the save dialog follows the saved file.
  EXPECT_EQ(F.Window->FileNames().SaveDialog, Saved + QStringLiteral(".xml"));
  EXPECT_EQ(F.Window->FileNames().OpenDialog, Record);

  // The same edit made in the file, then formatted.
  QByteArray EditedXml = SmallRecord();
  EditedXml.replace("A model.", "A revised model.");
  const QString Edited = F.Write(EditedXml, QStringLiteral("edited-by-hand.xml"));
  const QByteArray Expected = FormatOutput(Edited, F.Folder.filePath(QStringLiteral("format.xml")));
  const QByteArray Written = ReadTestFile(Saved + QStringLiteral(".xml"));
  EXPECT_FALSE(Written.isEmpty());
  EXPECT_TRUE(Written == Expected);
  EXPECT_FALSE(Written.contains("<native>"));
}

TEST(QuenmarkWindow, ASampleRecordSavedWithTodaysDateIsWhatQuenmarkFormatWritesWithUpdateDate) {
  const QStringList Samples = SampleRecords();
  ASSERT_GE(Samples.size(), 3);
  TWindowFixture F;
  for (const QString& Sample : Samples.mid(0, 4)) {
    SCOPED_TRACE(S(Sample));
    F.OpenThroughMenu(Sample);
    EXPECT_EQ(F.Window->windowTitle(), Native(Sample) + QStringLiteral("; Quenmark 1.0[*]"));
    ASSERT_NE(F.Panel().Xml(), nullptr);
    // The edit: the Metadata Date set to today by the review date question.
    const QString Saved = F.Folder.filePath(QStringLiteral("saved.xml"));
    F.Dialogs.ChosenNames << Saved;
    F.Dialogs.Answers << maYes;
    const int Asked = F.Dialogs.Messages.size();
    ASSERT_TRUE(F.Window->btnSaveXmlClick());
    const QByteArray Written = ReadTestFile(Saved);
    const QByteArray Expected = FormatOutput(Sample, F.Folder.filePath(QStringLiteral("format.xml")),
                                             {QStringLiteral("--update-date")});
    EXPECT_FALSE(Written.isEmpty());
    EXPECT_TRUE(Written == Expected);
    // The date question was asked unless the sample is dated today.
    EXPECT_LE(F.Dialogs.Messages.size(), Asked + 1);
  }
}

TEST(QuenmarkWindow, TheQuestionBeforeClosingWithEveryAnswer) {
  const struct {
    const char* Name;
    QList<TMessageAnswer> Answers;  // the close question, then the review date question
    QString SaveAs;                 // the save dialog's answer ("" cancels it)
    bool Closes;
    bool Written;
  } Cases[] = {
      {"No: closes without saving", {maNo}, QString(), true, false},
      {"Cancel: stays, changes kept", {maCancel}, QString(), false, false},
      {"Yes, save dialog cancelled: stays, changes kept", {maYes}, QStringLiteral(""), false, false},
      {"Yes, saved: closes", {maYes, maNo}, QStringLiteral("saved.xml"), true, true},
      {"Yes, the save fails: stays, changes kept", {maYes, maNo}, QStringLiteral("no/such/folder/saved.xml"), false,
       false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWindowFixture F;
    const QString Record = F.Write(RecordWithNative(), QStringLiteral("record.xml"));
    F.OpenThroughMenu(Record);
    const QByteArray Before = ReadTestFile(Record);
    F.ClickCheck(QStringLiteral("idinfo/native"));
    ASSERT_TRUE(F.Panel().Changed());
    F.Dialogs.Messages.clear();
    F.Dialogs.Answers = Case.Answers;
    const QString SaveAs = Case.SaveAs.isEmpty() ? Case.SaveAs : F.Folder.filePath(Case.SaveAs);
    F.Dialogs.ChosenNames = {SaveAs};
    const QString Caption = F.Window->windowTitle();

    // "Exit", as the user picks it.
    F.Window->miExit->trigger();
    EXPECT_EQ(F.Window->isVisible(), !Case.Closes);
    ASSERT_GE(F.Dialogs.Messages.size(), 1);
    EXPECT_EQ(S(F.Dialogs.Messages.front().Text), "Do you want to save the changes to your metadata file?");
    EXPECT_EQ(F.Dialogs.Messages.front().Kind, mkInformation);
    EXPECT_EQ(F.Dialogs.Messages.front().Buttons, mbYesNoCancel);
    EXPECT_EQ(QFileInfo::exists(F.Folder.filePath(QStringLiteral("saved.xml"))), Case.Written);
    EXPECT_EQ(ReadTestFile(Record), Before);
    if (!Case.Closes) {
      // Everything as it was: the edit, the unsaved state, the caption.
      EXPECT_FALSE(F.At(QStringLiteral("idinfo/native"))->Used());
      EXPECT_TRUE(F.Panel().Changed());
      EXPECT_EQ(F.Window->windowTitle(), Caption);
    }
    if (Case.SaveAs.contains(QLatin1Char('/'))) {
      EXPECT_EQ(F.Dialogs.Messages.back().Kind, mkError);
    }
  }
  // Without changes the window closes at once, through the window's close box too.
  TWindowFixture F;
  EXPECT_TRUE(F.Window->close());
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());
}

TEST(QuenmarkWindow, UndoInTheEditMenuAndTheChangedMarkFollowingIt) {
  TWindowFixture F;
  const QString Record = F.Write(SmallRecord(), QStringLiteral("record.xml"));
  F.OpenThroughMenu(Record);
  const QList<QAction*> Edit = F.Window->miEdit->actions();
  ASSERT_EQ(Edit.size(), 2);
  EXPECT_EQ(Edit[0], F.Panel().UndoAction());
  EXPECT_EQ(Edit[1], F.Panel().RedoAction());
  EXPECT_FALSE(Edit[0]->isEnabled());
  EXPECT_FALSE(F.Window->isWindowModified());
  F.ClickCheck(QStringLiteral("idinfo/native"));
  EXPECT_TRUE(F.Window->isWindowModified());
  EXPECT_EQ(S(Edit[0]->text().remove(u'&')), "Undo Switch On Native Data Set Environment");
  // The platform's Undo key in the tree takes it back: the record is the file's again, and
  // closing asks nothing.
  F.Panel().tvMetaData->setFocus();
  QTest::keySequence(F.Panel().tvMetaData, QKeySequence::Undo);
  EXPECT_FALSE(F.At(QStringLiteral("idinfo/native"))->Used());
  EXPECT_FALSE(F.Window->isWindowModified());
  EXPECT_EQ(S(Edit[1]->text().remove(u'&')), "Redo Switch On Native Data Set Environment");
  EXPECT_TRUE(F.Window->close());
  EXPECT_TRUE(F.Dialogs.Questions().isEmpty());
}

TEST(QuenmarkWindow, OpeningAnotherFileAsksFirstAndCancelKeepsTheRecord) {
  TWindowFixture F;
  const QString First = F.Write(RecordWithNative(), QStringLiteral("first.xml"));
  QByteArray OtherXml = SmallRecord();
  OtherXml.replace("A model.", "Another model.");
  const QString Other = F.Write(OtherXml, QStringLiteral("other.xml"));
  F.OpenThroughMenu(First);
  F.ClickCheck(QStringLiteral("idinfo/native"));
  const QString Caption = F.Window->windowTitle();

  // Cancel: no open dialog, the record and its change stay.
  F.Dialogs.Answers = {maCancel};
  const int Dialogs = F.Dialogs.FileDialogs.size();
  F.Window->miOpen->trigger();
  EXPECT_EQ(F.Dialogs.FileDialogs.size(), Dialogs);
  EXPECT_EQ(S(F.Abstract()), "A model.");
  EXPECT_TRUE(F.Panel().Changed());
  EXPECT_EQ(F.Window->windowTitle(), Caption);

  // Yes with the save dialog cancelled: nothing opened either.
  F.Dialogs.Answers = {maYes};
  F.Dialogs.ChosenNames = {QString()};
  F.Window->miOpen->trigger();
  EXPECT_EQ(F.Dialogs.FileDialogs.size(), Dialogs + 1);
  EXPECT_EQ(F.Dialogs.FileDialogs.back().Kind, TScriptedDialogService::fdSaveFile);
  EXPECT_TRUE(F.Panel().Changed());

  // No: the other file opens and the change is gone.
  F.Dialogs.Answers = {maNo};
  F.OpenThroughMenu(Other);
  EXPECT_EQ(S(F.Abstract()), "Another model.");
  EXPECT_FALSE(F.Panel().Changed());
  EXPECT_EQ(F.Window->windowTitle(), Native(Other) + QStringLiteral("; Quenmark 1.0[*]"));
  EXPECT_EQ(F.Dialogs.Questions().size(), 3);

  // A file that does not read: its error, the default record, and no file named: neither
  // the caption nor the dialogs name the file opened before (a save would write the default
  // record over it) or the unread one.
  const QString Broken = F.Write("<metadata><idinfo>", QStringLiteral("broken.xml"));
  F.OpenThroughMenu(Broken);
  EXPECT_EQ(F.Dialogs.Messages.back().Kind, mkError);
  EXPECT_TRUE(F.Dialogs.Messages.back().Text.contains(QStringLiteral("broken.xml")));
  EXPECT_EQ(S(F.Window->windowTitle()), "Quenmark 1.0[*]");
  EXPECT_EQ(S(F.Abstract()), "");
  EXPECT_EQ(F.Window->FileNames().SaveDialog, QString());
  EXPECT_EQ(F.Window->FileNames().OpenDialog, QString());
  F.Dialogs.ChosenNames = {QString()};
  F.Window->btnSaveXmlClick();
  EXPECT_EQ(F.Dialogs.FileDialogs.back().Request.FileName, QString());
}

TEST(QuenmarkWindow, CtrlOAndCtrlSReachTheDialogs) {
  TWindowFixture F;
  F.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(F.Window.get()));
  F.Panel().tvMetaData->setFocus();
  QTest::keyClick(F.Panel().tvMetaData, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(F.Panel().tvMetaData, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(F.Dialogs.FileDialogs.size(), 2);
  EXPECT_EQ(F.Dialogs.FileDialogs[0].Kind, TScriptedDialogService::fdOpenFile);
  EXPECT_EQ(F.Dialogs.FileDialogs[1].Kind, TScriptedDialogService::fdSaveFile);
}

TEST(QuenmarkWindow, ADroppedFileOpensAfterTheQuestionAndLeavesTheCaption) {
  TWindowFixture F;
  const QString First = F.Write(RecordWithNative(), QStringLiteral("first.xml"));
  QByteArray OtherXml = SmallRecord();
  OtherXml.replace("A model.", "Another model.");
  const QString Other = F.Write(OtherXml, QStringLiteral("other.xml"));
  F.OpenThroughMenu(First);
  const QString Caption = F.Window->windowTitle();

  // Dropped on the panel or on the window's menu bar (both end in the same place).
  const auto Drop = [&](QWidget* ATarget, const QString& AFile) {
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(AFile)});
    QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ATarget, &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    EXPECT_EQ(Enter.dropAction(), Qt::LinkAction);
    QSignalSpy Handled(F.Panel().findChild<TMetaDataFileDropGate*>(), &TMetaDataFileDropGate::DropHandled);
    QDropEvent Event(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ATarget, &Event);
    EXPECT_TRUE(Event.isAccepted());
    EXPECT_TRUE(Handled.wait(5000));
  };

  // With a change: Cancel keeps everything.
  F.ClickCheck(QStringLiteral("idinfo/native"));
  F.Dialogs.Answers = {maCancel};
  Drop(&F.Panel(), Other);
  EXPECT_EQ(S(F.Abstract()), "A model.");
  EXPECT_TRUE(F.Panel().Changed());
  EXPECT_EQ(F.Window->FileNames().OpenDialog, First);

  // No: the dropped file opens; the dialogs propose it, the caption stays.
  F.Dialogs.Answers = {maNo};
  Drop(&F.Panel(), Other);
  EXPECT_EQ(S(F.Abstract()), "Another model.");
  EXPECT_FALSE(F.Panel().Changed());
  EXPECT_EQ(F.Window->windowTitle(), Caption);
  EXPECT_EQ(F.Window->FileNames().OpenDialog, Other);
  EXPECT_EQ(F.Window->FileNames().SaveDialog, Other);
  EXPECT_EQ(F.Dialogs.Questions().size(), 2);

  // Without a change nothing is asked; the menu bar takes drops too.
  Drop(F.Window->menuBar(), First);
  EXPECT_EQ(S(F.Abstract()), "A model.");
  EXPECT_EQ(F.Dialogs.Questions().size(), 2);
  EXPECT_EQ(F.Window->FileNames().SaveDialog, First);

  // A dropped file that does not read: no file named afterwards.
  Drop(&F.Panel(), F.Write("<metadata><idinfo>", QStringLiteral("broken.xml")));
  EXPECT_EQ(F.Dialogs.Messages.back().Kind, mkError);
  EXPECT_EQ(S(F.Window->windowTitle()), "Quenmark 1.0[*]");
  EXPECT_EQ(F.Window->FileNames().SaveDialog, QString());

  // A folder is no file: not taken.
  QMimeData Folder;
  Folder.setUrls({QUrl::fromLocalFile(F.Folder.path())});
  QDragEnterEvent Enter(QPoint(5, 5), Qt::LinkAction, &Folder, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(F.Window.get(), &Enter);
  EXPECT_FALSE(Enter.isAccepted());
}

TEST(QuenmarkWindow, SearchTwiceShowsTheOneSearchWindow) {
  TWindowFixture F;
  F.Window->miSearch->trigger();
  TfrmSearch* First = TfrmSearch::Existing();
  ASSERT_NE(First, nullptr);
  EXPECT_TRUE(First->isVisible());
  EXPECT_EQ(First->parentWidget()->window(), F.Window.get());
  First->hide();
  F.Window->miSearch->trigger();
  EXPECT_EQ(TfrmSearch::Existing(), First);
  EXPECT_TRUE(First->isVisible());
  // It searches in this window's panel.
  F.Window->frameMetaDataEditor->SelectRow(F.Panel().IndexOf(F.Panel().RootItem()));
  First->edFindWhat->setText(QStringLiteral("Metadata Date"));
  First->cbValue->setChecked(false);
  First->cbLongName->setChecked(true);
  First->btnFindForward->click();
  EXPECT_EQ(S(F.Panel().SelectedItem()->ShortName()), "metd");
}

TEST(QuenmarkWindow, TheValidationServiceOpensTheAddressOfTheSettings) {
  const QString Ini = QuenmarkSettingsFileName();
  {
    // The placeholder without a setting.
    QFile::remove(Ini);
    TWindowFixture F;
    EXPECT_EQ(F.Window->ValidationAddress(), DefaultValidationServiceAddress());
    EXPECT_TRUE(DefaultValidationServiceAddress().contains(QStringLiteral("example.org")));
    EXPECT_EQ(S(F.Window->miValidationService->text()),
              "Open Geospatial Metadata Validation Service (metadata-validation.example.org)");
    F.Window->miValidationService->trigger();
    EXPECT_EQ(F.Opened, QStringList{DefaultValidationServiceAddress()});
    // The busy cursor while the desktop is asked, and not after.
    EXPECT_EQ(F.Dialogs.BusyCalls, 1);
    EXPECT_EQ(F.Dialogs.BusyDepth, 0);
  }
  {
    QDir().mkpath(QFileInfo(Ini).absolutePath());
    QSettings Settings(Ini, QSettings::IniFormat);
    Settings.setValue(QStringLiteral("URLs/MetadataValidation"), QStringLiteral("https://check.water.example.net/csdgm?x=1&y=2"));
    Settings.sync();
    TWindowFixture F;
    EXPECT_EQ(S(F.Window->miValidationService->text()),
              "Open Geospatial Metadata Validation Service (check.water.example.net)");
    EXPECT_EQ(S(F.Window->miValidationService->toolTip()), "https://check.water.example.net/csdgm?x=1&y=2");
    F.Window->miValidationService->trigger();
    EXPECT_EQ(F.Opened, QStringList{QStringLiteral("https://check.water.example.net/csdgm?x=1&y=2")});
  }
  QFile::remove(Ini);
}

TEST(QuenmarkWindow, TheAboutBoxShowsTheNoticeTheLibrariesAndTheVersion) {
  TWindowFixture F;
  bool Seen = false;
  QTimer::singleShot(0, [&] {
    auto* About = qobject_cast<TfrmAboutQuenmark*>(QApplication::activeModalWidget());
    ASSERT_NE(About, nullptr);
    Seen = true;
    EXPECT_EQ(S(About->windowTitle()), "About");
    EXPECT_EQ(About->memoDisclaimer->toPlainText(), DisclaimerText());
    EXPECT_TRUE(About->memoDisclaimer->isReadOnly());
    // The whole notice shows without scrolling.
    EXPECT_EQ(About->memoDisclaimer->verticalScrollBar()->maximum(), 0);
    ASSERT_EQ(About->sgAcknowledgements->rowCount(), 4);
    EXPECT_TRUE(About->sgAcknowledgements->item(0, 0)->text().startsWith(QStringLiteral("Qt ")));
    EXPECT_TRUE(About->sgAcknowledgements->item(1, 0)->text().startsWith(QStringLiteral("pugixml ")));
    EXPECT_TRUE(About->sgAcknowledgements->item(2, 0)->text().startsWith(QStringLiteral("GDAL ")));
    EXPECT_TRUE(About->sgAcknowledgements->item(3, 0)->text().startsWith(QStringLiteral("PROJ ")));
    EXPECT_EQ(S(About->sgAcknowledgements->horizontalHeaderItem(0)->text()), "Item");
    EXPECT_EQ(S(About->sgAcknowledgements->horizontalHeaderItem(2)->text()), "URL");
    EXPECT_EQ(S(About->lblVersion->text()), "Version 1.0");
    // Enter on a row hands its address to the desktop.
    About->sgAcknowledgements->setCurrentCell(1, 0);
    emit About->sgAcknowledgements->activated(About->sgAcknowledgements->currentIndex());
    QTest::mouseClick(About->btnClose, Qt::LeftButton);
  });
  F.Window->miAbout->trigger();
  EXPECT_TRUE(Seen);
  EXPECT_EQ(F.Opened, QStringList{QuenmarkLibraries().at(1).Url});
  EXPECT_FALSE(F.Window->frmAbout->isVisible());
}

TEST(QuenmarkWindow, TheProgramOpensItsWindowWithoutASubcommand) {
  QTemporaryDir Folder;
  const QString Record = Folder.filePath(QStringLiteral("record.xml"));
  WriteTestFile(Record, SmallRecord());
  // Without arguments, on an existing file and on a missing one the window opens (and runs
  // until it is closed); a bare word that is no subcommand stays a usage error.
  for (const QStringList& Args : {QStringList{}, QStringList{Record}, QStringList{Folder.filePath(QStringLiteral("missing.xml"))}}) {
    SCOPED_TRACE(S(Args.join(u' ')));
    QProcess Program;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(QUENMARK_EXE), Args);
    ASSERT_TRUE(Program.waitForStarted(5000));
    EXPECT_FALSE(Program.waitForFinished(1500)) << Program.readAllStandardError().toStdString();
    Program.terminate();
    if (!Program.waitForFinished(5000)) {
      Program.kill();
      Program.waitForFinished(5000);
    }
    EXPECT_FALSE(Program.readAllStandardError().contains("error:"));
  }
  const TProgramRun Unknown = RunQuenmark({QStringLiteral("frobnicate")});
  EXPECT_EQ(Unknown.ExitCode, 2);
}

TEST(QuenmarkWindow, OpensWideEnoughForTheTreesNamesAndNeverLargerThanTheScreen) {
  TScriptedDialogService Dialogs;
  {
    // As it opens.
    TfrmMetaData Window(Dialogs);
    const QSize Screen = Window.screen()->availableGeometry().size();
    EXPECT_LE(Window.width(), Screen.width());
    EXPECT_LE(Window.height(), Screen.height());
    EXPECT_EQ(Window.size(), Window.OpeningSize(Screen));
  }
  TWindowFixture F;
  // A small screen: the window fits it.
  EXPECT_LE(F.Window->OpeningSize(QSize(800, 600)).width(), 800);
  EXPECT_LE(F.Window->OpeningSize(QSize(800, 600)).height(), 600);

  // On a common screen the tree shows the names of a record's used rows uncut.
  F.Window->resize(F.Window->OpeningSize(QSize(1920, 1040)));
  F.Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(F.Window.get()));
  F.OpenThroughMenu(F.Write(SmallRecord(), QStringLiteral("small.xml")));
  QTreeView& Tree = *F.Panel().tvMetaData;
  QTest::mouseClick(F.Panel().btnExpandUsed, Qt::LeftButton);
  QApplication::processEvents();
  int Needed = 0;
  int Rows = 0;
  QStyleOptionViewItem Option;
  Option.initFrom(&Tree);
  for (QModelIndex Row = Tree.model()->index(0, 0); Row.isValid(); Row = Tree.indexBelow(Row), ++Rows) {
    const int Right = Tree.visualRect(Row).left() + Tree.itemDelegateForIndex(Row)->sizeHint(Option, Row).width();
    Needed = std::max(Needed, Right);
  }
  EXPECT_GT(Rows, 10);
  EXPECT_GE(Tree.viewport()->width(), Needed);
  EXPECT_GT(F.Window->width(), 625);
}
