// The metadata dialog, offscreen with the scripted dialog service and QTest events: the
// deferred load with the panel disabled meanwhile, "Save and Close" with and without changes
// (the bytes against `quenmark format` after the same edit), a failed save, "Cancel" and the
// record kept for a missing file, a dropped file, Help and F1, and the search window hidden
// on closing.
#include "PanelTestHelpers.h"
#include "TestHelpers.h"

#include "MetaDataFileActionsUnit.h"
#include "MetaDataFileDropUnit.h"
#include "frameValidationUnit.h"
#include "frmEditMetadataUnit.h"

#include <QDateTime>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QUrl>

namespace {

struct TDialogFixture {
  QTemporaryDir Folder;
  TScriptedDialogService Dialogs;
  TfrmEditMetadata Dialog{Dialogs};

  TDialogFixture() {
    Dialog.resize(900, 800);
    // The first tick, on the default record.
    Wait();
  }
  TframeMetaDataEditor& Panel() { return *Dialog.frameMetaDataEd; }
  TCustomMetaDataItem* At(const QString& APath) {
    TCustomMetaDataItem* Item = FindItem(Panel().RootItem(), APath);
    EXPECT_NE(Item, nullptr) << S(APath);
    return Item;
  }
  QString Write(const QByteArray& AXml, const QString& AName) const {
    const QString Path = Folder.filePath(AName);
    WriteTestFile(Path, AXml);
    return Path;
  }
  // Until the load has run.
  void Wait() {
    if (!Dialog.IsLoaded()) {
      QSignalSpy Loaded(&Dialog, &TfrmEditMetadata::FileLoaded);
      EXPECT_TRUE(Loaded.wait(5000));
    }
  }
  // EditFile, then the dialog shown as its host shows it, and the load waited for.
  void Edit(const QString& AFile) {
    Dialog.EditFile(AFile);
    EXPECT_FALSE(Panel().isEnabled());
    Dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    EXPECT_FALSE(Panel().isEnabled());  // still loading once it shows
    Wait();
    EXPECT_TRUE(Panel().isEnabled());
  }
  void ClickCheck(const QString& APath) {
    QTreeView& Tree = *Panel().tvMetaData;
    const QModelIndex Row = Panel().IndexOf(At(APath));
    Tree.scrollTo(Row);
    const QRect Rect = Tree.visualRect(Row);
    const int X = Rect.left() - MetaDataRowIndent +
                  TMetaDataRowDelegate::CheckControlLeft(At(APath)->MoreThanOneAllowed()) + 10;
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(X, Rect.center().y()));
  }
  void Drop(const QString& AFile) {
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(AFile)});
    QDragEnterEvent Enter(QPoint(5, 5), Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Panel(), &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QSignalSpy Handled(Panel().findChild<TMetaDataFileDropGate*>(), &TMetaDataFileDropGate::DropHandled);
    QDropEvent Event(QPointF(5, 5), Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Panel(), &Event);
    EXPECT_TRUE(Event.isAccepted());
    EXPECT_TRUE(Handled.wait(5000));
  }
  QString Native() { return At(QStringLiteral("idinfo/native"))->GetStringContent(); }
};

QByteArray FormatOutput(const QString& AInput, const QString& AOutput) {
  const TProgramRun Run = RunQuenmark({QStringLiteral("format"), AInput, QStringLiteral("-o"), AOutput});
  EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
  return ReadTestFile(AOutput);
}

}  // namespace

