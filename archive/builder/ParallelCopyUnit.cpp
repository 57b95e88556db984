#include "builder/ParallelCopyUnit.h"

#include "PathHelpersUnit.h"

#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

TFileCopyOutcome CopyFilesInParallel(const std::vector<TFileCopy>& ACopies, const std::function<bool()>& AShouldCancel,
                                     const std::function<void(double AFraction)>& AOnProgress) {
  const std::vector<TFileCopy>& Copies = ACopies;
  double CopyTotal = 0;
  for (const TFileCopy& C : Copies) {
    CopyTotal += static_cast<double>(C.Size);
  }
  const size_t Count = Copies.size();
  TFileCopyOutcome Outcome;
  // Written by the copying thread, read after the joins.
  std::vector<TFileCopyOutcome::TState>& State = Outcome.States;
  State.assign(Count, TFileCopyOutcome::csWaiting);
  std::vector<QString>& Errors = Outcome.Errors;
  Errors.resize(Count);
  std::atomic<size_t> Next{0};
  std::atomic<bool> Stop{false};
  std::atomic<std::uint64_t> Copied{0};
  std::atomic<size_t> Finished{0};
  // The threads copy into different folders at a time where they can (the file system
  // makes the entries of one folder one at a time): runs of files of one folder are taken
  // in turn from each folder.
  std::vector<size_t> Order;
  {
    constexpr size_t Run = 16;
    QHash<QString, size_t> FolderIndex;
    std::vector<std::vector<size_t>> ByFolder;
    for (size_t I = 0; I < Count; ++I) {
      const QString Folder = QFileInfo(Copies[I].Destination).path();
      const auto Found = FolderIndex.constFind(Folder);
      size_t F = 0;
      if (Found == FolderIndex.constEnd()) {
        F = ByFolder.size();
        FolderIndex.insert(Folder, F);
        ByFolder.emplace_back();
      } else {
        F = Found.value();
      }
      ByFolder[F].push_back(I);
    }
    Order.reserve(Count);
    for (size_t Start = 0; Order.size() < Count; Start += Run) {
      for (const std::vector<size_t>& Files : ByFolder) {
        for (size_t K = Start; K < std::min(Files.size(), Start + Run); ++K) {
          Order.push_back(Files[K]);
        }
      }
    }
  }
  // Copies the next file; false when there is none left (or the copying stopped).
  auto CopyNext = [&] {
    const size_t Taken = Stop.load() ? Count : Next.fetch_add(1);
    if (Taken >= Count) {
      return false;
    }
    const size_t I = Order[Taken];
    QString Error;
    try {
      State[I] = CopyFileKeepingTime(Copies[I].Source, Copies[I].Destination, Error) ? TFileCopyOutcome::csCopied
                                                                                 : TFileCopyOutcome::csFailed;
    } catch (const std::exception& E) {  // memory ran out: a failed copy like any other
      State[I] = TFileCopyOutcome::csFailed;
      Error = QString::fromLocal8Bit(E.what());
    }
    if (State[I] == TFileCopyOutcome::csFailed) {
      Errors[I] = Error;
      Stop = true;
    }
    Copied += Copies[I].Size;
    ++Finished;
    return true;
  };
  auto Work = [&] {
    while (CopyNext()) {
    }
  };
  const int Wanted = std::clamp(QThread::idealThreadCount(), 1, 8);
  std::vector<std::thread> Workers;
  Workers.reserve(static_cast<size_t>(Wanted));
  for (int I = 0; I < Wanted && static_cast<size_t>(I) < Count; ++I) {
    try {
      Workers.emplace_back(Work);
    } catch (...) {
      break;  // a thread limit: fewer threads copy, or this one alone
    }
  }
  bool& Cancelled = Outcome.Cancelled;
  auto Poll = [&] {
    if (!Cancelled && AShouldCancel && AShouldCancel()) {
      Cancelled = true;
      Stop = true;
    }
    if (AOnProgress && CopyTotal > 0) {
      AOnProgress(static_cast<double>(Copied.load()) / CopyTotal);
    }
  };
  if (Workers.empty()) {
    while (CopyNext()) {
      Poll();
    }
  } else {
    // Every file taken is finished before the workers end; wait for that or for a stop.
    while (Finished.load() < Count && !Stop.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Poll();
    }
    for (std::thread& W : Workers) {
      W.join();
    }
  }
  Poll();
  return Outcome;
}
