// Create and update interrupted at each of their write steps (the fault points): by a failure,
// by a cancel, and by the end of the process as a kill would end it (in a child process). A
// run that fails or is cancelled removes what it made (create) or leaves the archive's readme
// and record complete (update); a killed run leaves either nothing or an archive marked
// unfinished, which the next command tells apart.
#include "FaultPointUnit.h"
#include "builder/ArchiveChecksUnit.h"
#include "builder/UnfinishedMarkUnit.h"
#include "tasks/ArchiveTasksUnit.h"
#include "tasks/UpdateTasksUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "zip/ZipUnit.h"

#include "LayoutTestHelpers.h"
#include "ScriptedDialogService.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const char* const MetadataXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<metadata><idinfo><citation>c</citation></idinfo>"
    "<distinfo><stdorder><nondig>n</nondig><fees>none</fees></stdorder></distinfo>"
    "<metainfo>m</metainfo></metadata>\r\n";

const QString Url = QStringLiteral("https://files.example.org/root");

enum TFaultKind { fkFail, fkCancel, fkKill };
constexpr int KilledExit = 86;

// The name of the Nth pass of a step: the step itself the first time, then "<step> #N", so
// that a file written twice by one run gives two steps.
class TStepCounter {
 public:
  QString Pass(const QString& AStep) {
    const QMutexLocker Locker(&FMutex);
    const int N = ++FCounts[AStep];
    return N == 1 ? AStep : AStep + QStringLiteral(" #%1").arg(N);
  }

 private:
  QMutex FMutex;
  QHash<QString, int> FCounts;
};

// The steps a run passes, in the order passed (copies run on several threads).
QStringList StepsOf(const std::function<void()>& ARun) {
  QMutex Mutex;
  QStringList Steps;
  TStepCounter Counter;
  SetFaultHook([&](const QString& AStep) {
    const QString Pass = Counter.Pass(AStep);
    const QMutexLocker Locker(&Mutex);
    Steps.append(Pass);
  });
  ARun();
  SetFaultHook({});
  return Steps;
}

// A hook that interrupts the run at AStep.
TFaultHook InterruptAt(const QString& AStep, TFaultKind AKind) {
  auto Counter = std::make_shared<TStepCounter>();
  return [AStep, AKind, Counter](const QString& AReached) {
    if (Counter->Pass(AReached) != AStep) {
      return;
    }
    if (AKind == fkKill) {
      ::_exit(KilledExit);
    }
    if (AKind == fkCancel) {
      throw ECancelled();
    }
    throw EArchiveError(QStringLiteral("Cannot write: No space left on device"));
  };
}

