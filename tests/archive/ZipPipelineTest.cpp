// The zip writer's compression pipeline: large files deflated in blocks into one ordinary
// entry, Zip64 by the number of entries, and its behaviour under faults injected through
// its own hooks (threads that cannot start, reads that fail or throw, files that change
// while they are read, cancelling in the middle of a large file).
#include "zip/ZipUnit.h"

#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

constexpr int MiB = 1024 * 1024;

// Text like a column of numbers, with an incompressible stretch now and then, so that the
// blocks differ and some of them do not shrink.
QByteArray MixedContent(int ABytes, unsigned ASeed) {
  QByteArray Data(ABytes, Qt::Uninitialized);
  char* Out = Data.data();
  unsigned X = ASeed;
  int Pos = 0;
  while (Pos < ABytes) {
    X = X * 1103515245u + 12345u;
    if ((X >> 16) % 97 == 0) {
      for (int I = 0; I < 40000 && Pos < ABytes; ++I) {
        X = X * 1103515245u + 12345u;
        Out[Pos++] = static_cast<char>(X >> 24);
      }
      continue;
    }
    // " 1.23456E+02" with a slowly varying leading digit, now and then a line end.
    char Number[16] = " 1.00000E+02";
    unsigned V = (X >> 8) % 100000;
    for (int D = 7; D >= 3; --D) {
      Number[D] = static_cast<char>('0' + V % 10);
      V /= 10;
    }
    Number[1] = static_cast<char>('1' + (Pos / 65536) % 9);
    for (int I = 0; I < 12 && Pos < ABytes; ++I) {
      Out[Pos++] = Number[I];
    }
    if ((X & 7) == 0) {
      for (const char C : {'\r', '\n'}) {
        if (Pos < ABytes) {
          Out[Pos++] = C;
        }
      }
    }
  }
  return Data;
}

// The size of AData deflated in one stream at level 6, as a single-threaded writer stores it.
qint64 OneStreamSize(const QByteArray& AData) {
  z_stream S{};
  EXPECT_EQ(deflateInit2(&S, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<unsigned char> Out(deflateBound(&S, static_cast<uLong>(AData.size())) + 64);
  S.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.constData()));
  S.avail_in = static_cast<uInt>(AData.size());
  S.next_out = Out.data();
  S.avail_out = static_cast<uInt>(Out.size());
  EXPECT_EQ(deflate(&S, Z_FINISH), Z_STREAM_END);
  const qint64 Size = static_cast<qint64>(S.total_out);
  deflateEnd(&S);
  return Size;
}

bool HaveUnzip() { return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(); }

// "unzip -t" on the zip; its output when it fails, else empty.
QString UnzipTestFailure(const QString& AZip) {
  QProcess P;
  P.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), AZip});
  P.waitForFinished(300000);
  if (P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0) {
    return QString();
  }
  return QString::fromLocal8Bit(P.readAllStandardOutput() + P.readAllStandardError());
}

// What "unzip -p" writes for an entry: the content as Info-ZIP reads it.
QByteArray UnzipContent(const QString& AZip, const QString& AEntry) {
  QProcess P;
  P.start(QStringLiteral("unzip"), {QStringLiteral("-p"), AZip, AEntry});
  P.waitForFinished(300000);
  return P.readAllStandardOutput();
}

QByteArray Extracted(const QString& AZip, const QString& AEntry, const QString& AScratch) {
  const QString Out = AScratch + QStringLiteral("/extracted");
  ExtractZipEntry(AZip, AEntry, Out);
  return ReadTestFile(Out);
}

QStringList Names(const QList<TZipEntryInfo>& AEntries) {
  QStringList Result;
  for (const TZipEntryInfo& E : AEntries) {
    Result << E.Name;
  }
  return Result;
}

