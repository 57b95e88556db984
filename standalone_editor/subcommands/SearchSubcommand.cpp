// quenmark search: every element of a record that matches a term, in search order.
#include "CatalogBuilderUnit.h"
#include "MetaDataReportUnit.h"
#include "MetaDataSearchUnit.h"
#include "SubcommandUnit.h"

namespace {

// Turns the command line into a TSearchOptions, loads the record and prints each match by calling
// DoSearchAt again and again over one flat list of rows. The arguments are checked in full before
// the file is opened, so a wrong option is reported without reading the record. The position of
// one match is where the next call starts, and a result other than a match ends the loop. The
// registration at the end passes RunSearch on with its name and help text.
int RunSearch(const QStringList& AArgs) {
  const QString Name = QStringLiteral("search");
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("FILE.xml"), QStringLiteral("metadata file"));
  Parser.addPositionalArgument(QStringLiteral("TERM"), QStringLiteral("text to find"));
  // The third argument is the value's name for the help text: it makes --parts take a value but
  // sets no default. Without the option, the Items that TSearchOptions starts with stay in force.
  const QCommandLineOption PartsOption(
      QStringLiteral("parts"), QStringLiteral("parts to examine (default value)"),
      QStringLiteral("value,description,name,abbreviation"));
  const QCommandLineOption UsedOption(QStringLiteral("used"), QStringLiteral("only used elements"));
  const QCommandLineOption UnusedOption(QStringLiteral("unused"), QStringLiteral("only unused elements"));
  const QCommandLineOption CaseOption(QStringLiteral("case"), QStringLiteral("match case"));
  const QCommandLineOption BackwardOption(QStringLiteral("backward"),
                                          QStringLiteral("from the last element towards the root"));
  Parser.addOptions({PartsOption, UsedOption, UnusedOption, CaseOption, BackwardOption});
  if (!ParseSubcommandArguments(Parser, Name, AArgs)) {
    return ecUsage;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (Positional.size() != 2) {
    return ReportUsage(Name, QStringLiteral("name a metadata file and a term"));
  }
  if (Parser.isSet(UsedOption) && Parser.isSet(UnusedOption)) {
    return ReportUsage(Name, QStringLiteral("--used and --unused exclude each other"));
  }
  TSearchOptions Options;
  Options.Term = Positional[1];
  Options.CaseSensitive = Parser.isSet(CaseOption);
  Options.Direction = Parser.isSet(BackwardOption) ? sdBackward : sdForward;
  // The two flags cannot both be set here, so the order of these tests does not matter.
  Options.Restriction = Parser.isSet(UsedOption)     ? srUsed
                        : Parser.isSet(UnusedOption) ? srUnused
                                                     : srAll;
  if (Parser.isSet(PartsOption)) {
    // Start from an empty set, so that the named parts replace the initial ones instead of adding
    // to them.
    Options.Items = TSearchItems();
    // The option may be repeated: "--parts name --parts value,description" joins to
    // "name,value,description" and gives three parts.
    const QStringList Parts = Parser.values(PartsOption).join(u',').split(u',', Qt::SkipEmptyParts);
    for (const QString& Part : Parts) {
      const QString Word = Part.trimmed();
      if (Word == QLatin1String("value")) {
        Options.Items.Include(siValue);
      } else if (Word == QLatin1String("description")) {
        Options.Items.Include(siDescription);
      } else if (Word == QLatin1String("name")) {
        Options.Items.Include(siName);
      } else if (Word == QLatin1String("abbreviation")) {
        Options.Items.Include(siAbbreviation);
      } else {
        return ReportUsage(Name, QStringLiteral("unknown part \"%1\" (value, description, name, "
                                                "abbreviation)").arg(Word));
      }
    }
    // Reached by "--parts ,", whose empty pieces are all skipped. A blank piece such as "a space"
    // is not skipped; it trims to nothing and is refused above as an unknown part.
    if (Options.Items.IsEmpty()) {
      return ReportUsage(Name, QStringLiteral("--parts names no part"));
    }
  }
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  QString Error;
  if (!Record.OpenFile(Positional[0], Error)) {
    return ReportError(Error);
  }
  // Search again from each match, as pressing the button again does, until the rows end.
  const std::vector<TCustomMetaDataItem*> Rows = CollectRows(Record.RootItem());
  long long Selected = -1;
  int Matches = 0;
  for (;;) {
    const TSearchResult Result = DoSearchAt(Rows, Selected, Options);
    if (Result.Outcome != soMatch) {
      break;
    }
    ++Matches;
    PrintLine(ElementTreeLine(*Result.Match));
    // This moves the search on; without it the next call would find the same match again and the
    // loop would not end.
    Selected = Result.Position;
  }
  if (Matches == 0) {
    PrintErrorLine(NoMatchFoundMessage());
    return ecFailure;
  }
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("search"),
     QStringLiteral("FILE.xml TERM [--parts value,description,name,abbreviation] [--used | "
                    "--unused] [--case] [--backward]"),
     QStringLiteral("every element matching TERM, in search order, one a line as in tree"),
     RunSearch});

}  // namespace
