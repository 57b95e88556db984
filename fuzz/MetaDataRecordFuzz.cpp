// A metadata record from any bytes: reading either fails with a message or succeeds; what a
// successful read writes must read back to the same element tree, and writing that again
// must give the same bytes.
#include "CatalogBuilderUnit.h"
#include "FuzzSupport.h"
#include "MetaDataRecordUnit.h"
#include "MetaDataReportUnit.h"
#include "MetaDataSearchUnit.h"

namespace {

QStringList UsedLines(const TMetaDataRecord& ARecord) {
  QStringList Lines;
  for (const TCustomMetaDataItem* Item : CollectRows(ARecord.RootItem())) {
    if (Item->FullUsed()) {
      Lines << ElementTreeLine(*Item);
    }
  }
  return Lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const bool Ready = (FuzzInitialise(), true);
  (void)Ready;
  const QByteArray Input(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
  TMetaDataRecord First(CsdgmCatalogRootBuilder());
  QString Error;
  if (!First.OpenBytes(Input, QStringLiteral("fuzz.xml"), Error)) {
    FUZZ_REQUIRE(!Error.isEmpty());
    return 0;
  }
  QByteArray Written;
  if (!First.WriteDocument(Written, Error)) {
    FUZZ_REQUIRE(!Error.isEmpty());
    return 0;
  }
  TMetaDataRecord Second(CsdgmCatalogRootBuilder());
  if (!Second.OpenBytes(Written, QStringLiteral("written.xml"), Error)) {
    fprintf(stderr, "written record does not read back: %s\n", qPrintable(Error));
    std::abort();
  }
  FUZZ_REQUIRE(UsedLines(First) == UsedLines(Second));
  QByteArray Again;
  FUZZ_REQUIRE(Second.WriteDocument(Again, Error));
  FUZZ_REQUIRE(Again == Written);
  return 0;
}