// Everything in AFolder (names), hidden files included.
QStringList Listing(const QString& AFolder) {
  return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int OpenFileHandles() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// A thread factory that starts the first AAllowed threads and then throws, as a process
// limit does; counts the starts it refused.
struct TLimitedThreads {
  int Allowed = 0;
  std::atomic<int> Started{0};
  std::atomic<int> Refused{0};
  std::function<std::thread(std::function<void()>)> Factory() {
    return [this](std::function<void()> AWork) {
      if (Started.load() >= Allowed) {
        ++Refused;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      ++Started;
      return std::thread(std::move(AWork));
    };
  }
};

}  // namespace

// A file of many blocks is one entry whose stream any unzip reads back byte for byte, the
// same whatever the number of threads, and about as small as one stream would be.
TEST(ZipPipeline, LargeFileInBlocksIsOneOrdinaryEntry) {
  QTemporaryDir Dir;
  const struct {
    const char* Name;
    int Size;
  } Files[] = {
      {"heads.hds", 5 * MiB + 123},      // several blocks and a short last one
      {"budget.cbc", 2 * MiB},           // an exact number of blocks
      {"one_more.bin", MiB + 1},         // a block and one byte
      {"block.bin", MiB},                // exactly one block: compressed whole
  };
  std::map<QString, QByteArray> Contents;
  for (const auto& F : Files) {
    Contents[QString::fromUtf8(F.Name)] = MixedContent(F.Size, static_cast<unsigned>(F.Size));
    WriteTestFile(Dir.path() + QStringLiteral("/f/") + QString::fromUtf8(F.Name), Contents[QString::fromUtf8(F.Name)]);
  }
  QList<QList<TZipEntryInfo>> Runs;
  for (const int Threads : {1, 2, 7}) {
    SCOPED_TRACE(Threads);
    TZipWriteOptions Options;
    Options.Threads = Threads;
    const QString Zip = Dir.path() + QStringLiteral("/t%1.zip").arg(Threads);
    ASSERT_EQ(ZipFolderToFile(Dir.path() + QStringLiteral("/f"), Zip, Options).StoredEntries.size(), 4);
    const QList<TZipEntryInfo> Entries = ReadZipEntries(Zip);
    Runs.append(Entries);
    for (const TZipEntryInfo& E : Entries) {
      const QByteArray& Content = Contents[E.Name];
      EXPECT_EQ(Extracted(Zip, E.Name, Dir.path()), Content) << E.Name.toStdString();
      EXPECT_EQ(E.Crc, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Content.constData()),
                                                         static_cast<uInt>(Content.size()))));
      EXPECT_LE(static_cast<double>(E.CompressedSize), 1.002 * static_cast<double>(OneStreamSize(Content)) + 64)
          << E.Name.toStdString();
    }
    if (HaveUnzip()) {
      EXPECT_EQ(UnzipTestFailure(Zip).toStdString(), "");
      EXPECT_EQ(UnzipContent(Zip, QStringLiteral("heads.hds")), Contents[QStringLiteral("heads.hds")]);
    }
  }
  for (const QList<TZipEntryInfo>& Run : Runs) {
    ASSERT_EQ(Run.size(), Runs[0].size());
    for (int I = 0; I < Run.size(); ++I) {
      EXPECT_EQ(Run[I].CompressedSize, Runs[0][I].CompressedSize);
    }
  }
}

// The work begun ahead of the writer grows with the workers: every one of many workers gets a
// block of one large file at the same time (a budget fixed at 8 MiB kept all but 8 idle).
TEST(ZipPipeline, EveryWorkerGetsABlockOfOneLargeFile) {
  QTemporaryDir Dir;
  constexpr int Threads = 12;
  const QByteArray Content = MixedContent(3 * Threads * MiB + 5, 12u);
  WriteTestFile(Dir.path() + QStringLiteral("/f/heads.hds"), Content);
  std::mutex Mutex;
  std::condition_variable Changed;
  int Inside = 0;
  int Most = 0;
  bool GaveUp = false;
  TZipWriteOptions Options;
  Options.Threads = Threads;
  // The first reads wait until as many blocks as workers are begun, or once for ten seconds when
  // the pipeline lets fewer begin.
  Options.BeforeRead = [&](const QString&) {
    std::unique_lock<std::mutex> Lock(Mutex);
    Most = std::max(Most, ++Inside);
    Changed.notify_all();
    if (!Changed.wait_for(Lock, std::chrono::seconds(10), [&] { return GaveUp || Most >= Threads; })) {
      GaveUp = true;
      Changed.notify_all();
    }
    --Inside;
    return QString();
  };
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  ASSERT_EQ(ZipFolderToFile(Dir.path() + QStringLiteral("/f"), Zip, Options).StoredEntries.size(), 1);
  EXPECT_EQ(Most, Threads);
  EXPECT_FALSE(GaveUp);
  EXPECT_EQ(Extracted(Zip, QStringLiteral("heads.hds"), Dir.path()), Content);
  if (HaveUnzip()) {
    EXPECT_EQ(UnzipTestFailure(Zip).toStdString(), "");
  }
}

