// Plain text files that keep their encoding: a byte-order mark decides; without one, valid
// UTF-8 is read as UTF-8 and anything else as Windows-1252. A file read and written back keeps
// its encoding and loses no character.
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

struct TTextFile {
  TTextEncoding Encoding = teUtf8;
  QStringList Lines;
};

// Reads a whole text file into lines. False with the file system's message in AError.
bool ReadTextFile(const QString& AFileName, TTextFile& AFile, QString& AError);
// Writes the lines, each followed by CR LF, atomically. Text that Windows-1252 cannot hold is
// written as UTF-8 with a byte-order mark instead, so nothing is lost; AFile.Encoding tells
// the encoding used. False with the file system's message in AError; the old file is kept.
bool WriteTextFile(const QString& AFileName, TTextFile& AFile, QString& AError);

// Writes a text file line by line, each line followed by CR LF, atomically: the file
// WriteTextFile writes with the same lines and encoding, for text too large to be held
// whole. The lines must have a form in the encoding (CanEncode). After a failure every call
// returns false with the first failure's message; a writer destroyed before Commit leaves
// the old file.
class TTextFileWriter {
 public:
  TTextFileWriter(const QString& AFileName, TTextEncoding AEncoding);
  bool Open(QString& AError);
  bool WriteLine(const QString& ALine, QString& AError);
  bool Commit(QString& AError);

 private:
  // The bytes of AText, continuing the text encoded so far.
  QByteArray Encode(const QString& AText);

  TTextEncoding FEncoding;
  TAtomicFileWriter FFile;
  std::optional<QStringEncoder> FEncoder;  // UTF-16 and UTF-32: the byte-order mark once
  bool FStarted = false;
};
