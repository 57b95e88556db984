// The archive update on real archive directories: adding, deleting and replacing files
// inside zips and on disk, packing folders that have no zip, keeping files the zip writer
// did not store, and leaving unsafe zip entries alone.
#include "builder/ArchiveListingUnit.h"
#include "update/ArchiveUpdateUnit.h"

#include "PathHelpersUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <zip.h>

#include <gtest/gtest.h>

// Readable failure messages.
static void PrintTo(const QString& AText, std::ostream* AStream) { *AStream << '"' << AText.toStdString() << '"'; }

namespace {

const QDateTime T0(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

void SetTime(const QString& APath, const QDateTime& ATime) {
  QFile F(APath);
  ASSERT_TRUE(F.open(QIODevice::ReadWrite | QIODevice::Append)) << APath.toStdString();
  ASSERT_TRUE(F.setFileTime(ATime, QFileDevice::FileModificationTime));
}

QStringList EntryNames(const QString& AZip) {
  QStringList Names;
  for (const TZipEntryInfo& E : ReadZipEntries(AZip)) {
    Names << E.Name;
  }
  Names.sort();
  return Names;
}

// A zip written with libzip directly, so that it may hold names the wrapper would not write.
void WriteRawZip(const QString& AZip, const QList<QPair<QByteArray, QByteArray>>& AEntries) {
  int Error = 0;
  zip_t* Archive = zip_open(QFile::encodeName(AZip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  ASSERT_NE(Archive, nullptr);
  for (const auto& Entry : AEntries) {
    zip_source_t* Source = zip_source_buffer(Archive, Entry.second.constData(), static_cast<zip_uint64_t>(Entry.second.size()), 0);
    ASSERT_GE(zip_file_add(Archive, Entry.first.constData(), Source, ZIP_FL_ENC_UTF_8), 0) << Entry.first.constData();
  }
  ASSERT_EQ(zip_close(Archive), 0);
}

class ArchiveUpdateTest : public ::testing::Test {
 protected:
  QTemporaryDir Temp;
  QString Src;
  QString Archive;
  QList<TFileUpdateInfo> Layout;

  void SetUp() override {
    Src = Temp.filePath(QStringLiteral("src"));
    Archive = Temp.filePath(QStringLiteral("archive"));
    QDir().mkpath(Archive);
  }

  // A source file and its place in the archive; the source gets time T0 + ASeconds.
  QString Source(const QString& AArchivePath, const QByteArray& AContent, int ASeconds = 0, bool AInLayout = true) {
    const QString Path = Src + QLatin1Char('/') + AArchivePath;
    WriteTestFile(Path, AContent);
    SetTime(Path, T0.addSecs(ASeconds));
    if (AInLayout) {
      Layout.append({Path, AArchivePath});
    }
    return Path;
  }

  // Packs the sources below AFolder of src into AZip (relative to the archive directory).
  void Zip(const QString& AFolder, const QString& AZip) {
    const TZipWriteResult R = ZipFolderToFile(Src + QLatin1Char('/') + AFolder, Archive + QLatin1Char('/') + AZip);
    ASSERT_TRUE(R.Skipped.isEmpty());
  }

  void Put(const QString& ARelative, const QString& ASource) {
    QDir().mkpath(QFileInfo(Archive + QLatin1Char('/') + ARelative).absolutePath());
    ASSERT_TRUE(QFile::copy(ASource, Archive + QLatin1Char('/') + ARelative));
    SetTime(Archive + QLatin1Char('/') + ARelative, QFileInfo(ASource).lastModified());
  }

  // Builds the comparison, applies the default checks and returns what was done, one
  // "<action> <path>" a line.
  QStringList Update() {
    TArchiveComparison Tree(Archive);
    Tree.Build(Layout);
    const TArchiveUpdateResult Result = ApplyArchiveUpdate(Tree);
    QStringList Lines;
    for (const TUpdateAction& A : Result.Actions) {
      Lines << UpdateActionName(A.Kind) + QLatin1Char(' ') + QDir::fromNativeSeparators(A.Path);
    }
    return Lines;
  }

  // The leaves that are not unchanged after a fresh comparison, "<state> <path>".
  QStringList Differences() {
    TArchiveComparison Tree(Archive);
    Tree.Build(Layout);
    QStringList Lines;
    for (const TExistingArchiveItem* Leaf : Tree.Leaves()) {
      if (Leaf->State() != usUnchanged && Leaf->State() != usNone) {
        Lines << UpdateStateName(Leaf->State()) + QLatin1Char(' ') + QDir::fromNativeSeparators(Leaf->DisplayPath());
      }
    }
    return Lines;
  }
};

}  // namespace

TEST_F(ArchiveUpdateTest, WholeModelZipGetsNewAndChangedFilesAndLosesRemovedOnesByFullPath) {
  Source(QStringLiteral("model/model.Regional/run.nam"), "regional");
  Source(QStringLiteral("model/model.Regional/sub/run.dis"), "dis");
  const QString Other = Source(QStringLiteral("model/model.Other/run.nam"), "other", 0, false);
  Zip(QStringLiteral("model"), QStringLiteral("model.zip"));
  // Now the layout changes: a new file, a changed file; model.Other/run.nam is gone from it.
  Source(QStringLiteral("model/model.Regional/new.oc"), "new");
  Source(QStringLiteral("model/model.Regional/sub/run.dis"), "dis v2", 60, false);

  TArchiveComparison Tree(Archive);
  Tree.Build(Layout);
  Tree.SetChecked(Tree.FindItem(QStringLiteral("model/model.Other")), true);
  const TArchiveUpdateResult Result = ApplyArchiveUpdate(Tree);
  QStringList Done;
  for (const TUpdateAction& A : Result.Actions) {
    Done << UpdateActionName(A.Kind) + QLatin1Char(' ') + A.Path;
  }
  EXPECT_EQ(Done, (QStringList{"deleted model.zip!model.Other/run.nam", "replaced model.zip!model.Regional/sub/run.dis",
                               "added model.zip!model.Regional/new.oc"}));
  // The run.nam of the other model, same name in another folder, is still there.
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/model.zip")),
            (QStringList{"model.Regional/new.oc", "model.Regional/run.nam", "model.Regional/sub/run.dis"}));
  ExtractZipEntry(Archive + QStringLiteral("/model.zip"), QStringLiteral("model.Regional/sub/run.dis"),
                  Temp.filePath(QStringLiteral("out.dis")));
  EXPECT_EQ(ReadTestFile(Temp.filePath(QStringLiteral("out.dis"))), QByteArray("dis v2"));
  EXPECT_FALSE(QFileInfo::exists(Archive + QStringLiteral("/model")));
  EXPECT_TRUE(QFileInfo::exists(Other));
  EXPECT_EQ(Differences(), QStringList());
}

TEST_F(ArchiveUpdateTest, PerModelZipsAndNewModelsGetZipsOfTheirOwn) {
  Source(QStringLiteral("model/model.Regional/run.nam"), "regional");
  QDir().mkpath(Archive + QStringLiteral("/model"));
  Zip(QStringLiteral("model/model.Regional"), QStringLiteral("model/model.Regional.zip"));
  Source(QStringLiteral("model/model.Regional/run.wel"), "wel");
  Source(QStringLiteral("model/model.New/run.nam"), "new model");

  EXPECT_EQ(Update(), (QStringList{"added model/model.Regional.zip!run.wel", "added model/model.New/run.nam",
                                   "packed model/model.New.zip"}));
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/model/model.Regional.zip")), (QStringList{"run.nam", "run.wel"}));
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/model/model.New.zip")), QStringList{"run.nam"});
  EXPECT_EQ(QDir(Archive + QStringLiteral("/model")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"model.New.zip", "model.Regional.zip"}));
  EXPECT_EQ(Differences(), QStringList());
}

// Update packs what create packs, so both make one archive: every folder at the top but
// webrelease, nonpublic and the user's own categories included.
TEST_F(ArchiveUpdateTest, FoldersWithoutZipArePackedAsCreatePacksThemAndWebreleaseStaysUnpacked) {
  Source(QStringLiteral("bin/solver.exe"), "exe");
  Source(QStringLiteral("nonpublic/secret.txt"), "s");
  Source(QStringLiteral("extra_data/wells.csv"), "w");
  Source(QStringLiteral("webrelease/thumb.png"), "png");
  Source(QStringLiteral("readme.txt"), "readme");

  EXPECT_EQ(Update(), (QStringList{"added bin/solver.exe", "added nonpublic/secret.txt", "added extra_data/wells.csv",
                                   "added webrelease/thumb.png", "added readme.txt", "packed bin.zip",
                                   "packed extra_data.zip", "packed nonpublic.zip"}));
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/bin.zip")), QStringList{"solver.exe"});
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/nonpublic.zip")), QStringList{"secret.txt"});
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/extra_data.zip")), QStringList{"wells.csv"});
  EXPECT_EQ(QDir(Archive).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"bin.zip", "extra_data.zip", "nonpublic.zip", "readme.txt", "webrelease"}));
  EXPECT_TRUE(QFileInfo(Archive + QStringLiteral("/webrelease/thumb.png")).isFile());
  EXPECT_EQ(QFileInfo(Archive + QStringLiteral("/readme.txt")).lastModified(), T0);
  EXPECT_EQ(Differences(), QStringList());
}