// More entries than the classic end record counts: the zip gets Zip64 end records by itself.
TEST(ZipPipeline, MoreThan65535EntriesGetZip64Records) {
  QTemporaryDir Dir;
  const QString Source = Dir.path() + QStringLiteral("/cell.txt");
  WriteTestFile(Source, "1.0E+00\r\n");
  QList<TZipFileItem> Items;
  for (int I = 0; I < 70000; ++I) {
    Items.append({Source, QStringLiteral("cells/%1.txt").arg(I, 5, 10, QLatin1Char('0'))});
  }
  const QString Zip = Dir.path() + QStringLiteral("/cells.zip");
  EXPECT_EQ(WriteZipFile(Zip, Items).StoredEntries.size(), 70000);
  const QList<TZipEntryInfo> Entries = ReadZipEntries(Zip);
  ASSERT_EQ(Entries.size(), 70000);
  EXPECT_EQ(Entries.last().Name, QStringLiteral("cells/69999.txt"));
  EXPECT_EQ(Extracted(Zip, QStringLiteral("cells/69999.txt"), Dir.path()), QByteArray("1.0E+00\r\n"));
  if (HaveUnzip()) {
    EXPECT_EQ(UnzipTestFailure(Zip).toStdString(), "");
  }
}

// A list handed over (std::move) gives its texts to the writer; a shared one is left whole.
// Both write the same zip, and two files for one entry name are refused wherever they lie.
TEST(ZipPipeline, HandedOverAndSharedItemsWriteTheSameZip) {
  QTemporaryDir Dir;
  QList<TZipFileItem> Items;
  for (const char* Name : {"b/2.txt", "a.txt", "b/1.txt", "c.txt"}) {
    const QString Source = Dir.path() + QStringLiteral("/src/") + QString::fromLatin1(Name);
    WriteTestFile(Source, QByteArray("text of ") + Name);
    Items.append({Source, QString::fromLatin1(Name)});
  }
  const QList<TZipFileItem> Kept = Items;
  const QString Shared = Dir.path() + QStringLiteral("/shared.zip");
  const QString HandedOver = Dir.path() + QStringLiteral("/handed.zip");
  EXPECT_EQ(WriteZipFile(Shared, Kept).StoredEntries.size(), 4);
  EXPECT_EQ(Kept[2].EntryName, QStringLiteral("b/1.txt"));  // not taken from the caller
  QList<TZipFileItem> Moved = Items;
  Moved.detach();
  for (TZipFileItem& Item : Moved) {
    Item.Known = true;
    Item.Size = static_cast<std::uint64_t>(QFileInfo(Item.SourcePath).size());
    Item.Modified = QFileInfo(Item.SourcePath).lastModified().toSecsSinceEpoch();
  }
  const TZipWriteResult Result = WriteZipFile(HandedOver, std::move(Moved));
  EXPECT_EQ(Result.StoredEntries, (QStringList{"b/2.txt", "a.txt", "b/1.txt", "c.txt"}));
  const QList<TZipEntryInfo> A = ReadZipEntries(Shared);
  const QList<TZipEntryInfo> B = ReadZipEntries(HandedOver);
  ASSERT_EQ(A.size(), B.size());
  for (qsizetype I = 0; I < A.size(); ++I) {
    EXPECT_EQ(A[I].Name, B[I].Name);
    EXPECT_EQ(Extracted(HandedOver, B[I].Name, Dir.path()), Extracted(Shared, A[I].Name, Dir.path()));
  }
  QList<TZipFileItem> Twice = Kept;
  Twice.append({Kept[0].SourcePath, QStringLiteral("a.txt")});  // apart from its namesake in the list
  try {
    WriteZipFile(Dir.path() + QStringLiteral("/twice.zip"), std::move(Twice));
    ADD_FAILURE() << "two files for one entry were written";
  } catch (const EZipError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("two files for the entry a.txt"))) << E.Message().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(Dir.path() + QStringLiteral("/twice.zip")));
}

