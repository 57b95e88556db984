// Plain text files that keep their encoding: a byte-order mark decides; without one, valid
// UTF-8 is read as UTF-8 and anything else as Windows-1252. A file read and written back keeps
// its encoding, its line break and whether it ends with one, and loses no character.
#pragma once

#include "FileWriteUnit.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include <cstdint>
#include <optional>

enum TTextEncoding : std::uint8_t {
  teUtf8,         // no byte-order mark
  teUtf8Bom,
  teUtf16LE,      // with byte-order mark
  teUtf16BE,
  teUtf32LE,
  teUtf32BE,
  teWindows1252   // no byte-order mark
};

// The encoding of plain text files made from scratch ("the system's ANSI code page"):
// UTF-8 without byte-order mark.
TTextEncoding SystemAnsiEncoding();

// Decodes bytes, telling the encoding found.
QString DecodeText(const QByteArray& ABytes, TTextEncoding& AEncoding);
// True when every character of AText has a form in AEncoding.
bool CanEncode(const QString& AText, TTextEncoding AEncoding);
// Encodes AText (byte-order mark included where the encoding has one). Characters without a
// form in Windows-1252 must not be passed; check with CanEncode.
QByteArray EncodeText(const QString& AText, TTextEncoding AEncoding);

// Splits at CR, LF or CR LF; a final line break gives no extra empty line; empty text gives
// no lines.
QStringList SplitTextLines(const QString& AText);

// The first line break of AText (CR LF, LF or CR); CR LF when it has none.
QString FirstLineBreak(const QString& AText);

struct TTextFile {
  TTextEncoding Encoding = teUtf8;
  QStringList Lines;
  // The break written after each line: the file's first one when read (a file of mixed
  // breaks is written with that one throughout), CR LF for a new file.
  QString LineBreak = QStringLiteral("\r\n");
  // Whether the last line is followed by a break too.
  bool FinalLineBreak = true;
};

// Reads a whole text file into lines. False with the file system's message in AError.
bool ReadTextFile(const QString& AFileName, TTextFile& AFile, QString& AError);
// Writes the lines, each followed by AFile.LineBreak (the last only with FinalLineBreak),
// atomically. Text that Windows-1252 cannot hold is written as UTF-8 with a byte-order mark
// instead, so nothing is lost; AFile.Encoding tells the encoding used. False with the file
// system's message in AError; the old file is kept.
bool WriteTextFile(const QString& AFileName, TTextFile& AFile, QString& AError);

// Writes a text file line by line, each line followed by ALineBreak (CR LF unless given),
// atomically: the file WriteTextFile writes with the same lines, encoding and break, for text
// too large to be held whole. The lines must have a form in the encoding (CanEncode). After a failure every call
// returns false with the first failure's message; a writer destroyed before Commit leaves
// the old file.
class TTextFileWriter {
 public:
  TTextFileWriter(const QString& AFileName, TTextEncoding AEncoding,
                  const QString& ALineBreak = QStringLiteral("\r\n"));
  bool Open(QString& AError);
  bool WriteLine(const QString& ALine, QString& AError);
  // AText with no break after it (the last line of a file that does not end with one).
  bool WriteText(const QString& AText, QString& AError);
  bool Commit(QString& AError);

 private:
  // The bytes of AText, continuing the text encoded so far.
  QByteArray Encode(const QString& AText);

  TTextEncoding FEncoding;
  QString FLineBreak;
  TAtomicFileWriter FFile;
  std::optional<QStringEncoder> FEncoder;  // UTF-16 and UTF-32: the byte-order mark once
  bool FStarted = false;
};
