// The per-user folder that holds Ravelstow's settings (Ravelstow.ini) and Extensions.xml:
// RAVELSTOW_CONFIG_DIR when it is set, otherwise the user's configuration folder + "/Ravelstow".
#pragma once

#include <QString>

// The folder with "/" separators and no trailing "/", created (with its parents) when missing.
// On failure returns false with a message in AError: "Assertion failure" when no
// configuration folder can be determined, or the folder that could not be made.
bool GetUserConfigFolder(QString& AFolder, QString& AError);
