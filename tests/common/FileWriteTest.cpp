// Whole-file writes through QSaveFile.
#include "FileWriteUnit.h"

#include "TestHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

TEST(FileWrite, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  // A file size limit fails writes as a full disk does, also for root.
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("record.xml"));
  WriteTestFile(File, "the old content");
  for (const qsizetype Size : {qsizetype(6000), qsizetype(40000)}) {  // below and above Qt's write buffer
    QString Error;
    bool Saved = true;
    WithFileSizeLimit(4096, [&] { Saved = SaveFileAtomically(File, QByteArray(Size, 'x'), Error); });
    EXPECT_FALSE(Saved) << Size;
    EXPECT_TRUE(Error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << Error.toStdString();
    EXPECT_EQ(ReadTestFile(File), QByteArray("the old content"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("record.xml")});
  }
}
