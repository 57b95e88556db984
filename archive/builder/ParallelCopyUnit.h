// Copies many files at once on a few threads of its own (the kernel does most of the work of a
// copy; a few threads keep it busy), each keeping its modification time.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct TFileCopy {
  QString Source;
  QString Destination;  // its folder exists
  std::uint64_t Size = 0;  // for the progress
};

struct TFileCopyOutcome {
  enum TState : char { csWaiting, csCopied, csFailed };
  std::vector<TState> States;   // one per copy, in the order given
  std::vector<QString> Errors;  // the reason of each failed copy
  bool Cancelled = false;       // AShouldCancel said to stop
};

// Copies every file of ACopies. AShouldCancel and AOnProgress (the fraction of the bytes
// copied) are called on the calling thread only, about every 20 ms. The first failure, or a
// cancel, stops the copying: the copies begun are finished, no other begins.
TFileCopyOutcome CopyFilesInParallel(const std::vector<TFileCopy>& ACopies, const std::function<bool()>& AShouldCancel,
                                     const std::function<void(double AFraction)>& AOnProgress);