TEST(MetaDataDialog, ItsControlsAndTheDeferredLoad) {
  TScriptedDialogService Dialogs;
  TfrmEditMetadata Dialog(Dialogs);
  EXPECT_EQ(S(Dialog.windowTitle()), "Edit Metadata[*]");
  EXPECT_EQ(ActiveMetaDataEditor(), Dialog.frameMetaDataEd);
  // Disabled until the first tick, which expands the used rows of the default record.
  EXPECT_FALSE(Dialog.frameMetaDataEd->isEnabled());
  EXPECT_FALSE(Dialog.IsLoaded());
  QSignalSpy Loaded(&Dialog, &TfrmEditMetadata::FileLoaded);
  ASSERT_TRUE(Loaded.wait(5000));
  EXPECT_TRUE(Dialog.frameMetaDataEd->isEnabled());
  TCustomMetaDataItem* Root = Dialog.frameMetaDataEd->RootItem();
  EXPECT_TRUE(Dialog.frameMetaDataEd->tvMetaData->isExpanded(Dialog.frameMetaDataEd->IndexOf(Root)));
  EXPECT_FALSE(Dialog.frameMetaDataEd->Changed());

  Dialog.resize(625, 605);
  Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  // "Search" in the panel's button bar, right of "Collapse All" and level with "Duplicate".
  EXPECT_EQ(Dialog.btnSearch->parentWidget(), Dialog.frameMetaDataEd->pnl1);
  const QRect Collapse = Dialog.frameMetaDataEd->btnCollapseAll->geometry();
  EXPECT_GT(Dialog.btnSearch->geometry().left(), Collapse.right());
  EXPECT_GE(Dialog.btnSearch->geometry().left(), 360);
  EXPECT_EQ(Dialog.btnSearch->geometry().top(), Dialog.frameMetaDataEd->btnDuplicate->geometry().top());
  EXPECT_LE(Dialog.btnSearch->geometry().right(), Dialog.frameMetaDataEd->pnl1->width());
  // The bottom bar: Help, Save and Close, Cancel from the left, at the right edge.
  EXPECT_EQ(S(Dialog.btnOK->text().remove(QLatin1Char('&'))), "Save and Close");
  EXPECT_LT(Dialog.btnHelp->geometry().right(), Dialog.btnOK->geometry().left());
  EXPECT_LT(Dialog.btnOK->geometry().right(), Dialog.btnCancel->geometry().left());
  EXPECT_GT(Dialog.btnCancel->geometry().right(), Dialog.pnl1->width() - 20);
  // Help needs a page to show.
  EXPECT_FALSE(Dialog.btnHelp->isEnabled());
}

