// The zip wrapper: folders into zips (names, times, content), unreadable files, cancel,
// temporary names, reading back, and changing an existing zip.
#include "zip/ZipUnit.h"

#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Pseudo-random text that compresses like a column of numbers.
QByteArray NumberText(int ALines, unsigned ASeed) {
  // Each value is 11 characters padded to 13, so a line is 10 * 13 + 2 = 132 bytes and the size of
  // a text follows from its line count: 70000 lines make 9,240,000 bytes. The same seed gives the
  // same text again, which lets the tests compare content.
  QByteArray Text;
  unsigned X = ASeed;
  for (int I = 0; I < ALines; ++I) {
    for (int C = 0; C < 10; ++C) {
      // Unsigned arithmetic wraps on overflow, so the sequence is well defined and repeatable.
      X = X * 1103515245u + 12345u;
      // The remainder runs from 0 to 99999, so the values lie between 100.000 and 199.999 and keep
      // the same width in the E format; 123.456 becomes "1.23456E+02".
      Text += QByteArray::number(100.0 + (X >> 8) % 100000 / 1000.0, 'E', 5).rightJustified(13);
    }
    Text += "\r\n";
  }
  return Text;
}

// Returns void because the ASSERT macros need it; a failed one leaves this helper only, and the
// calling test goes on.
void SetTime(const QString& APath, const QDateTime& ATime) {
  QFile F(APath);
  // Setting the time needs an open file, and this mode opens it without cutting off the content
  // written before.
  ASSERT_TRUE(F.open(QIODevice::ReadWrite | QIODevice::Append));
  ASSERT_TRUE(F.setFileTime(ATime, QFileDevice::FileModificationTime));
}

bool HaveUnzip() { return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(); }

// Runs "unzip -t"; true when it reports no errors.
bool UnzipTestPasses(const QString& AZip, QString& AOutput) {
  // Callers ask HaveUnzip first. Both output streams go to AOutput, so that a failing check can
  // print what unzip had to say.
  QProcess P;
  P.start(QStringLiteral("unzip"), {QStringLiteral("-t"), AZip});
  P.waitForFinished(120000);
  AOutput = QString::fromLocal8Bit(P.readAllStandardOutput() + P.readAllStandardError());
  // The exit code means something only after a normal exit, so a crashed process is ruled out
  // first.
  return P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
}

// Keeps the order of the entries, so comparing the result with a list checks the order in the zip
// as well as the names.
QStringList Names(const QList<TZipEntryInfo>& AEntries) {
  QStringList Result;
  for (const TZipEntryInfo& E : AEntries) {
    Result << E.Name;
  }
  return Result;
}

// Each call extracts to the same file "extracted" in the scratch folder and leaves it there. A
// test that lists that folder afterwards has to expect it, and it holds the entry extracted last.
QByteArray EntryContent(const QString& AZip, const QString& AName, const QString& AScratch) {
  const QString Out = AScratch + QStringLiteral("/extracted");
  ExtractZipEntry(AZip, AName, Out);
  return ReadTestFile(Out);
}

}  // namespace

