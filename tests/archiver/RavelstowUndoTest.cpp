// Undo and Redo in the main window: each kind of edit made through the window, undone, gives
// the structure file's bytes as before and, redone, the bytes after; the Edit menu names the
// step; the changed mark and the caption follow the stack; the tree's item model stays sound.
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "ArchiveTreeFrameUnit.h"
#include "ArchiveListsFrameUnit.h"
#include "frmArrangeModelsUnit.h"
#include "frmExtensionsUnit.h"
#include "frmRavelstowUnit.h"
#include "io/ArchiveStructureFileUnit.h"
#include "rules/RavelstowSettingsUnit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test starts with the window open on its own copy of the example layout and with nothing to
// undo. Edits go through the window, its frames or its actions, and the tests compare the
// document's bytes, the undo stack and the changed mark.
class RavelstowUndoTest : public ::testing::Test {
 public:
  QTemporaryDir Dir;
  TScriptedDialogService Dialogs;
  // Declared after Dialogs, which its constructor is given, so the window is destroyed first even
  // without TearDown.
  std::unique_ptr<TfrmRavelstow> Window;
  QString Layout;

  void SetUp() override {
    QString Error;
    // Done before the window is made, so that settings kept by an earlier run cannot change the
    // extension rules or the window the test starts from.
    QFile::remove(SettingsFileName(Error));
    Window = std::make_unique<TfrmRavelstow>(Dialogs);
    Window->show();
    // The tests save as well as open, so they work on a copy and leave the source folder's example
    // as it is.
    CopyTestFolder(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples"), Dir.filePath(QStringLiteral("examples")));
    Layout = Dir.filePath(QStringLiteral("examples/example.asxml"));
    // The scripted dialog service answers the file dialog with this name, so the action runs to
    // its end without a user.
    Dialogs.ChosenNames = {Layout};
    Action("acOpen")->trigger();
    ASSERT_EQ(Window->Project().StructureFileName(), Layout);
  }
  void TearDown() override { Window.reset(); }

  template <typename T>
  T* Find(const char* AName) {
    // Looks the object up by its object name and type. A failed lookup is reported with the name
    // that was asked for.
    T* Found = Window->findChild<T*>(QString::fromLatin1(AName));
    EXPECT_NE(Found, nullptr) << AName;
    return Found;
  }
  QAction* Action(const char* AName) { return Find<QAction>(AName); }
  TArchiveLayout& Tree() { return Window->Project().Layout(); }
  TframeArchiveTree& Frame() { return Window->TreeFrame(); }
  QModelIndex IndexOf(const TArchiveObject* ANode) { return Frame().Model()->IndexOf(ANode); }

  // The document: what a save writes into the structure file, and the extension rules.
  QByteArray Document() {
    // Comparing whole bytes catches a change of name, order, place or description without a check
    // for each.
    QByteArray Bytes = ArchiveStructureBytes(Tree(), Layout);
    const TExtensionList& Rules = Window->Project().ExtensionRules().Extensions();
    for (int I = 0; I < Rules.Count(); ++I) {
      // The rule ".nam" described as "mine" adds the line ".nam|mine". A rule's category is not
      // part of the text, so a change of that alone would not show in the comparison.
      Bytes += (Rules[I]->Extension + QLatin1Char('|') + Rules[I]->Description + QLatin1Char('\n')).toUtf8();
    }
    return Bytes;
  }
  TArchiveObject* Model(const char* AName) { return Tree().InputNode()->GetChildByName(QString::fromLatin1(AName)); }
  void SelectTwo(TArchiveObject* AFirst, TArchiveObject* ASecond) {
    Frame().SelectNode(AFirst);
    // SelectNode sets the first selection; Select without Clear then adds the second row to it
    // instead of replacing it.
    Frame().Tree()->selectionModel()->select(IndexOf(ASecond), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

TEST_F(RavelstowUndoTest, EveryEditThroughTheWindowIsUndoneAndRedoneToTheBytes) {
  // Watches the tree's model through the edits, undos and redos below, and aborts the test at once
  // if its rows, parents or signals contradict each other.
  QAbstractItemModelTester Tester(Frame().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  struct TCase {
    const char* Name;
    const char* Step;  // the Edit menu's entry after the edit
    // The fixture is passed in, since the table's lambdas capture nothing.
    std::function<void(RavelstowUndoTest&)> Edit;
  };
  // The cases share one document and run in this order, each ending redone, so later ones build on
  // earlier ones: the rename needs the category "added", and after the delete Child(0) is the
  // model that came next.
  const TCase Cases[] = {
      {"add category", "&Undo Add Category",
       [](RavelstowUndoTest& T) {
         // Replaces the name dialog: the function fills in the answer and returns true, as OK
         // would.
         T.Frame().SetAskName([](const TNameDialogRequest&, TNameDialogAnswer& AAnswer) {
           AAnswer = {QStringLiteral("added"), QString()};
           return true;
         });
         T.Frame().AddCategory();
       }},
      {"delete a model", "&Undo Delete",
       [](RavelstowUndoTest& T) {
         T.Dialogs.AnswerYes = true;
         T.Frame().SelectNode(T.Tree().InputNode()->Child(0));
         T.Frame().DeleteNode();
       }},
      {"rename a category", "&Undo Edit Name",
       [](RavelstowUndoTest& T) {
         T.Frame().SetAskName([](const TNameDialogRequest&, TNameDialogAnswer& AAnswer) {
           AAnswer = {QStringLiteral("extra"), QString()};
           return true;
         });
         T.Frame().SelectNode(T.Tree().TopLevel(T.Tree().TopLevelCount() - 1));  // "added", above
         T.Frame().EditName();
       }},
      {"drag two files", "&Undo Move 2 files",
       [](RavelstowUndoTest& T) {
         TArchiveObject* Model = T.Tree().InputNode()->Child(0);
         T.SelectTwo(Model->Child(0), Model->Child(1));
         // The signal carries a single node, yet both selected files must move; the step's text,
         // "Move 2 files", confirms it.
         emit T.Frame().Tree()->NodesDropped(T.IndexOf(Model->Child(0)), T.IndexOf(T.Tree().AncillaryNode()));
       }},
      {"reorder", "&Undo Reorder",
       [](RavelstowUndoTest& T) {
         TArchiveObject* Model = T.Tree().InputNode()->Child(0);
         emit T.Frame().Tree()->ReorderRequested(T.IndexOf(Model->Child(1)), T.IndexOf(Model->Child(0)));
       }},
      {"description typed", "&Undo Description",
       [](RavelstowUndoTest& T) {
         T.Frame().SelectNode(T.Tree().InputNode()->Child(0)->Child(0));
         T.Frame().memoDescription->setFocus();
         T.Frame().memoDescription->moveCursor(QTextCursor::End);
         // Six keystrokes at the end of the text. They must merge into one step, or the count
         // checked in the loop would be off by five.
         QTest::keyClicks(T.Frame().memoDescription, QStringLiteral(" typed"));
       }},
      {"archive directory typed", "&Undo Archive Directory",
       [](RavelstowUndoTest& T) {
         // Another text box with merged typing: 14 characters, one step.
         QLineEdit* Box = T.Find<QLineEdit>("edArchiveDirectory");
         Box->setFocus();
         QTest::keyClicks(Box, QStringLiteral("/tmp/somewhere"));
       }},
      {"option", "&Undo Add File Descriptions to readme.txt",
       [](RavelstowUndoTest& T) { T.Find<QCheckBox>("cbAppendDescriptions")->click(); }},
      {"archive list moved", "&Undo Move Archive List", [](RavelstowUndoTest& T) { T.Window->ListsFrame().MoveEntry(0, 2); }},
      {"archive lists deleted", "&Undo Delete Archive Lists",
       [](RavelstowUndoTest& T) {
         T.Dialogs.AnswerYes = true;
         T.Window->ListsFrame().lstArchives->setCurrentIndex(T.Window->ListsFrame().lstArchives->model()->index(1, 0));
         T.Window->ListsFrame().DeleteSelected();
       }},
      {"use default file extensions", "&Undo Use Default File Extensions",
       [](RavelstowUndoTest& T) {
         T.Dialogs.AnswerYes = true;
         T.Action("acUseDefaultExtensions")->trigger();
       }},
  };
  QAction* Undo = Action("acUndo");
  QAction* Redo = Action("acRedo");
  EXPECT_EQ(Undo->shortcut(), QKeySequence(QKeySequence::Undo));
  EXPECT_EQ(Redo->shortcut(), QKeySequence(QKeySequence::Redo));
  EXPECT_FALSE(Undo->isEnabled());  // opening the file left nothing to undo
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The rules in force could already be the defaults, and then the edit would change nothing. A
    // single rule of the test's own makes a difference certain. It must be set before the bytes
    // are taken as Before, because it bypasses the stack and undo will not remove it.
    if (std::string(Case.Name) == "use default file extensions") {
      TExtensionList Mine;
      Mine.Add(QStringLiteral(".nam"), etModelInput, QStringLiteral("mine"));
      Window->Project().SetExtensions(Mine);
    }
    const int Steps = Window->Undo().Stack().count();
    const QByteArray Before = Document();
    Case.Edit(*this);
    const QByteArray After = Document();
    // An edit without effect would let the undo and redo comparisons pass while proving nothing.
    ASSERT_NE(Before, After);
    // The count rises by exactly one because the case before ended with a redo. Had it ended
    // undone, pushing a new step would have dropped the undone one and left the count unchanged.
    EXPECT_EQ(Window->Undo().Stack().count(), Steps + 1);  // one step, whatever it took
    EXPECT_EQ(Undo->text(), QString::fromLatin1(Case.Step));
    EXPECT_TRUE(Window->Project().ShouldSaveFile());
    ASSERT_TRUE(Undo->isEnabled());
    Undo->trigger();
    EXPECT_EQ(Document(), Before);
    ASSERT_TRUE(Redo->isEnabled());
    Redo->trigger();
    EXPECT_EQ(Document(), After);
  }
  // All the way back: the file's bytes, and unchanged.
  Window->Project().SetShouldSaveFile(false);  // the extensions set outside the stack above
  // The action is disabled once the bottom of the stack is reached, which ends the loop. The
  // undone steps stay on the stack, so redo must be possible afterwards.
  while (Undo->isEnabled()) {
    Undo->trigger();
  }
  EXPECT_TRUE(Window->Undo().Stack().canRedo());
}

TEST_F(RavelstowUndoTest, TheChangedMarkFollowsTheStack) {
  const QByteArray Opened = Document();
  EXPECT_FALSE(Window->Project().ShouldSaveFile());
  EXPECT_FALSE(Window->isWindowModified());
  // Qt shows "[*]" in a title as an asterisk while the window is marked modified, and as nothing
  // otherwise; without the placeholder the mark would not appear.
  EXPECT_TRUE(Window->windowTitle().contains(QStringLiteral("[*]")));
  Dialogs.AnswerYes = true;
  Frame().SelectNode(Tree().InputNode()->Child(0));
  Frame().DeleteNode();
  EXPECT_TRUE(Window->Project().ShouldSaveFile());
  EXPECT_TRUE(Window->isWindowModified());
  Action("acUndo")->trigger();
  EXPECT_EQ(Document(), Opened);
  EXPECT_FALSE(Window->Project().ShouldSaveFile());  // back at the file: no save question
  EXPECT_FALSE(Window->isWindowModified());
  Action("acRedo")->trigger();
  EXPECT_TRUE(Window->Project().ShouldSaveFile());

  // Saved: that state is the unchanged one, and undo leaves it.
  Dialogs.ChosenNames = {Layout};
  // Saving with one step done makes position 1 the unchanged one. Undo goes to 0 and sets the
  // mark, although that is the file as first opened; redo returns to 1 and clears it.
  Action("acSave")->trigger();
  EXPECT_FALSE(Window->Project().ShouldSaveFile());
  Action("acUndo")->trigger();
  EXPECT_TRUE(Window->Project().ShouldSaveFile());
  Action("acRedo")->trigger();
  EXPECT_FALSE(Window->Project().ShouldSaveFile());

  // An edit that changes nothing makes no step and keeps the mark.
  const int Steps = Window->Undo().Stack().count();
  // The model is dropped on itself, so the order stays as it was.
  emit Frame().Tree()->ReorderRequested(IndexOf(Tree().InputNode()->Child(0)), IndexOf(Tree().InputNode()->Child(0)));
  EXPECT_EQ(Window->Undo().Stack().count(), Steps);
  EXPECT_FALSE(Window->Project().ShouldSaveFile());

  // A change the stack does not hold keeps the document changed through undo and redo.
  Window->Project().SetShouldSaveFile(true);
  Action("acUndo")->trigger();
  Action("acRedo")->trigger();
  EXPECT_TRUE(Window->Project().ShouldSaveFile());

  // Opening a file empties the stack.
  Window->Project().SetShouldSaveFile(false);
  Dialogs.ChosenNames = {Layout};
  Action("acOpen")->trigger();
  EXPECT_EQ(Window->Undo().Stack().count(), 0);
  EXPECT_FALSE(Action("acUndo")->isEnabled());
  EXPECT_EQ(Action("acUndo")->text(), QStringLiteral("&Undo"));
}

// The keystrokes into the description box are one step; the box shows what undo brings back.
TEST_F(RavelstowUndoTest, TypingIntoADescriptionIsOneStep) {
  // The file's description is kept as it was, since the node itself is changed by the typing.
  TArchiveObject* File = Tree().InputNode()->Child(0)->Child(0);
  const QString Was = File->Description();
  Frame().SelectNode(File);
  Frame().memoDescription->setFocus();
  // With the whole text selected, the first key replaces it, so the removal of the old words and
  // the nine keystrokes must together make one step.
  Frame().memoDescription->selectAll();
  QTest::keyClicks(Frame().memoDescription, QStringLiteral("new words"));
  EXPECT_EQ(File->Description(), QStringLiteral("new words"));
  EXPECT_EQ(Window->Undo().Stack().count(), 1);
  Action("acUndo")->trigger();
  EXPECT_EQ(File->Description(), Was);
  // The box is checked apart from the node: undo has to refresh what is shown as well as the data.
  EXPECT_EQ(Frame().memoDescription->toPlainText(), Was);
  EXPECT_EQ(File->FileSource(), fsArchiveList);  // the origin rule is undone with it
}

// Undoing a cut and paste puts the very nodes back where they were, in their order.
TEST_F(RavelstowUndoTest, UndoingAPastePutsTheNodesBack) {
  QAbstractItemModelTester Tester(Frame().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  TArchiveObject* Model = Tree().InputNode()->Child(0);
  // The test moves the first and third files, so the model needs at least three.
  ASSERT_GE(Model->ChildCount(), 3);
  // Holds the pointers, not the names: an undo that made new, equal nodes would fail the
  // comparison at the end.
  QList<TArchiveObject*> Was;
  for (int I = 0; I < Model->ChildCount(); ++I) {
    Was.append(Model->Child(I));
  }
  // Stands in for Cut. The two nodes are not neighbours, so undo has to put them back on either
  // side of the one that stayed.
  Window->Project().SetCopiedNodes({Model->Child(0), Model->Child(2)});
  Frame().SelectNode(Tree().NonPublicNode());
  Window->activateWindow();
  // A widget gets the application's focus only in an active window, so activation is waited for
  // before the tree takes the focus and Paste is called.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  Frame().Tree()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Frame().Tree());
  Frame().Paste();
  // Two is the whole content of the category, which the count of 0 after the undo shows to have
  // been empty before.
  ASSERT_EQ(Tree().NonPublicNode()->ChildCount(), 2);
  EXPECT_EQ(Action("acUndo")->text(), QStringLiteral("&Undo Move 2 files"));
  Action("acUndo")->trigger();
  EXPECT_EQ(Tree().NonPublicNode()->ChildCount(), 0);
  QList<TArchiveObject*> Now;
  for (int I = 0; I < Model->ChildCount(); ++I) {
    Now.append(Model->Child(I));
  }
  EXPECT_EQ(Now, Was);
}

// A dialog's OK is one step, whatever it changed: the model order, the extension rules with the
// descriptions they give.
TEST_F(RavelstowUndoTest, ADialogsOkIsOneStep) {
  QAbstractItemModelTester Tester(Frame().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  struct TCase {
    const char* Action;
    const char* Step;
    // Runs while the dialog is open: it finds the dialog as the active modal widget, makes the
    // change and accepts it.
    std::function<void()> InTheDialog;
  };
  const TCase Cases[] = {
      {"acChangeModelOrder", "&Undo Change Model Order",
       [] {
         auto* Arrange = qobject_cast<TfrmArrangeModels*>(QApplication::activeModalWidget());
         ASSERT_NE(Arrange, nullptr);
         // Changes the order of the models through the dialog's own method, and accept then acts
         // as its OK button.
         Arrange->Alphabetize();
         Arrange->accept();
       }},
      {"acEditExtensions", "&Undo Edit File Extensions",
       [] {
         auto* Extensions = qobject_cast<TfrmExtensions*>(QApplication::activeModalWidget());
         ASSERT_NE(Extensions, nullptr);
         TExtensionTable& Table = Extensions->Model().Table();
         // The row is found by its extension, so the test does not depend on the order of the
         // rules.
         for (int Row = 0; Row < Table.RowCount(); ++Row) {
           if (Table.Cell(Row, ecExtension) == QStringLiteral(".nam")) {
             Table.SetCell(Row, ecDescription, QStringLiteral("Name file of this release"));
           }
         }
         Extensions->accept();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Action);
    const QByteArray Before = Document();
    const int Steps = Window->Undo().Stack().count();
    // The timer must be set before the action is triggered: the trigger does not return until the
    // modal dialog closes, and the dialog's own event loop is what fires the timer.
    QTimer::singleShot(0, Case.InTheDialog);
    Action(Case.Action)->trigger();
    const QByteArray After = Document();
    ASSERT_NE(Before, After);
    // One step even for the extensions, where a single OK can alter a rule and the descriptions of
    // files in the tree.
    EXPECT_EQ(Window->Undo().Stack().count(), Steps + 1);
    EXPECT_EQ(Action("acUndo")->text(), QString::fromLatin1(Case.Step));
    Action("acUndo")->trigger();
    EXPECT_EQ(Document(), Before);
    // Leaves the change in place, so the second case starts from the new model order with one step
    // on the stack.
    Action("acRedo")->trigger();
    EXPECT_EQ(Document(), After);
  }
}

}  // namespace