// Threads that cannot be started (a process limit) leave a write with fewer workers or
// with none, and a worker's exception becomes the write's error, with nothing left behind.
TEST(ZipPipeline, ThreadsThatCannotStartAndWorkersThatThrow) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/f");
  for (int I = 0; I < 30; ++I) {
    WriteTestFile(Folder + QStringLiteral("/%1.arr").arg(I), MixedContent(20000 + I * 999, static_cast<unsigned>(I)));
  }
  WriteTestFile(Folder + QStringLiteral("/big.hds"), MixedContent(3 * MiB, 77));
  for (const int Allowed : {0, 2}) {
    SCOPED_TRACE(Allowed);
    TLimitedThreads Limit;
    Limit.Allowed = Allowed;
    TZipWriteOptions Options;
    Options.Threads = 6;
    Options.StartThread = Limit.Factory();
    const QString Zip = Dir.path() + QStringLiteral("/limited%1.zip").arg(Allowed);
    const TZipWriteResult Result = ZipFolderToFile(Folder, Zip, Options);
    EXPECT_EQ(Result.StoredEntries.size(), 31);
    EXPECT_GT(Limit.Refused.load(), 0);
    EXPECT_EQ(Limit.Started.load(), Allowed);
    EXPECT_EQ(Extracted(Zip, QStringLiteral("big.hds"), Dir.path()), ReadTestFile(Folder + QStringLiteral("/big.hds")));
    EXPECT_EQ(Extracted(Zip, QStringLiteral("7.arr"), Dir.path()), ReadTestFile(Folder + QStringLiteral("/7.arr")));
  }
  QFile::remove(Dir.path() + QStringLiteral("/extracted"));
  // Memory runs out while one file is compressed, on whichever thread takes it.
  for (const char* Failing : {"/12.arr", "/big.hds"}) {
    SCOPED_TRACE(Failing);
    TZipWriteOptions Options;
    Options.Threads = 4;
    Options.BeforeRead = [Failing](const QString& APath) -> QString {
      if (APath.endsWith(QString::fromUtf8(Failing))) {
        throw std::bad_alloc();
      }
      return QString();
    };
    const QString Zip = Dir.path() + QStringLiteral("/out.zip");
    try {
      ZipFolderToFile(Folder, Zip, Options);
      ADD_FAILURE() << "no error";
    } catch (const EZipError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("bad_alloc"))) << E.Message().toStdString();
    }
    EXPECT_EQ(Listing(Dir.path()), (QStringList{QStringLiteral("f"), QStringLiteral("limited0.zip"),
                                                QStringLiteral("limited2.zip")}));
  }
}

