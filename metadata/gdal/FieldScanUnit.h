// What the features of a layer tell while they are read: each field's values (range, distinct
// texts) and the count of each object type. The data set reader fills it through the library
// or, for a shapefile, straight from its files (ShapefileRecordsUnit); both read a layer in
// runs and merge the runs in their order. Used within metadata_gdal only.
#pragma once

#include <QString>

#include <gdal.h>
#include <ogr_core.h>

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A text field with at most this many distinct values gets an enumerated domain.
constexpr int KMaxEnumeratedValues = 10;

// What one field's values tell while the features are read.
struct TFieldScan {
  QString Name;
  OGRFieldType Type = OFTString;
  bool Any = false;
  GIntBig MinInteger = std::numeric_limits<GIntBig>::max();
  GIntBig MaxInteger = std::numeric_limits<GIntBig>::min();
  double MinReal = std::numeric_limits<double>::infinity();
  double MaxReal = -std::numeric_limits<double>::infinity();
  std::string MinText;
  std::string MaxText;
  std::set<std::string, std::less<>> Distinct;
  bool Many = false;  // more distinct values than an enumerated domain takes

  void AddInteger(GIntBig AValue) {
    MinInteger = std::min(MinInteger, AValue);
    MaxInteger = std::max(MaxInteger, AValue);
    Any = true;
  }
  // A finite value; of equal ones (0 and -0) the first read is kept.
  void AddReal(double AValue) {
    MinReal = std::min(MinReal, AValue);
    MaxReal = std::max(MaxReal, AValue);
    Any = true;
  }
  // A date as its YYYYMMDD text.
  void AddDateText(const std::string& AText) {
    if (!Any || AText < MinText) MinText = AText;
    if (!Any || AText > MaxText) MaxText = AText;
    Any = true;
  }
  // A non-empty text of a text field.
  void AddText(std::string_view AText) {
    if (!Many && Distinct.find(AText) == Distinct.end()) {
      if (Distinct.size() < static_cast<size_t>(KMaxEnumeratedValues)) {
        Distinct.emplace(AText);
      } else {
        Many = true;
        Distinct.clear();
      }
    }
    Any = true;
  }
};

// The features of a layer, or of a run of them.
struct TLayerScan {
  std::vector<TFieldScan> Fields;
  std::map<std::string, long long> TypeCounts;
  std::vector<std::string> TypeOrder;  // as first met

  void AddObject(const char* AType, long long ACount = 1) {
    auto [It, Inserted] = TypeCounts.try_emplace(AType, 0);
    if (Inserted) TypeOrder.emplace_back(AType);
    It->second += ACount;
  }
};

// The text a date is kept as (YYYYMMDD), so that dates compare as texts.
std::string DateText(int AYear, int AMonth, int ADay);

// Adds what AFrom saw after what AInto saw.
void MergeScan(TLayerScan& AInto, const TLayerScan& AFrom);