TEST(ZipUnit, FolderIsStoredWithRelativeNamesTimesAndContent) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/model.Regional");
  // A file above the in-memory limit takes the temporary-file path of the writer.
  const QByteArray Big = NumberText(70000, 3);
  // 9,240,000 bytes against a limit of 8,388,608. If NumberText ever made shorter lines, this
  // would stop the test instead of letting it pass without a big file.
  ASSERT_GT(Big.size(), 8 * 1024 * 1024);
  // The table covers a space and a non-ASCII letter in names, nested folders, an empty file and a
  // hidden one. Its order differs from the order expected in the zip.
  const struct {
    const char* Name;
    QByteArray Content;
  } Files[] = {
      {"run.nam", "BAS6 1 run.bas\r\n"},
      {"arrays/layer 1.ref", NumberText(2000, 1)},
      {"arrays/deep/k\xc3\xa4rnten.arr", NumberText(10, 2)},
      {"empty.txt", QByteArray()},
      {".hidden", "x"},
      {"big.hds", Big},
  };
  // The classic DOS time field of a zip counts in steps of two seconds and cannot hold an odd one,
  // so an exact match below needs a finer time stored with the entry.
  const QDateTime Time = QDateTime::fromSecsSinceEpoch(1600000001, Qt::UTC);  // odd second
  for (const auto& F : Files) {
    WriteTestFile(Folder + QLatin1Char('/') + QString::fromUtf8(F.Name), F.Content);
    SetTime(Folder + QLatin1Char('/') + QString::fromUtf8(F.Name), Time);
  }
  const QString Zip = Dir.path() + QStringLiteral("/model.Regional.zip");
  const TZipWriteResult Result = ZipFolderToFile(Folder, Zip);
  EXPECT_TRUE(Result.ZipWritten);
  EXPECT_TRUE(Result.Skipped.isEmpty());

  const QList<TZipEntryInfo> Entries = ReadZipEntries(Zip);
  // The entries come out ordered by path, not in table order, and use forward slashes. Six files
  // give six entries: the folders "arrays" and "arrays/deep" get none of their own.
  EXPECT_EQ(Names(Entries), (QStringList{QStringLiteral(".hidden"), QStringLiteral("arrays/deep/k\u00e4rnten.arr"),
                                         QStringLiteral("arrays/layer 1.ref"), QStringLiteral("big.hds"),
                                         QStringLiteral("empty.txt"), QStringLiteral("run.nam")}));
  for (const TZipEntryInfo& E : Entries) {
    EXPECT_FALSE(E.IsDirectory);
    EXPECT_EQ(E.Modified, Time) << E.Name.toStdString();
  }
  // Reads every file back byte for byte, the empty one included. The last round extracts big.hds,
  // and its file is the one whose time is checked next.
  for (const auto& F : Files) {
    EXPECT_EQ(EntryContent(Zip, QString::fromUtf8(F.Name), Dir.path()), F.Content) << F.Name;
  }
  // Extraction also has to give the file on disk the time of its entry, not the time of
  // extraction.
  EXPECT_EQ(QFileInfo(Dir.path() + QStringLiteral("/extracted")).lastModified().toUTC(), Time);
  // Compressed: the text arrays shrink to well under half.
  EXPECT_LT(QFileInfo(Zip).size(), Big.size() / 2);
  // Nothing but the zip and the folder is left next to it (no temporary files).
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("extracted"), QStringLiteral("model.Regional"),
                         QStringLiteral("model.Regional.zip")}));
  // Comes after the wrapper's own checks, so those run even where unzip is missing; only the
  // second opinion from another program is skipped.
  if (!HaveUnzip()) {
    GTEST_SKIP() << "unzip is not installed";
  }
  QString Output;
  EXPECT_TRUE(UnzipTestPasses(Zip, Output)) << Output.toStdString();
}

// Writes the same folder with one, three and eight threads and compares the entry lists, so
// neither the order nor the compressed data may depend on which thread finishes first.
TEST(ZipUnit, SameContentWhateverTheNumberOfThreads) {
  QTemporaryDir Dir;
  for (int I = 0; I < 40; ++I) {
    // The files run from 50 to 323 lines, each with its own seed, so an entry given the data of
    // another file would show in its Crc.
    WriteTestFile(Dir.path() + QStringLiteral("/f/%1.arr").arg(I), NumberText(50 + I * 7, static_cast<unsigned>(I)));
  }
  QList<QList<TZipEntryInfo>> Runs;
  for (const int Threads : {1, 3, 8}) {
    TZipWriteOptions Options;
    Options.Threads = Threads;
    const QString Zip = Dir.path() + QStringLiteral("/t%1.zip").arg(Threads);
    EXPECT_EQ(ZipFolderToFile(Dir.path() + QStringLiteral("/f"), Zip, Options).StoredEntries.size(), 40);
    Runs.append(ReadZipEntries(Zip));
  }
  for (const QList<TZipEntryInfo>& Run : Runs) {
    // Stops here on a wrong count, because the loop below indexes up to 39 in this run and in the
    // first.
    ASSERT_EQ(Run.size(), 40);
    for (int I = 0; I < 40; ++I) {
      // Runs[0] is the single-threaded run and serves as the reference; its own round compares it
      // with itself.
      EXPECT_EQ(Run[I].Name, Runs[0][I].Name);
      EXPECT_EQ(Run[I].Crc, Runs[0][I].Crc);
      EXPECT_EQ(Run[I].CompressedSize, Runs[0][I].CompressedSize);
    }
  }
}