// A file that cannot be read is left out in the same pass: every file is read once, the
// progress never goes back, and a replacement that cannot be read keeps the old entry.
TEST(ZipPipeline, UnreadableFilesAreLeftOutInOnePass) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/f");
  for (int I = 0; I < 200; ++I) {
    WriteTestFile(Folder + QStringLiteral("/%1.arr").arg(I, 3, 10, QLatin1Char('0')),
                  MixedContent(3000 + I * 17, static_cast<unsigned>(I)));
  }
  WriteTestFile(Folder + QStringLiteral("/zz_big.hds"), MixedContent(3 * MiB + 5, 8));
  std::mutex Lock;
  std::map<QString, int> Reads;
  TZipWriteOptions Options;
  Options.Threads = 4;
  Options.BeforeRead = [&](const QString& APath) {
    std::lock_guard<std::mutex> Guard(Lock);
    const QString Name = QFileInfo(APath).fileName();
    ++Reads[Name];
    // Every twentieth file, and the large one from its second block on.
    const bool Unreadable = Name.endsWith(QStringLiteral("0.arr")) && Name.mid(1, 1).toInt() % 2 == 0;
    return Unreadable || (Name == QStringLiteral("zz_big.hds") && Reads[Name] >= 2) ? QStringLiteral("Input/output error")
                                                                                      : QString();
  };
  std::vector<double> Progress;
  Options.OnProgress = [&](double F) { Progress.push_back(F); };
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  const TZipWriteResult Result = ZipFolderToFile(Folder, Zip, Options);
  QStringList Skipped;
  for (const TZipSkippedFile& S : Result.Skipped) {
    Skipped << S.EntryName;
    EXPECT_EQ(S.Reason, QStringLiteral("Input/output error"));
  }
  EXPECT_EQ(Skipped.size(), 11) << Skipped.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(Skipped.contains(QStringLiteral("zz_big.hds")));
  EXPECT_EQ(ReadZipEntries(Zip).size(), 201 - 11);
  EXPECT_FALSE(Names(ReadZipEntries(Zip)).contains(QStringLiteral("zz_big.hds")));
  for (const auto& [Name, Count] : Reads) {
    if (Name == QStringLiteral("zz_big.hds")) {
      EXPECT_GE(Count, 2);  // its blocks, each once, those after the failing one if begun
      EXPECT_LE(Count, 4);
    } else {
      EXPECT_EQ(Count, 1) << Name.toStdString();
    }
  }
  ASSERT_FALSE(Progress.empty());
  EXPECT_TRUE(std::is_sorted(Progress.begin(), Progress.end()));
  EXPECT_DOUBLE_EQ(Progress.back(), 1.0);
  if (HaveUnzip()) {
    EXPECT_EQ(UnzipTestFailure(Zip).toStdString(), "");
  }

  // An update whose new file cannot be read keeps the entry it was to replace.
  const QByteArray Old = Extracted(Zip, QStringLiteral("001.arr"), Dir.path());
  WriteTestFile(Dir.path() + QStringLiteral("/new.arr"), "new");
  TZipUpdate Update(Zip);
  Update.AddFile(QStringLiteral("001.arr"), Dir.path() + QStringLiteral("/new.arr"));
  Update.AddFile(QStringLiteral("002.arr"), Dir.path() + QStringLiteral("/new.arr"));
  TZipWriteOptions Failing;
  Failing.BeforeRead = [&](const QString& APath) {
    return APath.endsWith(QStringLiteral("/new.arr")) && Reads[QStringLiteral("new")]++ == 0 ? QStringLiteral("Permission denied")
                                                                                            : QString();
  };
  const TZipWriteResult Updated = Update.Commit(Failing);
  ASSERT_EQ(Updated.Skipped.size(), 1);
  EXPECT_EQ(Updated.Skipped[0].EntryName, QStringLiteral("001.arr"));
  EXPECT_EQ(Extracted(Zip, QStringLiteral("001.arr"), Dir.path()), Old);
  EXPECT_EQ(Extracted(Zip, QStringLiteral("002.arr"), Dir.path()), QByteArray("new"));
  EXPECT_EQ(ReadZipEntries(Zip).size(), 201 - 11);
}

// A file that grows or shrinks after it was listed is left out with that reason, having
// been read no further than its listed size and one byte; the rest of the zip is written.
TEST(ZipPipeline, FilesThatChangeWhileReadAreLeftOut) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/f");
  WriteTestFile(Folder + QStringLiteral("/a_grows.txt"), MixedContent(5000, 1));
  WriteTestFile(Folder + QStringLiteral("/b_grows.hds"), MixedContent(2 * MiB + 10, 2));
  WriteTestFile(Folder + QStringLiteral("/c_shrinks.txt"), MixedContent(5000, 3));
  WriteTestFile(Folder + QStringLiteral("/d_stays.txt"), MixedContent(5000, 4));
  const QList<TZipFileItem> Items = ListFolderItems(Folder);
  std::mutex Lock;
  std::map<QString, bool> Changed;
  TZipWriteOptions Options;
  Options.Threads = 3;
  Options.BeforeRead = [&](const QString& APath) {
    std::lock_guard<std::mutex> Guard(Lock);
    if (Changed[APath]) {
      return QString();
    }
    Changed[APath] = true;
    QFile F(APath);
    if (APath.contains(QStringLiteral("grows"))) {
      EXPECT_TRUE(F.open(QIODevice::Append));
      F.write(QByteArray(3 * MiB, 'x'));  // a model still writing its output
    } else if (APath.contains(QStringLiteral("shrinks"))) {
      EXPECT_TRUE(F.resize(100));
    }
    return QString();
  };
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  const TZipWriteResult Result = WriteZipFile(Zip, Items, Options);
  EXPECT_EQ(Result.StoredEntries, QStringList{QStringLiteral("d_stays.txt")});
  QStringList Skipped;
  for (const TZipSkippedFile& S : Result.Skipped) {
    Skipped << S.EntryName;
    EXPECT_TRUE(S.Reason.startsWith(QStringLiteral("The file changed while it was read"))) << S.Reason.toStdString();
  }
  EXPECT_EQ(Skipped, (QStringList{QStringLiteral("a_grows.txt"), QStringLiteral("b_grows.hds"),
                                  QStringLiteral("c_shrinks.txt")}));
  EXPECT_EQ(Names(ReadZipEntries(Zip)), QStringList{QStringLiteral("d_stays.txt")});
}

