// "Fill from data set…" offscreen: the review table as an item model (QAbstractItemModelTester),
// the command on a panel with a data set made by ogr2ogr (the review's rows, a row unchecked
// with the keyboard, OK applying the checked ones as one change), a data set that cannot be
// read, and the metadata dialog proposing the layout's georef shapefile first.
#include "PanelTestHelpers.h"
#include "TestHelpers.h"

#include "frmEditMetadataUnit.h"
#include "frmFillFromDataSetUnit.h"

#include <QAbstractItemModelTester>
#include <QStandardPaths>
#include <QTreeView>

#include <pugixml.hpp>

namespace {

// Two wells in geographic NAD83 with a text field of two values and a depth.
QString MakeWells(const QString& ADir) {
  const QString Source = ADir + QStringLiteral("/wells.geojson");
  WriteTestFile(Source, R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"kind":"well","depth":12.5},"geometry":{"type":"Point","coordinates":[-100.5,35.25]}},
    {"type":"Feature","properties":{"kind":"spring","depth":3},"geometry":{"type":"Point","coordinates":[-100,35.75]}}]})");
  // The base name matters: the review test expects "wells" as the entity type label.
  const QString Target = ADir + QStringLiteral("/wells.shp");
  // -a_srs assigns the reference system without transforming the coordinates, so the bounds stay
  // those of the GeoJSON. EPSG:4269 is NAD83, the source of the datum name that the review test
  // expects.
  const TProgramRun Run = RunProgram(QStringLiteral("ogr2ogr"), {Target, Source, QStringLiteral("-a_srs"),
                                                                 QStringLiteral("EPSG:4269")});
  // A function that returns a value cannot use ASSERT, so after a failed run the path is still
  // returned and the caller goes on.
  EXPECT_EQ(Run.ExitCode, 0) << S(Run.Err);
  return Target;
}

// West is given as -101 while the wells begin at -100.5, so an overwritten west would show. The
// other three sides are absent and free to be filled.
const QByteArray KRecord =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<metadata><idinfo><spdom><bounding><westbc>-101</westbc>"
    "</bounding></spdom></idinfo></metadata>\r\n";

// A panel on KRecord, asking through a scripted dialog service.
struct TPanelFixture {
  QTemporaryDir Folder;
  // The panel is handed a pointer to this service, so it is declared before the panel and
  // destroyed after it.
  TScriptedDialogService Dialogs;
  TframeMetaDataEditor Panel;
  TPanelFixture() {
    Panel.SetDialogs(&Dialogs);
    QString Error;
    WriteTestFile(Folder.filePath("record.xml"), KRecord);
    EXPECT_TRUE(Panel.OpenFile(Folder.filePath("record.xml"), Error)) << S(Error);
  }
};

// Reads the value from the document as it would be written, not from the panel's items. A path
// that matches nothing gives an empty string, so the result does not tell a missing element from
// an empty one.
QString TextAt(TframeMetaDataEditor& APanel, const char* AXPath) {
  QByteArray Bytes;
  QString Error;
  EXPECT_TRUE(APanel.Record().WriteDocument(Bytes, Error)) << S(Error);
  pugi::xml_document Document;
  Document.load_buffer(Bytes.constData(), static_cast<size_t>(Bytes.size()));
  return QString::fromUtf8(Document.select_node(AXPath).node().text().get());
}

TFillPlan SmallPlan() {
  TFillPlan Plan;
  TFillChange Given;
  Given.ID = QStringLiteral("1.5.1.1");
  Given.LongName = QStringLiteral("West Bounding Coordinate");
  Given.Path = QStringLiteral("metadata/idinfo/spdom/bounding/westbc");
  Given.Old = QStringLiteral("-101");
  Given.New = QStringLiteral("-100.5");
  Given.Given = true;
  // The copy keeps the long name and the new value of the first change; what counts for the check
  // state is that Given is false and Old is empty.
  TFillChange Missing = Given;
  Missing.ID = QStringLiteral("1.5.1.2");
  Missing.Path = QStringLiteral("metadata/idinfo/spdom/bounding/eastbc");
  Missing.Old.clear();
  Missing.Given = false;
  Plan.Changes = {Given, Missing};
  // Notes are no rows: the model test expects two rows from this plan.
  Plan.Notes << QStringLiteral("4 Spatial Reference Information is left as it is: no reference.");
  return Plan;
}