TEST(MetaDataDialog, SaveAndCloseWritesOnlyAfterAChange) {
  TDialogFixture F;
  const QString Record = F.Write(RecordWithNative(), QStringLiteral("record.xml"));
  const QDateTime Written = QDateTime::currentDateTime().addSecs(-3600);
  {
    QFile File(Record);
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    ASSERT_TRUE(File.setFileTime(Written, QFileDevice::FileModificationTime));
  }
  F.Edit(Record);
  EXPECT_EQ(S(F.Native()), "Flow model files");
  EXPECT_TRUE(F.Panel().tvMetaData->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_FALSE(F.Panel().Changed());

  // Nothing changed: nothing written, the file's time as it was.
  QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
  EXPECT_FALSE(F.Dialog.isVisible());
  EXPECT_EQ(F.Dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(F.Dialog.SavedFileName().isEmpty());
  EXPECT_EQ(QFileInfo(Record).lastModified(), Written);
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());

  // A change: written as `quenmark format` writes the file with the same change made in it.
  F.Edit(Record);
  F.ClickCheck(QStringLiteral("idinfo/native"));
  EXPECT_TRUE(F.Panel().Changed());
  F.Dialogs.Answers = {maNo};  // the review date stays
  QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
  EXPECT_FALSE(F.Dialog.isVisible());
  EXPECT_EQ(F.Dialog.result(), QDialog::Accepted);
  EXPECT_EQ(F.Dialog.SavedFileName(), Record);
  EXPECT_EQ(F.Dialogs.Questions().size(), 1);  // the review date question
  const QString Edited = F.Write(SmallRecord(), QStringLiteral("without-native.xml"));
  const QByteArray Expected = FormatOutput(Edited, F.Folder.filePath(QStringLiteral("format.xml")));
  EXPECT_FALSE(Expected.isEmpty());
  EXPECT_TRUE(ReadTestFile(Record) == Expected);
  EXPECT_FALSE(F.Panel().Changed());
}

TEST(MetaDataDialog, AFailedSaveKeepsTheDialogOpen) {
  TDialogFixture F;
  F.Edit(F.Folder.filePath(QStringLiteral("no/such/folder/record.xml")));
  F.ClickCheck(QStringLiteral("idinfo/native"));
  ASSERT_TRUE(F.Panel().Changed());
  F.Dialogs.Answers = {maNo};
  QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
  EXPECT_TRUE(F.Dialog.isVisible());
  ASSERT_FALSE(F.Dialogs.Messages.isEmpty());
  EXPECT_EQ(F.Dialogs.Messages.back().Kind, mkError);
  EXPECT_TRUE(F.Dialog.SavedFileName().isEmpty());
  EXPECT_TRUE(F.Panel().Changed());
}

TEST(MetaDataDialog, CancelKeepsTheChangeOnlyUntilTheFileIsOpenedAgain) {
  TDialogFixture F;
  const QString Record = F.Write(RecordWithNative(), QStringLiteral("record.xml"));
  const QByteArray Before = ReadTestFile(Record);
  F.Edit(Record);
  F.ClickCheck(QStringLiteral("idinfo/native"));
  QTest::mouseClick(F.Dialog.btnCancel, Qt::LeftButton);
  EXPECT_FALSE(F.Dialog.isVisible());
  EXPECT_EQ(F.Dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());  // nothing asked
  EXPECT_EQ(ReadTestFile(Record), Before);
  EXPECT_TRUE(F.Panel().Changed());

  // The same existing file again: its record, not the unsaved change.
  F.Edit(Record);
  EXPECT_TRUE(F.At(QStringLiteral("idinfo/native"))->Used());
  EXPECT_FALSE(F.Panel().Changed());

  // A missing file: the record held stays, change and all, with its used rows expanded.
  F.ClickCheck(QStringLiteral("idinfo/native"));
  F.Dialog.reject();
  const QString Missing = F.Folder.filePath(QStringLiteral("new.xml"));
  F.Edit(Missing);
  EXPECT_FALSE(F.At(QStringLiteral("idinfo/native"))->Used());
  EXPECT_TRUE(F.Panel().Changed());
  EXPECT_TRUE(F.Panel().tvMetaData->isExpanded(F.Panel().IndexOf(F.At(QStringLiteral("idinfo")))));
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());
  // Escape cancels as the button does.
  F.Dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&F.Dialog));
  QTest::keyClick(&F.Dialog, Qt::Key_Escape);
  EXPECT_FALSE(F.Dialog.isVisible());
  EXPECT_FALSE(QFileInfo::exists(Missing));

  // "Save and Close" makes it once something has changed.
  F.Edit(Missing);
  F.Dialogs.Answers = {maNo};
  QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(F.Dialog.SavedFileName(), Missing);
  EXPECT_TRUE(ReadTestFile(Missing).contains("<metadata"));
}

TEST(MetaDataDialog, ADroppedFileIsTheOneSaveAndCloseWrites) {
  TDialogFixture F;
  const QString Record = F.Write(RecordWithNative(), QStringLiteral("record.xml"));
  QByteArray OtherXml = SmallRecord();
  OtherXml.replace("A model.", "Another model.");
  const QString Other = F.Write(OtherXml, QStringLiteral("other.xml"));
  const QByteArray RecordBytes = ReadTestFile(Record);
  F.Edit(Record);

  // With a change the question comes first; Cancel keeps the record and its change.
  F.ClickCheck(QStringLiteral("idinfo/native"));
  F.Dialogs.Answers = {maCancel};
  F.Drop(Other);
  EXPECT_EQ(F.Dialog.XmlFileName(), Record);
  EXPECT_FALSE(F.At(QStringLiteral("idinfo/native"))->Used());
  ASSERT_EQ(F.Dialogs.Questions().size(), 1);
  EXPECT_EQ(S(F.Dialogs.Questions().front()), "Do you want to save the changes to your metadata file?");

  // No: the dropped file opens, and counts as changed.
  F.Dialogs.Answers = {maNo};
  F.Drop(Other);
  EXPECT_EQ(F.Dialog.XmlFileName(), Other);
  EXPECT_EQ(S(F.At(QStringLiteral("idinfo/descript/abstract"))->GetStringContent()), "Another model.");
  EXPECT_TRUE(F.Panel().Changed());
  EXPECT_EQ(ReadTestFile(Record), RecordBytes);

  // "Save and Close" rewrites the dropped file, keeping its own references as read.
  F.Dialogs.Answers = {maNo};
  QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(F.Dialog.result(), QDialog::Accepted);
  EXPECT_EQ(F.Dialog.SavedFileName(), Other);
  const QByteArray Saved = ReadTestFile(Other);
  EXPECT_EQ(Saved.contains("xml-stylesheet"), OtherXml.contains("xml-stylesheet"));
  EXPECT_EQ(Saved.contains("noNamespaceSchemaLocation"), OtherXml.contains("noNamespaceSchemaLocation"));
  EXPECT_TRUE(Saved == FormatOutput(F.Write(OtherXml, QStringLiteral("copy.xml")),
                                    F.Folder.filePath(QStringLiteral("format.xml"))));
}

