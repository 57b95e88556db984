// The saver's metadata update and update pairs on archives made by CreateArchive, and the
// "Update Metadata" command without its window.
#include "project/ArchiveProjectUnit.h"
#include "builder/ArchiveSaveUnit.h"
#include "builder/DownloadEntriesUnit.h"
#include "tasks/MetaDataTasksUnit.h"

#include "LayoutTestHelpers.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failure messages.
static void PrintTo(const QString& AText, std::ostream* AStream) { *AStream << '"' << AText.toStdString() << '"'; }

namespace {

// A small metadata file with one outdated digform between nondig and fees, and a metainfo after
// the distribution part. The tests use it to see that old entries are replaced, that new ones land
// in the same place and that the rest survives.
const char* const MetadataXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata><idinfo><citation>c</citation></idinfo>"
    "<distinfo><stdorder><nondig>n</nondig><digform>old</digform><fees>none</fees></stdorder></distinfo>"
    "<metainfo>m</metainfo></metadata>\r\n";

// Builds real archives from a small layout and then runs a saver's update on them. FillLayout
// fills the layout, Configure gives a saver the root nodes and the base URL, and CreateArchive
// writes the folder that UpdateMetaData or the command works on afterwards. Records turns a
// saver's file list into text, so that the lists of two savers can be compared line by line.
class SaverUpdateTest : public TLayoutSourcesTest {
 protected:
  // Null until FillLayout has run; a test that adds files to the model must call that first.
  TArchiveObject* Regional = nullptr;

  void SetUp() override { QDir().mkpath(Archive); }

  void FillLayout() {
    File(Layout.ReadMeNode(), Source(QStringLiteral("docs/readme.txt"), "Lake\r\n"));
    File(Layout.GeoRefNode(), Source(QStringLiteral("docs/modelgeoref.txt"), "upper_left 0 0\r\n"));
    File(Layout.BinNode(), Source(QStringLiteral("bin/solver.exe"), QByteArray(1048576, 'x')), QStringLiteral("Solver"));
    Regional = Layout.AddNode(Layout.InputNode(), QStringLiteral("Regional"), ntModel, fsManual);
    // Paths inside the model are taken relative to this folder, so regional/arrays/top.ref ends up
    // as arrays/top.ref under model.Regional.
    Regional->SetModelDirectory(Sources + QStringLiteral("regional/"));
    Regional->SetDescription(QStringLiteral("The regional flow model."));
    File(Regional, Source(QStringLiteral("regional/run.nam")), QStringLiteral("Name file"));
    File(Regional, Source(QStringLiteral("regional/arrays/top.ref")), QStringLiteral("Top"));
    File(Layout.WebReleaseNode(), Source(QStringLiteral("web/thumbnail.png"), "png"), QStringLiteral("Thumbnail"));
    File(Layout.WebReleaseNode(), Source(QStringLiteral("web/metadata.xml"), MetadataXml), QStringLiteral("Metadata"));
  }

  void Configure(TArchiveSaver& ASaver) {
    QList<IArchiveNodeInterface*> Roots;
    for (int I = 0; I < Layout.TopLevelCount(); ++I) {
      Roots << Layout.TopLevel(I);
    }
    ASaver.SetRootNodes(Roots);
    ASaver.SetBaseURL(QStringLiteral("https://files.example.org/root"));
  }

  static QStringList Records(const TArchiveSaver& ASaver) {
    QStringList Lines;
    for (const TFileData& D : ASaver.FileDataList()) {
      // One line holds name, type, description, size in megabytes and URL. The five texts go into
      // a single arg call, which fills all places at once, so a percent sign in a description
      // can't be taken for a place marker.
      Lines << QStringLiteral("%1|%2|%3|%4|%5").arg(D.FileName, D.FileType, D.Description, TransferSizeText(D.FileSize), D.URL);
    }
    return Lines;
  }
};

}  // namespace

