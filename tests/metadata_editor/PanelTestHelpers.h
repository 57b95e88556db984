// Helpers for the tests of the editor panel: the model tester with its failures collected,
// a shown panel with a scripted dialog service, records written to temporary files, and
// mouse presses at row coordinates.
#pragma once

#include "../metadata/CatalogTestHelpers.h"
#include "MetaDataRowDelegateUnit.h"
#include "MetaDataTreeModelUnit.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"
#include "frameMetaDataEditorUnit.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// QAbstractItemModelTester over a model for the life of the object; its failures (warnings
// of the category qt.modeltest) are collected instead of only printed.
class TModelCheck {
 public:
  explicit TModelCheck(QAbstractItemModel* AModel) {
    Failures().clear();
    FPrevious = qInstallMessageHandler(&TModelCheck::Handler);
    FTester = std::make_unique<QAbstractItemModelTester>(AModel, QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  ~TModelCheck() {
    FTester.reset();
    qInstallMessageHandler(FPrevious);
  }
  TModelCheck(const TModelCheck&) = delete;
  TModelCheck& operator=(const TModelCheck&) = delete;
  static QStringList& Failures() {
    static QStringList List;
    return List;
  }

 private:
  static void Handler(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage) {
    if (AType != QtDebugMsg && AContext.category != nullptr && qstrcmp(AContext.category, "qt.modeltest") == 0) {
      Failures() << AMessage;
    }
  }
  QtMessageHandler FPrevious = nullptr;
  std::unique_ptr<QAbstractItemModelTester> FTester;
};

// A small record that uses some of every kind of element: citation values, a single date
// as the chosen time period alternative, a theme keyword, a bounding box.
inline QByteArray SmallRecord(const char* ARootName = "metadata") {
  return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + ARootName +
         "><idinfo><citation><citeinfo><origin>Varnholt</origin><pubdate>20240305</pubdate>"
         "<title>Aquifer model</title></citeinfo></citation>"
         "<descript><abstract>A model.</abstract><purpose>Tests.</purpose></descript>"
         "<timeperd><timeinfo><sngdate><caldate>20240101</caldate></sngdate></timeinfo>"
         "<current>ground condition</current></timeperd>"
         "<status><progress>Complete</progress><update>None planned</update></status>"
         "<spdom><bounding><westbc>-100</westbc><eastbc>-99</eastbc><northbc>40</northbc>"
         "<southbc>39</southbc></bounding></spdom>"
         "<keywords><theme><themekt>None</themekt><themekey>groundwater</themekey></theme></keywords>"
         "<accconst>None</accconst><useconst>None</useconst></idinfo>"
         "<metainfo><metd>20200101</metd></metainfo></" +
         ARootName + ">\n";
}

// The small record with an optional element in use (1.13 Native Data Set Environment).
inline QByteArray RecordWithNative() {
  QByteArray Xml = SmallRecord();
  Xml.replace("<useconst>None</useconst>", "<useconst>None</useconst><native>Flow model files</native>");
  return Xml;
}

// A panel shown at a size that shows many rows, asking through a scripted dialog service.
struct TPanelFixture {
  TScriptedDialogService Dialogs;
  TframeMetaDataEditor Panel;
  QTemporaryDir Folder;

  TPanelFixture() {
    Panel.SetDialogs(&Dialogs);
    Panel.resize(900, 900);
    Panel.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Panel));
  }
  QTreeView& Tree() const { return *Panel.tvMetaData; }
  // The panel's window active and the tree focused, as for keys the user types.
  void FocusTree() {
    Panel.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Panel));
    Tree().setFocus();
  }
  TCustomMetaDataItem* Root() const { return Panel.RootItem(); }
  TCustomMetaDataItem* At(const QString& APath) const {
    TCustomMetaDataItem* Item = FindItem(Root(), APath);
    EXPECT_NE(Item, nullptr) << APath.toStdString();
    return Item;
  }
  QModelIndex IndexAt(const QString& APath) const { return Panel.IndexOf(At(APath)); }
  // Writes AXml to a file of the temporary folder and answers its path.
  QString WriteRecord(const QByteArray& AXml, const QString& AName = QStringLiteral("record.xml")) const {
    const QString Path = Folder.filePath(AName);
    WriteTestFile(Path, AXml);
    return Path;
  }
  void Open(const QByteArray& AXml) {
    QString Error;
    ASSERT_TRUE(Panel.OpenFile(WriteRecord(AXml), Error)) << Error.toStdString();
  }
  // The point in view coordinates at row X ARowX of the row (shown first), mid-height.
  QPoint RowPoint(const QModelIndex& ARow, int ARowX) const {
    Tree().scrollTo(ARow);
    const QRect Rect = Tree().visualRect(ARow);
    return QPoint(Rect.left() - MetaDataRowIndent + ARowX, Rect.center().y());
  }
  // A press and release of the left button at row X ARowX.
  void ClickAt(const QModelIndex& ARow, int ARowX) const {
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(ARow, ARowX));
  }
  // A click on the row's check control.
  void ClickCheck(const QModelIndex& ARow) const {
    const bool Repeatable = TMetaDataTreeModel::ItemOf(ARow)->MoreThanOneAllowed();
    ClickAt(ARow, TMetaDataRowDelegate::CheckControlLeft(Repeatable) + 10);
  }
  TCustomMetaDataItem* Selected() const {
    const QModelIndexList Rows = Tree().selectionModel()->selectedIndexes();
    return Rows.isEmpty() ? nullptr : TMetaDataTreeModel::ItemOf(Rows.front());
  }
};

// The definition memo of a value panel (the panel itself when it is only the memo).
inline QPlainTextEdit* DescriptionMemoOf(QWidget* APanel) {
  if (auto* Memo = qobject_cast<QPlainTextEdit*>(APanel)) {
    return Memo;
  }
  return APanel != nullptr ? APanel->findChild<QPlainTextEdit*>(QStringLiteral("memoDescription")) : nullptr;
}

// The sample records: the repository's fixture records.
inline QStringList SampleRecords() { return FixtureRecords(); }
