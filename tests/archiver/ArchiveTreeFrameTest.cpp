// The archive tree page under the mouse and the keyboard: the popup's enabling follows the
// clicks, drags move and reorder nodes through the core, drops from the file manager add
// folders and files, the keys run their commands, the description box edits the node it shows,
// and the rows are painted with their problem fills mixed.
#include "ArchiveTreeFrameUnit.h"

#include "PathHelpersUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "frmModelOrClassUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class ArchiveTreeFrameTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  TScriptedDialogService Script;
  QList<TNameDialogRequest> NameRequests;
  TNameDialogAnswer NameAnswer;
  std::unique_ptr<TframeArchiveTree> Frame;
  TArchiveObject* ModelA = nullptr;
  TArchiveObject* ModelB = nullptr;

  void SetUp() override {
    for (const char* Name : {"a", "b"}) {
      TArchiveObject* M = GetOrMakeModelNode(Layout, Layout.InputNode(), QString::fromLatin1(Name), Dir.path());
      M->SetDescription(QStringLiteral("model"));
      for (const char* File : {"x.nam", "x.dis"}) {
        TArchiveObject* F = Layout.AddNode(M, MakeFile(QStringLiteral("%1/%2").arg(QLatin1String(Name), QLatin1String(File))),
                                           ntFile, fsManual);
        F->SetDescription(QStringLiteral("file"));
      }
      (Name[0] == 'a' ? ModelA : ModelB) = M;
    }
    Frame = std::make_unique<TframeArchiveTree>(Project, Script);
    Frame->SetAskName([this](const TNameDialogRequest& ARequest, TNameDialogAnswer& AAnswer) {
      NameRequests.append(ARequest);
      AAnswer = NameAnswer;
      return !NameAnswer.Name.isEmpty();
    });
    Frame->resize(500, 700);
    Frame->show();
    Frame->Tree()->expandAll();
    QApplication::setActiveWindow(Frame.get());
    Frame->Tree()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
  }
  void TearDown() override { Frame.reset(); }

  QString MakeFile(const QString& ARelative) {
    WriteTestFile(Dir.filePath(ARelative), "x");
    return Dir.filePath(ARelative);
  }
  QWidget* Viewport() const { return Frame->Tree()->viewport(); }
  QPoint Centre(const TArchiveObject* ANode) const {
    Frame->Tree()->scrollTo(Frame->Model()->IndexOf(ANode));
    return Frame->Tree()->visualRect(Frame->Model()->IndexOf(ANode)).center();
  }
  void Click(const TArchiveObject* ANode, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    QTest::mouseClick(Viewport(), Qt::LeftButton, AModifiers, Centre(ANode));
  }
  // A drop at the row of ANode, as the platform's drag delivers it: enter, move, drop.
  bool Drop(const TArchiveObject* ANode, QMimeData* AData) {
    const QPoint At = Centre(ANode);
    QDragEnterEvent Enter(At, Qt::CopyAction | Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &Enter);
    QDragMoveEvent Move(At, Qt::CopyAction | Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &Move);
    if (!Move.isAccepted()) {
      return false;
    }
    QDropEvent DropEvent(QPointF(At), Qt::CopyAction | Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &DropEvent);
    return DropEvent.isAccepted();
  }
  QMimeData* OwnDrag() const {
    return Frame->Model()->mimeData(Frame->Tree()->selectionModel()->selectedIndexes());
  }
  TTreePopupEnabling Shown() const {
    return {Frame->acAddFile->isEnabled(), Frame->acAddFolder->isEnabled(), Frame->acDelete->isEnabled(),
            Frame->acEditName->isEnabled()};
  }
};

TEST_F(ArchiveTreeFrameTest, ThePopupsEnablingIsTheCoresAtStartAndAfterEachClick) {
  EXPECT_EQ(Shown(), PopupEnablingAtStart());
  for (TArchiveObject* Node : {Layout.WebReleaseNode(), ModelA->Child(0), Layout.ReadMeNode(), Layout.InputNode()}) {
    SCOPED_TRACE(Node->Text().toStdString());
    Click(Node);
    EXPECT_EQ(Frame->SelectedNode(), Node);
    EXPECT_EQ(Shown(), PopupEnablingFor(Layout, Node));
  }
  // A click beside every row selects nothing.
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, Viewport()->height() - 5));
  EXPECT_EQ(Frame->SelectedNode(), nullptr);
  EXPECT_EQ(Shown(), PopupEnablingFor(Layout, nullptr));
  for (QAction* Always : {Frame->acAddCategory, Frame->acUndelete, Frame->acCut, Frame->acPaste}) {
    EXPECT_TRUE(Always->isEnabled());
  }
  EXPECT_FALSE(Frame->acPreview->isEnabled());  // no preview window to open
  Frame->SetPreviewDocument([](const QString&) {});
  EXPECT_TRUE(Frame->acPreview->isEnabled());
}

