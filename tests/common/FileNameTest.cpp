// Extensions of file names: one rule for every part of the programs.
#include "FileNameUnit.h"

#include <gtest/gtest.h>

// Pins down where a file name's extension starts and when a name counts as a zip, with tables of
// names and expected results. In the first table the extension and the rest always add up to the
// whole name, also when one of them is empty.
TEST(FileName, TheLastExtensionRunsFromTheLastDotAfterTheLastSeparator) {
  const struct {
    const char* Name;
    const char* Extension;
    const char* Without;
  } Cases[] = {
      {"model.nam", ".nam", "model"},
      {"a/b.tar.gz", ".gz", "a/b.tar"},
      {".hidden", ".hidden", ""},
      {"dir/.hidden", ".hidden", "dir/"},
      {"file", "", "file"},
      {"name.", ".", "name"},
      // a dot of a folder's name is no extension of the file
      {"dir.v2/file", "", "dir.v2/file"},
      {"dir.v2\\file", "", "dir.v2\\file"},
      {"C:file", "", "C:file"},
      {"model/model.Regional.zip", ".zip", "model/model.Regional"},
  };
  for (const auto& C : Cases) {
    const QString Name = QString::fromLatin1(C.Name);
    EXPECT_EQ(ExtractLastExtension(Name).toStdString(), C.Extension) << C.Name;
    EXPECT_EQ(WithoutLastExtension(Name).toStdString(), C.Without) << C.Name;
  }
}

TEST(FileName, AZipIsNamedBeforeItsExtension) {
  // Letter case does not matter, and "a:.zip" counts because "a:" stands before the dot.
  for (const char* Name : {"bin.zip", "BIN.ZIP", "model.Regional.Zip", "model/model.Regional.zip", "a:.zip"}) {
    EXPECT_TRUE(HasZipExtension(QString::fromLatin1(Name))) << Name;
  }
  // ".zip" and "model/.zip" are all extension with no name before it, so they do not count.
  for (const char* Name : {".zip", "model/.zip", "zip", "bin.zipx", "bin.zip.txt", "binzip", "bin.zi"}) {
    EXPECT_FALSE(HasZipExtension(QString::fromLatin1(Name))) << Name;
  }
}
