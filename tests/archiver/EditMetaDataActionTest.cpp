// "Edit metadata file" of the main window: without a file name it asks for one and warns; with
// one it opens the metadata dialog modally on that file, whose "Save and Close" writes it; the
// dialog is kept for the next use; a file dropped on the editor becomes the metadata box's
// file; Help shows the dialog's page.
#include "../metadata/CatalogTestHelpers.h"
#include "HelpPagesUnit.h"
#include "MetaDataFileDropUnit.h"
#include "MetaDataRowDelegateUnit.h"
#include "PathHelpersUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "frmEditMetadataUnit.h"
#include "frmHelpUnit.h"
#include "frmRavelstowUnit.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Record(const char* AAbstract, bool AWithNative) {
  QByteArray Xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata><idinfo><citation><citeinfo><origin>Varnholt</origin>"
      "<pubdate>2024</pubdate><title>Valley models</title></citeinfo></citation><descript><abstract>" +
      QByteArray(AAbstract) +
      "</abstract><purpose>Tests.</purpose></descript><accconst>None</accconst><useconst>None</useconst>";
  if (AWithNative) {
    Xml += "<native>Flow model files</native>";
  }
  return Xml + "</idinfo><metainfo><metd>20200101</metd></metainfo></metadata>\n";
}

class EditMetadataCommandTest : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;
  std::unique_ptr<TfrmRavelstow> Window;

  void SetUp() override {
    Window = std::make_unique<TfrmRavelstow>(Dialogs);
    Window->OpenAddress = [](const QString&) {};
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
  void TearDown() override { Window.reset(); }

  QString Write(const QByteArray& AXml, const QString& AName) const {
    const QString Path = Dir.filePath(AName);
    WriteTestFile(Path, AXml);
    return Path;
  }
  QAction* EditMetadata() const { return Window->findChild<QAction*>(QStringLiteral("acEditMetadata")); }
  QLineEdit* MetadataBox() const { return Window->findChild<QLineEdit*>(QStringLiteral("edMetadataFile")); }

  // Runs "Edit metadata file"; AInDialog runs in the modal dialog once its file has loaded
  // (it closes the dialog, or the test closes it after). Answers the dialog that was shown.
  TfrmEditMetadata* RunEditMetadata(const std::function<void(TfrmEditMetadata&)>& AInDialog) {
    TfrmEditMetadata* Shown = nullptr;
    QTimer::singleShot(0, [&] {
      Shown = qobject_cast<TfrmEditMetadata*>(QApplication::activeModalWidget());
      if (Shown == nullptr) {
        ADD_FAILURE() << "no metadata dialog";
        return;
      }
      if (!Shown->IsLoaded()) {
        QSignalSpy Loaded(Shown, &TfrmEditMetadata::FileLoaded);
        EXPECT_TRUE(Loaded.wait(5000));
      }
      AInDialog(*Shown);
      if (Shown->isVisible()) {
        Shown->reject();
      }
    });
    EditMetadata()->trigger();
    return Shown;
  }
};

// A click on the check control of an element's row.
void ClickCheck(TframeMetaDataEditor& APanel, TCustomMetaDataItem* AItem) {
  QTreeView& Tree = *APanel.tvMetaData;
  const QModelIndex Row = APanel.IndexOf(AItem);
  Tree.scrollTo(Row);
  const QRect Rect = Tree.visualRect(Row);
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(Rect.left() - MetaDataRowIndent + TMetaDataRowDelegate::CheckControlLeft(AItem->MoreThanOneAllowed()) + 10,
                           Rect.center().y()));
}

}  // namespace

TEST_F(EditMetadataCommandTest, WithoutAFileNameItAsksForOneAndWarns) {
  ASSERT_NE(EditMetadata(), nullptr);
  EXPECT_TRUE(EditMetadata()->isEnabled());
  Dialogs.ChosenNames = {QString()};  // the select dialog cancelled
  EditMetadata()->trigger();
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);
  EXPECT_EQ(Dialogs.FileDialogs.front().Kind, TScriptedDialogService::fdOpenFile);
  EXPECT_EQ(Dialogs.Beeps, 1);
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages.front().Kind, mkWarning);
  EXPECT_EQ(S(Dialogs.Messages.front().Text), "You must specify a metadata file name before you can edit it");
  EXPECT_EQ(Window->findChild<TfrmEditMetadata*>(), nullptr);
}

