// quenmark check: the rows of a record that the validity rules mark.
#include "CatalogBuilderUnit.h"
#include "MetaDataReportUnit.h"
#include "MetaDataValidityUnit.h"
#include "SubcommandUnit.h"

namespace {

int RunCheck(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("FILE.xml"), QStringLiteral("metadata file"));
  if (!ParseSubcommandArguments(Parser, QStringLiteral("check"), AArgs)) {
    return ecUsage;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() != 1) {
    return ReportUsage(QStringLiteral("check"), QStringLiteral("name one metadata file"));
  }
  // The record is built on the CSDGM catalog, and the file is then read into it. A failed read
  // ends the command before a row is printed.
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  QString Error;
  if (!Record.OpenFile(Files.front(), Error)) {
    return ReportError(Error);
  }
  int Marked = 0;
  // The callback runs once for each marked row, so printing and counting happen in one pass and
  // the count equals the number of lines printed.
  ForEachMarkedRow(*Record.RootItem(), [&](const TCustomMetaDataItem& AItem, TValidityMark AMark,
                                           const QString& APath) {
    ++Marked;
    PrintLine(AItem.ID() + u'\t' + AItem.ShortName() + u'\t' + ValidityMarkText(AMark) + u'\t' + APath);
  });
  return Marked == 0 ? ecSuccess : ecFailure;
}

// The initialiser runs during static initialisation, so the command is registered without a call
// from elsewhere in this file.
const bool Registered = RegisterSubcommand(
    {QStringLiteral("check"), QStringLiteral("FILE.xml"),
     QStringLiteral("every element the validity rules mark (ID, tag, rule, path of tags); exit 1 "
                    "when any"),
     RunCheck});

}  // namespace
