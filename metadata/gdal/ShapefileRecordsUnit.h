// A shapefile layer's records read straight from its files: the attribute table (.dbf, records
// of fixed width whose fields are text) and, through the index (.shx), each shape's type in
// the .shp. It gives what the library's reading of the same features gives, and leaves to the
// library every file and every record that holds anything else: deleted records, field types
// other than numbers, dates and text, numbers or dates not written in their plain form, shapes
// other than points, lines and polygons, or any inconsistency between the files. Used within
// metadata_gdal only.
#pragma once

#include "FieldScanUnit.h"

#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class GDALDataset;
class OGRLayer;

class TShapefileRecords {
 public:
  // The files of ALayer (the one layer of ADataset, opened by the library as a shapefile),
  // their headers read; or none when its files or its table's fields are ones to read
  // through the library.
  static std::unique_ptr<TShapefileRecords> Open(GDALDataset& ADataset, OGRLayer& ALayer);

  long long Count() const { return FCount; }

  // Adds the records from AFrom up to ATo (excluded) to AScan (whose fields are the layer's),
  // adding to ARead as it goes and stopping when AStop is set. False when a record holds
  // what must be read through the library (AScan is then incomplete) or when stopped.
  bool Scan(long long AFrom, long long ATo, TLayerScan& AScan, std::atomic<GIntBig>& ARead,
            const std::atomic<bool>& AStop) const;

 private:
  enum TFieldKind { fkInteger, fkInteger64, fkReal, fkDate, fkText };
  struct TField {
    int Offset = 0;
    int Width = 0;
    TFieldKind Kind = fkText;
  };

  struct TScanWork;

  TShapefileRecords() = default;
  bool ScanRecord(const unsigned char* ARecord, TLayerScan& AScan, TScanWork& AWork) const;
  bool ScanShape(long long AIndex, TLayerScan& AScan, TScanWork& AWork) const;

  QString FShpName, FShxName, FDbfName;
  long long FShpSize = 0;
  long long FCount = 0;
  int FHeaderLength = 0;
  int FRecordLength = 0;
  int FShapeType = 0;
  const char* FObjectType = nullptr;
  std::vector<TField> FFields;
  std::string FEncoding;     // the text fields' encoding, as the library names it
  bool FAsciiSafe = true;    // ASCII texts read the same in that encoding
};
