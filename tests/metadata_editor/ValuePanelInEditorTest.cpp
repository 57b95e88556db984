// The value panels in the editor panel: the panel of the selected row, its edits repainting
// that row and marking the record changed, and a typed entry taken when the tree is clicked.
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "ValuePanelTestHelpers.h"

#include "ValuePanelSupportUnit.h"
#include "frameMetaDataEditorUnit.h"
#include "frameNumericUnit.h"
#include "MetaDataTreeModelUnit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The editor panel showing the value panels, on the value panels' record, with the row of
// dataqual/cloud (an integer) selected; questions (the review date on saving) answered No.
class ValuePanelInEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    File = Dir.filePath(QStringLiteral("record.xml"));
    WriteTestFile(File, PanelFixture());
    Editor.SetDialogs(&Dialogs);
    Editor.SetValuePanelFactory(&CreateValuePanel);
    Editor.resize(900, 700);
    Editor.show();
    QString Error;
    ASSERT_TRUE(Editor.OpenFile(File, Error)) << S(Error);
    Editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Editor));
    Cloud = FindItem(Editor.RootItem(), QStringLiteral("dataqual/cloud"));
    ASSERT_NE(Cloud, nullptr);
    Editor.SelectRow(Editor.IndexOf(Cloud));
    Panel = qobject_cast<TframeIntegerMetaData*>(Editor.ValuePanel());
    ASSERT_NE(Panel, nullptr);
  }

  QTemporaryDir Dir;
  QString File;
  TScriptedDialogService Dialogs;
  TframeMetaDataEditor Editor;
  TCustomMetaDataItem* Cloud = nullptr;
  TframeIntegerMetaData* Panel = nullptr;
};

}  // namespace

TEST_F(ValuePanelInEditor, TheSelectedRowsPanelEditsItsElement) {
  EXPECT_FALSE(Editor.Changed());

  QAbstractItemModel* Model = &Editor.Model();
  QSignalSpy Repainted(Model, &QAbstractItemModel::dataChanged);
  TNumberBox* Box = Panel->ValueBox();
  Box->setFocus();
  Retype(Box, QStringLiteral("42"));
  EXPECT_FALSE(Editor.Changed());  // taken when the entry is done
  // Clicking the tree ends the entry before another row is selected.
  TCustomMetaDataItem* Abstract = FindItem(Editor.RootItem(), QStringLiteral("idinfo/descript/abstract"));
  Editor.tvMetaData->setFocus();
  EXPECT_EQ(S(Cloud->GetStringContent()), "42");
  EXPECT_TRUE(Editor.Changed());
  bool RowRepainted = false;
  for (const QList<QVariant>& Signal : Repainted) {
    const QModelIndex From = Signal.at(0).value<QModelIndex>();
    const QModelIndex To = Signal.at(1).value<QModelIndex>();
    RowRepainted = RowRepainted || (From.parent() == Editor.IndexOf(Cloud).parent() && From.row() <= Editor.IndexOf(Cloud).row() &&
                                    To.row() >= Editor.IndexOf(Cloud).row());
  }
  EXPECT_TRUE(RowRepainted);
  Editor.SelectRow(Editor.IndexOf(Abstract));
  EXPECT_EQ(S(QString::fromLatin1(Editor.ValuePanel()->metaObject()->className())), "TframeTextMetaData");
  // Back to the integer: its panel shows the value written.
  Editor.SelectRow(Editor.IndexOf(Cloud));
  EXPECT_EQ(S(qobject_cast<TframeIntegerMetaData*>(Editor.ValuePanel())->ValueBox()->text()), "42");
}

// An entry typed into a number box and saved (or asked about) before the box loses the focus,
// as with Ctrl+S, is taken first and lands in the file.
TEST_F(ValuePanelInEditor, SavingTakesAnEntryStillBeingTyped) {
  TNumberBox* Box = Panel->ValueBox();
  Box->setFocus();
  Retype(Box, QStringLiteral("37"));
  ASSERT_EQ(QApplication::focusWidget(), Box);

  // A host asking before it closes.
  Editor.CommitPendingEdit();
  EXPECT_TRUE(Editor.Changed());
  EXPECT_EQ(S(Cloud->GetStringContent()), "37");
  // Taken once: a second commit and the box losing the focus change nothing more.
  Editor.SetChanged(false);
  Editor.CommitPendingEdit();
  Editor.tvMetaData->setFocus();
  EXPECT_FALSE(Editor.Changed());

  // Saving with a new entry still in the box.
  Box = qobject_cast<TframeIntegerMetaData*>(Editor.ValuePanel())->ValueBox();
  Box->setFocus();
  Retype(Box, QStringLiteral("38"));
  const QString Saved = Dir.filePath(QStringLiteral("saved.xml"));
  QString Error;
  ASSERT_TRUE(Editor.SaveXml(Saved, Error)) << S(Error);
  EXPECT_TRUE(ReadTestFile(Saved).contains("<cloud>38</cloud>"));
}
