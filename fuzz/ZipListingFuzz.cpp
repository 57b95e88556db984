// A zip file from any bytes in an archive folder: reading its entries either throws the zip
// error or lists them, and the update's listing of the folder takes it the same way.
#include "builder/ArchiveSaveUnit.h"
#include "update/ArchiveUpdateUnit.h"
#include "FuzzSupport.h"
#include "zip/ZipUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const bool Ready = (FuzzInitialise(), QDir().mkpath(FuzzScratchFolder().path() + QStringLiteral("/archive")));
  (void)Ready;
  const QString Zip = FuzzWriteFile(QStringLiteral("archive/model.zip"), AData, ASize);
  try {
    (void)ReadZipEntries(Zip);
  } catch (const EZipError&) {
  }
  TArchiveComparison Comparison(FuzzScratchFolder().path() + QStringLiteral("/archive"));
  try {
    Comparison.Build({});
  } catch (const EUserError&) {  // the zip's error or the update's
  }
  (void)Comparison.Leaves();
  return 0;
}
