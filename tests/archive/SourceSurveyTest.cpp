// One look at each source: what the survey sees of a path, and the checks that take it giving
// what they give when they look for themselves.
#include "builder/ArchiveChecksUnit.h"
#include "builder/SourceSurveyUnit.h"
#include "layout/ArchiveLayoutUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "TestHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QList<IArchiveNodeInterface*> Roots(const TArchiveLayout& ALayout) {
  QList<IArchiveNodeInterface*> Nodes;
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Nodes.append(ALayout.TopLevel(I));
  }
  return Nodes;
}

}  // namespace

TEST(SourceSurvey, WhatALookSees) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("data/run.nam"));
  WriteTestFile(File, QByteArray(1234, 'n'));
  QFile(File).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  const QDateTime Time(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
  {
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    F.setFileTime(Time, QFileDevice::FileModificationTime);
  }
  ASSERT_TRUE(QFile::link(File, Dir.filePath(QStringLiteral("linked.nam"))));
  ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("gone.nam")), Dir.filePath(QStringLiteral("dangling.nam"))));
  struct {
    const char* Name;
    bool IsFile, IsLink;
    std::uint64_t Size;
  } Cases[] = {
      {"data/run.nam", true, false, 1234},
      {"linked.nam", true, true, 1234},  // the file it leads to
      {"dangling.nam", false, true, 0},
      {"missing.nam", false, false, 0},
      {"data", false, false, 0},  // a folder is no file
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TSourceStatus S = TSourceSurvey::Look(Dir.filePath(QString::fromLatin1(C.Name)));
    EXPECT_EQ(S.IsFile, C.IsFile);
    EXPECT_EQ(S.IsLink, C.IsLink);
    EXPECT_FALSE(S.Unreachable);
    if (C.IsFile) {
      EXPECT_EQ(S.Size, C.Size);
      EXPECT_EQ(S.Modified, Time.toSecsSinceEpoch());
      EXPECT_EQ(S.Mode, 0640u);
      EXPECT_TRUE(S.Readable);
    }
  }
}

// The checks before the first copy and the link check say the same from the survey as when
// they look at each file themselves; the survey holds every file node, those below deleted
// nodes too, and the bytes of those that are files.
TEST(SourceSurvey, ChecksFromTheSurveyAgreeWithTheirOwnLooks) {
  QTemporaryDir Dir;
  const QString Real = Dir.filePath(QStringLiteral("real"));
  WriteTestFile(Real + QStringLiteral("/solver.exe"), QByteArray(100, 's'));
  WriteTestFile(Real + QStringLiteral("/particles.exe"), QByteArray(50, 'p'));
  WriteTestFile(Dir.filePath(QStringLiteral("other/outline.shp")), QByteArray(30, 'o'));
  ASSERT_TRUE(QFile::link(Real, Dir.filePath(QStringLiteral("via"))));
  ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("other/outline.shp")), Real + QStringLiteral("/outline.shp")));
  TArchiveProject Project;
  TArchiveLayout& Layout = Project.Layout();
  Layout.AddNode(Layout.BinNode(), Real + QStringLiteral("/solver.exe"), ntFile, fsManual);
  Layout.AddNode(Layout.BinNode(), Dir.filePath(QStringLiteral("via/particles.exe")), ntFile, fsManual);
  Layout.AddNode(Layout.BinNode(), Real + QStringLiteral("/missing.exe"), ntFile, fsManual);
  Layout.AddNode(Layout.GeoRefNode(), Real + QStringLiteral("/outline.shp"), ntFile, fsManual);
  const QList<IArchiveNodeInterface*> Nodes = Roots(Layout);
  const TSourceSurvey Survey(Nodes);
  EXPECT_EQ(Survey.TotalBytes(), 180u);
  EXPECT_EQ(Survey.SizeOf(Layout.BinNode()->Child(1)), 50u);
  EXPECT_EQ(Survey.Of(Layout.BinNode()), nullptr);  // no file node
  EXPECT_EQ(UncompressedArchiveSize(Layout, &Survey), UncompressedArchiveSize(Layout));

  const QString Archive = Dir.filePath(QStringLiteral("archive"));
  const auto Messages = [](const QList<TMoveProblem>& AProblems) {
    QStringList Texts;
    for (const TMoveProblem& P : AProblems) {
      Texts << P.Message;
    }
    return Texts;
  };
  const QStringList Own = Messages(MoveProblems(Nodes, Archive));
  EXPECT_EQ(Own.size(), 1);
  EXPECT_EQ(Messages(MoveProblems(Nodes, Archive, Survey)), Own);

  const QStringList Elsewhere = FilesFromElsewhere(Layout, Dir.filePath(QStringLiteral("real")));
  EXPECT_EQ(FilesFromElsewhere(Layout, Dir.filePath(QStringLiteral("real")), Survey), Elsewhere);
  // particles.exe through the linked folder, outline.shp a link itself and outside the folders.
  EXPECT_EQ(Elsewhere.filter(QStringLiteral("reached through a link")).size(), 2) << Elsewhere.join('\n').toStdString();
  EXPECT_EQ(Elsewhere.filter(QStringLiteral("lies outside")).size(), 1) << Elsewhere.join('\n').toStdString();
}
