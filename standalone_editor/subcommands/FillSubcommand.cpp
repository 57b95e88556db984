// quenmark fill: fills a record's spatial and attribute sections from a data set. The values
// the record holds already are kept unless --replace says otherwise; --dry-run prints the
// changes instead of writing them.
#include "CatalogBuilderUnit.h"
#include "DataSetReaderUnit.h"
#include "MetaDataFillUnit.h"
#include "MetaDataRecordUnit.h"
#include "SubcommandUnit.h"
#include "TerminalDialogsUnit.h"

namespace {

// A value on one line of the dry run's table.
QString OnOneLine(QString AText) {
  // AText is a copy, so the plan's own text keeps its line breaks. Characters are replaced one for
  // one: a CR LF pair becomes two spaces.
  AText.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
  return AText;
}

// Works in a fixed order: check the arguments, open the record, read the data set, plan the
// changes, select among them, then either print or save. A failure at any step returns before
// SaveXml, so the output file is not touched by an earlier error.
int RunFill(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("RECORD.xml"), QStringLiteral("metadata file"));
  Parser.addPositionalArgument(QStringLiteral("DATA"), QStringLiteral("data set (shapefile, GeoPackage, GeoTIFF, ...)"));
  const QCommandLineOption Output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("write the filled record to OUT.xml (it may name RECORD.xml)"),
                                  QStringLiteral("OUT.xml"));
  const QCommandLineOption Sections(QStringLiteral("sections"),
                                    QStringLiteral("the sections to fill, separated by commas: %1 (all by default)")
                                        .arg(FillSectionNames().join(QStringLiteral(", "))),
                                    QStringLiteral("LIST"));
  const QCommandLineOption DryRun(QStringLiteral("dry-run"),
                                  QStringLiteral("print the changes (ID, path, old, new, tab-separated) and "
                                                 "write nothing"));
  const QCommandLineOption Replace(QStringLiteral("replace"),
                                   QStringLiteral("also replace values the record holds already"));
  Parser.addOption(Output);
  Parser.addOption(Sections);
  Parser.addOption(DryRun);
  Parser.addOption(Replace);
  if (!ParseSubcommandArguments(Parser, QStringLiteral("fill"), AArgs)) {
    return ecUsage;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() != 2) {
    return ReportUsage(QStringLiteral("fill"), QStringLiteral("name one metadata file and one data set"));
  }
  // One of the two is required, so the record is never overwritten by default. When both are
  // given, --dry-run wins, because its branch returns before the save.
  if (!Parser.isSet(DryRun) && !Parser.isSet(Output)) {
    return ReportUsage(QStringLiteral("fill"),
                       QStringLiteral("name the file to write with -o (it may name the record itself), or use --dry-run"));
  }
  unsigned Chosen = flsAll;
  if (Parser.isSet(Sections)) {
    QString Unknown;
    if (!ParseFillSections(Parser.value(Sections), Chosen, Unknown)) {
      // Both values go into one arg call, so a "%2" typed as a section name is shown as typed and
      // not taken for a placeholder.
      return ReportUsage(QStringLiteral("fill"), QStringLiteral("unknown section \"%1\" (known: %2)")
                                                     .arg(Unknown, FillSectionNames().join(QStringLiteral(", "))));
    }
  }

  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  QString Error;
  if (!Record.OpenFile(Files[0], Error)) {
    return ReportError(Error);
  }
  TDataSetFacts Facts;
  TConsoleProgress Progress(QStringLiteral("Reading the data set"));
  if (!ReadDataSetFacts(Files[1], Facts, Error, [&](double AFraction) {
        Progress.Report(AFraction);
        return true;
      })) {
    return ReportError(Error);
  }
  TFillPlan Plan;
  if (!PlanRecordFill(Record, Facts, Chosen, Plan, Error)) {
    return ReportError(Error);
  }
  for (const QString& Note : Plan.Notes) {
    PrintErrorLine(QStringLiteral("note: ") + Note);
  }
  std::vector<bool> Selection = Plan.DefaultSelection();
  if (Parser.isSet(Replace)) {
    Selection.assign(Plan.Changes.size(), true);
  }
  // The listing follows the same Selection as the save, so adding --replace to a dry run shows the
  // replacements too.
  if (Parser.isSet(DryRun)) {
    for (size_t I = 0; I < Plan.Changes.size(); ++I) {
      if (!Selection[I]) continue;
      const TFillChange& Change = Plan.Changes[I];
      // Old and New are flattened because a tab or line break inside a value would break the
      // four-column row.
      PrintLine(Change.ID + u'\t' + Change.Path + u'\t' + OnOneLine(Change.Old) + u'\t' + OnOneLine(Change.New));
    }
    return ecSuccess;
  }
  QByteArray Bytes;
  // SaveXml writes what Record holds, so the filled bytes are loaded back into it first. The ||
  // keeps OpenBytes from running on bytes that could not be produced.
  if (!FilledRecordBytes(Record, Plan, Selection, Bytes, Error) ||
      !Record.OpenBytes(Bytes, Files[0], Error)) {
    return ReportError(Error);
  }
  TTerminalDialogs Dialogs;
  Dialogs.PrintQuestions = false;
  // Output is certain to be set here, since the check above lets only a dry run go without it. It
  // may name Files[0], which has been read by now.
  if (!Record.SaveXml(Parser.value(Output), &Dialogs, Error)) {
    return ReportError(Error);
  }
  return ecSuccess;
}

// Runs at static initialisation, as nothing else in the program can name RunFill, which is local
// to this unit.
const bool Registered = RegisterSubcommand(
    {QStringLiteral("fill"),
     QStringLiteral("RECORD.xml DATA [-o OUT.xml] [--sections bounding,organization,reference,entities] "
                    "[--dry-run] [--replace]"),
     QStringLiteral("fill the bounding coordinates, spatial data organisation, spatial reference and "
                    "entities and attributes from a data set (values the record holds are kept without "
                    "--replace)"),
     RunFill});

}  // namespace
