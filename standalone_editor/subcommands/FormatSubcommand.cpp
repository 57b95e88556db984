// quenmark format: opens a metadata file and saves it, as the editor's Open and Save do. A
// record whose document the element tree would write back as it is (most records) is written
// from the parsed document alone, without the tree.
#include "CatalogBuilderUnit.h"
#include "MetaDataFormatUnit.h"
#include "MetaDataRecordUnit.h"
#include "SubcommandUnit.h"
#include "TerminalDialogsUnit.h"

namespace {

int RunFormat(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("IN.xml"), QStringLiteral("metadata file (- for standard input)"));
  const QCommandLineOption Output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("write to OUT.xml (- for standard output) instead of over IN.xml"),
                                  QStringLiteral("OUT.xml"));
  const QCommandLineOption UpdateDate(QStringLiteral("update-date"),
                                      QStringLiteral("set the Metadata Date (7.1) to today"));
  Parser.addOption(Output);
  Parser.addOption(UpdateDate);
  if (!ParseSubcommandArguments(Parser, QStringLiteral("format"), AArgs)) {
    return ecUsage;
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.size() != 1) {
    return ReportUsage(QStringLiteral("format"), QStringLiteral("name one metadata file"));
  }
  const QString Input = Files.front();
  const QString Target = Parser.isSet(Output) ? Parser.value(Output) : Input;

  QString Error;
  std::unique_ptr<pugi::xml_document> Document;
  TMetaDataXmlEncoding Encoding;
  if (!Parser.isSet(UpdateDate)) {
    switch (FormatMetaDataAsRead(Input, Target, Document, Encoding, Error)) {
      case faWritten:
        return ecSuccess;
      case faFailed:
        return ReportError(Error);
      case faNeedsTree:
        break;
    }
  }
  TMetaDataRecord Record(CsdgmCatalogRootBuilder());
  if (Document) {
    Record.OpenDocument(std::move(Document), Encoding);
  } else if (!Record.OpenFile(Input, Error)) {
    return ReportError(Error);
  }
  // The review date question is answered by --update-date, so it is not printed.
  TTerminalDialogs Dialogs;
  Dialogs.AnswerYes = Parser.isSet(UpdateDate);
  Dialogs.PrintQuestions = false;
  if (!Record.SaveXml(Target, &Dialogs, Error)) {
    return ReportError(Error);
  }
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("format"), QStringLiteral("IN.xml [-o OUT.xml] [--update-date]"),
     QStringLiteral("open and save a metadata file as the editor does (over IN.xml without -o; standard input "
                    "goes to standard output); "
                    "the Metadata Date changes only with --update-date"),
     RunFormat});

}  // namespace
