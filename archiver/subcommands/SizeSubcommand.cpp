// ravelstow size LAYOUT.asxml: the uncompressed size of the archive a layout makes.
#include "builder/ArchiveChecksUnit.h"
#include "BuilderSubcommandSupportUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "SubcommandUnit.h"

namespace {

// Opens one layout, computes its uncompressed size and prints it on a single line, either as
// readable text or as a bare number.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  // Kept as a named object because the same option is added to the parser here and queried when
  // the size is printed.
  const QCommandLineOption Bytes(QStringLiteral("bytes"), QStringLiteral("print the size as a number of bytes only"));
  Parser.addOption(Bytes);
  if (!ParseSubcommandArguments(Parser, QStringLiteral("size"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("size"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Parser.positionalArguments().first());
  const std::int64_t Size = UncompressedArchiveSize(Project.Layout());
  // With --bytes the line holds digits only, without unit or separators, so 1536 bytes print as
  // 1536 and a script can read them directly.
  PrintLine(Parser.isSet(Bytes) ? QString::number(Size) : UncompressedArchiveSizeText(Size));
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("size"), QStringLiteral("LAYOUT.asxml [--bytes]"),
     QStringLiteral("print the uncompressed size of the layout's existing files (with --bytes as a number of "
                    "bytes)"),
     Run});

}  // namespace