// A new model folder above the packing limit gets a zip per model, as create makes it.
TEST_F(ArchiveUpdateTest, AModelFolderAboveThePackingLimitGetsAZipPerModel) {
  Source(QStringLiteral("model/model.A/run.nam"), "a model");
  Source(QStringLiteral("model/model.B/run.nam"), "b model");
  TArchiveComparison Tree(Archive);
  Tree.Build(Layout);
  ApplyArchiveUpdate(Tree, {}, 10);
  EXPECT_EQ(QDir(Archive + QStringLiteral("/model")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"model.A.zip", "model.B.zip"}));
  EXPECT_FALSE(QFileInfo::exists(Archive + QStringLiteral("/model.zip")));
  EXPECT_EQ(Differences(), QStringList());
}

TEST_F(ArchiveUpdateTest, FilesTheZipWriterDidNotStoreAreNeverDeleted) {
#ifdef Q_OS_WIN
  GTEST_SKIP() << "needs a file that cannot be read";
#endif
  Source(QStringLiteral("ancillary/notes.txt"), "notes");
  // A file that cannot be read: a link to nothing, placed where the update copies files.
  QDir().mkpath(Archive + QStringLiteral("/ancillary"));
  ASSERT_TRUE(QFile::link(Temp.filePath(QStringLiteral("nowhere")), Archive + QStringLiteral("/ancillary/broken.dat")));
  // bin.zip with a file next to it that it did not hold: the folder bin is not repacked.
  Source(QStringLiteral("bin/solver.exe"), "exe");
  Zip(QStringLiteral("bin"), QStringLiteral("bin.zip"));
  const QString Big = Source(QStringLiteral("bin/big.dat"), "big");
  Put(QStringLiteral("bin/big.dat"), Big);

  TArchiveComparison Tree(Archive);
  Tree.Build(Layout);
  const TArchiveUpdateResult Result = ApplyArchiveUpdate(Tree);
  EXPECT_EQ(Result.SkippedFiles, QStringList{Archive + QStringLiteral("/ancillary/broken.dat")});
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/ancillary.zip")), QStringList{"notes.txt"});
  EXPECT_TRUE(QFileInfo(Archive + QStringLiteral("/ancillary/broken.dat")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(Archive + QStringLiteral("/ancillary/notes.txt")));
  EXPECT_TRUE(QFileInfo(Archive + QStringLiteral("/bin/big.dat")).isFile());
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/bin.zip")), QStringList{"solver.exe"});
}

TEST_F(ArchiveUpdateTest, AChangedFileNextToItsZipMovesIntoTheZip) {
  Source(QStringLiteral("bin/solver.exe"), "exe");
  Zip(QStringLiteral("bin"), QStringLiteral("bin.zip"));
  const QString Big = Source(QStringLiteral("bin/big.dat"), "big");
  Put(QStringLiteral("bin/big.dat"), Big);
  Source(QStringLiteral("bin/big.dat"), "big v2", 600, false);

  EXPECT_EQ(Update(), QStringList{"replaced bin.zip!big.dat"});
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/bin.zip")), (QStringList{"big.dat", "solver.exe"}));
  EXPECT_FALSE(QFileInfo::exists(Archive + QStringLiteral("/bin")));
  EXPECT_EQ(Differences(), QStringList());
}

TEST_F(ArchiveUpdateTest, RemovedFilesGoOnlyWhenChecked) {
  Source(QStringLiteral("readme.txt"), "readme");
  Put(QStringLiteral("readme.txt"), Src + QStringLiteral("/readme.txt"));
  const QString Old = Source(QStringLiteral("old.txt"), "old", 0, false);
  Put(QStringLiteral("old.txt"), Old);
  Source(QStringLiteral("bin/solver.exe"), "exe");
  Source(QStringLiteral("bin/old.exe"), "old exe", 0, false);
  Zip(QStringLiteral("bin"), QStringLiteral("bin.zip"));

  EXPECT_EQ(Update(), QStringList());
  EXPECT_EQ(Differences(), (QStringList{"removed old.txt", "removed bin.zip!old.exe"}));

  TArchiveComparison Tree(Archive);
  Tree.Build(Layout);
  Tree.SetChecked(Tree.FindItem(QStringLiteral("old.txt")), true);
  Tree.SetChecked(Tree.FindItem(QStringLiteral("bin")), true);
  ApplyArchiveUpdate(Tree);
  EXPECT_FALSE(QFileInfo::exists(Archive + QStringLiteral("/old.txt")));
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/bin.zip")), QStringList{"solver.exe"});
  EXPECT_EQ(Differences(), QStringList());
}

TEST_F(ArchiveUpdateTest, UnsafeEntriesCauseNoWriteOrDeleteAnywhere) {
  // Files where the unsafe names would point if they were unpacked next to the zip.
  WriteTestFile(Temp.filePath(QStringLiteral("evil.txt")), "outside");
  WriteRawZip(Archive + QStringLiteral("/georef.zip"),
              {{"outline.shp", "shp"}, {"../evil.txt", "x"}, {"/tmp/abs.txt", "x"}, {"C:/win.txt", "x"},
               {"sub/../../evil.txt", "x"}});
  Source(QStringLiteral("georef/outline.shp"), "shp");
  Source(QStringLiteral("georef/outline.dbf"), "dbf");

  const bool AbsoluteExisted = QFileInfo::exists(QStringLiteral("/tmp/abs.txt"));
  TArchiveComparison Tree(Archive);
  Tree.Build(Layout);
  Tree.SetChecked(Tree.FindItem(QStringLiteral("georef")), true);
  int Unsafe = 0;
  for (const TExistingArchiveItem* Leaf : Tree.Leaves()) {
    if (Leaf->Unsafe()) {
      ++Unsafe;
      EXPECT_FALSE(Leaf->Checked());
    }
  }
  EXPECT_EQ(Unsafe, 4);
  const TArchiveUpdateResult Result = ApplyArchiveUpdate(Tree);
  ASSERT_EQ(Result.Actions.size(), 2);  // outline.shp is replaced (the raw zip has no time), outline.dbf added
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/georef.zip")),
            (QStringList{"../evil.txt", "/tmp/abs.txt", "C:/win.txt", "outline.dbf", "outline.shp", "sub/../../evil.txt"}));
  EXPECT_EQ(ReadTestFile(Temp.filePath(QStringLiteral("evil.txt"))), QByteArray("outside"));
  EXPECT_EQ(QFileInfo::exists(QStringLiteral("/tmp/abs.txt")), AbsoluteExisted);
  EXPECT_EQ(QDir(Temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"archive", "evil.txt", "src"}));
  EXPECT_EQ(QDir(Archive).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"georef.zip"});
}