TEST(MetaDataDialog, HelpAndF1ShowTheHelpPageAndClosingHidesTheSearchWindow) {
  TDialogFixture F;
  QList<QWidget*> Shown;
  F.Dialog.SetShowHelp([&](QWidget* ADialog) { Shown << ADialog; });
  EXPECT_TRUE(F.Dialog.btnHelp->isEnabled());
  F.Edit(F.Write(SmallRecord(), QStringLiteral("record.xml")));
  QTest::mouseClick(F.Dialog.btnHelp, Qt::LeftButton);
  F.Dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&F.Dialog));
  F.Panel().tvMetaData->setFocus();
  QTest::keyClick(F.Panel().tvMetaData, Qt::Key_F1);
  EXPECT_EQ(Shown, (QList<QWidget*>{&F.Dialog, &F.Dialog}));

  // Closing in each way hides an open search window.
  for (const char* Way : {"the close box", "Cancel", "Save and Close", "Escape"}) {
    SCOPED_TRACE(Way);
    if (!F.Dialog.isVisible()) {
      F.Edit(F.Dialog.XmlFileName());
    }
    QTest::mouseClick(F.Dialog.btnSearch, Qt::LeftButton);
    TfrmSearch* Search = TfrmSearch::Existing();
    ASSERT_NE(Search, nullptr);
    EXPECT_TRUE(Search->isVisible());
    if (QByteArray(Way) == "Cancel") {
      QTest::mouseClick(F.Dialog.btnCancel, Qt::LeftButton);
    } else if (QByteArray(Way) == "Save and Close") {
      QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
    } else if (QByteArray(Way) == "Escape") {
      F.Dialog.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&F.Dialog));
      QTest::keyClick(&F.Dialog, Qt::Key_Escape);
    } else {
      F.Dialog.close();
    }
    EXPECT_FALSE(F.Dialog.isVisible());
    EXPECT_FALSE(Search->isVisible());
  }
}

