// The listings of readme.txt and of the two exports as the commands make them from a
// project: which nodes they walk, the headings of folders, and the order they follow.
#include "tasks/ArchiveTasksUnit.h"
#include "io/ArchiveStructureFileUnit.h"
#include "project/FileNodesUnit.h"

#include "LayoutTestHelpers.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString UrlRoot = QStringLiteral("https://files.example.org/root");

class ReadmeListingTest : public TLayoutSourcesTest {
 protected:

  void SetUp() override {
    QDir().mkpath(Archive);
    Project.SetArchiveDirectory(Archive);
  }

  TArchiveObject* Model(TArchiveObject* ACategory, const QString& AName, const QString& ADescription) {
    TArchiveObject* Node = Layout.AddNode(ACategory, AName, ntModel, fsManual);
    Node->SetModelDirectory(Sources + AName.toLower() + QLatin1Char('/'));
    Node->SetDescription(ADescription);
    return Node;
  }

  // The readme as "Update Readme.txt" leaves it in the archive, as lines.
  QStringList UpdatedReadme() {
    WriteTestFile(Archive + QStringLiteral("/readme.txt"), "old\r\n");
    TTaskCallbacks Callbacks;
    EXPECT_TRUE(UpdateReadmeTask(Project, UrlRoot, Callbacks, false));
    return ReadLines(Archive + QStringLiteral("/readme.txt"));
  }

  QStringList Exported(TDescriptionWriting AWhat) {
    const QString Target = Dir.path() + QStringLiteral("/export.txt");
    ExportDescriptionsTask(Project, UrlRoot, Target, AWhat);
    return ReadLines(Target);
  }

  static QStringList ReadLines(const QString& AFileName) {
    QFile File(AFileName);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return QString::fromUtf8(File.readAll()).split(QStringLiteral("\r\n"));
  }

  static QStringList Trimmed(const QStringList& ALines) {
    QStringList Result;
    for (const QString& Line : ALines) {
      Result.append(Line.trimmed());
    }
    return Result;
  }
};

// A user category and the output models are listed by every command that lists the layout,
// as the archive holds their zips.
TEST_F(ReadmeListingTest, EveryCommandListsTheUserCategoriesAndTheModelsOfEveryCategory) {
  File(Layout.ReadMeNode(), Source(QStringLiteral("docs/readme.txt"), "Lake\r\n"), QStringLiteral("Readme"));
  TArchiveObject* Regional = Model(Layout.InputNode(), QStringLiteral("Regional"), QStringLiteral("The regional model."));
  File(Regional, Source(QStringLiteral("regional/run.nam")), QStringLiteral("Name file"));
  TArchiveObject* Heads = Model(Layout.OutputNode(), QStringLiteral("Regional"), QStringLiteral("Its simulated heads."));
  File(Heads, Source(QStringLiteral("regional/run.hds")), QStringLiteral("Heads"));
  TArchiveObject* Extra = Layout.CreateCategoryNode(QStringLiteral("fielddata"));
  TArchiveObject* Survey = Model(Extra, QStringLiteral("Survey"), QStringLiteral("The survey of 2024."));
  File(Survey, Source(QStringLiteral("survey/wells.csv")), QStringLiteral("Well table"));

  const QStringList Readme = Trimmed(UpdatedReadme());
  const QStringList All = Trimmed(Exported(dwAll));
  const QStringList Models = Trimmed(Exported(dwModel));
  for (const QStringList* Listing : {&Readme, &All}) {
    EXPECT_TRUE(Listing->contains(QStringLiteral("The survey of 2024."))) << Listing->join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Listing->contains(QStringLiteral("Well table")));
    EXPECT_TRUE(Listing->contains(QStringLiteral("Its simulated heads.")));
  }
  // The models' listing: each model of every category once, under its archive name.
  for (const QString& Name : {QStringLiteral("model.Regional"), QStringLiteral("output.Regional"),
                              QStringLiteral("Survey")}) {
    EXPECT_EQ(Models.count(Name), 1) << Name.toStdString() << "\n" << Models.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Readme.count(Name), 1) << Name.toStdString();
  }
  EXPECT_FALSE(Models.contains(QStringLiteral("Well table")));  // the models' listing names no file
}