TEST_F(ArchiveUpdateTest, AMissingArchiveDirectoryIsRefused) {
  TArchiveComparison Tree(Temp.filePath(QStringLiteral("none")));
  EXPECT_THROW(Tree.Build(Layout), std::exception);
}

TEST_F(ArchiveUpdateTest, AReplacedFileOnDiskKeepsItsOldCopyUntilTheNewOneIsComplete) {
  const QString Readme = Source(QStringLiteral("readme.txt"), "old readme");
  Put(QStringLiteral("readme.txt"), Readme);
  Source(QStringLiteral("readme.txt"), QByteArray(64 * 1024, 'n'), 600, false);
  QFile(Readme).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  const QString Copy = Archive + QStringLiteral("/readme.txt");

  // A copy that fails on the way (here: a file size limit, as a full disk would) leaves the
  // old copy as it was and no part file.
  WithFileSizeLimit(4096, [&] { EXPECT_THROW(Update(), EArchiveError); });
  EXPECT_EQ(ReadTestFile(Copy), QByteArray("old readme"));
  EXPECT_EQ(QDir(Archive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"readme.txt"});

  // The replaced copy takes the source's time though the source is read-only, so the
  // archive is in line afterwards.
  EXPECT_EQ(Update(), QStringList{"replaced readme.txt"});
  EXPECT_EQ(ReadTestFile(Copy), QByteArray(64 * 1024, 'n'));
  EXPECT_EQ(QFileInfo(Copy).lastModified(), T0.addSecs(600));
  EXPECT_EQ(Differences(), QStringList());
}

