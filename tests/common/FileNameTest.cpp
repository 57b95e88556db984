// Extensions of file names: one rule for every part of the programs.
#include "FileNameUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>

#include <gtest/gtest.h>

// Runs tables of names through the functions that split off an extension, recognise a zip and make
// a name fit for a message. The split and the zip check look only at the last part of a path, but
// they differ on a name that is nothing but an extension: ".hidden" has one, while ".zip" is no
// zip.
TEST(FileName, TheLastExtensionRunsFromTheLastDotAfterTheLastSeparator) {
  const struct {
    const char* Name;
    // The dot belongs to the extension, so Without followed by Extension gives Name again, even
    // for "name." with its lone dot.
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
  for (const char* Name : {"bin.zip", "BIN.ZIP", "model.Regional.Zip", "model/model.Regional.zip", "a:.zip"}) {
    EXPECT_TRUE(HasZipExtension(QString::fromLatin1(Name))) << Name;
  }
  // The first two have nothing before the extension in their last part; the others do not end in
  // ".zip".
  for (const char* Name : {".zip", "model/.zip", "zip", "bin.zipx", "bin.zip.txt", "binzip", "bin.zi"}) {
    EXPECT_FALSE(HasZipExtension(QString::fromLatin1(Name))) << Name;
  }
}

// A name as a message quotes it: control characters escaped, everything else (a backslash,
// letters beyond ASCII) kept.
TEST(FileName, MessagesShowControlCharactersEscaped) {
  // The literal "a\x12" "b" is split because a hex escape would otherwise take the b as a further
  // digit.
  const struct {
    QString Name;
    QString Shown;
  } Cases[] = {
      {QStringLiteral("run.nam"), QStringLiteral("run.nam")},
      {QStringLiteral("a\x12" "b"), QStringLiteral("a\\x12b")},
      {QStringLiteral("tab\there\nnext\rend"), QStringLiteral("tab\\x09here\\x0Anext\\x0Dend")},
      {QStringLiteral("esc\x1b[2Jdel\x7f"), QStringLiteral("esc\\x1B[2Jdel\\x7F")},
      {QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("\\x00nul")},
      {QString::fromUtf8("c1\xc2\x85" "caf\xc3\xa9"), QString::fromUtf8("c1\\x85caf\xc3\xa9")},
      {QStringLiteral("C:\\x\\y"), QStringLiteral("C:\\x\\y")},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ShownName(Case.Name), Case.Shown) << Case.Shown.toStdString();
  }
  // ShownPath() escapes like ShownName() and also uses the platform's separators, hence the
  // converted expectation.
  EXPECT_EQ(ShownPath(QStringLiteral("/tmp/a\x01/b")), QDir::toNativeSeparators(QStringLiteral("/tmp/a\\x01/b")));
}
