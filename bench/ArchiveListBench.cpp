// Reading archive lists into the tree: 10 000 and 100 000 files (models of 1 000 files, one
// archive list per model). Prints the time of the first reading (empty tree), of a second
// reading (every node already there and kept where it is), of a reading with every
// list listed twice (the second copy finds every node), and of saving and opening the
// structure file.
//
// Usage: archive_list_bench [WORKDIR]   (default: a temporary folder, removed afterwards)
#include "io/ArchiveListUnit.h"
#include "project/ArchiveListEditUnit.h"
#include "project/ArchiveProjectUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int FilesPerModel = 1000;

const char* const Extensions[] = {".nam", ".dis", ".bas", ".lpf", ".wel", ".rch", ".oc", ".pcg", ".hds", ".cbc"};

// One folder per model with its files and an archive list naming them relative to the list.
QStringList MakeModels(const QString& ARoot, int AModels) {
  QStringList Lists;
  for (int M = 0; M < AModels; ++M) {
    const QString Folder = QStringLiteral("%1/run%2").arg(ARoot).arg(M, 3, 10, QLatin1Char('0'));
    QDir().mkpath(Folder);
    QByteArray List = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ArchiveList>\r\n";
    List += "  <Model_Input FileType=\"Model input\" Model_Name=\"Model " + QByteArray::number(M) + "\">\r\n";
    for (int F = 0; F < FilesPerModel; ++F) {
      const QByteArray Name = "file" + QByteArray::number(F) + Extensions[F % 10];
      QFile File(Folder + QLatin1Char('/') + QString::fromLatin1(Name));
      if (File.exists() || File.open(QIODevice::WriteOnly)) {
        File.close();
      }
      List += "    <FileName>" + Name + "</FileName>\r\n";
    }
    List += "  </Model_Input>\r\n</ArchiveList>\r\n";
    const QString ListName = Folder + QStringLiteral("/run.axml");
    QFile ListFile(ListName);
    if (!ListFile.open(QIODevice::WriteOnly) || ListFile.write(List) != List.size()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(ListName));
      std::exit(1);
    }
    Lists.append(ListName);
  }
  return Lists;
}

int CountNodes(const TArchiveLayout& ALayout) {
  int Count = 0;
  const std::function<void(const TArchiveObject*)> Visit = [&](const TArchiveObject* ANode) {
    ++Count;
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Visit(ANode->Child(I));
    }
  };
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    Visit(ALayout.TopLevel(I));
  }
  return Count;
}

void Report(const char* AWhat, int AFiles, const QElapsedTimer& ATimer, const TArchiveLayout& ALayout) {
  std::printf("%7d files  %-34s %8.3f s  (%d nodes)\n", AFiles, AWhat, static_cast<double>(ATimer.nsecsElapsed()) / 1e9,
              CountNodes(ALayout));
  std::fflush(stdout);
}

void Run(const QString& ARoot, int AModels) {
  const QString Root = QStringLiteral("%1/models%2").arg(ARoot).arg(AModels);
  const QStringList Lists = MakeModels(Root, AModels);
  const int Files = AModels * FilesPerModel;

  TArchiveProject Project;
  QElapsedTimer Timer;
  Timer.start();
  AddArchiveLists(Project, Lists);
  Report("first reading", Files, Timer, Project.Layout());

  Timer.start();
  Project.ReadArchiveLists();
  Report("second reading (nodes there)", Files, Timer, Project.Layout());

  Project.Layout().SetArchiveLists(Project.Layout().ArchiveLists() + Lists);
  Timer.start();
  Project.ReadArchiveLists();
  Report("every list listed twice", Files, Timer, Project.Layout());
  Project.Layout().SetArchiveLists(Lists);

  const QString StructureFile = Root + QStringLiteral("/layout.asxml");
  Timer.start();
  Project.Save(StructureFile);
  Report("save structure file", Files, Timer, Project.Layout());

  TArchiveProject Reopened;
  Timer.start();
  Reopened.Open(StructureFile);
  Report("open structure file (and lists)", Files, Timer, Reopened.Layout());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  QTemporaryDir Temporary;
  QTemporaryDir Config;
  qputenv("RAVELSTOW_CONFIG_DIR", Config.path().toUtf8());
  const QString Root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : Temporary.path();
  try {
    Run(Root, 10);
    Run(Root, 100);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "error: %s\n", E.what());
    return 1;
  }
  return 0;
}
