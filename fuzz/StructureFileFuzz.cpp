// A structure file from any bytes: reading either throws the layout error or succeeds, and a
// layout that was read saves to bytes that read back and save to the same bytes.
#include "layout/ArchiveLayoutUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "io/ArchiveStructureFileUnit.h"
#include "FuzzSupport.h"

namespace {

// Texts whose blanks and line breaks at their ends the file cannot keep apart from its own
// layout: a node name ending in blanks above children (the children follow on the next
// lines, and the line break with the indentation before the first child is not part of the
// name, nor are the blanks before it), and a text holding a line break. Such layouts are left
// out of the round trip.
bool HasLayoutLikeText(const TArchiveObject* ANode) {
  const QString& Text = ANode->Text();
  if (Text.contains(u'\n') || Text.contains(u'\r') ||
      (ANode->ChildCount() > 0 && !Text.isEmpty() && Text.back().isSpace())) {
    return true;
  }
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    if (HasLayoutLikeText(ANode->Child(I))) return true;
  }
  return false;
}

bool HasLayoutLikeText(const TArchiveLayout& ALayout) {
  for (const QString& Text : ALayout.ArchiveLists() + QStringList{ALayout.ArchiveDirectory()}) {
    if (Text.contains(u'\n') || Text.contains(u'\r')) return true;
  }
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    if (HasLayoutLikeText(ALayout.TopLevel(I))) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const bool Ready = (FuzzInitialise(), true);
  (void)Ready;
  const QString Path = FuzzWriteFile(QStringLiteral("layout.asxml"), AData, ASize);
  TArchiveLayout Layout;
  try {
    ReadArchiveStructure(Layout, Path);
  } catch (const EArchiveLayoutError&) {
    return 0;
  }
  if (HasLayoutLikeText(Layout)) {
    return 0;
  }
  const QByteArray Written = ArchiveStructureBytes(Layout, Path);
  const QString Copy = FuzzWriteFile(QStringLiteral("copy.asxml"),
                                     reinterpret_cast<const std::uint8_t*>(Written.constData()),
                                     static_cast<std::size_t>(Written.size()));
  TArchiveLayout Again;
  try {
    ReadArchiveStructure(Again, Copy);
  } catch (const EArchiveLayoutError& E) {
    fprintf(stderr, "saved layout does not read back: %s\n", E.what());
    std::abort();
  }
  FUZZ_REQUIRE(ArchiveStructureBytes(Again, Copy) == Written);
  return 0;
}
