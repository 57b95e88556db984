// The model files dialog over a large model directory: listing FILES files in folders of 100
// (on the worker thread in the program; timed here alone), filling the dialog's tree and lists
// with its views' item models attached, unchecking one extension (the check going to its
// files), and OK adding everything to a project whose archive tree model is attached.
//
// Usage: model_files_bench [FILES]   (default 30000; the files are made in a temporary folder)
#include "ArchiveTreeModelUnit.h"
#include "frmModelFilesUnit.h"
#include "project/ModelFilesUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const int Count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30000;
  const QStringList Extensions = {QStringLiteral(".dis"), QStringLiteral(".lst"), QStringLiteral(".hds"),
                                  QStringLiteral(".nam"), QStringLiteral(".zzq")};

  QTemporaryDir Dir;
  for (int I = 0; I < Count; ++I) {
    const QString Folder = Dir.filePath(QStringLiteral("models/m%1/run%2").arg(I / 1000).arg(I / 100 % 10));
    if (I % 100 == 0) {
      QDir().mkpath(Folder);
    }
    QFile File(Folder + QStringLiteral("/f%1%2").arg(I).arg(Extensions[I % Extensions.size()]));
    if (!File.open(QIODevice::WriteOnly)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(File.fileName()));
      return 1;
    }
  }

  TArchiveProject Project;
  TArchiveTreeModel ArchiveModel(Project.Layout());
  TModelFiles Files(Project);
  TModelFilesTreeModel TreeModel(Files);
  TExtensionCheckListModel OutputModel(Files, mlOutput);

  QElapsedTimer Timer;
  Timer.start();
  QStringList Listed;
  ListModelFiles(Dir.filePath(QStringLiteral("models")), Listed);
  const qint64 ListMs = Timer.restart();
  Files.GetFileData(Dir.filePath(QStringLiteral("models")), Listed);
  const qint64 FillMs = Timer.restart();
  Files.SetEntryChecked(mlOutput, Files.EntryRow(QStringLiteral(".lst")), false);
  const qint64 UncheckMs = Timer.restart();
  const TModelFilesAddResult Result = Files.AddCheckedFiles();
  const qint64 AddMs = Timer.restart();

  std::printf("files listed      %lld\n", static_cast<long long>(Listed.size()));
  std::printf("listing           %lld ms\n", static_cast<long long>(ListMs));
  std::printf("filling           %lld ms\n", static_cast<long long>(FillMs));
  std::printf("unchecking .lst   %lld ms\n", static_cast<long long>(UncheckMs));
  std::printf("OK                %lld ms (%d files, %zu nodes made)\n", static_cast<long long>(AddMs),
              Result.FilesAdded, Result.MadeNodes.size());
  return 0;
}
