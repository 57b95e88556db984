// ravelstow extensions [--defaults]: the live extension rules, one a line in the list's order
// (extension, FileType value, description, separated by tabs).
#include "BuilderSubcommandSupportUnit.h"

namespace {

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addOption(DefaultRulesOption());
  if (!ParseSubcommandArguments(Parser, QStringLiteral("extensions"), AArgs)) {
    return ecUsage;
  }
  if (!Parser.positionalArguments().isEmpty()) {
    return ReportUsage(QStringLiteral("extensions"), QStringLiteral("no file arguments are taken"));
  }
  TExtensionRules Rules;
  if (!LoadCommandRules(Parser, Rules)) {
    return ecFailure;
  }
  const TExtensionList& List = Rules.Extensions();
  for (int I = 0; I < List.Count(); ++I) {
    PrintLine(List[I]->Extension + QLatin1Char('\t') + ExtensionFileTypeValue(List[I]->ExtensionType) +
              QLatin1Char('\t') + List[I]->Description);
  }
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("extensions"), QStringLiteral("[--defaults]"),
     QStringLiteral("list the extension rules (defaults overlaid with the user's Extensions.xml)"), Run});

}  // namespace