// Runs ARun interrupted at AStep: in a child process for a kill; true when the run was
// interrupted there (it threw, or the child ended at the step).
bool RunInterrupted(const QString& AStep, TFaultKind AKind, const std::function<void()>& ARun) {
  if (AKind == fkKill) {
    const pid_t Child = ::fork();
    if (Child == 0) {
      SetFaultHook(InterruptAt(AStep, AKind));
      try {
        ARun();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return WIFEXITED(Status) && WEXITSTATUS(Status) == KilledExit;
  }
  SetFaultHook(InterruptAt(AStep, AKind));
  bool Interrupted = false;
  try {
    ARun();
  } catch (const std::exception&) {  // the builder's, the zip writer's or the cancel
    Interrupted = true;
  }
  SetFaultHook({});
  return Interrupted;
}

const char* KindName(TFaultKind AKind) {
  return AKind == fkFail ? "failure" : AKind == fkCancel ? "cancel" : "kill";
}

class ArchiveInterruptionTest : public TLayoutSourcesTest {
 protected:
  TScriptedDialogService Dialogs;
  TTaskCallbacks Callbacks;
  TArchiveObject* Regional = nullptr;

  void SetUp() override {
    Dialogs.AnswerYes = true;
    Callbacks.Dialogs = &Dialogs;
    File(Layout.ReadMeNode(), Source(QStringLiteral("docs/readme.txt"), "Lake\r\n"), QStringLiteral("Readme"));
    File(Layout.GeoRefNode(), Source(QStringLiteral("docs/modelgeoref.txt"), "upper_left 0 0\r\n"), QStringLiteral("Corners"));
    File(Layout.BinNode(), Source(QStringLiteral("bin/solver.exe"), QByteArray(100000, 'x')), QStringLiteral("Solver"));
    Regional = Layout.AddNode(Layout.InputNode(), QStringLiteral("Regional"), ntModel, fsManual);
    Regional->SetModelDirectory(Sources + QStringLiteral("regional/"));
    Regional->SetDescription(QStringLiteral("The regional flow model."));
    File(Regional, Source(QStringLiteral("regional/run.nam")), QStringLiteral("Name file"));
    File(Regional, Source(QStringLiteral("regional/arrays/top.ref")), QStringLiteral("Top"));
    File(Layout.WebReleaseNode(), Source(QStringLiteral("web/thumbnail.png"), "png"), QStringLiteral("Thumbnail"));
    File(Layout.WebReleaseNode(), Source(QStringLiteral("web/metadata.xml"), MetadataXml), QStringLiteral("Metadata"));
    Project.SetArchiveDirectory(Archive);
    Project.SetAppendDescriptions(true);
    Project.SetAppendMetadataDescriptions(true);
  }

  void FreshDirectory() {
    QDir(Archive).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Archive));
  }

  void Create() { ASSERT_TRUE(CreateArchiveTask(Project, Url, Callbacks)); }

  void Update() {
    const auto Comparison = UpdateArchiveTask(Project, Url, Callbacks);
    UpdateAndCloseTask(Project, *Comparison, Url, Callbacks);
  }

  // The sources changed since the archive was made: a file of bin.zip, a new model file, the
  // readme.
  void ChangeSources(TArchiveObject*& AAdded) {
    WriteTestFile(Sources + QStringLiteral("bin/solver.exe"), QByteArray(120000, 'y'));
    QFile Solver(Sources + QStringLiteral("bin/solver.exe"));
    ASSERT_TRUE(Solver.open(QIODevice::ReadWrite));
    Solver.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
    if (!AAdded) {
      AAdded = File(Regional, Source(QStringLiteral("regional/wells.wel"), "wells"), QStringLiteral("Wells"));
    }
    // Its time differs from the archive's copy, which create wrote (as it always does).
    WriteTestFile(Sources + QStringLiteral("docs/readme.txt"), "Lake, second release\r\n");
    QFile Readme(Sources + QStringLiteral("docs/readme.txt"));
    ASSERT_TRUE(Readme.open(QIODevice::ReadWrite));
    Readme.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
  }

  void RestoreSources(TArchiveObject*& AAdded) {
    WriteTestFile(Sources + QStringLiteral("bin/solver.exe"), QByteArray(100000, 'x'));
    WriteTestFile(Sources + QStringLiteral("docs/readme.txt"), "Lake\r\n");
    if (AAdded) {
      Layout.DeleteNode(AAdded);
      AAdded = nullptr;
    }
  }

  QStringList Entries() const {
    QStringList Names;
    QDirIterator It(Archive, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
      Names.append(It.next().mid(Archive.size() + 1));
    }
    Names.sort();
    return Names;
  }
  QByteArray Readme() const { return ReadTestFile(Archive + QStringLiteral("/readme.txt")); }
  QByteArray Record() const { return ReadTestFile(Archive + QStringLiteral("/webrelease/metadata.xml")); }
};

}  // namespace