TEST(ZipUnit, UnreadableFilesAreSkippedAndTheRestIsStored) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/bin");
  WriteTestFile(Folder + QStringLiteral("/solver.exe"), "MZ solver");
  WriteTestFile(Folder + QStringLiteral("/notes.txt"), "notes");
  // Listed before the extra items and the "sub" folder are added, so it holds just the two good
  // files.
  QList<TZipFileItem> Items = ListFolderItems(Folder);
  // A file that vanished after listing, and a directory where a file was expected.
  Items.append({Folder + QStringLiteral("/gone.dat"), QStringLiteral("gone.dat")});
  QDir().mkpath(Folder + QStringLiteral("/sub"));
  Items.append({Folder + QStringLiteral("/sub"), QStringLiteral("sub")});
  // A file that opens but fails while being read: the zip is written again without it.
  const bool HaveFailingRead = QFileInfo(QStringLiteral("/proc/self/mem")).isFile();
  if (HaveFailingRead) {
    Items.append({QStringLiteral("/proc/self/mem"), QStringLiteral("mem")});
  }
  const QString Zip = Dir.path() + QStringLiteral("/bin.zip");
  const TZipWriteResult Result = WriteZipFile(Zip, Items);
  // The good entries must be whole and in order even though three kinds of bad item came after
  // them.
  EXPECT_EQ(Names(ReadZipEntries(Zip)), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("solver.exe")}));
  QStringList Skipped;
  for (const TZipSkippedFile& S : Result.Skipped) {
    Skipped << S.EntryName;
    EXPECT_FALSE(S.Reason.isEmpty());
  }
  // Both lists are sorted, so the order in which skipped files are reported is left open. With the
  // failing read the expected text is "gone.dat,mem,sub".
  Skipped.sort();
  QStringList Expected{QStringLiteral("gone.dat"), QStringLiteral("sub")};
  if (HaveFailingRead) {
    Expected.append(QStringLiteral("mem"));
  }
  Expected.sort();
  EXPECT_EQ(Skipped.join(QLatin1Char(',')).toStdString(), Expected.join(QLatin1Char(',')).toStdString());

  // Nothing readable at all: no zip is made.
  const TZipWriteResult None = WriteZipFile(Dir.path() + QStringLiteral("/none.zip"),
                                            {{Folder + QStringLiteral("/gone.dat"), QStringLiteral("gone.dat")}});
  // A list with only unreadable items is no exception: the call returns normally, and the caller
  // learns of it from ZipWritten.
  EXPECT_FALSE(None.ZipWritten);
  EXPECT_FALSE(QFileInfo::exists(Dir.path() + QStringLiteral("/none.zip")));
}

TEST(ZipUnit, CancelLeavesNoZipAndNoTemporaryFile) {
  QTemporaryDir Dir;
  // Thirty files of 396,000 bytes stay below the in-memory limit and big.arr lies above it, so the
  // folder holds work for both ways of the writer.
  for (int I = 0; I < 30; ++I) {
    WriteTestFile(Dir.path() + QStringLiteral("/f/%1.arr").arg(I), NumberText(3000, static_cast<unsigned>(I)));
  }
  WriteTestFile(Dir.path() + QStringLiteral("/f/big.arr"), NumberText(70000, 9));
  int Calls = 0;
  TZipWriteOptions Options;
  // Answers no three times and yes from the fourth call on, so the cancel comes while the writer
  // is already asking, not at its first question.
  Options.ShouldCancel = [&] { return ++Calls > 3; };
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  // A cancel reaches the caller as ECancelled, not as a result with ZipWritten false.
  EXPECT_THROW(ZipFolderToFile(Dir.path() + QStringLiteral("/f"), Zip, Options), ECancelled);
  // Hidden names are listed too, so a leftover temporary file would show even if its name began
  // with a dot.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("f")});
}