TEST_F(ArchiveTreeFrameTest, DraggingTwoSelectedModelsOntoACategoryMovesBoth) {
  Click(ModelA);
  Click(ModelB, Qt::ControlModifier);
  ASSERT_EQ(Frame->SelectedNodes(), (QSet<const TArchiveObject*>{ModelA, ModelB}));
  // The drag starts on a (selected) model; the selection stays as it is.
  QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre(ModelA));
  ASSERT_EQ(Frame->SelectedNodes().size(), 2);
  std::unique_ptr<QMimeData> Data(OwnDrag());
  EXPECT_TRUE(Drop(Layout.OutputNode(), Data.get()));
  EXPECT_EQ(ModelA->Parent(), Layout.OutputNode());
  EXPECT_EQ(ModelB->Parent(), Layout.OutputNode());
  EXPECT_EQ(Layout.InputNode()->ChildCount(), 0);
  EXPECT_TRUE(Project.ShouldSaveFile());
}

TEST_F(ArchiveTreeFrameTest, DroppingARowOnASiblingReordersAndOnAFileMovesUnderItsParent) {
  QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre(ModelB));
  std::unique_ptr<QMimeData> Data(OwnDrag());
  EXPECT_TRUE(Drop(ModelA, Data.get()));
  EXPECT_EQ(Layout.InputNode()->Child(0), ModelB);  // b took a's place
  EXPECT_EQ(Layout.InputNode()->Child(1), ModelA);

  // A file of b dropped on a file of a goes into a.
  TArchiveObject* File = ModelB->Child(0);
  Click(File);
  QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre(File));
  Data.reset(OwnDrag());
  EXPECT_TRUE(Drop(ModelA->Child(1), Data.get()));
  EXPECT_EQ(File->Parent(), ModelA);
}

TEST_F(ArchiveTreeFrameTest, AFolderDroppedFromTheFileManagerBecomesAFolderNodeWithItsFiles) {
  MakeFile(QStringLiteral("drop/one.f"));
  MakeFile(QStringLiteral("drop/two.f"));
  MakeFile(QStringLiteral("drop/three.f"));
  MakeFile(QStringLiteral("drop/inner/not.f"));  // sub-folders are not entered
  Script.Answers = {maNo};                      // not a new folder of their own
  auto* Data = new QMimeData;
  Data->setUrls({QUrl::fromLocalFile(Dir.filePath(QStringLiteral("drop")))});
  std::unique_ptr<QMimeData> Owner(Data);
  EXPECT_TRUE(Drop(Layout.BinNode(), Data));
  EXPECT_EQ(Script.Questions(), QStringList{QStringLiteral("Should these files be part of a new folder?")});
  TArchiveObject* Folder = Layout.BinNode()->GetChildByName(QStringLiteral("drop"));
  ASSERT_NE(Folder, nullptr);
  EXPECT_EQ(Folder->StoredNodeType(), ntFolder);
  QStringList Files;
  for (int I = 0; I < Folder->ChildCount(); ++I) {
    Files.append(QFileInfo(Folder->Child(I)->Text()).fileName());
  }
  Files.sort();
  EXPECT_EQ(Files, (QStringList{QStringLiteral("one.f"), QStringLiteral("three.f"), QStringLiteral("two.f")}));
  EXPECT_EQ(Frame->SelectedNode(), Layout.BinNode());  // the row dropped on is selected

  // A file dropped on a file of a model goes to the model's category.
  Data = new QMimeData;
  Owner.reset(Data);
  Data->setUrls({QUrl::fromLocalFile(MakeFile(QStringLiteral("loose.txt")))});
  EXPECT_TRUE(Drop(ModelA->Child(0), Data));
  EXPECT_NE(Layout.InputNode()->GetChildByName(Dir.filePath(QStringLiteral("loose.txt"))), nullptr);
}