TEST_F(ArchiveUpdateTest, ALinkedFolderInTheArchiveLeadsNoWriteOrDeleteOutside) {
  const QString Outside = Temp.filePath(QStringLiteral("outside"));
  WriteTestFile(Outside + QStringLiteral("/precious.txt"), "precious");
  ASSERT_TRUE(QFile::link(Outside, Archive + QStringLiteral("/bin")));
  Source(QStringLiteral("bin/run.bat"), "run");

  EXPECT_THROW(Update(), EArchiveError);
  EXPECT_EQ(QDir(Outside).entryList(QDir::Files | QDir::Hidden), QStringList{"precious.txt"});
  EXPECT_EQ(ReadTestFile(Outside + QStringLiteral("/precious.txt")), QByteArray("precious"));
  EXPECT_FALSE(QFileInfo::exists(Archive + QStringLiteral("/bin.zip")));

  // A linked file is no way out: replacing it replaces the link, not the file it points to.
  QFile::remove(Archive + QStringLiteral("/bin"));
  Layout.clear();
  ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/precious.txt"), Archive + QStringLiteral("/readme.txt")));
  SetTime(Outside + QStringLiteral("/precious.txt"), T0);
  Source(QStringLiteral("readme.txt"), "readme", 600);
  EXPECT_EQ(Update(), QStringList{"replaced readme.txt"});
  EXPECT_FALSE(QFileInfo(Archive + QStringLiteral("/readme.txt")).isSymLink());
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/readme.txt")), QByteArray("readme"));
  EXPECT_EQ(ReadTestFile(Outside + QStringLiteral("/precious.txt")), QByteArray("precious"));
}