TEST(ZipUnit, ProgressRunsToOneAndExistingZipIsRefused) {
  QTemporaryDir Dir;
  WriteTestFile(Dir.path() + QStringLiteral("/f/a.arr"), NumberText(5000, 1));
  WriteTestFile(Dir.path() + QStringLiteral("/f/b.arr"), NumberText(5000, 2));
  // Starts below 0 so that a first report of 0 counts as a step forward.
  double Last = -1;
  bool Monotonic = true;
  TZipWriteOptions Options;
  Options.OnProgress = [&](double F) {
    // Equal values in a row are allowed. Once a value falls, say from 0.5 to 0.4, the flag stays
    // false whatever follows.
    Monotonic = Monotonic && F >= Last;
    Last = F;
  };
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  ZipFolderToFile(Dir.path() + QStringLiteral("/f"), Zip, Options);
  EXPECT_TRUE(Monotonic);
  EXPECT_DOUBLE_EQ(Last, 1.0);
  // Kept to show that the refused second call leaves the existing zip as it was, byte for byte.
  const QByteArray Before = ReadTestFile(Zip);
  EXPECT_THROW(ZipFolderToFile(Dir.path() + QStringLiteral("/f"), Zip), EZipError);
  EXPECT_EQ(ReadTestFile(Zip), Before);
  // A plain text file is refused with the same exception type, not read as a zip without entries.
  EXPECT_THROW(ReadZipEntries(Dir.path() + QStringLiteral("/f/a.arr")), EZipError);
}

