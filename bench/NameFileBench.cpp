// Name files of many models: MODELS folders, each with a classic name file naming FILES files
// of its folder in all (packages, outputs with REPLACE, output control, a recharge package
// whose arrays come through OPEN/CLOSE). Timed: listing the whole folder, reading every name
// file among the files listed (as the model files dialog does on its worker thread), filling
// the dialog's state with what they reach, and reading the name files as entries of the list
// of archive lists (as "Add name file…" and import-name-files do).
//
// Usage: name_file_bench [MODELS [FILES]]   (default 200 models of 500 files: 100 000 files)
#include "io/ArchiveListUnit.h"
#include "io/NameFileUnit.h"
#include "project/ArchiveProjectUnit.h"
#include "project/ModelFilesUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool Write(const QString& APath, const QByteArray& AContent) {
  QFile File(APath);
  if (!File.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(APath));
    return false;
  }
  File.write(AContent);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const int Models = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
  const int FilesPerModel = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
  const int Arrays = FilesPerModel / 10;                 // through OPEN/CLOSE
  const int Named = FilesPerModel - 1 - Arrays - 2;      // lines of the name file besides RCH and OC
  const char* const Packages[] = {"DIS", "BAS6", "WEL", "DRN", "GHB", "LPF", "PCG"};
  const char* const PackageExtensions[] = {".dis", ".bas", ".wel", ".drn", ".ghb", ".lpf", ".pcg"};

  QTemporaryDir Dir;
  const QString Root = Dir.filePath(QStringLiteral("models"));
  QStringList NameFiles;
  for (int M = 0; M < Models; ++M) {
    const QString Folder = Root + QStringLiteral("/m%1").arg(M);
    QDir().mkpath(Folder);
    QByteArray Name = "# model " + QByteArray::number(M) + "\nLIST 1 m.lst\n";
    QByteArray Recharge = "# recharge\n 1 0\n";
    int Unit = 10;
    for (int I = 0; I < Named - 1; ++I, ++Unit) {
      QByteArray File;
      if (I % 4 == 3) {
        File = "out" + QByteArray::number(I) + ".bin";
        Name += "DATA(BINARY) " + QByteArray::number(Unit) + " " + File + " REPLACE\n";
      } else {
        const int P = I % 7;
        File = "p" + QByteArray::number(I) + PackageExtensions[P];
        Name += QByteArray(Packages[P]) + " " + QByteArray::number(Unit) + " " + File + "\n";
      }
      if (!Write(Folder + QLatin1Char('/') + QString::fromLatin1(File), "# package\n 1 2 3\nCONSTANT 1.0\n")) {
        return 1;
      }
    }
    for (int A = 0; A < Arrays; ++A) {
      const QByteArray File = "rate" + QByteArray::number(A) + ".arr";
      Recharge += "OPEN/CLOSE " + File + " 1.0 (FREE) 3\n";
      if (!Write(Folder + QLatin1Char('/') + QString::fromLatin1(File), "0.001\n")) {
        return 1;
      }
    }
    Name += "RCH " + QByteArray::number(Unit) + " m.rch\n";
    Name += "OC " + QByteArray::number(Unit + 1) + " m.oc\n";
    if (!Write(Folder + QStringLiteral("/m.nam"), Name) || !Write(Folder + QStringLiteral("/m.rch"), Recharge) ||
        !Write(Folder + QStringLiteral("/m.oc"), "HEAD SAVE UNIT 13\n") ||
        !Write(Folder + QStringLiteral("/m.lst"), "listing\n")) {
      return 1;
    }
    NameFiles.append(Folder + QStringLiteral("/m.nam"));
  }

  TArchiveProject Project;
  TModelFiles Files(Project);
  QElapsedTimer Timer;
  Timer.start();
  QStringList Listed;
  ListModelFiles(Root, Listed);
  const qint64 ListMs = Timer.restart();
  Files.PrepareNameFileReading();
  const TNameFileReach Reach = Files.ReadNameFiles(Listed);
  const qint64 ReadMs = Timer.restart();
  Files.GetFileData(Root, Listed, &Reach);
  const qint64 FillMs = Timer.restart();
  int Checked = 0;
  const std::function<void(const TModelFileItem*)> Count = [&](const TModelFileItem* AItem) {
    Checked += AItem->IsFile() && AItem->Checked() ? 1 : 0;
    for (int I = 0; I < AItem->ChildCount(); ++I) {
      Count(AItem->Child(I));
    }
  };
  for (int I = 0; I < Files.TopLevelCount(); ++I) {
    Count(Files.TopLevel(I));
  }
  Timer.restart();
  Project.Layout().SetArchiveLists(NameFiles);
  ReadArchiveLists(Project.Layout(), Project.ExtensionRules());
  const qint64 ImportMs = Timer.restart();
  int Nodes = 0;
  for (TArchiveObject* Category : {Project.Layout().InputNode(), Project.Layout().OutputNode()}) {
    for (int I = 0; I < Category->ChildCount(); ++I) {
      Nodes += Category->Child(I)->ChildCount();
    }
  }

  std::printf("models, files listed      %d, %lld\n", Models, static_cast<long long>(Listed.size()));
  std::printf("listing                   %lld ms\n", static_cast<long long>(ListMs));
  std::printf("reading the name files    %lld ms (%d read, %lld files reached, %lld missing)\n",
              static_cast<long long>(ReadMs), Reach.NameFilesRead, static_cast<long long>(Reach.Roles.size()),
              static_cast<long long>(Reach.Missing.size()));
  std::printf("filling the dialog        %lld ms (%d checked)\n", static_cast<long long>(FillMs), Checked);
  std::printf("listing + reading + fill  %lld ms\n", static_cast<long long>(ListMs + ReadMs + FillMs));
  std::printf("as archive-list entries   %lld ms (%d file nodes)\n", static_cast<long long>(ImportMs), Nodes);
  return 0;
}
