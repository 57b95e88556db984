// A name file from any bytes, read as a classic or block-form name file and as a Trackwell
// simulation file (the same bytes as the file's own packages): reading either throws the
// layout error or gives the files reached.
#include "io/NameFileUnit.h"
#include "layout/ArchiveLayoutUnit.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const bool Ready = (FuzzInitialise(), true);
  (void)Ready;
  for (const QString& Name : {QStringLiteral("run.nam"), QStringLiteral("run.mpsim")}) {
    const QString Path = FuzzWriteFile(Name, AData, ASize);
    try {
      ReadNameFile(Path);
    } catch (const EArchiveLayoutError&) {
    }
  }
  return 0;
}
