// ravelstow model-files NAMEFILE...: the files that name files reach, one a line: path, role,
// the package or file type that names it, found or missing.
#include "io/NameFileUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "SubcommandUnit.h"
#include "PathHelpersUnit.h"

namespace {

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("NAMEFILE"), QStringLiteral("name files, in order"));
  if (!ParseSubcommandArguments(Parser, QStringLiteral("model-files"), AArgs)) {
    return ecUsage;
  }
  const QStringList NameFiles = Parser.positionalArguments();
  if (NameFiles.isEmpty()) {
    return ReportUsage(QStringLiteral("model-files"), QStringLiteral("at least one name file is needed"));
  }
  // The extension rules decide the role of a data file that nothing else decides.
  TArchiveProject Project;
  Project.ExtensionRules().InitializeDescriptionSearchObjects();
  for (const QString& NameFile : NameFiles) {
    const TNameFileReading Reading = ReadNameFile(NameFile, &Project.ExtensionRules());
    for (const TNameFileEntry& Entry : Reading.Files) {
      PrintLine(NativePath(Entry.Path) + QLatin1Char('\t') + NameFileRoleText(Entry.Role) + QLatin1Char('\t') +
                Entry.FileType + QLatin1Char('\t') +
                (Entry.Exists ? QStringLiteral("found") : QStringLiteral("missing")));
    }
  }
  return ecSuccess;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("model-files"), QStringLiteral("NAMEFILE..."),
     QStringLiteral("print the files that name files reach: path, role (model or output), the package or file "
                    "type that names it, found or missing"),
     Run});

}  // namespace
