// ravelstow describe PATH...: the description every file gets from the extension rules, one
// line per file (path, lookup key, matched rule, its category, description; tab-separated).
#include "layout/ArchiveLayoutUnit.h"
#include "BuilderSubcommandSupportUnit.h"
#include "StringHelpersUnit.h"
#include "layout/SkeletonNamesUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace {

// A file to describe: the path as shown and its absolute path (the node's text).
struct TDescribedFile {
  QString Shown;
  QString Absolute;
};

// Reports every name in AFolder that the system's encoding cannot read (the listing leaves
// such names out), its bytes beyond ASCII shown as \xNN. False when there is one.
bool ReportUnreadableNames(const QString& AFolder, const QString& AShown) {
  bool Ok = true;
#ifdef Q_OS_UNIX
  DIR* Dir = ::opendir(QFile::encodeName(AFolder).constData());
  if (!Dir) {
    return true;  // the listing reports a folder it cannot read
  }
  while (const dirent* Entry = ::readdir(Dir)) {
    const QByteArray Name(Entry->d_name);
    if (Name == "." || Name == ".." || QFile::encodeName(QFile::decodeName(Name)) == Name) {
      continue;
    }
    QString Shown;
    for (const char C : Name) {
      const auto Byte = static_cast<unsigned char>(C);
      Shown += Byte >= 0x20 && Byte < 0x7F
                   ? QString(QLatin1Char(C))
                   : QStringLiteral("\\x") + QString::number(Byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    ReportError(QStringLiteral("the name %1 in the folder %2 is not valid in the system's encoding; it is left out")
                    .arg(Shown, ShownPath(AShown)));
    Ok = false;
  }
  ::closedir(Dir);
#else
  Q_UNUSED(AFolder);
  Q_UNUSED(AShown);
#endif
  return Ok;
}

bool ByNameIgnoringCase(const QFileInfo& A, const QFileInfo& B) {
  const int Order = CompareIgnoringCase(A.fileName(), B.fileName());
  return Order != 0 ? Order < 0 : A.fileName() < B.fileName();
}

// The files below AFolder, each folder's files before its sub-folders, both sorted by name.
// Linked folders are not entered, so a link loop cannot run away. False if a folder could
// not be read.
bool CollectFiles(const QString& AFolder, const QString& AShown, std::vector<TDescribedFile>& AFiles) {
  const QDir Dir(AFolder);
  if (!Dir.isReadable()) {
    ReportError(QStringLiteral("cannot read the folder %1").arg(ShownPath(AShown)));
    return false;
  }
  QFileInfoList Files = Dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  QFileInfoList Folders = Dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
  std::sort(Files.begin(), Files.end(), ByNameIgnoringCase);
  std::sort(Folders.begin(), Folders.end(), ByNameIgnoringCase);
  const QString Prefix = AShown.endsWith(QLatin1Char('/')) ? AShown : AShown + QLatin1Char('/');
  for (const QFileInfo& File : Files) {
    AFiles.push_back({Prefix + File.fileName(), File.absoluteFilePath()});
  }
  bool Ok = ReportUnreadableNames(AFolder, AShown);
  for (const QFileInfo& Folder : Folders) {
    if (!Folder.isSymLink()) {
      Ok = CollectFiles(Folder.absoluteFilePath(), Prefix + Folder.fileName(), AFiles) && Ok;
    }
  }
  return Ok;
}

int Run(const QStringList& AArgs) {
  QCommandLineParser Parser;
  Parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("files or folders"), QStringLiteral("PATH..."));
  Parser.addOption(DefaultRulesOption());
  if (!ParseSubcommandArguments(Parser, QStringLiteral("describe"), AArgs)) {
    return ecUsage;
  }
  const QStringList Paths = Parser.positionalArguments();
  if (Paths.isEmpty()) {
    return ReportUsage(QStringLiteral("describe"), QStringLiteral("name at least one file or folder"));
  }

  TExtensionRules Rules;
  if (!LoadCommandRules(Parser, Rules)) {
    return ecFailure;
  }

  bool Ok = true;
  std::vector<TDescribedFile> Files;
  for (const QString& Path : Paths) {
    const QString Shown = QDir::fromNativeSeparators(Path);
    const QFileInfo Info(Path);
    if (Info.isDir()) {
      Ok = CollectFiles(Info.absoluteFilePath(), Shown, Files) && Ok;
    } else if (Info.exists()) {
      Files.push_back({Shown, Info.absoluteFilePath()});
    } else {
      ReportError(QStringLiteral("%1 does not exist").arg(ShownPath(Path)));
      Ok = false;
    }
  }

  // One batch: the search structures are built once, then each file is one file node.
  Rules.InitializeDescriptionSearchObjects();
  TArchiveLayout Layout;
  TArchiveObject* Model = Layout.AddNode(nullptr, Skeleton::Model, ntCategory, fsManual);
  const QString Dash = QStringLiteral("-");
  for (const TDescribedFile& File : Files) {
    TArchiveObject* Node = Layout.AddNode(Model, File.Absolute, ntFile, fsManual);
    TExtensionObject* Rule = nullptr;
    Rules.AssignDescription(Node, Rule);
    PrintLine(QStringList{NativePath(File.Shown), TExtensionRules::LookupKey(File.Absolute),
                          Rule ? Rule->Extension : Dash, Rule ? ExtensionTypeCaption(Rule->ExtensionType) : Dash,
                          Node->Description()}
                  .join(QLatin1Char('\t')));
    Layout.DeleteNode(Node);
  }
  return Ok ? ecSuccess : ecFailure;
}

const bool Registered = RegisterSubcommand(
    {QStringLiteral("describe"), QStringLiteral("PATH... [--defaults]"),
     QStringLiteral("show the description each file (or each file below a folder) gets from the extension rules"),
     Run});

}  // namespace
