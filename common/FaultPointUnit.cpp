/*
 * Keeps one process-wide hook in a function-local static and calls it synchronously.
 */
#include "FaultPointUnit.h"

namespace {

TFaultHook& Hook() {
  static TFaultHook Current;
  return Current;
}

}  // namespace

void SetFaultHook(TFaultHook AHook) { Hook() = std::move(AHook); }

void FaultPoint(const QString& AStep) {
  if (Hook()) {
    Hook()(AStep);
  }
}
