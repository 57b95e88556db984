// Pictures of the twelve value panels for docs/screenshots (scripts/screenshots-value-panels.sh):
// each panel over an element of a sample record, at the panel's designed size (where the
// value controls scroll when they need more room than is left below the definition), at its
// size in the editor panel, and at the size it has in a maximised window.
//
//   value_panel_screenshots SAMPLES_DIR OUT_DIR
//
// Three classes have no element with a value in the samples (a G-polygon, a time, a time of
// publication); those elements are given values from the same record: the ring of the
// record's bounding box, and a time of day.
#include "CatalogBuilderUnit.h"
#include "MetaDataRecordUnit.h"
#include "ValuePanelsUnit.h"
#include "frameCustomMetaDataUnit.h"
#include "framePolygonUnit.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTableView>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

TCustomMetaDataItem* FindPath(TCustomMetaDataItem* AFrom, const QString& APath) {
  TCustomMetaDataItem* Item = AFrom;
  for (const QString& Tag : APath.split(u'/', Qt::SkipEmptyParts)) {
    TCustomMetaDataItem* Next = nullptr;
    for (int I = 0; Item != nullptr && I < Item->ChildCount() && Next == nullptr; ++I) {
      if (Item->Child(I)->ShortName() == Tag) {
        Next = Item->Child(I);
      }
    }
    Item = Next;
  }
  return Item;
}

struct TShot {
  const char* Name;    // file name without size and extension
  const char* Record;  // sample file
  const char* Path;    // element below the root
  // Gives the element a value when the samples hold none for its class.
  std::function<void(TMetaDataRecord&, TCustomMetaDataItem*)> Fill;
};

const char* const Wind = "Onshore_Industrial_Wind_Turbine_Locations_for_the_United_States_through_July2013.xml";

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication App(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SAMPLES_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const QDir Samples(QString::fromLocal8Bit(argv[1]));
  const QString Out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(Out);

  const TShot Shots[] = {
      {"TframeCustomMetaData", Wind, "idinfo", {}},
      {"TframeTextMetaData", Wind, "idinfo/descript/abstract", {}},
      {"TframeNumeric", "wgs84.shp.xml", "spref/horizsys/geodetic/semiaxis", {}},
      {"TframeIntegerMetaData", "wgs84.shp.xml", "spdoinfo/ptvctinf/sdtsterm/ptvctcnt", {}},
      {"TframeChoice", "nyu_2451_4_37_15.xml", "idinfo/status/progress", {}},
      // A value that is none of the choices ("complete" for "Complete"), kept as read.
      {"TframeChoice_kept", Wind, "idinfo/status/progress", {}},
      {"TframeChoicePlus", Wind, "idinfo/status/update", {}},
      {"TframeChoicePlusDate", Wind, "idinfo/citation/citeinfo/pubdate", {}},
      {"TframeChoicePlusTime", Wind, "idinfo/citation/citeinfo/pubtime",
       [](TMetaDataRecord&, TCustomMetaDataItem* AItem) {
         auto* Time = dynamic_cast<TChoicePlusTimeDataItem*>(AItem);
         Time->SetUsed(true);
         Time->SetChoice(QString());
         Time->SetTime((14 + 30 / 60.0) / 24);
         Time->SetFormatChoice(tcLocalDifferential);
         Time->SetDifferentialHours(-5);
         Time->SetDifferentialMinutes(0);
       }},
      {"TframeDate", Wind, "metainfo/metd", {}},
      {"TframeTime", Wind, "dataqual/lineage/procstep/proctime",
       [](TMetaDataRecord&, TCustomMetaDataItem* AItem) {
         auto* Time = dynamic_cast<TTimeMetaDataItem*>(AItem);
         Time->SetUsed(true);
         Time->SetTime((9 + 15 / 60.0 + 30 / 3600.0) / 24);
         Time->SetFormatChoice(tcUniversal);
       }},
      {"TframeExtent", "wgs84.shp.xml", "idinfo/spdom/bounding", {}},
      // A box given in metres instead of degrees: every side beyond the globe.
      {"TframeExtent_invalid", "nyu_2451_3_49_19.xml", "idinfo/spdom/bounding", {}},
      {"TframePolygon", "wgs84.shp.xml", "idinfo/spdom/dsgpoly/dsgpolyo",
       [](TMetaDataRecord& ARecord, TCustomMetaDataItem* AItem) {
         // The record's bounding box as a closed ring.
         auto* Box = dynamic_cast<TExtentDataItem*>(FindPath(ARecord.RootItem(), QStringLiteral("idinfo/spdom/bounding")));
         TPolygon Ring;
         Ring.Add(TPolyPoint(Box->West(), Box->South()));
         Ring.Add(TPolyPoint(Box->West(), Box->North()));
         Ring.Add(TPolyPoint(Box->East(), Box->North()));
         Ring.Add(TPolyPoint(Box->East(), Box->South()));
         Ring.Add(TPolyPoint(Box->West(), Box->South()));
         AItem->ParentItem()->SetUsed(true);
         AItem->SetUsed(true);
         dynamic_cast<TPolygonMetaDataItem*>(AItem)->SetPolygon(Ring);
       }},
  };
  // The panel's designed size; its size in the editor panel at that one's designed size
  // (625 x 588 less the tree and the button bar); and in a maximised window of a 1920 x 1080
  // screen.
  const std::pair<const char*, QSize> Sizes[] = {
      {"designed", QSize(320, 240)}, {"editor", QSize(330, 505)}, {"maximised", QSize(1600, 900)}};

  std::map<QString, std::unique_ptr<TMetaDataRecord>> Records;
  int Failures = 0;
  for (const TShot& Shot : Shots) {
    const QString File = Samples.filePath(QString::fromLatin1(Shot.Record));
    std::unique_ptr<TMetaDataRecord>& Record = Records[File];
    if (!Record) {
      Record = std::make_unique<TMetaDataRecord>(CsdgmCatalogRootBuilder());
      QString Error;
      if (!Record->OpenFile(File, Error)) {
        std::fprintf(stderr, "%s\n", qPrintable(Error));
        return 1;
      }
    }
    TCustomMetaDataItem* Item = FindPath(Record->RootItem(), QString::fromLatin1(Shot.Path));
    if (Item == nullptr) {
      std::fprintf(stderr, "%s: no %s\n", qPrintable(File), Shot.Path);
      ++Failures;
      continue;
    }
    if (Shot.Fill) {
      Shot.Fill(*Record, Item);
    }
    for (const auto& [SizeName, Size] : Sizes) {
      std::unique_ptr<TframeCustomMetaData> Panel(CreateValuePanel(*Item));
      Panel->resize(Size);
      Panel->show();
      // Layouts and scroll bars settle over a few rounds of posted events.
      for (int Round = 0; Round < 5; ++Round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
      }
      const QString Name = QStringLiteral("%1/%2_%3.png").arg(Out, QString::fromLatin1(Shot.Name), QString::fromLatin1(SizeName));
      if (!Panel->grab().save(Name)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Name));
        ++Failures;
      }
      std::printf("%s\n", qPrintable(Name));
    }
  }
  return Failures == 0 ? 0 : 1;
}