TEST_F(ArchiveUpdateTest, TwoFilesOfTheLayoutForOnePlaceAreRefused) {
  const QString One = Src + QStringLiteral("/x1/notes.txt");
  const QString Two = Src + QStringLiteral("/x2/notes.txt");
  WriteTestFile(One, "ONE");
  WriteTestFile(Two, "TWO");
  Layout = {{One, QStringLiteral("ancillary/notes.txt")}, {Two, QStringLiteral("ancillary/notes.txt")}};
  TArchiveComparison Tree(Archive);
  try {
    Tree.Build(Layout);
    FAIL() << "the second file was taken";
  } catch (const EArchiveError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("already exists in that location"))) << E.Message().toStdString();
    EXPECT_TRUE(E.Message().contains(QDir::toNativeSeparators(Two))) << E.Message().toStdString();
  }
}

TEST_F(ArchiveUpdateTest, AZipFileOfTheLayoutIsAFileNotOneOfTheBuildersZips) {
  // The user's own file at the top that only has a zip's extension (here not even a zip).
  const QString Extra = Source(QStringLiteral("extra.zip"), "not a zip");
  Put(QStringLiteral("extra.zip"), Extra);
  EXPECT_EQ(Differences(), QStringList());
  Source(QStringLiteral("extra.zip"), "still not a zip", 600, false);
  EXPECT_EQ(Update(), QStringList{"replaced extra.zip"});
  EXPECT_EQ(ReadTestFile(Archive + QStringLiteral("/extra.zip")), QByteArray("still not a zip"));
  EXPECT_EQ(Differences(), QStringList());
}