TEST(MetaDataDialog, AFileItCouldNotReadIsNeverWrittenOver) {
  const struct {
    const char* Name;
    bool Dropped;  // opened by EditFile, or dropped on the panel of a file read before
  } Cases[] = {{"edited", false}, {"dropped", true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDialogFixture F;
    const QByteArray Unreadable = "<?xml version=\"1.0\"?>\n<metadata><idinfo><citation><citeinfo>"
                                  "<origin>A & B</origin></citeinfo></citation></idinfo></metadata>\n";
    const QString Broken = F.Write(Unreadable, QStringLiteral("broken.xml"));
    if (Case.Dropped) {
      F.Edit(F.Write(RecordWithNative(), QStringLiteral("record.xml")));
      F.Drop(Broken);
    } else {
      F.Edit(Broken);
    }
    ASSERT_FALSE(F.Dialogs.Messages.isEmpty());
    EXPECT_EQ(F.Dialogs.Messages.back().Kind, mkError);
    EXPECT_TRUE(F.Dialog.XmlFileName().isEmpty());

    // One tick and "Save and Close": a name is asked for; the unread file is refused, the
    // dialog asked again; cancelled, nothing is written and the dialog stays.
    F.ClickCheck(QStringLiteral("idinfo/native"));
    const int Messages = F.Dialogs.Messages.size();
    F.Dialogs.ChosenNames = {Broken, QString()};
    QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
    EXPECT_TRUE(F.Dialog.isVisible());
    EXPECT_EQ(F.Dialogs.FileDialogs.size(), 2);
    EXPECT_EQ(F.Dialogs.FileDialogs.front().Request.FileName, QString());
    EXPECT_EQ(F.Dialogs.FileDialogs.front().Request.StartFolder, QFileInfo(Broken).absolutePath());
    ASSERT_EQ(F.Dialogs.Messages.size(), Messages + 1);
    EXPECT_EQ(S(F.Dialogs.Messages.back().Text), S(UnreadFileRefusal(Broken)));
    EXPECT_EQ(ReadTestFile(Broken), Unreadable);
    EXPECT_TRUE(F.Dialog.SavedFileName().isEmpty());

    // A new name: written there, and that is the file the host is told of.
    const QString Fresh = F.Folder.filePath(QStringLiteral("fresh.xml"));
    F.Dialogs.ChosenNames = {Fresh};
    F.Dialogs.Answers = {maNo};
    QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(F.Dialog.isVisible());
    EXPECT_EQ(F.Dialog.SavedFileName(), Fresh);
    EXPECT_TRUE(ReadTestFile(Fresh).contains("<native"));
    EXPECT_EQ(ReadTestFile(Broken), Unreadable);
  }
}

// "Validate" in the panel's bar shows the findings below the panel; a double-click selects the
// element of a finding.
TEST(MetaDataDialog, ValidateShowsTheFindingsBelowThePanel) {
  TDialogFixture F;
  QByteArray Record = ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml"));
  Record.replace("<progress>Complete</progress>", "<progress>Done</progress>");
  F.Edit(F.Write(Record, QStringLiteral("faulty.xml")));
  EXPECT_FALSE(F.Dialog.frameValidation->isVisible());
  EXPECT_EQ(F.Dialog.btnValidate->parentWidget(), F.Panel().pnl1);
  EXPECT_GT(F.Dialog.btnValidate->geometry().left(), F.Dialog.btnSearch->geometry().right());
  QSignalSpy Validated(F.Dialog.frameValidation, &TframeValidation::Validated);
  QTest::mouseClick(F.Dialog.btnValidate, Qt::LeftButton);
  EXPECT_TRUE(F.Dialog.frameValidation->isVisible());
  ASSERT_TRUE(Validated.wait(10000));
  QTableView& View = *F.Dialog.frameValidation->View();
  ASSERT_EQ(View.model()->rowCount(), 1);
  const QModelIndex Cell = View.model()->index(0, TMetaDataFindingsModel::fcMessage);
  EXPECT_TRUE(Cell.data().toString().startsWith(QStringLiteral("1.4.1 Progress \"Done\""))) << S(Cell.data().toString());
  QTest::mouseClick(View.viewport(), Qt::LeftButton, Qt::NoModifier, View.visualRect(Cell).center());
  QTest::mouseDClick(View.viewport(), Qt::LeftButton, Qt::NoModifier, View.visualRect(Cell).center());
  EXPECT_EQ(F.Panel().SelectedItem(), F.At(QStringLiteral("idinfo/status/progress")));
}

TEST(MetaDataDialog, UndoBackToTheFileLeavesNothingToSave) {
  TDialogFixture F;
  const QString Record = F.Write(RecordWithNative(), QStringLiteral("record.xml"));
  const QByteArray Before = ReadTestFile(Record);
  F.Edit(Record);
  F.ClickCheck(QStringLiteral("idinfo/native"));
  EXPECT_TRUE(F.Dialog.isWindowModified());
  F.Panel().tvMetaData->setFocus();
  QTest::keySequence(F.Panel().tvMetaData, QKeySequence::Undo);
  EXPECT_TRUE(F.At(QStringLiteral("idinfo/native"))->Used());
  EXPECT_FALSE(F.Dialog.isWindowModified());
  EXPECT_FALSE(F.Panel().Changed());
  // Save and Close: the file is the record's, nothing is asked or written.
  QTest::mouseClick(F.Dialog.btnOK, Qt::LeftButton);
  EXPECT_FALSE(F.Dialog.isVisible());
  EXPECT_TRUE(F.Dialogs.Messages.isEmpty());
  EXPECT_TRUE(F.Dialog.SavedFileName().isEmpty());
  EXPECT_EQ(ReadTestFile(Record), Before);
}
