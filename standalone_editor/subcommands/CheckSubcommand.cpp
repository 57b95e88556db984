// quenmark check: the rows of a record that the validity rules mark.
#include "CatalogBuilderUnit.h"
#include "MetaDataReportUnit.h"
#include "MetaDataValidityUnit.h"
#include "SubcommandUnit.h"

namespace {

// Usage errors are returned before any file is opened. After that the exit code carries the
// result: ecSuccess only when the walk marks no row, so a script can test it without reading the
// output.
int RunCheck(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("FILE.xml"), QStringLiteral("metadata file (- for standard input)"));
  Parser.addOption(JsonOption());
  if (!ParseSubcommandArguments(Parser, QStringLiteral("check"), AArgs)) {
    return ecUsage;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() != 1) {
    return ReportUsage(QStringLiteral("check"), QStringLiteral("name one metadata file"));
  }
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  QString Error;
  if (!Record.OpenFile(Files.front(), Error)) {
    return ReportError(Error);
  }
  // JsonOption() is called again here because the option added above was not kept; the parser
  // finds it by its first name.
  const bool Json = Parser.isSet(JsonOption().names().front());
  QList<QJsonObject> Findings;
  // Counted apart from Findings, which stays empty without --json and so could not decide the exit
  // code.
  int Marked = 0;
  ForEachMarkedRow(*Record.RootItem(), [&](const TCustomMetaDataItem& AItem, TValidityMark AMark,
                                           const QString& APath) {
    ++Marked;
    if (Json) {
      Findings.append(QJsonObject{{QStringLiteral("id"), AItem.ID()},
                                  {QStringLiteral("tag"), AItem.ShortName()},
                                  {QStringLiteral("rule"), ValidityMarkText(AMark)},
                                  {QStringLiteral("path"), APath}});
    } else {
      // Plain rows are printed during the walk, while JSON objects are collected and printed
      // together once it ends.
      PrintLine(AItem.ID() + u'\t' + AItem.ShortName() + u'\t' + ValidityMarkText(AMark) + u'\t' + APath);
    }
  });
  if (Json) {
    PrintJsonFindings(Findings);
  }
  // Two marked rows give ecFailure, none gives ecSuccess, in both output forms.
  return Marked == 0 ? ecSuccess : ecFailure;
}

// The variable exists for its initialiser, which registers the command during static
// initialisation.
const bool Registered = RegisterSubcommand(
    {QStringLiteral("check"), QStringLiteral("FILE.xml [--json]"),
     QStringLiteral("every element the validity rules mark (ID, tag, rule, path of tags; with --json as objects "
                    "with the fields id, tag, rule and path); exit 1 when any"),
     RunCheck});

}  // namespace
