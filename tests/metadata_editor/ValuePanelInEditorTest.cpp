// The value panels in the editor panel: the panel of the selected row, its edits repainting
// that row and marking the record changed, and a typed entry taken when the tree is clicked.
#include "TestHelpers.h"
#include "ValuePanelTestHelpers.h"

#include "ValuePanelSupportUnit.h"
#include "frameMetaDataEditorUnit.h"
#include "frameNumericUnit.h"
#include "MetaDataTreeModelUnit.h"

#include <QSignalSpy>
#include <QTemporaryDir>

TEST(ValuePanelInEditor, TheSelectedRowsPanelEditsItsElement) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("record.xml"));
  WriteTestFile(File, PanelFixture());
  TframeMetaDataEditor Editor;
  Editor.SetValuePanelFactory(&CreateValuePanel);
  Editor.resize(900, 700);
  Editor.show();
  QString Error;
  ASSERT_TRUE(Editor.OpenFile(File, Error)) << S(Error);
  Editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Editor));

  TCustomMetaDataItem* Cloud = FindItem(Editor.RootItem(), QStringLiteral("dataqual/cloud"));
  ASSERT_NE(Cloud, nullptr);
  Editor.SelectRow(Editor.IndexOf(Cloud));
  auto* Panel = qobject_cast<TframeIntegerMetaData*>(Editor.ValuePanel());
  ASSERT_NE(Panel, nullptr);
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
