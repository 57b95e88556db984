// quenmark tree: the element tree of a record, or of the fresh catalog.
#include "CatalogBuilderUnit.h"
#include "MetaDataReportUnit.h"
#include "MetaDataSearchUnit.h"
#include "SubcommandUnit.h"

namespace {

// Prints one line for each row of a record's element tree, taken either from a file or from a
// newly built catalog. Both sources fill the same TMetaDataRecord, so the filter and the printing
// below do not depend on where the tree came from.
int RunTree(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("FILE.xml"), QStringLiteral("metadata file"));
  const QCommandLineOption UsedOption(QStringLiteral("used"), QStringLiteral("only used elements"));
  const QCommandLineOption DetailsOption(
      QStringLiteral("details"),
      QStringLiteral("add the definition columns: kind, required, level, repeatable, check "
                     "control, text height, limits, illegal values, choices, marks"));
  Parser.addOption(UsedOption);
  Parser.addOption(DetailsOption);
  if (!ParseSubcommandArguments(Parser, QStringLiteral("tree"), AArgs)) {
    return ecUsage;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() > 1) {
    return ReportUsage(QStringLiteral("tree"), QStringLiteral("one file at most"));
  }
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  // The record holds its tree only after one of these two calls, so CollectRows must come after
  // them.
  if (Files.isEmpty()) {
    Record.BuildTree();
  } else {
    QString Error;
    if (!Record.OpenFile(Files.front(), Error)) {
      return ReportError(Error);
    }
  }
  const bool OnlyUsed = Parser.isSet(UsedOption);
  const bool Details = Parser.isSet(DetailsOption);
  for (const TCustomMetaDataItem* Item : CollectRows(Record.RootItem())) {
    // Without --used the first test already passes and FullUsed is not asked. Skipped rows leave
    // the order of the others unchanged.
    if (!OnlyUsed || Item->FullUsed()) {
      // The detail columns follow after a tab, so the leading columns are the same with and
      // without --details.
      PrintLine(Details ? ElementTreeLine(*Item) + u'\t' + ElementDetailColumns(*Item)
                        : ElementTreeLine(*Item));
    }
  }
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("tree"), QStringLiteral("[FILE.xml] [--used] [--details]"),
     QStringLiteral("the element tree, one element a line (ID, tag, used/unused, value); without a "
                    "file the fresh catalog"),
     RunTree});

}  // namespace
