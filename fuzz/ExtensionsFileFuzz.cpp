// Extensions.xml from any bytes: reading either fails with a message or overlays the rules,
// and rules that were read save to a file that reads back to the same rules.
#include "rules/ExtensionTypeUnit.h"
#include "xml/ProgramXmlUnit.h"
#include "FuzzSupport.h"

namespace {

// The rules as text, without the characters XML cannot hold, which writing leaves out, in
// plain order: the list sorts itself on reading, and extensions the locale's collation takes
// as equal (runs of U+FFFD from bytes that were no UTF-8) may come back in another order.
QStringList RuleLines(const TExtensionList& AList) {
  QStringList Lines;
  for (int I = 0; I < AList.Count(); ++I) {
    Lines << WithoutUnholdable(AList[I]->Extension) + u'\t' + QString::number(AList[I]->ExtensionType) + u'\t' +
                 WithoutUnholdable(AList[I]->Description);
  }
  Lines.sort();
  return Lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const bool Ready = (FuzzInitialise(), true);
  (void)Ready;
  const QString Path = FuzzWriteFile(QStringLiteral("Extensions.xml"), AData, ASize);
  static const TExtensionList& Defaults = [] () -> const TExtensionList& {
    static TExtensionList List;
    List.SetDefaultExtensions();
    return List;
  }();
  TExtensionList Rules;
  Rules.Assign(Defaults);
  QString Error;
  if (!ReadExtensionsFile(Rules, Path, Error)) {
    FUZZ_REQUIRE(!Error.isEmpty());
    return 0;
  }
  const QString Copy = FuzzScratchFolder().path() + QStringLiteral("/Saved.xml");
  FUZZ_REQUIRE(WriteExtensionsFile(Rules, Copy, Error));
  TExtensionList Again;
  if (!ReadExtensionsFile(Again, Copy, Error)) {
    fprintf(stderr, "saved rules do not read back: %s\n", qPrintable(Error));
    std::abort();
  }
  const QStringList Read = RuleLines(Rules);
  const QStringList Reread = RuleLines(Again);
  if (Read != Reread) {
    // Name the rules that differ, so a finding says what changed.
    for (const QString& Line : Read) {
      if (!Reread.contains(Line)) fprintf(stderr, "read only:   %s\n", qPrintable(Line));
    }
    for (const QString& Line : Reread) {
      if (!Read.contains(Line)) fprintf(stderr, "reread only: %s\n", qPrintable(Line));
    }
  }
  FUZZ_REQUIRE(Reread == Read);
  return 0;
}