TEST_F(ArchiveUpdateTest, AnArchiveDirectoryHoldingTheLayoutsSourcesIsRefusedBeforeAnythingChanges) {
  // The layout's source folder given as the archive directory: packing georef would delete
  // the shapefiles themselves.
  Archive = Src;
  Source(QStringLiteral("georef/outline.shp"), "shp");
  Source(QStringLiteral("georef/outline.dbf"), "dbf");
  Source(QStringLiteral("readme.txt"), "readme");
  TArchiveComparison Tree(Archive);
  Tree.Build(Layout);
  EXPECT_THROW(ApplyArchiveUpdate(Tree), EArchiveError);
  EXPECT_EQ(ReadTestFile(Src + QStringLiteral("/georef/outline.shp")), QByteArray("shp"));
  EXPECT_FALSE(QFileInfo::exists(Src + QStringLiteral("/georef.zip")));
}

TEST_F(ArchiveUpdateTest, TemporaryFilesOfAnInterruptedRunAreNotListedAndTheUpdateDeletesThem) {
  Source(QStringLiteral("readme.txt"), "readme");
  Put(QStringLiteral("readme.txt"), Src + QStringLiteral("/readme.txt"));
  WriteTestFile(Archive + QStringLiteral("/.ravelstow-bin.zip.0a1b2c.part"), "half a zip");
  WriteTestFile(Archive + QStringLiteral("/model/.ravelstow-part-Xy12Ab.zip"), "half an entry");
  EXPECT_EQ(ListArchiveFiles(Archive), QStringList{"readme.txt"});
  EXPECT_EQ(Differences(), QStringList());
  EXPECT_EQ(Update().join(QLatin1Char('|')),
            QStringLiteral("deleted .ravelstow-bin.zip.0a1b2c.part|deleted model/.ravelstow-part-Xy12Ab.zip"));
  EXPECT_EQ(QDir(Archive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"readme.txt"});
  EXPECT_TRUE(IsTemporaryFileName(QFileInfo(TemporaryFileNameFor(Archive + QStringLiteral("/bin.zip"))).fileName()));
  // The temporary name fits wherever the final one does: a name of 250 characters is copied.
  const QString Long = QString(246, QLatin1Char('n')) + QStringLiteral(".txt");
  WriteTestFile(Src + QLatin1Char('/') + Long, "long");
  QString Error;
  EXPECT_TRUE(CopyFileKeepingTime(Src + QLatin1Char('/') + Long, Archive + QLatin1Char('/') + Long, Error))
      << Error.toStdString();
}

