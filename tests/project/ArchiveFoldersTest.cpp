// The folders of archive/ are libraries whose link lines (archive_folder in
// archive/CMakeLists.txt) state which other folders each may use: an include of a folder, or
// of metadata/, that its link line does not name fails here with the include line.
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString Root = QStringLiteral(RAVELSTOW_SOURCE_DIR);

QString ReadAll(const QString& APath) {
  QFile File(APath);
  if (!File.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << APath.toStdString();
    return QString();
  }
  return QString::fromUtf8(File.readAll());
}

// Folder -> what its link line names: the other folders (without "archive_"), "metadata" and
// "metadata_gdal".
QMap<QString, QSet<QString>> LinkLines() {
  QMap<QString, QSet<QString>> Links;
  const QString Text = ReadAll(Root + QStringLiteral("/archive/CMakeLists.txt"));
  const QRegularExpression Call(QStringLiteral(R"re(^archive_folder\(([^)]*)\))re"),
                                QRegularExpression::MultilineOption);
  for (auto It = Call.globalMatch(Text); It.hasNext();) {
    const QStringList Words = It.next().captured(1).simplified().split(u' ');
    QSet<QString>& Allowed = Links[Words.first()];
    for (const QString& Word : Words.mid(1)) {
      if (Word.startsWith(QLatin1String("archive_"))) {
        Allowed.insert(Word.mid(8));
      } else if (Word == QLatin1String("metadata") || Word == QLatin1String("metadata_gdal")) {
        Allowed.insert(Word);
      }
    }
  }
  return Links;
}

TEST(ArchiveFolders, IncludesFollowTheLinkLines) {
  const QMap<QString, QSet<QString>> Links = LinkLines();
  ASSERT_GE(Links.size(), 8);
  // archive/ holds no source file itself, and every folder is a library.
  const QStringList Loose = QDir(Root + QStringLiteral("/archive")).entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                                                                           QDir::Files);
  EXPECT_TRUE(Loose.isEmpty()) << Loose.join(u' ').toStdString();
  for (const QString& Folder : QDir(Root + QStringLiteral("/archive")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    EXPECT_TRUE(Links.contains(Folder)) << "archive/" << Folder.toStdString() << " has no archive_folder line";
  }
  const QRegularExpression Include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
  for (auto It = Links.cbegin(); It != Links.cend(); ++It) {
    const QString& Folder = It.key();
    const QDir Dir(Root + QStringLiteral("/archive/") + Folder);
    for (const QString& Name : Dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
      int LineNumber = 0;
      for (const QString& Line : ReadAll(Dir.filePath(Name)).split(u'\n')) {
        ++LineNumber;
        const QString Target = Include.match(Line).captured(1);
        if (Target.isEmpty()) {
          continue;
        }
        const QString Where = QStringLiteral("archive/%1/%2:%3 includes %4").arg(Folder, Name).arg(LineNumber).arg(Target);
        const QString TargetFolder = Target.section(u'/', 0, 0);
        if (Target.contains(u'/')) {
          EXPECT_TRUE(TargetFolder == Folder || It.value().contains(TargetFolder)) << Where.toStdString();
        } else if (QFileInfo::exists(Root + QStringLiteral("/metadata/gdal/") + Target)) {
          // The data set reader is a library of its own (metadata_gdal).
          EXPECT_TRUE(It.value().contains(QStringLiteral("metadata_gdal"))) << Where.toStdString();
        } else if (QFileInfo::exists(Root + QStringLiteral("/metadata/") + Target)) {
          EXPECT_TRUE(It.value().contains(QStringLiteral("metadata"))) << Where.toStdString();
        } else {
          // Bare names are common/'s; a folder's own headers are included by path.
          EXPECT_TRUE(QFileInfo::exists(Root + QStringLiteral("/common/") + Target)) << Where.toStdString();
        }
      }
    }
  }
}

}  // namespace