TEST_F(ArchiveInterruptionTest, ACreateInterruptedAtAnyWriteStepLeavesNothingOrAnArchiveMarkedUnfinished) {
  FreshDirectory();
  const QStringList Steps = StepsOf([&] { Create(); });
  const QStringList Finished = Entries();
  ASSERT_TRUE(UnfinishedCommand(Archive).isEmpty());
  // Every kind of write is a step: the mark, copies, zips, the readme, the record.
  for (const QString& Part : {QStringLiteral("create: mark"), QStringLiteral("copy "), QStringLiteral("zip "),
                              QStringLiteral("write ") + Archive + QStringLiteral("/readme.txt"),
                              QStringLiteral("write ") + Archive + QStringLiteral("/webrelease/metadata.xml"),
                              QStringLiteral("create: finish")}) {
    EXPECT_TRUE(std::any_of(Steps.begin(), Steps.end(), [&](const QString& S) { return S.startsWith(Part); }))
        << S(Part) << " in " << S(Steps.join(QStringLiteral(" | ")));
  }
  // The readme and the record are the last files written, after every zip.
  const auto Last = [&](const QString& APrefix) {
    qsizetype At = -1;
    for (qsizetype I = 0; I < Steps.size(); ++I) {
      if (Steps[I].startsWith(APrefix)) {
        At = I;
      }
    }
    return At;
  };
  EXPECT_LT(Last(QStringLiteral("zip ")), Last(QStringLiteral("write ") + Archive + QStringLiteral("/readme.txt")));
  EXPECT_LT(Last(QStringLiteral("write ") + Archive + QStringLiteral("/readme.txt")),
            Last(QStringLiteral("write ") + Archive + QStringLiteral("/webrelease/metadata.xml")));

  for (const QString& Step : Steps) {
    for (const TFaultKind Kind : {fkFail, fkCancel, fkKill}) {
      SCOPED_TRACE(S(Step) + " " + KindName(Kind));
      FreshDirectory();
      EXPECT_TRUE(RunInterrupted(Step, Kind, [&] { Create(); }));
      if (Kind != fkKill) {
        EXPECT_EQ(Entries(), QStringList());  // what the run made is gone
        continue;
      }
      // Killed: nothing, or an archive marked unfinished, which create, update and check name.
      if (Entries().isEmpty()) {
        continue;
      }
      EXPECT_EQ(UnfinishedCommand(Archive), QStringLiteral("create")) << S(Entries().join(' '));
      EXPECT_TRUE(ArchiveDirectoryProblem(Archive).contains(QStringLiteral("holds an unfinished archive: a create into it did not end")))
          << S(ArchiveDirectoryProblem(Archive));
      if (QFileInfo::exists(Archive + QStringLiteral("/readme.txt"))) {
        EXPECT_TRUE(NotAnArchiveProblem(Layout, Archive).contains(QStringLiteral("unfinished archive")));
      }
      // Create names what is there and, answered Yes, removes it and makes the archive.
      Dialogs.Messages.clear();
      Create();
      const QStringList Questions = Dialogs.Questions();
      EXPECT_TRUE(std::any_of(Questions.begin(), Questions.end(),
                              [](const QString& Q) { return Q.contains(QStringLiteral("unfinished archive")); }))
          << S(Questions.join(QStringLiteral(" | ")));
      EXPECT_EQ(Entries(), Finished);
      EXPECT_TRUE(UnfinishedCommand(Archive).isEmpty());
    }
  }
}

