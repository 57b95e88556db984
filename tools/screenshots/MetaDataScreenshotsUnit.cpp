// The pictures of Quenmark's main window on a sample record (a record of the shared samples
// when they are there, else the example's metadata.xml), its about box, and ravelstow's
// metadata dialog on the example's metadata.xml. A row is selected in each, so that its value
// panel shows beside the tree. The review of a fill of the example's metadata.xml from its
// georef shapefile. Nothing is saved.
#include "MetaDataScreenshotsUnit.h"

#include "CatalogBuilderUnit.h"
#include "DataSetReaderUnit.h"
#include "HelpPagesUnit.h"
#include "QuenmarkHelpPagesUnit.h"
#include "QuenmarkSettingsUnit.h"
#include "RecentFilesMenuUnit.h"
#include "frameValidationUnit.h"
#include "frmAboutQuenmark.h"
#include "frmEditMetadataUnit.h"
#include "frmFillFromDataSetUnit.h"
#include "frmHelpUnit.h"
#include "frmMetaDataUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QTableView>
#include <QTimer>

namespace {

// The shared sample shown when it is there, as the panel's own pictures show it.
const QString SharedSample = QStringLiteral("../shared/samples/metadata/nyu_2451_3_49_19.xml");

// The record of Quenmark's picture, copied into the example folder so that the caption
// names the same place from run to run.
QString SampleRecord(const TShotContext& AContext) {
  if (QFileInfo(SharedSample).isFile()) {
    const QString Copy = AContext.Examples + QLatin1Char('/') + QFileInfo(SharedSample).fileName();
    if (QFileInfo::exists(Copy) || QFile::copy(SharedSample, Copy)) {
      return Copy;
    }
  }
  return AContext.Examples + QStringLiteral("/metadata.xml");
}

// Selects the element at a path of tags below the root ("idinfo/descript/abstract").
void SelectElement(TframeMetaDataEditor& APanel, const QString& APath) {
  TCustomMetaDataItem* Item = APanel.RootItem();
  for (const QString& Tag : APath.split(QLatin1Char('/'))) {
    TCustomMetaDataItem* Next = nullptr;
    for (int I = 0; Item != nullptr && I < Item->ChildCount() && Next == nullptr; ++I) {
      if (Item->Child(I)->ShortName() == Tag) {
        Next = Item->Child(I);
      }
    }
    Item = Next;
  }
  if (Item != nullptr) {
    APanel.SelectRow(APanel.IndexOf(Item));
    APanel.tvMetaData->scrollTo(APanel.IndexOf(Item), QAbstractItemView::PositionAtCenter);
  }
}

QWidget* QuenmarkWindow(TShotContext& AContext) {
  auto* Window = new TfrmMetaData(*AContext.Dialogs, {SampleRecord(AContext)});
  Window->OpenAddress = [](const QString&) { return true; };
  Window->show();
  // The command-line file opens once the window is on the screen.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  SelectElement(*Window->frameMetaDataEditor, QStringLiteral("idinfo/descript/abstract"));
  return Window;
}

// Quality Control > Validate on the sample record: the dock of findings filled, the first
// finding's element selected.
QWidget* QuenmarkValidation(TShotContext& AContext) {
  auto* Window = static_cast<TfrmMetaData*>(QuenmarkWindow(AContext));
  Window->miValidate->trigger();
  auto* Frame = Window->findChild<TframeValidation*>();
  if (Frame != nullptr) {
    QEventLoop Loop;
    QObject::connect(Frame, &TframeValidation::Validated, &Loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &Loop, &QEventLoop::quit);
    if (Frame->Running()) {
      Loop.exec();
    }
    Frame->View()->selectRow(0);
    Frame->ShowFindingAt(Frame->View()->model()->index(0, 0));
  }
  return Window;
}

QWidget* MetadataDialog(TShotContext& AContext) {
  auto* Dialog = new TfrmEditMetadata(*AContext.Dialogs, AContext.Owner);
  Dialog->SetShowHelp([](QWidget* ADialog) { ShowHelpPage(ADialog, HelpPages::MetadataDialog); });
  Dialog->EditFile(AContext.Examples + QStringLiteral("/metadata.xml"));
  Dialog->tmrLoadFileTimer();
  SelectElement(*Dialog->frameMetaDataEd, QStringLiteral("idinfo/descript/purpose"));
  return Dialog;
}

// Quenmark's help window on APage of its pages.
QWidget* QuenmarkHelpWindow(TShotContext& AContext, const QString& APage) {
  const THelpProgram Ravelstow = HelpProgram();
  SetHelpProgram(QuenmarkHelp());
  auto* Window = new TfrmHelp(AContext.Owner);
  SetHelpProgram(Ravelstow);
  Window->SetFolder(AContext.QuenmarkHelp);
  Window->ShowPage(APage);
  return Window;
}

// Every value the georef shapefile tells, the example's own values beside them (unchecked).
QWidget* FillReview(TShotContext& AContext) {
  auto* Dialog = new TfrmFillFromDataSet(AContext.Owner);
  const QString DataSet = AContext.Examples + QStringLiteral("/georef/VarnholtDomain.shp");
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  TDataSetFacts Facts;
  TFillPlan Plan;
  QString Error;
  if (Record.OpenFile(AContext.Examples + QStringLiteral("/metadata.xml"), Error) &&
      ReadDataSetFacts(DataSet, Facts, Error) && PlanRecordFill(Record, Facts, flsAll, Plan, Error)) {
    Dialog->SetReview(QStringLiteral("examples/georef/VarnholtDomain.shp"), Plan);
  } else {
    qWarning("fill review: %s", qPrintable(Error));
  }
  return Dialog;
}

}  // namespace

