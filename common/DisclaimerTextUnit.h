// The release notice both programs show in their about boxes: kept as lines, shown as one
// paragraph.
#pragma once

#include <QString>
#include <QStringList>

// The notice's lines as stored.
const QStringList& DisclaimerLines();
// The notice as one paragraph: every line followed by one blank.
QString DisclaimerText();