TEST_F(SaverUpdateTest, UpdateMetaDataListsEveryFileInTheOrderOfCreation) {
  FillLayout();
  TArchiveSaver Creator;
  Configure(Creator);
  Creator.CreateArchive(Archive);
  // Added after creation and unknown to the layout, so it is found only if the update lists what
  // lies in the folder. Its entry comes first, with no description and size 0.
  WriteTestFile(Archive + QStringLiteral("/SkippedFiles.txt"), QByteArray());

  // A second saver that has created nothing: its list has to come from the archive folder and the
  // layout, not from data left over from creation.
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.UpdateMetaData(Archive, QString());
  QStringList Expected = Records(Creator);
  Expected.prepend(QStringLiteral("SkippedFiles.txt|TXT File||0|https://files.example.org/root/Lake_Model/SkippedFiles.txt"));
  EXPECT_EQ(Records(Saver), Expected);

  const QString Metadata = Archive + QStringLiteral("/webrelease/metadata.xml");
  const QByteArray Once = ReadTestFile(Metadata);
  // One digform per listed file. Creation gives six (readme, georef, two zips, thumbnail and
  // metadata) and SkippedFiles.txt makes seven.
  EXPECT_EQ(Once.count("<digform>"), Expected.size());
  EXPECT_FALSE(Once.contains("<digform>old"));
  // This check and the next fix the place of the new entries: after nondig and before fees, where
  // the old one stood.
  EXPECT_LT(Once.indexOf("<nondig>"), Once.indexOf("<digform>"));
  EXPECT_LT(Once.lastIndexOf("</digform>"), Once.indexOf("<fees>"));
  EXPECT_TRUE(Once.contains("<metainfo>m</metainfo>"));
  // Again: the same entries (only the metadata file's own size has changed), not doubled ones.
  const QStringList First = Records(Saver);
  // The same saver runs twice on purpose: its list must be rebuilt and the digforms of the first
  // run replaced, or both counts would grow.
  Saver.UpdateMetaData(Archive, QString());
  EXPECT_EQ(Records(Saver).size(), First.size());
  for (int I = 0; I < First.size(); ++I) {
    if (!First[I].startsWith(QLatin1String("metadata.xml|"))) {
      EXPECT_EQ(Records(Saver)[I], First[I]);
    }
  }
  EXPECT_EQ(ReadTestFile(Metadata).count("<digform>"), Expected.size());
}

TEST_F(SaverUpdateTest, PerModelZipsGetTheirModelsDescriptionAndSizesAreInMegabytes) {
  FillLayout();
  File(Layout.InputNode(), Source(QStringLiteral("loose.ref"), "1"), QStringLiteral("Loose reference file"));
  TArchiveSaver Creator;
  Configure(Creator);
  // Has to be set before CreateArchive. With this limit the model gets a zip of its own in the
  // model folder, which the assertions below rely on.
  Creator.PackingLimit = 1;
  Creator.CreateArchive(Archive);
  ASSERT_TRUE(QFileInfo::exists(Archive + QStringLiteral("/model/model.Regional.zip")));
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.UpdateMetaData(Archive, QString());
  // A file lying directly in "model" stays unpacked beside the models' zips and is downloadable
  // with its own description, from creation on.
  const QString Loose = QStringLiteral("loose.ref|REF File|Loose reference file|%1|"
                                       "https://files.example.org/root/Lake_Model/model/loose.ref")
                            .arg(TransferSizeText(1 / 1048576.0));
  EXPECT_TRUE(QFileInfo(Archive + QStringLiteral("/model/loose.ref")).isFile());
  EXPECT_TRUE(Records(Creator).contains(Loose)) << Records(Creator).join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Records(Saver).contains(Loose)) << Records(Saver).join(QLatin1Char('\n')).toStdString();
  // The size of a zip depends on the compression, so the expected text is worked out from the file
  // on disk, in bytes divided by 1048576.
  EXPECT_TRUE(Records(Saver).contains(
      QStringLiteral("model.Regional.zip|ZIP File|The regional flow model.|%1|"
                     "https://files.example.org/root/Lake_Model/model/model.Regional.zip")
          .arg(TransferSizeText(QFileInfo(Archive + QStringLiteral("/model/model.Regional.zip")).size() / 1048576.0))))
      << Records(Saver).join(QLatin1Char('\n')).toStdString();
  // solver.exe is 1 MB exactly; it sits in bin.zip, so check the unit on a plain file.
  WriteTestFile(Archive + QStringLiteral("/webrelease/big.bin"), QByteArray(1048576, 'b'));
  Saver.UpdateMetaData(Archive, QString());
  EXPECT_TRUE(Records(Saver).contains(
      QStringLiteral("big.bin|BIN File||1|https://files.example.org/root/Lake_Model/webrelease/big.bin")));
}

