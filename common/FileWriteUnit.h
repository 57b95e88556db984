// Whole-file writes: through QSaveFile, so a failed write leaves the old file intact.
#pragma once

#include <QByteArray>
#include <QString>

// On failure returns false with "Cannot write <file>: <reason>" in AError.
bool SaveFileAtomically(const QString& AFileName, const QByteArray& ABytes, QString& AError);
