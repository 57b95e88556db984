// Plain text files that keep their encoding.
#include "TextFileUnit.h"

#include "TestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string S(const QStringList& AList) { return AList.join(QLatin1Char('\n')).toStdString(); }

}  // namespace

TEST(TextFile, EveryEncodingReadsAndWritesBackUnchanged) {
  QByteArray AllHigh;
  for (int B = 0x80; B <= 0xFF; ++B) {
    AllHigh.append(static_cast<char>(B));
  }
  const struct {
    QByteArray Bytes;
    TTextEncoding Encoding;
  } Cases[] = {
      {QByteArray("plain\r\n"), teUtf8},
      {QByteArray("x") + AllHigh + "\r\n", teWindows1252},
      {QByteArray("\xEF\xBB\xBF\xe2\x82\xac\r\n"), teUtf8Bom},
      {QByteArray("\xFE\xFF\0A\0\r\0\n", 8), teUtf16BE},
      {QByteArray("\xFF\xFE\0\0" "A\0\0\0\r\0\0\0\n\0\0\0", 16), teUtf32LE},
      // a zero-width no-break space right after the mark is text, not a second mark
      {QByteArray("\xFF\xFE\xFF\xFE" "A\0\r\0\n\0", 10), teUtf16LE},
      {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "A\r\n", 9), teUtf8Bom},
      // the line break and a missing final break stay as they were
      {QByteArray("a\nb\n\nc\n"), teUtf8},
      {QByteArray("a\rb\r"), teUtf8},
      {QByteArray("a\r\nlast"), teUtf8},
      {QByteArray("\xFF\xFE" "a\0\n\0b\0", 8), teUtf16LE},
      {QByteArray("caf\xE9\nno break at the end"), teWindows1252},
      {QByteArray("\n"), teUtf8},
      {QByteArray(""), teUtf8},
  };
  QTemporaryDir Dir;
  const QString Path = Dir.path() + QStringLiteral("/t.txt");
  for (const auto& C : Cases) {
    WriteTestFile(Path, C.Bytes);
    TTextFile File;
    QString Error;
    ASSERT_TRUE(ReadTextFile(Path, File, Error));
    EXPECT_EQ(File.Encoding, C.Encoding);
    ASSERT_TRUE(WriteTextFile(Path, File, Error)) << S(Error);
    EXPECT_EQ(ReadTestFile(Path), C.Bytes);
  }
  EXPECT_EQ(S(SplitTextLines(QStringLiteral("a\r\nb\rc\n\nd"))), S(QStringList{"a", "b", "c", "", "d"}));
  // Mixed breaks: the first one found is written throughout; a new file gets CR LF.
  WriteTestFile(Path, QByteArray("a\nb\r\nc\rd"));
  TTextFile Mixed;
  QString MixedError;
  ASSERT_TRUE(ReadTextFile(Path, Mixed, MixedError));
  EXPECT_EQ(S(Mixed.LineBreak), "\n");
  EXPECT_FALSE(Mixed.FinalLineBreak);
  ASSERT_TRUE(WriteTextFile(Path, Mixed, MixedError));
  EXPECT_EQ(ReadTestFile(Path), QByteArray("a\nb\nc\nd"));
  TTextFile Fresh;
  Fresh.Lines = QStringList{QStringLiteral("one"), QStringLiteral("two")};
  ASSERT_TRUE(WriteTextFile(Path, Fresh, MixedError));
  EXPECT_EQ(ReadTestFile(Path), QByteArray("one\r\ntwo\r\n"));
  // UTF-32 units that are no character (beyond U+10FFFF, a surrogate, a cut-off last unit)
  // read as U+FFFD, never as stray surrogates that could not be written back.
  const struct {
    QByteArray Bytes;
    QString Text;
  } Invalid32[] = {
      {QByteArray("\xFF\xFE\0\0" "A\0\0\0" "\x23\x20\x52\x65" "B\0\0\0", 16), QStringLiteral("A\uFFFDB")},
      {QByteArray("\0\0\xFE\xFF" "\0\0\xDC\x23" "\0\x01\xF6\x00", 12), QStringLiteral("\uFFFD\U0001F600")},
      {QByteArray("\xFF\xFE\0\0" "A\0\0\0" "B\0", 10), QStringLiteral("A\uFFFD")},
  };
  for (const auto& C : Invalid32) {
    TTextEncoding Found = teUtf8;
    const QString Text = DecodeText(C.Bytes, Found);
    EXPECT_EQ(S(Text), S(C.Text));
    TTextEncoding Again = teUtf8;
    EXPECT_EQ(S(DecodeText(EncodeText(Text, Found), Again)), S(Text));
  }
  TTextFile Missing;
  QString Error;
  EXPECT_FALSE(ReadTextFile(Dir.path() + QStringLiteral("/none.txt"), Missing, Error));
  EXPECT_FALSE(Error.isEmpty());
}
