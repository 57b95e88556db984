// Named points between the write steps of the commands that change an archive directory
// ("create: readme", "update: record", ...). A test sets a hook that makes the step at a
// point fail (throws), cancel, or end the process as a kill would; without a hook a point
// does nothing.
#pragma once

#include <QString>

#include <functional>

using TFaultHook = std::function<void(const QString& AStep)>;

// Sets the process-wide hook (an empty one removes it).
void SetFaultHook(TFaultHook AHook);
// Calls the hook with AStep when one is set.
void FaultPoint(const QString& AStep);
