// ravelstow update-metadata LAYOUT.asxml: "Update Metadata", the download entries of every
// file of the archive written into its metadata file.
#include "BuilderSubcommandSupportUnit.h"
#include "builder/DownloadEntriesUnit.h"
#include "tasks/MetaDataTasksUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Opens the layout, optionally replaces its metadata file name with one from the command line, and
// passes the project to UpdateMetadataTask. The order matters: the replacement has to follow the
// opening and precede the task, which takes the file name from the project.
int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("LAYOUT.asxml"), LayoutArgumentDescription());
  Parser.addOption(ArchiveDirOption());
  Parser.addOption({QStringLiteral("metadata"), QStringLiteral("metadata file, instead of the layout's"), QStringLiteral("FILE")});
  Parser.addOption(UrlRootOption());
  if (!ParseSubcommandArguments(Parser, QStringLiteral("update-metadata"), AArgs)) {
    return ecUsage;
  }
  if (Parser.positionalArguments().size() != 1) {
    return ReportUsage(QStringLiteral("update-metadata"), QStringLiteral("one structure file is needed"));
  }
  TArchiveProject Project;
  OpenBuilderProject(Project, Parser.positionalArguments().first(), Parser.value(ArchiveDirOption()));
  // Asking whether the option is set, not whether its value is empty, separates a missing
  // --metadata, which keeps the layout's own file, from an empty one, which is a usage error.
  if (Parser.isSet(QStringLiteral("metadata"))) {
    const QString MetadataFile = Parser.value(QStringLiteral("metadata"));
    if (MetadataFile.trimmed().isEmpty()) {
      return ReportUsage(QStringLiteral("update-metadata"), QStringLiteral("--metadata needs a file name"));
    }
    if (!QFileInfo(MetadataFile).isFile()) {
      return ReportError(QStringLiteral("The metadata file %1 does not exist").arg(ShownPath(MetadataFile)));
    }
    // Stored as an absolute path, so it does not depend on the layout's folder: sub/../meta.xml
    // typed in /work becomes /work/meta.xml.
    Project.SetMetadataFileName(QDir::cleanPath(QFileInfo(MetadataFile).absoluteFilePath()));
  }
  TBuilderConsole Console;
  SetUpBuilderConsole(Console, QStringLiteral("Metadata"));
  // The URL root is resolved from --url-root here, while the archive directory was already settled
  // when the project was opened.
  return UpdateMetadataTask(Project, FileUrlRoot(Parser.value(UrlRootOption())), Console.Callbacks)
             ? ecSuccess
             : ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("update-metadata"),
     QStringLiteral("LAYOUT.asxml [--archive-dir DIR] [--metadata FILE] [--url-root URL]"),
     QStringLiteral("copy the metadata file into the archive's webrelease folder and write one download entry "
                    "(digform) per file of the archive into it"),
     Run});

}  // namespace