TEST(ZipUnit, UpdateDeletesReplacesAndAddsEntries) {
  QTemporaryDir Dir;
  const QString F = Dir.path() + QStringLiteral("/model");
  WriteTestFile(F + QStringLiteral("/m/a.txt"), "old a");
  WriteTestFile(F + QStringLiteral("/m/b.txt"), NumberText(400, 5));
  WriteTestFile(F + QStringLiteral("/m/sub/c.txt"), "c");
  const QString Zip = Dir.path() + QStringLiteral("/model.zip");
  ZipFolderToFile(F, Zip);
  // Holds m/a.txt, m/b.txt and m/sub/c.txt in this order. The untouched m/b.txt has index 1 here
  // and again after the update, which the comparisons below rely on.
  const QList<TZipEntryInfo> Before = ReadZipEntries(Zip);

  const QDateTime NewTime = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
  WriteTestFile(Dir.path() + QStringLiteral("/new a.txt"), "new a");
  SetTime(Dir.path() + QStringLiteral("/new a.txt"), NewTime);
  WriteTestFile(Dir.path() + QStringLiteral("/d.txt"), "d");
  {
    // Changes are gathered on the object and reach the file with Commit. The block ends its life
    // before the zip is read back.
    TZipUpdate Update(Zip);
    EXPECT_TRUE(Update.DeleteEntry(QStringLiteral("m/sub/c.txt")));
    // The result tells whether the entry was there; a missing name is not an error.
    EXPECT_FALSE(Update.DeleteEntry(QStringLiteral("m/none.txt")));
    // Adding under a name that exists replaces that entry, so m/a.txt is listed once below. The
    // entry takes its name from the first argument, not from "new a.txt" on disk.
    Update.AddFile(QStringLiteral("m/a.txt"), Dir.path() + QStringLiteral("/new a.txt"));
    Update.AddFile(QStringLiteral("m/d.txt"), Dir.path() + QStringLiteral("/d.txt"));
    // Entries already shows the pending state, in sorted order, before anything is committed.
    EXPECT_EQ(Names(Update.Entries()),
              (QStringList{QStringLiteral("m/a.txt"), QStringLiteral("m/b.txt"), QStringLiteral("m/d.txt")}));
    const TZipWriteResult Result = Update.Commit();
    EXPECT_TRUE(Result.Skipped.isEmpty());
    EXPECT_FALSE(Update.HasChanges());
  }
  const QList<TZipEntryInfo> After = ReadZipEntries(Zip);
  ASSERT_EQ(Names(After), (QStringList{QStringLiteral("m/a.txt"), QStringLiteral("m/b.txt"), QStringLiteral("m/d.txt")}));
  EXPECT_EQ(After[0].Modified, NewTime);
  EXPECT_EQ(EntryContent(Zip, QStringLiteral("m/a.txt"), Dir.path()), QByteArray("new a"));
  // The untouched entry is copied as it was.
  EXPECT_EQ(After[1].Crc, Before[1].Crc);
  EXPECT_EQ(After[1].CompressedSize, Before[1].CompressedSize);
  EXPECT_EQ(After[1].Modified, Before[1].Modified);
  EXPECT_EQ(EntryContent(Zip, QStringLiteral("m/d.txt"), Dir.path()), QByteArray("d"));

  // Deleting every entry removes the zip.
  TZipUpdate Empty(Zip);
  // The predicate is asked about the entries and the number deleted comes back.
  EXPECT_EQ(Empty.DeleteEntries([](const TZipEntryInfo&) { return true; }), 3);
  EXPECT_FALSE(Empty.Commit().ZipWritten);
  EXPECT_FALSE(QFileInfo::exists(Zip));
  EXPECT_THROW(TZipUpdate Missing(Zip), EZipError);
  // A zip that does not exist yet can be made through an update.
  TZipUpdate Fresh(Zip, true);
  // The second constructor argument allows a missing file; without it the same path has just
  // thrown.
  Fresh.AddFile(QStringLiteral("d.txt"), Dir.path() + QStringLiteral("/d.txt"));
  EXPECT_TRUE(Fresh.Commit().ZipWritten);
  EXPECT_EQ(Names(ReadZipEntries(Zip)), QStringList{QStringLiteral("d.txt")});
}

// A zip that cannot be written whole (a full disk, here a file size limit) is refused with the
// system's reason, not "Unknown error", and leaves no zip.
TEST(ZipUnit, AFailedZipWriteGivesTheSystemsReason) {
  QTemporaryDir Dir;
  QByteArray Noise(1 << 20, '\0');  // random: deflate cannot make it smaller
  // A fixed seed makes the same bytes on every run.
  QRandomGenerator Random(25);
  Random.fillRange(reinterpret_cast<quint32*>(Noise.data()), Noise.size() / 4);
  WriteTestFile(Dir.filePath(QStringLiteral("in/big.bin")), Noise);
  const QString Zip = Dir.filePath(QStringLiteral("in.zip"));
  QString Message;
  // The limit is 65,536 bytes and the noise stays about 1 MiB after deflate, so the write must
  // fail partway. The input was written before the limit applies.
  WithFileSizeLimit(64 * 1024, [&] {
    try {
      ZipFolderToFile(Dir.filePath(QStringLiteral("in")), Zip);
    } catch (const EZipError& E) {
      // Message stays empty if nothing is thrown, and the checks after the limited section then
      // fail.
      Message = E.Message();
    }
  });
  EXPECT_TRUE(Message.startsWith(QStringLiteral("Cannot write the zip file %1: ").arg(QDir::toNativeSeparators(Zip))))
      << S(Message);
  EXPECT_FALSE(Message.contains(QStringLiteral("Unknown error"))) << S(Message);
  // EFBIG is the system's error for a file grown past its size limit; its text has to close the
  // message.
  EXPECT_TRUE(Message.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG)))) << S(Message);
  EXPECT_FALSE(QFileInfo::exists(Zip));
}