// A folder with files gets its heading and description in the listing, where its files are
// listed, and the zip that packs it names it in its record.
TEST_F(ReadmeListingTest, AFolderWithFilesHasItsHeadingAndDescription) {
  File(Layout.ReadMeNode(), Source(QStringLiteral("docs/readme.txt"), "Lake\r\n"), QStringLiteral("Readme"));
  Layout.SourceNode()->SetDescription(QStringLiteral("Source code."));
  TArchiveObject* Tools = Layout.AddNode(Layout.SourceNode(), QStringLiteral("tools"), ntFolder, fsManual);
  Tools->SetModelDirectory(Sources + QStringLiteral("tools/"));
  Tools->SetDescription(QStringLiteral("Scripts that prepare the wells."));
  File(Tools, Source(QStringLiteral("tools/wells.py")), QStringLiteral("Well script"));
  TArchiveObject* Empty = Layout.AddNode(Layout.SourceNode(), QStringLiteral("empty"), ntFolder, fsManual);
  Empty->SetDescription(QStringLiteral("Holds nothing."));

  const QStringList Readme = UpdatedReadme();
  const qsizetype Heading = Readme.indexOf(QStringLiteral("        source\\tools\\"));
  ASSERT_GE(Heading, 0) << Readme.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Readme.mid(Heading - 1, 9),
            (QStringList{QString(), QStringLiteral("        source\\tools\\"), QStringLiteral("            Description:"),
                         QStringLiteral("            -----------"),
                         QStringLiteral("            Scripts that prepare the wells."), QString(),
                         QStringLiteral("            Files:"), QStringLiteral("            -----"),
                         QStringLiteral("            source\\tools\\wells.py:")}));
  EXPECT_FALSE(Readme.join(QLatin1Char('\n')).contains(QStringLiteral("Holds nothing.")));  // a folder without files
  EXPECT_EQ(Exported(dwAll).mid(2), Readme.mid(Readme.lastIndexOf(QStringLiteral("    Files:")) + 2));

  // The record of source.zip: the category's description, then the folder's.
  TArchiveSaver Saver;
  SetUpSaver(Saver, TopLevelNodes(Layout), UrlRoot, {});
  Saver.SetAppendFileDescriptions(false);
  const QString Fresh = Dir.path() + QStringLiteral("/Fresh");
  QDir().mkpath(Fresh);
  Saver.CreateArchive(Fresh);
  QString Record;
  for (const TFileData& Data : Saver.FileDataList()) {
    if (Data.FileName == QStringLiteral("source.zip")) {
      Record = Data.Description;
    }
  }
  EXPECT_EQ(Record, QStringLiteral("Source code.\n\nFolder tools: Scripts that prepare the wells."));
}

