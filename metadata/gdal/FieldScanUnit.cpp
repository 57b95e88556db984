/*
 * Joins what separate runs of a layer's features found into one result, as if they had been read
 * in one go. Runs must be merged in reading order, since ties and object types keep the first met.
 */
#include "FieldScanUnit.h"

#include "CsdgmValuesUnit.h"

std::string DateText(int AYear, int AMonth, int ADay) {
  return FormatCsdgmDate(AYear, AMonth, ADay, dfYearMonthDay).toStdString();
}

namespace {

void MergeField(TFieldScan& AInto, const TFieldScan& AFrom) {
  if (!AFrom.Any) return;
  AInto.MinInteger = std::min(AInto.MinInteger, AFrom.MinInteger);
  AInto.MaxInteger = std::max(AInto.MaxInteger, AFrom.MaxInteger);
  AInto.MinReal = std::min(AInto.MinReal, AFrom.MinReal);
  AInto.MaxReal = std::max(AInto.MaxReal, AFrom.MaxReal);
  // Until AInto has a value its MinText is empty and would sort before every date.
  if (!AInto.Any || AFrom.MinText < AInto.MinText) AInto.MinText = AFrom.MinText;
  if (!AInto.Any || AFrom.MaxText > AInto.MaxText) AInto.MaxText = AFrom.MaxText;
  AInto.Many = AInto.Many || AFrom.Many;
  // Six texts and seven others make 13, over 10: Many is set and the set emptied.
  if (!AInto.Many) {
    AInto.Distinct.insert(AFrom.Distinct.begin(), AFrom.Distinct.end());
    if (AInto.Distinct.size() > static_cast<size_t>(KMaxEnumeratedValues)) AInto.Many = true;
  }
  if (AInto.Many) AInto.Distinct.clear();
  AInto.Any = true;
}

}  // namespace

void MergeScan(TLayerScan& AInto, const TLayerScan& AFrom) {
  for (size_t F = 0; F < AInto.Fields.size(); ++F) MergeField(AInto.Fields[F], AFrom.Fields[F]);
  for (const std::string& Type : AFrom.TypeOrder) AInto.AddObject(Type.c_str(), AFrom.TypeCounts.at(Type));
}