QList<TShot> MetadataShots() {
  return {
      {QStringLiteral("frmMetaData"), QStringLiteral("Quenmark's main window on a sample record"), &QuenmarkWindow,
       true, QString()},
      {QStringLiteral("frmMetaDataValidation"),
       QStringLiteral("Quenmark's main window with the findings of Quality Control > Validate on a sample record"),
       &QuenmarkValidation, true, QString()},
      {QStringLiteral("frmMetaData_file_menu"), QStringLiteral("Quenmark's File menu with Open Recent open"),
       [](TShotContext& C) -> QWidget* {
         WriteRecentFiles(QuenmarkSettingsFileName(), TRecentFiles(PictureRecentFiles(QStringLiteral("xml"))));
         auto* Window = new TfrmMetaData(*C.Dialogs);
         Window->OpenAddress = [](const QString&) { return true; };
         Window->resize(900, 560);
         OpenMenuAndSubmenu(Window, Window->miFile, Window->RecentFiles().Menu());
         return Window;
       },
       false, QString()},
      {QStringLiteral("frmAboutQuenmark"), QStringLiteral("Quenmark's about box"),
       [](TShotContext& C) -> QWidget* { return new TfrmAboutQuenmark(C.Owner); }, false, QString()},
      {QStringLiteral("frmHelp_quenmark"), QStringLiteral("Quenmark's help window on its contents page"),
       [](TShotContext& C) { return QuenmarkHelpWindow(C, QuenmarkHelpPages::Contents); }, false, QString()},
      {QStringLiteral("frmHelp_quenmark_validation"), QStringLiteral("Quenmark's help window on the Validation page"),
       [](TShotContext& C) { return QuenmarkHelpWindow(C, QuenmarkHelpPages::Validation); }, false, QString()},
      {QStringLiteral("frmEditMetadata"), QStringLiteral("the metadata dialog on the example's metadata.xml"),
       &MetadataDialog, false, HelpPages::MetadataDialog},
      {QStringLiteral("frmFillFromDataSet"),
       QStringLiteral("the review of a fill of the example's metadata.xml from its georef shapefile"), &FillReview,
       false, QString()},
  };
}