// The layout stays unfilled here; the two files in webrelease are the whole archive. The capital
// extension of b.XML counts as metadata too, and as the last one it is edited while a.xml keeps
// its bytes.
TEST_F(SaverUpdateTest, TheLastMetadataFileOfWebreleaseIsEditedAndOneIsRequired) {
  WriteTestFile(Archive + QStringLiteral("/webrelease/a.xml"), MetadataXml);
  WriteTestFile(Archive + QStringLiteral("/webrelease/b.XML"), MetadataXml);
  TArchiveSaver Saver;
  Configure(Saver);
  Saver.UpdateMetaData(Archive, QString());
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/webrelease/a.xml")), QByteArray(MetadataXml));
  // Two entries, because both XML files are listed as downloads, the edited one included.
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/webrelease/b.XML")).count("<digform>"), 2);

  QTemporaryDir Other;
  WriteTestFile(Other.filePath(QStringLiteral("meta.xml")), MetadataXml);
  // A near miss: the name contains "webrelease" but the file lies in docs, just as meta.xml lies
  // at the top. Neither may be accepted as the metadata file.
  WriteTestFile(Other.filePath(QStringLiteral("docs/webrelease.xml")), MetadataXml);
  try {
    Saver.UpdateMetaData(Other.path(), QString());
    FAIL() << "no error";
  } catch (const EArchiveError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("No metadata file present in webrelease directory."));
  }
  EXPECT_EQ(ReadTestFile(Other.filePath(QStringLiteral("meta.xml"))), QByteArray(MetadataXml));
}

TEST_F(SaverUpdateTest, UpdatePairsFollowTheWalkAndNeedEveryFile) {
  FillLayout();
  TArchiveObject* Deleted = File(Regional, Source(QStringLiteral("regional/gone.dat")));
  // A file marked this way is left out of the pairs: the layout has eight files, the expected list
  // seven.
  Deleted->SetFileSource(fsArchiveListDeleted);
  TArchiveSaver Saver;
  Configure(Saver);
  int Reports = 0;
  // The callback checks that the reported fraction stays at or below 1; the count shows afterwards
  // that progress was reported at all.
  Saver.OnProgress = [&](TArchiveSaver*, double F) {
    ++Reports;
    EXPECT_LE(F, 1.0);
  };
  QStringList Pairs;
  for (const TFileUpdateInfo& Info : Saver.GetUpdateInfo(Archive)) {
    Pairs << QDir(Sources).relativeFilePath(Info.FullFileName) + QStringLiteral(" -> ") + Info.ArchiveFileName;
  }
  // The targets are paths in the unpacked archive, such as model/model.Regional/run.nam, even for
  // files that creation packs into zips. The order is that of the layout's nodes.
  EXPECT_EQ(Pairs, (QStringList{"docs/readme.txt -> readme.txt", "docs/modelgeoref.txt -> modelgeoref.txt",
                                "bin/solver.exe -> bin/solver.exe", "regional/run.nam -> model/model.Regional/run.nam",
                                "regional/arrays/top.ref -> model/model.Regional/arrays/top.ref",
                                "web/thumbnail.png -> webrelease/thumbnail.png",
                                "web/metadata.xml -> webrelease/metadata.xml"}));
  EXPECT_GT(Reports, 0);

  // One missing source is enough to end the whole call with an error instead of a shorter list.
  // The message names the source file and the archive folder it was meant for.
  QFile::remove(Sources + QStringLiteral("regional/run.nam"));
  try {
    Saver.GetUpdateInfo(Archive);
    FAIL() << "no error";
  } catch (const EArchiveError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("The file %1 under %2 does not exist")
                               .arg(QDir::toNativeSeparators(Sources + QStringLiteral("regional/run.nam")),
                                    QDir::toNativeSeparators(QStringLiteral("model/model.Regional/"))));
  }
}

