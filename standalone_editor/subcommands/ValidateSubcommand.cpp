// quenmark validate: a record judged against the standard's schema, one finding a line,
// errors first; with --warnings also the standard's rules that the schema cannot say.
#include "MetaDataValidationUnit.h"
#include "SubcommandUnit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Validates one metadata file and prints the findings either as text lines or as a single JSON
// object, in the order the validation returns them. RunValidate gets one result from
// ValidateMetaDataFile and uses it for both formats, with FindingObject turning each finding into
// a JSON entry. The exit code comes from the same result, so the chosen format does not affect it.
QJsonObject FindingObject(const TMetaDataFinding& AFinding) {
  return QJsonObject{{QStringLiteral("severity"), SeverityText(AFinding.Severity)},
                     {QStringLiteral("line"), AFinding.Line},
                     {QStringLiteral("id"), AFinding.ID},
                     {QStringLiteral("element"), AFinding.Element},
                     {QStringLiteral("path"), AFinding.Path},
                     {QStringLiteral("message"), AFinding.Message},
                     {QStringLiteral("detail"), AFinding.Detail}};
}

int RunValidate(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("FILE.xml"), QStringLiteral("metadata file"));
  const QCommandLineOption Warnings(QStringLiteral("warnings"),
                                    QStringLiteral("also the standard's rules that its schema cannot say"));
  const QCommandLineOption Json(QStringLiteral("json"), QStringLiteral("one JSON object with every finding"));
  Parser.addOption(Warnings);
  Parser.addOption(Json);
  if (!ParseSubcommandArguments(Parser, QStringLiteral("validate"), AArgs)) {
    return ecUsage;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() != 1) {
    return ReportUsage(QStringLiteral("validate"), QStringLiteral("name one metadata file"));
  }
  const TMetaDataValidation Result = ValidateMetaDataFile(Files.front(), Parser.isSet(Warnings));
  // Tested before the format is chosen, so an unread file gives an error and no JSON. The return
  // value of ReportError is dropped on purpose of the exit codes: ecUsage keeps "could not judge"
  // apart from the ecFailure of a rejected record.
  if (!Result.Read) {
    ReportError(Result.Error);
    return ecUsage;  // no verdict: the file does not read (or the schema is not there)
  }
  if (Parser.isSet(Json)) {
    QJsonArray Findings;
    for (const TMetaDataFinding& Finding : Result.Findings) {
      Findings.append(FindingObject(Finding));
    }
    // Findings holds errors and warnings together, so the warnings are what remains after the
    // errors: 5 findings with an ErrorCount of 2 give 3 warnings.
    const QJsonObject Object{{QStringLiteral("file"), Files.front()},
                             {QStringLiteral("valid"), Result.Valid()},
                             {QStringLiteral("errors"), Result.ErrorCount},
                             {QStringLiteral("warnings"), static_cast<int>(Result.Findings.size()) - Result.ErrorCount},
                             {QStringLiteral("findings"), Findings}};
    // Indented JSON ends with a line break of its own, which is trimmed off before PrintLine gets
    // the text.
    PrintLine(QString::fromUtf8(QJsonDocument(Object).toJson(QJsonDocument::Indented)).trimmed());
  } else {
    for (const TMetaDataFinding& Finding : Result.Findings) {
      PrintLine(FindingLine(Finding));
    }
  }
  // The same Valid() also fills "valid" in the JSON, so the exit code and the printed verdict
  // agree.
  return Result.Valid() ? ecSuccess : ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("validate"), QStringLiteral("FILE.xml [--warnings] [--json]"),
     QStringLiteral("judge the record against the standard's schema: every error as LINE<TAB>ID<TAB>path of "
                    "tags<TAB>message, then with --warnings the standard's rules the schema cannot say; exit 0 when "
                    "the schema accepts the record, 1 when it does not, 2 when the file does not read"),
     RunValidate});

}  // namespace