// The webrelease files come under their own heading, after the last zip's block, instead of
// running on below the last model's files as if they were its own; the models' listing has no
// such heading.
TEST_F(ReadmeListingTest, TheWebreleaseFilesHaveTheirHeading) {
  File(Layout.ReadMeNode(), Source(QStringLiteral("docs/readme.txt"), "Lake\r\n"), QStringLiteral("Readme"));
  TArchiveObject* Heads = Model(Layout.OutputNode(), QStringLiteral("Regional"), QStringLiteral("Its simulated heads."));
  File(Heads, Source(QStringLiteral("regional/run.hds")), QStringLiteral("Heads"));
  File(Layout.WebReleaseNode(), Source(QStringLiteral("web/thumb.png")), QStringLiteral("Thumbnail"));
  File(Layout.WebReleaseNode(), Source(QStringLiteral("web/lake.xml")), QStringLiteral("Metadata"));

  const QStringList Readme = UpdatedReadme();
  const qsizetype Heading = Readme.indexOf(QStringLiteral("    \\webrelease\\"));
  ASSERT_GE(Heading, 0) << Readme.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Readme.mid(Heading - 3, 15),
            (QStringList{QStringLiteral("                Heads"), QString(), QString(), QStringLiteral("    \\webrelease\\"),
                         QStringLiteral("        Description:"), QStringLiteral("        -----------"),
                         QStringLiteral("        FGDC metadata and thumbnail image of maximum model domain"), QString(),
                         QStringLiteral("        Files:"), QStringLiteral("        -----"),
                         QStringLiteral("        webrelease\\thumb.png:"), QStringLiteral("            Thumbnail"), QString(),
                         QStringLiteral("        webrelease\\lake.xml:"), QStringLiteral("            Metadata")}));
  EXPECT_EQ(Readme.count(QStringLiteral("    \\webrelease\\")), 1);
  EXPECT_EQ(Exported(dwAll).mid(2), Readme.mid(Readme.lastIndexOf(QStringLiteral("    Files:")) + 2));
  EXPECT_FALSE(Exported(dwModel).join(QLatin1Char('\n')).contains(QStringLiteral("webrelease")));

  // An empty webrelease folder has no heading.
  Layout.DeleteNode(Layout.WebReleaseNode()->Child(1));
  Layout.DeleteNode(Layout.WebReleaseNode()->Child(0));
  EXPECT_FALSE(UpdatedReadme().join(QLatin1Char('\n')).contains(QStringLiteral("webrelease")));
}

// One saved layout gives one readme.txt, from the window's layout as it was made and from the
// layout read back (as `ravelstow create` reads it): the georef and webrelease files keep the
// order they were added in.
TEST_F(ReadmeListingTest, TheLayoutAsMadeAndAsReadBackWriteTheSameReadme) {
  File(Layout.ReadMeNode(), Source(QStringLiteral("docs/readme.txt"), "Lake\r\n"), QStringLiteral("Readme"));
  AddFileNodes(Layout, Project.ExtensionRules(),
               Layout.GeoRefDirNode(),
               {Source(QStringLiteral("gis/outline.shp")), Source(QStringLiteral("gis/outline.shx")),
                Source(QStringLiteral("gis/outline.dbf"))});
  AddFileNodes(Layout, Project.ExtensionRules(), Layout.WebReleaseNode(),
               {Source(QStringLiteral("web/thumb.png")), Source(QStringLiteral("web/meta.xml"), "<metadata/>")});
  TArchiveObject* Regional = Model(Layout.InputNode(), QStringLiteral("Regional"), QStringLiteral("The regional model."));
  File(Regional, Source(QStringLiteral("regional/run.nam")), QStringLiteral("Name file"));
  const auto CreatedReadme = [&](TArchiveProject& AProject, const QString& AName) {
    TArchiveSaver Saver;
    SetUpSaver(Saver, TopLevelNodes(AProject.Layout()), UrlRoot, {});
    const QString Target = Dir.path() + QLatin1Char('/') + AName;
    QDir().mkpath(Target);
    Saver.CreateArchive(Target);
    return ReadTestFile(Target + QStringLiteral("/readme.txt"));
  };
  const QByteArray AsMade = CreatedReadme(Project, QStringLiteral("one"));
  ASSERT_TRUE(AsMade.contains("georef\\outline.shp:"));
  const QString Saved = Dir.path() + QStringLiteral("/layout.asxml");
  Project.Save(Saved);

  TArchiveProject Reopened;
  Reopened.Open(Saved);
  EXPECT_EQ(S(QString::fromUtf8(CreatedReadme(Reopened, QStringLiteral("two")))), S(QString::fromUtf8(AsMade)));
  const qsizetype Shp = AsMade.indexOf("georef\\outline.shp:");
  EXPECT_LT(Shp, AsMade.indexOf("georef\\outline.dbf:"));  // as added, not sorted
}

}  // namespace
