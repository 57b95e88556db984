// Quality Control > Validate: the dock of findings over a record with faults, its model, the
// sort, a double-click that selects the element's row, and validating again after an edit.
#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include "MetaDataFindingsModelUnit.h"
#include "frameMetaDataEditorUnit.h"
#include "frameValidationUnit.h"
#include "frmMetaDataUnit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDockWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray FaultyRecord() {
  QByteArray Record = ReadTestFile(QStringLiteral(RAVELSTOW_SOURCE_DIR "/examples/metadata.xml"));
  Record.replace("<progress>Complete</progress>", "<progress>Done</progress>");
  Record.replace("<metd>20240318</metd>", "<metd>20240231</metd>");
  Record.replace("</purpose>", "</purpose><foo>kept</foo>");
  return Record;
}

int RowOf(const QAbstractItemModel& AModel, const QString& AMessageStart) {
  for (int Row = 0; Row < AModel.rowCount(); ++Row) {
    if (AModel.index(Row, TMetaDataFindingsModel::fcMessage).data().toString().startsWith(AMessageStart)) {
      return Row;
    }
  }
  return -1;
}

}  // namespace

TEST(ValidationDock, ValidateDoubleClickAndFollowEdits) {
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const QString File = Folder.filePath(QStringLiteral("faulty.xml"));
  WriteTestFile(File, FaultyRecord());
  TScriptedDialogService Dialogs;
  TfrmMetaData Window(Dialogs, {File});
  Window.resize(1000, 800);
  QSignalSpy Started(&Window, &TfrmMetaData::StartFileOpened);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  ASSERT_TRUE(Started.count() > 0 || Started.wait(5000));

  Window.miValidate->trigger();
  auto* Dock = Window.findChild<QDockWidget*>(QStringLiteral("dockFindings"));
  ASSERT_NE(Dock, nullptr);
  EXPECT_TRUE(Dock->isVisible());
  auto* Frame = Dock->findChild<TframeValidation*>();
  ASSERT_NE(Frame, nullptr);
  QSignalSpy Validated(Frame, &TframeValidation::Validated);
  ASSERT_TRUE(Validated.count() > 0 || Validated.wait(10000));
  // Validating writes nothing and changes nothing of the record.
  EXPECT_FALSE(Window.frameMetaDataEditor->Changed());
  QAbstractItemModelTester Tester(&Frame->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTableView& View = *Frame->View();
  QAbstractItemModel& Shown = *View.model();
  QAbstractItemModelTester ProxyTester(&Shown, QAbstractItemModelTester::FailureReportingMode::Fatal);

  // Two errors, then the warning; kinds told apart in words and icons.
  ASSERT_EQ(Shown.rowCount(), 3);
  EXPECT_EQ(Shown.index(0, TMetaDataFindingsModel::fcKind).data().toString(), QStringLiteral("Error"));
  EXPECT_EQ(Shown.index(1, TMetaDataFindingsModel::fcKind).data().toString(), QStringLiteral("Error"));
  EXPECT_EQ(Shown.index(2, TMetaDataFindingsModel::fcKind).data().toString(), QStringLiteral("Warning"));
  EXPECT_FALSE(Shown.index(0, TMetaDataFindingsModel::fcKind).data(Qt::DecorationRole).isNull());
  EXPECT_EQ(Shown.index(0, TMetaDataFindingsModel::fcElement).data().toString(), QStringLiteral("element foo"));
  // Sorted by line, latest first, the warning (metd, last in the file) leads.
  View.sortByColumn(TMetaDataFindingsModel::fcLine, Qt::DescendingOrder);
  EXPECT_TRUE(Shown.index(0, TMetaDataFindingsModel::fcMessage).data().toString().startsWith(QStringLiteral("7.1 Metadata Date")));
  View.sortByColumn(TMetaDataFindingsModel::fcKind, Qt::AscendingOrder);

  // A double-click on the Progress finding selects its row, expanded down to it.
  TframeMetaDataEditor& Panel = *Window.frameMetaDataEditor;
  Panel.tvMetaData->collapseAll();
  const int Row = RowOf(Shown, QStringLiteral("1.4.1 Progress"));
  ASSERT_GE(Row, 0);
  const QModelIndex Cell = Shown.index(Row, TMetaDataFindingsModel::fcMessage);
  View.scrollTo(Cell);
  const QPoint At = View.visualRect(Cell).center();
  QTest::mouseClick(View.viewport(), Qt::LeftButton, Qt::NoModifier, At);
  QTest::mouseDClick(View.viewport(), Qt::LeftButton, Qt::NoModifier, At);
  ASSERT_NE(Panel.SelectedItem(), nullptr);
  EXPECT_EQ(Panel.SelectedItem()->ShortName(), QStringLiteral("progress"));
  const QModelIndex Selected = Panel.tvMetaData->currentIndex();
  EXPECT_EQ(Selected, Panel.IndexOf(Panel.SelectedItem()));
  EXPECT_TRUE(Panel.tvMetaData->isExpanded(Selected.parent()));
  EXPECT_TRUE(Panel.tvMetaData->isExpanded(Selected.parent().parent()));

  // An edit validates again by itself, off the window's thread: the error is gone.
  Validated.clear();
  dynamic_cast<IChoiceMetaDataItem*>(Panel.SelectedItem())->SetChoice(QStringLiteral("Complete"));
  ASSERT_TRUE(Validated.wait(10000));
  EXPECT_EQ(Shown.rowCount(), 2);
  EXPECT_EQ(RowOf(Shown, QStringLiteral("1.4.1 Progress")), -1);
  EXPECT_TRUE(Panel.Changed());
}