TEST_F(EditMetadataCommandTest, TheDialogEditsTheBoxsFileAndADroppedFileTakesItsPlace) {
  const QString First = Write(Record("A model.", true), QStringLiteral("first.xml"));
  const QString Other = Write(Record("Another model.", false), QStringLiteral("other.xml"));
  const QString Expected = Write(Record("A model.", false), QStringLiteral("expected.xml"));

  // An empty box: the file is chosen first, then edited; a change saved and closed.
  Dialogs.ChosenNames = {First};
  Dialogs.Answers = {maNo};  // the review date stays
  TfrmEditMetadata* Dialog = RunEditMetadata([&](TfrmEditMetadata& ADialog) {
    EXPECT_EQ(ADialog.XmlFileName(), First);
    EXPECT_TRUE(ADialog.isModal());
    TframeMetaDataEditor& Panel = *ADialog.frameMetaDataEd;
    TCustomMetaDataItem* Native = FindItem(Panel.RootItem(), QStringLiteral("idinfo/native"));
    ASSERT_NE(Native, nullptr);
    EXPECT_TRUE(Native->Used());
    ClickCheck(Panel, Native);
    EXPECT_TRUE(Panel.Changed());
    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);
  });
  ASSERT_NE(Dialog, nullptr);
  EXPECT_EQ(Window->Project().MetadataFileName(), First);
  EXPECT_EQ(Dialog->SavedFileName(), First);
  const TProgramRun Format = RunProgram(QStringLiteral(QUENMARK_EXE),
                                        {QStringLiteral("format"), Expected, QStringLiteral("-o"), Dir.filePath(QStringLiteral("format.xml"))});
  ASSERT_EQ(Format.ExitCode, 0) << S(Format.Err);
  EXPECT_TRUE(ReadTestFile(First) == ReadTestFile(Dir.filePath(QStringLiteral("format.xml"))));

  // The same dialog again; another file dropped on it is the one written, and the box names it.
  Dialogs.Answers = {maNo};
  TfrmEditMetadata* Again = RunEditMetadata([&](TfrmEditMetadata& ADialog) {
    TframeMetaDataEditor& Panel = *ADialog.frameMetaDataEd;
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(Other)});
    QDragEnterEvent Enter(QPoint(5, 5), Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Panel, &Enter);
    QSignalSpy Handled(Panel.findChild<TMetaDataFileDropGate*>(), &TMetaDataFileDropGate::DropHandled);
    QDropEvent Drop(QPointF(5, 5), Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Panel, &Drop);
    ASSERT_TRUE(Handled.wait(5000));
    EXPECT_EQ(ADialog.XmlFileName(), Other);
    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);
  });
  EXPECT_EQ(Again, Dialog);
  EXPECT_EQ(Window->Project().MetadataFileName(), Other);
  EXPECT_EQ(MetadataBox()->text(), NativePath(Other));
  // Rewritten in the metadata style, with no stylesheet or schema the record did not name.
  EXPECT_TRUE(ReadTestFile(Other).contains("\r\n\t<idinfo>\r\n"));
  EXPECT_FALSE(ReadTestFile(Other).contains("<?xml-stylesheet"));
  EXPECT_EQ(ReadTestFile(First), ReadTestFile(Dir.filePath(QStringLiteral("format.xml"))));

  // Cancel writes nothing and leaves the box as it is.
  const QByteArray OtherBytes = ReadTestFile(Other);
  RunEditMetadata([&](TfrmEditMetadata& ADialog) {
    ClickCheck(*ADialog.frameMetaDataEd, FindItem(ADialog.frameMetaDataEd->RootItem(), QStringLiteral("idinfo/native")));
    QTest::mouseClick(ADialog.btnCancel, Qt::LeftButton);
  });
  EXPECT_EQ(ReadTestFile(Other), OtherBytes);
  EXPECT_EQ(Window->Project().MetadataFileName(), Other);
}

TEST_F(EditMetadataCommandTest, HelpInTheDialogShowsItsPage) {
  const QString First = Write(Record("A model.", false), QStringLiteral("first.xml"));
  Window->Project().SetMetadataFileName(First);
  // The box shows the tree's file once the window has repainted its boxes.
  for (int I = 0; I < 100 && MetadataBox()->text().isEmpty(); ++I) {
    QTest::qWait(10);
  }
  EXPECT_EQ(MetadataBox()->text(), NativePath(First));
  QString Shown;
  EXPECT_NE(RunEditMetadata([&](TfrmEditMetadata& ADialog) {
    EXPECT_TRUE(ADialog.btnHelp->isEnabled());
    QTest::mouseClick(ADialog.btnHelp, Qt::LeftButton);
    TfrmHelp* Help = HelpWindow(&ADialog);
    ASSERT_NE(Help, nullptr);
    EXPECT_TRUE(Help->isVisible());
    Shown = QFileInfo(Help->Browser()->source().toLocalFile()).fileName();
  }), nullptr);
  EXPECT_EQ(Shown, HelpPages::MetadataDialog);
}