TEST_F(ArchiveUpdateTest, AStrayCopyBesideAZipEntryIsAFileOfItsOwn) {
  Source(QStringLiteral("bin/solver.exe"), "exe");
  Zip(QStringLiteral("bin"), QStringLiteral("bin.zip"));
  WriteTestFile(Archive + QStringLiteral("/bin/solver.exe"), "stale");
  SetTime(Archive + QStringLiteral("/bin/solver.exe"), T0.addSecs(-6000));
  // The entry is in line with the layout; the stray copy is a file the layout does not place.
  EXPECT_EQ(Differences(), QStringList{"removed bin/solver.exe"});
  TArchiveComparison Tree(Archive);
  Tree.Build(Layout);
  for (TExistingArchiveItem* Leaf : Tree.Leaves()) {
    if (Leaf->State() == usRemoved) {
      Tree.SetChecked(Leaf, true);
    }
  }
  ApplyArchiveUpdate(Tree);
  EXPECT_FALSE(QFileInfo::exists(Archive + QStringLiteral("/bin")));
  EXPECT_EQ(EntryNames(Archive + QStringLiteral("/bin.zip")), QStringList{"solver.exe"});
  EXPECT_EQ(Differences(), QStringList());
}

// A linked folder inside the archive is refused even where it points inside the archive: the
// update writes nothing through it.
TEST_F(ArchiveUpdateTest, ALinkedFolderPointingInsideTheArchiveIsRefusedToo) {
  const QString Real = Archive + QStringLiteral("/source");
  ASSERT_TRUE(QDir().mkpath(Real));
  ASSERT_TRUE(QFile::link(Real, Archive + QStringLiteral("/bin")));
  Source(QStringLiteral("bin/run.bat"), "run");
  try {
    Update();
    ADD_FAILURE() << "written through the link";
  } catch (const EArchiveError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("%1 is a symbolic link")
                                         .arg(QDir::toNativeSeparators(Archive + QStringLiteral("/bin")))))
        << S(E.Message());
  }
  EXPECT_EQ(QDir(Real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Within the time tolerance a file is still changed when its size differs, and a zip entry
// when its bytes differ (its CRC); the same bytes touched within the tolerance stay unchanged.
TEST_F(ArchiveUpdateTest, ChangesInsideTheTimeToleranceAreFoundBySizeAndByCrc) {
  struct TCase {
    const char* Name;
    QByteArray Content;  // the source's new content
    int Seconds;         // the source's new time, after T0
    const char* State;   // of the zip entry and of the file on disk
    const char* DiskState;
  };
  const TCase Cases[] = {
      {"appended, touched 6 s later", "data and more", 6, "changed", "changed"},
      {"same size, other bytes, 6 s later", "DATA", 6, "changed", "unchanged"},
      {"same bytes, touched 6 s later", "data", 6, "unchanged", "unchanged"},
      {"same bytes, 10 s later", "data", 10, "changed", "changed"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Layout.clear();
    QDir(Archive).removeRecursively();
    QDir().mkpath(Archive);
    Source(QStringLiteral("bin/tool.exe"), "data");
    Zip(QStringLiteral("bin"), QStringLiteral("bin.zip"));
    Put(QStringLiteral("notes.txt"), Source(QStringLiteral("notes.txt"), "data"));
    Layout.clear();
    Source(QStringLiteral("bin/tool.exe"), C.Content, C.Seconds);
    Source(QStringLiteral("notes.txt"), C.Content, C.Seconds);
    QStringList Expected;  // files at the top are listed first
    if (QLatin1String(C.DiskState) == QLatin1String("changed")) {
      Expected << QStringLiteral("changed notes.txt");
    }
    if (QLatin1String(C.State) == QLatin1String("changed")) {
      Expected << QStringLiteral("changed bin.zip!tool.exe");
    }
    EXPECT_EQ(Differences(), Expected);
  }
}

namespace {

// Replaces every occurrence of AFrom in the file by ATo (of the same length).
void PatchFile(const QString& APath, const QByteArray& AFrom, const QByteArray& ATo) {
  QByteArray Bytes = ReadTestFile(APath);
  ASSERT_EQ(AFrom.size(), ATo.size());
  ASSERT_TRUE(Bytes.contains(AFrom));
  Bytes.replace(AFrom, ATo);
  WriteTestFile(APath, Bytes);
}

}  // namespace

// When the update rewrites a zip, what it carries over is read back first: an entry whose CRC
// does not match is stored again from its source; a second entry of one name goes; a damaged
// entry the layout has no source for is named, and its zip is left as it is.
TEST_F(ArchiveUpdateTest, DamagedAndDuplicatedEntriesAreNotCarriedOver) {
  for (const bool WithSourceForAll : {true, false}) {
    SCOPED_TRACE(WithSourceForAll);
    Layout.clear();
    QDir(Archive).removeRecursively();
    QDir().mkpath(Archive);
    const QString Zip = Archive + QStringLiteral("/bin.zip");
    WriteRawZip(Zip, {{"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c.txt", "charlie"}, {"d.txt", "delta"}, {"e.txt", "delta"}});
    // Wrong CRCs for b.txt and c.txt (local and central headers), e.txt renamed d.txt.
    for (const TZipEntryInfo& E : ReadZipEntries(Zip)) {
      if (E.Name == QLatin1String("b.txt") || E.Name == QLatin1String("c.txt")) {
        QByteArray Crc(4, '\0'), Bad(4, '\0');
        for (int I = 0; I < 4; ++I) {
          Crc[I] = static_cast<char>((E.Crc >> (8 * I)) & 0xFF);
          Bad[I] = static_cast<char>(Crc[I] ^ 0x5A);
        }
        PatchFile(Zip, Crc, Bad);
      }
    }
    PatchFile(Zip, "e.txt", "d.txt");
    const QByteArray Before = ReadTestFile(Zip);
    Source(QStringLiteral("bin/a.txt"), "alpha v2");
    Source(QStringLiteral("bin/b.txt"), "bravo");
    Source(QStringLiteral("bin/d.txt"), "delta");
    if (WithSourceForAll) {
      Source(QStringLiteral("bin/c.txt"), "charlie");
    }
    for (const TZipEntryInfo& E : ReadZipEntries(Zip)) {
      if (E.Name != QLatin1String("a.txt") && QFileInfo::exists(Src + QStringLiteral("/bin/") + E.Name)) {
        SetTime(Src + QStringLiteral("/bin/") + E.Name, E.Modified);  // unchanged by time and size
      }
    }
    SetTime(Src + QStringLiteral("/bin/a.txt"), QDateTime::currentDateTime().addYears(1));

    TArchiveComparison Tree(Archive);
    Tree.Build(Layout);
    const TArchiveUpdateResult Result = ApplyArchiveUpdate(Tree);
    QStringList Done;
    for (const TUpdateAction& A : Result.Actions) {
      Done << UpdateActionName(A.Kind) + QLatin1Char(' ') + QDir::fromNativeSeparators(A.Path) +
                  (A.Detail.isEmpty() ? QString() : QStringLiteral(" (") + A.Detail + QLatin1Char(')'));
    }
    if (WithSourceForAll) {
      EXPECT_EQ(Done, (QStringList{"replaced bin.zip!b.txt (the entry was damaged)",
                                   "replaced bin.zip!c.txt (the entry was damaged)",
                                   "deleted bin.zip!d.txt (a second entry of this name)", "replaced bin.zip!a.txt"}));
      EXPECT_EQ(NotInLineMessage(Result), QString());
      EXPECT_EQ(EntryNames(Zip), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
      TZipUpdate Check(Zip);
      EXPECT_EQ(Check.DamagedEntries(), QStringList());
      ExtractZipEntry(Zip, QStringLiteral("b.txt"), Temp.filePath(QStringLiteral("b.out")));
      EXPECT_EQ(ReadTestFile(Temp.filePath(QStringLiteral("b.out"))), QByteArray("bravo"));
    } else {
      EXPECT_EQ(Done, (QStringList{"damaged bin.zip!c.txt (the entry is damaged and the layout has no source for it)",
                                   "not stored bin.zip!b.txt (the zip is left as it is: it holds the damaged entry c.txt)",
                                   "not stored bin.zip!a.txt (the zip is left as it is: it holds the damaged entry c.txt)"}));
      EXPECT_TRUE(NotInLineMessage(Result).contains(QStringLiteral("bin.zip!c.txt"))) << S(NotInLineMessage(Result));
      EXPECT_EQ(ReadTestFile(Zip), Before);
    }
  }
}