TEST_F(ArchiveInterruptionTest, AnUpdateInterruptedAtAnyWriteStepKeepsTheReadmeAndTheRecordComplete) {
  TArchiveObject* Added = nullptr;
  // The archive before the update, and after a whole update.
  FreshDirectory();
  Create();
  const QByteArray OldReadme = Readme();
  const QByteArray OldRecord = Record();
  ChangeSources(Added);
  const QStringList Steps = StepsOf([&] { Update(); });
  const QByteArray NewReadme = Readme();
  const QByteArray NewRecord = Record();
  ASSERT_NE(OldReadme, NewReadme);
  ASSERT_NE(OldRecord, NewRecord);
  ASSERT_TRUE(UnfinishedCommand(Archive).isEmpty());
  for (const QString& Part : {QStringLiteral("update: mark"), QStringLiteral("zip ") + Archive + QStringLiteral("/bin.zip"),
                              QStringLiteral("write ") + Archive + QStringLiteral("/readme.txt"),
                              QStringLiteral("write ") + Archive + QStringLiteral("/webrelease/metadata.xml"),
                              QStringLiteral("update: finish")}) {
    EXPECT_TRUE(Steps.contains(Part)) << S(Part) << " in " << S(Steps.join(QStringLiteral(" | ")));
  }

  for (const QString& Step : Steps) {
    for (const TFaultKind Kind : {fkFail, fkCancel, fkKill}) {
      SCOPED_TRACE(S(Step) + " " + KindName(Kind));
      RestoreSources(Added);
      FreshDirectory();
      Create();
      ChangeSources(Added);
      EXPECT_TRUE(RunInterrupted(Step, Kind, [&] { Update(); }));
      // Each is the old one or the new one, never one cut short.
      const QByteArray ReadmeNow = Readme();
      const QByteArray RecordNow = Record();
      EXPECT_TRUE(ReadmeNow == OldReadme || ReadmeNow == NewReadme) << ReadmeNow.toStdString();
      EXPECT_TRUE(RecordNow == OldRecord || RecordNow == NewRecord) << RecordNow.toStdString();
      const bool Marked = UnfinishedCommand(Archive) == QLatin1String("update");
      if (!Marked) {
        EXPECT_EQ(ReadmeNow, OldReadme);  // interrupted before its first write
      } else {
        EXPECT_TRUE(ArchiveDirectoryProblem(Archive).contains(QStringLiteral("an update into it did not end")))
            << S(ArchiveDirectoryProblem(Archive));
      }
      // The next update completes it.
      Update();
      EXPECT_EQ(Readme(), NewReadme);
      EXPECT_EQ(UnfinishedCommand(Archive), QString());
    }
  }
}

// The free-space refusal of create says "enough" and its unit; a model
// name longer than a file system takes is a problem check lists, and create refuses before
// its first copy.
TEST_F(ArchiveInterruptionTest, FreeSpaceAndOverlongNamesAreToldPlainly) {
  FreshDirectory();
  Callbacks.FreeSpace = [](const QString&) { return std::int64_t(10 * 1024); };
  EXPECT_FALSE(CreateArchiveTask(Project, Url, Callbacks));
  ASSERT_FALSE(Dialogs.Messages.isEmpty());
  EXPECT_TRUE(Dialogs.Messages.last().Text.startsWith(
      QStringLiteral("There isn't enough free space on the selected drive. You need ")))
      << S(Dialogs.Messages.last().Text);
  EXPECT_TRUE(Dialogs.Messages.last().Text.endsWith(QStringLiteral(" KB more space.")));
  Callbacks.FreeSpace = {};

  Regional->SetText(QString(300, QLatin1Char('a')));
  const QStringList Problems = LayoutCheckProblems(Layout, Archive);
  EXPECT_TRUE(std::any_of(Problems.begin(), Problems.end(), [](const QString& P) {
    return P.contains(QStringLiteral("holds a name of 306 bytes, longer than the 255 a file system takes"));
  })) << S(Problems.join(QStringLiteral(" | ")));
  EXPECT_THROW(CreateArchiveTask(Project, Url, Callbacks), EArchiveError);
  EXPECT_EQ(Entries(), QStringList());
}

// The command may run on a worker thread: it leaves the project's changed flag to its caller
// (the window marks the project changed once the command has ended), so that no observer of
// the layout hears of a change from another thread.
TEST_F(ArchiveInterruptionTest, CreateLeavesTheChangedFlagToItsCaller) {
  FreshDirectory();
  Project.SetShouldSaveFile(false);
  Create();
  EXPECT_TRUE(QFileInfo::exists(Archive + QStringLiteral("/readme.txt")));
  EXPECT_FALSE(Project.ShouldSaveFile());
}