TEST_F(SaverUpdateTest, UpdateMetadataCommandChecksThenCopiesTheFileIn) {
  FillLayout();
  TArchiveSaver Creator;
  Configure(Creator);
  Creator.CreateArchive(Archive);
  const QString Url = QStringLiteral("https://files.example.org/root");
  TScriptedDialogService Dialogs;
  // A reference to the service's own list, so after every Run it shows that run's messages without
  // being fetched again.
  const QList<TScriptedDialogService::TShownMessage>& Shown = Dialogs.Messages;
  TTaskCallbacks Callbacks;
  Callbacks.Dialogs = &Dialogs;
  // Clears the messages before the command and expects exactly one afterwards, whatever the
  // outcome. The checks below read it with value(0), which gives a default message instead of
  // failing on an empty list.
  auto Run = [&]() {
    Dialogs.Messages.clear();
    const bool Updated = UpdateMetadataTask(Project, Url, Callbacks);
    EXPECT_EQ(Shown.size(), 1);
    return Updated;
  };

  // The folder is checked although a finished archive exists elsewhere: what counts is the
  // directory set in the project.
  Project.SetArchiveDirectory(Dir.filePath(QStringLiteral("none")));
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shown.value(0).Kind, mkError);
  EXPECT_EQ(Shown.value(0).Text, QStringLiteral("The archive directory does not exist"));

  Project.SetArchiveDirectory(Archive);
  Project.SetAppendMetadataDescriptions(false);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shown.value(0).Kind, mkWarning);
  EXPECT_EQ(Shown.value(0).Text, QStringLiteral("The \"Add file URLs to metadata\" checkbox has not been checked so "
                                                "the metadata will not be updated."));
  Project.SetAppendMetadataDescriptions(true);

  // The user's file, changed since creation, replaces the archive's copy; it stays as it was.
  const QString UserFile = Sources + QStringLiteral("web/metadata.xml");
  // Only the citation differs, so finding "edited" in the archive proves that the user's file was
  // copied in before the entries were added.
  const QByteArray Edited = QByteArray(MetadataXml).replace("<citation>c</citation>", "<citation>edited</citation>");
  WriteTestFile(UserFile, Edited);
  EXPECT_TRUE(Run());
  EXPECT_EQ(Shown.value(0).Kind, mkInformation);
  EXPECT_EQ(Shown.value(0).Text, QStringLiteral("Done"));
  const QByteArray Written = ReadTestFile(Archive + QStringLiteral("/webrelease/metadata.xml"));
  EXPECT_TRUE(Written.contains("<citation>edited</citation>"));
  // Six here, as SkippedFiles.txt is not in this archive; the outdated digform is not among them.
  EXPECT_EQ(Written.count("<digform>"), 6);
  // The entries go into the archive's copy alone, and the user's file keeps its bytes.
  EXPECT_EQ(ReadTestFile(UserFile), Edited);

  // The archive still has its copy from the run before, but the command doesn't fall back on it:
  // without the user's file it warns and returns false.
  QFile::remove(UserFile);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shown.value(0).Kind, mkWarning);
  EXPECT_EQ(Shown.value(0).Text, QStringLiteral("The metadata file has not been specified so the metadata will not be updated."));
}