TEST(FillReviewModel, ShowsOldBesideNewAndChecksWhatTheAuthorLeftEmpty) {
  TFillReviewModel Model;
  // Attached before SetPlan, so that the change from an empty to a filled model is watched too.
  // Fatal mode ends the program at the first breach of the model rules.
  QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  Model.SetPlan(SmallPlan());
  ASSERT_EQ(Model.rowCount(), 2);
  EXPECT_EQ(Model.columnCount(), 4);
  EXPECT_EQ(Model.data(Model.index(0, TFillReviewModel::colElement)).toString(),
            QStringLiteral("1.5.1.1 West Bounding Coordinate"));
  EXPECT_EQ(Model.data(Model.index(0, TFillReviewModel::colOld)).toString(), QStringLiteral("-101"));
  EXPECT_EQ(Model.data(Model.index(0, TFillReviewModel::colNew)).toString(), QStringLiteral("-100.5"));
  // The starting check state is the opposite of Given: row 0 would replace the author's -101 and
  // waits for consent, row 1 fills a gap and is checked.
  EXPECT_EQ(Model.data(Model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(Model.data(Model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(Model.flags(Model.index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(Model.flags(Model.index(0, 1)) & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(Model.setData(Model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
  // One flag for each change, in row order: row 1 was checked from the start and row 0 has just
  // been checked.
  EXPECT_EQ(Model.Selection(), (std::vector<bool>{true, true}));
  Model.SetAllChecked(false);
  EXPECT_EQ(Model.CheckedCount(), 0);
}

TEST(FillFromDataSet, TheReviewAppliesTheCheckedElementsAsOneChange) {
  // Has to come before MakeWells, which runs ogr2ogr.
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  TPanelFixture F;
  TframeMetaDataEditor& Panel = F.Panel;
  TScriptedDialogService& Dialogs = F.Dialogs;
  // Queued before the call, as the answer to the file dialog that FillFromDataSet opens.
  Dialogs.ChosenNames << MakeWells(F.Folder.path());

  QStringList Rows;
  // The callback plays the user on the review dialog, and its result says whether the review was
  // accepted. Rows is declared outside it, so the paths can be checked after the call.
  const bool Changed = FillFromDataSet(Panel, Dialogs, nullptr, QString(), [&](TfrmFillFromDataSet& ADialog) {
    QAbstractItemModelTester Tester(&ADialog.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ADialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&ADialog));
    TFillReviewModel& Model = ADialog.Model();
    int East = -1;
    for (int Row = 0; Row < Model.rowCount(); ++Row) {
      Rows << Model.data(Model.index(Row, TFillReviewModel::colPath)).toString();
      // East is found by its path, so the test does not depend on how many rows come before it.
      if (Rows.back().endsWith(QLatin1String("/eastbc"))) East = Row;
    }
    // The west side the author gave starts unchecked; east is unchecked with Space.
    EXPECT_EQ(Model.data(Model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(Model.data(Model.index(0, TFillReviewModel::colOld)).toString(), QStringLiteral("-101"));
    EXPECT_GE(East, 0);
    // Space acts on the current index, so the east row's check column is made current first.
    ADialog.tvChanges->setCurrentIndex(Model.index(East, 0));
    QTest::keyClick(ADialog.tvChanges, Qt::Key_Space);
    EXPECT_EQ(Model.data(Model.index(East, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(ADialog.btnOK->isEnabled());
    QTest::mouseClick(ADialog.btnOK, Qt::LeftButton);
    return ADialog.result() == QDialog::Accepted;
  });
  EXPECT_TRUE(Changed);
  EXPECT_TRUE(Rows.contains(QStringLiteral("metadata/eainfo/detailed[1]/attr[1]/attrlabl"))) << S(Rows.join(u'\n'));
  EXPECT_TRUE(Panel.Changed());
  EXPECT_EQ(TextAt(Panel, "/metadata/idinfo/spdom/bounding/westbc"), QStringLiteral("-101"));
  EXPECT_EQ(TextAt(Panel, "/metadata/idinfo/spdom/bounding/eastbc"), QString());
  // The larger of the two latitudes, 35.25 and 35.75. It was left checked, so it is applied while
  // the unchecked west and east are not.
  EXPECT_EQ(TextAt(Panel, "/metadata/idinfo/spdom/bounding/northbc"), QStringLiteral("35.75"));
  EXPECT_EQ(TextAt(Panel, "/metadata/spref/horizsys/geodetic/horizdn"), QStringLiteral("North American Datum of 1983"));
  EXPECT_EQ(TextAt(Panel, "/metadata/eainfo/detailed/attr/attrlabl"), QStringLiteral("kind"));
  // The panel shows the filled record: the entity's row is there and used.
  TCustomMetaDataItem* Label = FindItem(Panel.RootItem(), QStringLiteral("eainfo/detailed/enttyp/enttypl"));
  ASSERT_NE(Label, nullptr);
  EXPECT_TRUE(Label->FullUsed());
  EXPECT_EQ(Label->GetStringContent(), QStringLiteral("wells"));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST(FillFromDataSet, ADataSetThatCannotBeReadChangesNothing) {
  TPanelFixture F;
  TframeMetaDataEditor& Panel = F.Panel;
  TScriptedDialogService& Dialogs = F.Dialogs;
  WriteTestFile(F.Folder.filePath("broken.shp"), "no shapes here");
  Dialogs.ChosenNames << F.Folder.filePath("broken.shp");
  // Set only if the review is reached. The callback would accept, so a wrongly opened review could
  // not pass as a refusal.
  bool Reviewed = false;
  EXPECT_FALSE(FillFromDataSet(Panel, Dialogs, nullptr, QString(), [&](TfrmFillFromDataSet&) {
    Reviewed = true;
    return true;
  }));
  EXPECT_FALSE(Reviewed);
  // Fatal on purpose: the next lines index the first message.
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_EQ(Dialogs.Messages[0].Kind, mkError);
  EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("cannot be read as a data set")))
      << S(Dialogs.Messages[0].Text);
  EXPECT_FALSE(Panel.Changed());
  EXPECT_EQ(TextAt(Panel, "/metadata/idinfo/spdom/bounding/westbc"), QStringLiteral("-101"));
}

TEST(FillFromDataSet, TheMetadataDialogProposesTheGeorefShapefileFirst) {
  SKIP_WITHOUT_GEOSPATIAL_TOOLS();
  QTemporaryDir Folder;
  const QString Data = MakeWells(Folder.path());
  TScriptedDialogService Dialogs;
  TfrmEditMetadata Dialog(Dialogs);
  // Set before the click, since the open dialog's proposal is taken from it. No file name is
  // queued in the scripted service, so the dialog gets no choice.
  Dialog.SetGeorefShapefile(Data);
  Dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
  // The open dialog is cancelled: nothing else happens.
  QTest::mouseClick(Dialog.btnFillFromDataSet, Qt::LeftButton);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1);
  EXPECT_EQ(Dialogs.FileDialogs[0].Kind, TScriptedDialogService::fdOpenFile);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.FileName, QStringLiteral("wells.shp"));
  // Compared as QDir, so that differences in spelling such as a trailing separator do not count.
  EXPECT_EQ(QDir(Dialogs.FileDialogs[0].Request.StartFolder), QDir(Folder.path()));
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.Caption, QStringLiteral("Fill from data set"));
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_FALSE(Dialog.frameMetaDataEd->Changed());
}

}  // namespace