// Cancelling in the middle of a large file stops within a few blocks, not at the file's end.
TEST(ZipPipeline, CancelStopsInsideALargeFile) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/f");
  WriteTestFile(Folder + QStringLiteral("/huge.hds"), MixedContent(40 * MiB, 5));
  std::atomic<int> BlocksRead{0};
  std::atomic<bool> Cancel{false};
  TZipWriteOptions Options;
  Options.Threads = 3;
  Options.BeforeRead = [&](const QString&) {
    if (++BlocksRead == 4) {
      Cancel = true;  // Ctrl-C while the fourth block is read
    }
    return QString();
  };
  Options.ShouldCancel = [&] { return Cancel.load(); };
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  EXPECT_THROW(ZipFolderToFile(Folder, Zip, Options), ECancelled);
  // The blocks begun before the workers saw the stop: at most what the budget of work ahead
  // allows (8 MiB) and one more each, far from the 40 of the file.
  EXPECT_LE(BlocksRead.load(), 4 + 8 + 4);
  EXPECT_EQ(Listing(Dir.path()), QStringList{QStringLiteral("f")});
}

// Work ahead is bounded in bytes and holds no file open or on disk: only the zip being
// written and one file per thread are open at any time, whatever the number of large files.
TEST(ZipPipeline, WorkAheadHoldsNoPartsAndFewHandles) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/f");
  for (int I = 0; I < 3; ++I) {
    WriteTestFile(Folder + QStringLiteral("/%1.hds").arg(I, 2, 10, QLatin1Char('0')), MixedContent(9 * MiB + 7 * I, 50u + I));
  }
  const int Before = OpenFileHandles();
  std::atomic<int> MostHandles{0};
  std::atomic<int> MostFilesBeside{0};
  TZipWriteOptions Options;
  Options.Threads = 4;
  Options.BeforeRead = [&](const QString&) {
    const int Handles = OpenFileHandles();
    const int Beside = static_cast<int>(Listing(Dir.path()).size());
    for (int Seen = MostHandles.load(); Handles > Seen && !MostHandles.compare_exchange_weak(Seen, Handles);) {
    }
    for (int Seen = MostFilesBeside.load(); Beside > Seen && !MostFilesBeside.compare_exchange_weak(Seen, Beside);) {
    }
    return QString();
  };
  ZipFolderToFile(Folder, Dir.path() + QStringLiteral("/f.zip"), Options);
  EXPECT_LE(MostHandles.load() - Before, 4 + 3);  // the workers' and the writer's files, the zip, the listing
  EXPECT_EQ(MostFilesBeside.load(), 2);           // the folder and the zip's temporary file
}

// An exception thrown inside libzip's reading of the zip being updated is thrown after
// libzip has returned: the zip is closed (no handle left open), no temporary file stays,
// and the zip is as it was.
TEST(ZipPipeline, ExceptionsInsideLibzipCallbacksLeakNothing) {
  QTemporaryDir Dir;
  WriteTestFile(Dir.path() + QStringLiteral("/f/a.txt"), MixedContent(200000, 1));
  WriteTestFile(Dir.path() + QStringLiteral("/f/b.txt"), MixedContent(300000, 2));
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  ZipFolderToFile(Dir.path() + QStringLiteral("/f"), Zip);
  const QByteArray Before = ReadTestFile(Zip);
  WriteTestFile(Dir.path() + QStringLiteral("/c.txt"), "c");
  for (const int ThrowAt : {1, 3}) {  // while opening, while copying an entry's data
    SCOPED_TRACE(ThrowAt);
    TZipUpdate Update(Zip);
    Update.AddFile(QStringLiteral("c.txt"), Dir.path() + QStringLiteral("/c.txt"));
    int Reads = 0;
    TZipWriteOptions Options;
    Options.BeforeRead = [&](const QString& APath) -> QString {
      if (APath == Zip && ++Reads == ThrowAt) {
        throw std::runtime_error("the disk went away");
      }
      return QString();
    };
    const int Handles = OpenFileHandles();
    try {
      Update.Commit(Options);
      ADD_FAILURE() << "no error";
    } catch (const EZipError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("the disk went away"))) << E.Message().toStdString();
    }
    EXPECT_EQ(OpenFileHandles(), Handles);
    EXPECT_EQ(Listing(Dir.path()), (QStringList{QStringLiteral("c.txt"), QStringLiteral("f"), QStringLiteral("f.zip")}));
    EXPECT_EQ(ReadTestFile(Zip), Before);
  }
  // A read that fails (rather than throws) names the reason, not "Success".
  TZipUpdate Update(Zip);
  Update.AddFile(QStringLiteral("c.txt"), Dir.path() + QStringLiteral("/c.txt"));
  int Reads = 0;
  TZipWriteOptions Options;
  Options.BeforeRead = [&](const QString& APath) {
    return APath == Zip && ++Reads == 3 ? QStringLiteral("Input/output error") : QString();
  };
  try {
    Update.Commit(Options);
    ADD_FAILURE() << "no error";
  } catch (const EZipError& E) {
    EXPECT_FALSE(E.Message().contains(QStringLiteral("Success"))) << E.Message().toStdString();
    EXPECT_TRUE(E.Message().contains(QStringLiteral("Input/output error"))) << E.Message().toStdString();
  }
  EXPECT_EQ(ReadTestFile(Zip), Before);
}

