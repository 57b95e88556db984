// An archive list from any bytes: reading it into a project either throws the layout error
// or adds its models and files.
#include "io/ArchiveListUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const bool Ready = (FuzzInitialise(), true);
  (void)Ready;
  const QString Path = FuzzWriteFile(QStringLiteral("run.axml"), AData, ASize);
  TArchiveProject Project;
  try {
    ReadArchiveList(Project.Layout(), Project.ExtensionRules(), Path);
  } catch (const EArchiveLayoutError&) {
  }
  return 0;
}