TEST_F(ArchiveTreeFrameTest, TheKeysRunDeleteEditNameCutPasteAndReorder) {
  Click(ModelA);
  Script.Answers = {maYes};
  QTest::keyClick(Frame->Tree(), Qt::Key_Delete);
  EXPECT_EQ(Script.Questions(), QStringList{QStringLiteral("Are you sure you want to delete a?\n\nThe files below "
                                                          "it stay on disk; only their places in the archive are "
                                                          "removed.")});
  EXPECT_EQ(Layout.InputNode()->GetChildByName(QStringLiteral("a")), nullptr);

  Click(ModelB);
  NameAnswer = {QStringLiteral("renamed"), QString()};
  QTest::keyClick(Frame->Tree(), Qt::Key_F2);
  ASSERT_EQ(NameRequests.size(), 1);
  EXPECT_EQ(NameRequests[0].Caption, QStringLiteral("Rename Model"));
  EXPECT_EQ(ModelB->Text(), QStringLiteral("renamed"));

  // Cut a file, go to the output category with the keyboard, paste.
  TArchiveObject* File = ModelB->Child(1);
  Click(File);
  QTest::keyClick(Frame->Tree(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Frame->PasteItem(), nullptr);
  Frame->Tree()->setCurrentIndex(Frame->Model()->IndexOf(Layout.OutputNode()));
  QTest::keyClick(Frame->Tree(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(File->Parent(), Layout.OutputNode());

  // Ctrl+Up puts the current node before its sibling.
  Frame->Tree()->setCurrentIndex(Frame->Model()->IndexOf(Layout.OutputNode()));
  QTest::keyClick(Frame->Tree(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Layout.TopLevel(4), Layout.OutputNode());
  EXPECT_EQ(Layout.TopLevel(5), Layout.InputNode());
  EXPECT_EQ(Frame->Model()->Node(Frame->Tree()->currentIndex()), Layout.OutputNode());

  // Paste with nothing pressed since the cut is refused.
  Click(ModelB->Child(0));
  QTest::keyClick(Frame->Tree(), Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(Frame->Tree(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Script.Messages.last().Text, QStringLiteral("You need to select a parent node."));

  // Shift+F10 opens the popup, whose entries the keyboard then reaches.
  QTest::keyClick(Frame->Tree(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(Frame->pmTree->isVisible());
  Frame->pmTree->close();
}

TEST_F(ArchiveTreeFrameTest, F2OpensTheNameDialogAndItsOKRenamesAFolder) {
  TArchiveObject* Folder = GetOrMakeModelNode(Layout, Layout.BinNode(), QStringLiteral("tools"), Dir.path());
  Folder->SetNodeType(ntFolder);
  Frame->SetAskName(Frame->NameDialog().AskNameFunction());
  Click(Folder);
  QString Caption;
  QString ShownName;
  QTimer::singleShot(0, [&] {
    auto* Dialog = qobject_cast<TfrmModelOrClass*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    Caption = Dialog->windowTitle();
    ShownName = Dialog->edtName->text();
    Dialog->edtName->setText(QStringLiteral("utilities"));
    QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
  });
  QTest::keyClick(Frame->Tree(), Qt::Key_F2);
  EXPECT_EQ(Caption, QStringLiteral("Rename Folder"));
  EXPECT_EQ(ShownName, QStringLiteral("tools"));
  EXPECT_EQ(Folder->Text(), QStringLiteral("utilities"));
}

TEST_F(ArchiveTreeFrameTest, TheDescriptionBoxShowsThePressedNodeAndEditsIt) {
  TArchiveObject* Listed = Layout.AddNode(ModelA, MakeFile(QStringLiteral("a/l.txt")), ntFile, fsArchiveList);
  Listed->SetDescription(QStringLiteral("from the list"), cmKeepMark);
  Frame->Tree()->expandAll();
  Project.SetShouldSaveFile(false);
  Click(Listed);
  EXPECT_TRUE(Frame->memoDescription->isEnabled());
  EXPECT_EQ(Frame->memoDescription->toPlainText(), QStringLiteral("from the list"));
  EXPECT_EQ(Listed->FileSource(), fsArchiveList);  // filling the box is no edit
  EXPECT_FALSE(Project.ShouldSaveFile());

  Frame->memoDescription->setFocus();
  Frame->memoDescription->moveCursor(QTextCursor::End);
  QTest::keyClicks(Frame->memoDescription, QStringLiteral(" now edited "));
  EXPECT_EQ(Listed->Description(), QStringLiteral("from the list now edited"));  // trimmed
  EXPECT_EQ(Listed->FileSource(), fsArchiveListEdited);

  // "Cut" and "Paste" with the focus in the box copy its selected text (leaving it) and paste.
  const QString Typed = QStringLiteral("from the list now edited ");  // the box keeps what was typed
  ASSERT_EQ(Frame->memoDescription->toPlainText(), Typed);
  Frame->memoDescription->selectAll();
  Frame->Cut();
  EXPECT_EQ(QApplication::clipboard()->text(), Typed);
  EXPECT_EQ(Frame->memoDescription->toPlainText(), Typed);
  EXPECT_EQ(Listed->Parent(), ModelA);  // no node was cut
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  Frame->memoDescription->moveCursor(QTextCursor::End);
  Frame->Paste();
  EXPECT_EQ(Listed->Description(), QStringLiteral("from the list now edited pasted"));
  // Tab moves the focus on, as in every form; it types no tab into the description.
  QTest::keyClick(Frame->memoDescription, Qt::Key_Tab);
  QTest::keyClick(Frame->memoDescription, Qt::Key_Backtab);
  EXPECT_EQ(Listed->Description(), QStringLiteral("from the list now edited pasted"));
  EXPECT_FALSE(Frame->memoDescription->toPlainText().contains(QLatin1Char('\t')));

  // A press over no row empties and disables the box.
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, Viewport()->height() - 5));
  EXPECT_FALSE(Frame->memoDescription->isEnabled());
  EXPECT_EQ(Frame->memoDescription->toPlainText(), QString());
  EXPECT_EQ(Listed->Description(), QStringLiteral("from the list now edited pasted"));

  // The node shown goes away: the box is emptied.
  Click(ModelB->Child(0));
  Script.Answers = {maYes};
  Frame->DeleteNode();
  EXPECT_EQ(Frame->memoDescription->toPlainText(), Frame->CurrentItem() ? Frame->CurrentItem()->Description() : QString());
}

TEST_F(ArchiveTreeFrameTest, UndeleteOfThePopupBringsADeletedArchiveListNodeBack) {
  TArchiveObject* Listed = Layout.AddNode(ModelA, MakeFile(QStringLiteral("a/l.txt")), ntFile, fsArchiveList);
  Frame->Tree()->expandAll();
  Click(Listed);
  Script.Answers = {maYes};
  Frame->acDelete->trigger();
  EXPECT_EQ(Listed->FileSource(), fsArchiveListDeleted);
  Frame->acUndelete->trigger();
  EXPECT_EQ(Listed->FileSource(), fsArchiveListEdited);
}

// The row of a node with several problems, painted on white: the fills lie over one another.
TEST_F(ArchiveTreeFrameTest, ARowIsPaintedWithItsFillsMixed) {
  TArchiveObject* Mixed = Layout.AddNode(ModelA, Dir.filePath(QStringLiteral("a/missing.dat")), ntFile, fsManual);
  Frame->Tree()->expandAll();
  const QModelIndex Index = Frame->Model()->IndexOf(Mixed);
  ASSERT_EQ(Index.data(TArchiveTreeModel::ProblemFillsRole).toList().size(), 2);  // yellow, red
  QImage Image(300, TArchiveTreeView::RowHeight, QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QStyleOptionViewItem Option;
  Option.initFrom(Frame->Tree());
  Option.rect = Image.rect();
  Option.state = QStyle::State_Enabled;
  {
    QPainter Painter(&Image);
    Frame->Tree()->itemDelegate()->paint(&Painter, Option, Index);
  }
  // White under yellow at 0.4 gives (255, 255, 153); red at 0.2 over that (255, 204, 122).
  const QColor Pixel = Image.pixelColor(Image.width() - 3, Image.height() / 2);
  EXPECT_NEAR(Pixel.red(), 255, 2);
  EXPECT_NEAR(Pixel.green(), 204, 2);
  EXPECT_NEAR(Pixel.blue(), 122, 2);
  EXPECT_EQ(Frame->Tree()->itemDelegate()->sizeHint(Option, Index).height(), 25);
  EXPECT_EQ(TArchiveTreeView::HintText(Frame->Model()->IndexOf(ModelA)), QStringLiteral("a\nmodel"));
  EXPECT_EQ(TArchiveTreeView::HintText(Index), NativePath(Mixed->Text()) + QLatin1Char('\n'));
}

}  // namespace
