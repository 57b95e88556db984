/*
 * Keeps a small file at the top of an archive directory while a command writes there, and turns
 * one left behind into a message. Setting, clearing and reading share no state but that file,
 * whose path comes from one helper.
 */
#include "builder/UnfinishedMarkUnit.h"

#include "FileWriteUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString MarkPath(const QString& ADirectory) { return IncludeTrailingDelimiter(ADirectory) + UnfinishedMarkName; }

}  // namespace

bool MarkUnfinished(const QString& ADirectory, const QString& ACommand, QString& AError) {
  // Written through a temporary file and synced before its rename (SaveFileAtomically).
  return SaveFileAtomically(MarkPath(ADirectory), ACommand.toUtf8() + '\n', AError);
}

bool ClearUnfinishedMark(const QString& ADirectory, QString& AError) {
  QFile Mark(MarkPath(ADirectory));
  // exists() follows links, so a dangling link at the mark's path would look absent; the link test
  // gets it removed too.
  if (!QFileInfo(Mark.fileName()).isSymLink() && !Mark.exists()) {
    return true;
  }
  if (!Mark.remove()) {
    AError = QStringLiteral("Cannot delete %1: %2").arg(ShownPath(Mark.fileName()), Mark.errorString());
    return false;
  }
  return true;
}

// Anything at the mark's path, even a broken link, gives a non-empty answer, so empty means only
// that no mark was found.
QString UnfinishedCommand(const QString& ADirectory) {
  const QString Path = MarkPath(ADirectory);
  const QFileInfo Info(Path);
  if (!Info.exists() && !Info.isSymLink()) {
    return QString();
  }
  QFile Mark(Path);
  QString Command;
  // A link or folder in the mark's place is not read, and of a file at most 64 bytes, which keeps
  // the message short.
  if (Info.isFile() && !Info.isSymLink() && Mark.open(QIODevice::ReadOnly)) {
    Command = QString::fromUtf8(Mark.read(64)).trimmed();
  }
  return Command.isEmpty() ? QStringLiteral("create") : Command;  // a damaged mark: the worst case
}

QString TopLevelNamesText(const QString& ADirectory, qsizetype AMost) {
  QStringList Names =
      QDir(ADirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  Names.removeAll(UnfinishedMarkName);
  if (Names.isEmpty()) {
    return QStringLiteral("nothing else");
  }
  QString Text = ShownName(Names.mid(0, AMost).join(QStringLiteral(", ")));
  // With 13 names and AMost 10, ten are listed, then "and 3 more".
  if (Names.size() > AMost) {
    Text += QStringLiteral(" and %1 more").arg(Names.size() - AMost);
  }
  return Text;
}

QString UnfinishedArchiveProblem(const QString& ADirectory) {
  const QString Command = UnfinishedCommand(ADirectory);
  if (Command.isEmpty()) {
    return QString();
  }
  // The command is not empty here, so at(0) is valid: "update" takes "an", "move" takes "a".
  const bool Vowel = QStringLiteral("aeiou").contains(Command.at(0));
  return QStringLiteral("The archive directory %1 holds an unfinished archive: %2 %3 into it did not end. It holds %4")
      .arg(ShownPath(QDir::cleanPath(QFileInfo(ADirectory).absoluteFilePath())),
           Vowel ? QStringLiteral("an") : QStringLiteral("a"), Command, TopLevelNamesText(ADirectory));
}