// Many small files cost their opening and reading more than their bytes: a zip of them is read
// on several threads, however few bytes they hold.
TEST(ZipPipeline, ManySmallFilesAreReadOnSeveralThreads) {
  QTemporaryDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/f");
  for (int I = 0; I < 1024; ++I) {
    WriteTestFile(Folder + QStringLiteral("/s%1.txt").arg(I, 4, 10, QLatin1Char('0')), MixedContent(100, static_cast<unsigned>(I)));
  }
  TLimitedThreads Threads;
  Threads.Allowed = 64;
  TZipWriteOptions Options;
  Options.StartThread = Threads.Factory();
  const QString Zip = Dir.path() + QStringLiteral("/f.zip");
  const TZipWriteResult Result = WriteZipFile(Zip, ListFolderItems(Folder), Options);
  EXPECT_EQ(Result.StoredEntries.size(), 1024);
  EXPECT_GE(Threads.Started.load(), std::min(4, QThread::idealThreadCount()));
  if (HaveUnzip()) {
    EXPECT_EQ(UnzipTestFailure(Zip), QString());
    EXPECT_EQ(UnzipContent(Zip, QStringLiteral("s0513.txt")), MixedContent(100, 513));
  }
}

// An item the caller has already looked at is not looked at again: its entry takes the size,
// time and mode given; a file that changed since is noticed when it is read, and left out.
TEST(ZipPipeline, WhatTheCallerSawIsNotLookedAtAgain) {
  QTemporaryDir Dir;
  const QString Kept = Dir.path() + QStringLiteral("/kept.txt");
  const QString Grown = Dir.path() + QStringLiteral("/grown.txt");
  WriteTestFile(Kept, MixedContent(3000, 1));
  WriteTestFile(Grown, MixedContent(3000, 2));
  const std::time_t Seen = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC).toSecsSinceEpoch();
  QList<TZipFileItem> Items{{Kept, QStringLiteral("kept.txt"), true, 3000, Seen, 0640},
                            {Grown, QStringLiteral("grown.txt"), true, 3000, Seen, 0640}};
  WriteTestFile(Grown, MixedContent(3500, 2));  // after it was looked at
  const QString Zip = Dir.path() + QStringLiteral("/k.zip");
  const TZipWriteResult Result = WriteZipFile(Zip, Items, TZipWriteOptions());
  EXPECT_EQ(Result.StoredEntries, QStringList{QStringLiteral("kept.txt")});
  ASSERT_EQ(Result.Skipped.size(), 1);
  EXPECT_TRUE(Result.Skipped[0].Reason.startsWith(QStringLiteral("The file changed while it was read")));
  const QList<TZipEntryInfo> Entries = ReadZipEntries(Zip);
  ASSERT_EQ(Entries.size(), 1);
  EXPECT_EQ(Entries[0].Modified.toSecsSinceEpoch(), Seen);  // the time given, not the file's
  if (HaveUnzip()) {
    EXPECT_EQ(UnzipTestFailure(Zip), QString());
  }
}
