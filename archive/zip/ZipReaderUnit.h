// Reading an existing zip: its entries, and one entry into a file.
#pragma once

#include "zip/ZipTypesUnit.h"

#include <QList>
#include <QString>

// The entries of AZipFile in stored order.
QList<TZipEntryInfo> ReadZipEntries(const QString& AZipFile);

// Writes the content of entry AEntryName to the file ADestination (replacing it) and gives
// the file the entry's time. Streams, so any size works.
void ExtractZipEntry(const QString& AZipFile, const QString& AEntryName, const QString& ADestination);
