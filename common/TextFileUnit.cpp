/*
 * Turns text files into lines and back while keeping their encoding and line ends. Reading loads
 * all bytes, finds the encoding from them, decodes, and then takes the lines and break style from
 * the decoded text. Writing settles the encoding first, then sends one line at a time through
 * TTextFileWriter, which encodes it and passes the bytes to an atomic file writer. A writer is
 * used in the order Open, lines, Commit, and only its first encoded piece may carry a byte-order
 * mark.
 */
#include "TextFileUnit.h"

#include "FileWriteUnit.h"
#include "Windows1252Unit.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The byte-order mark is skipped by the caller; a second one right after it is text (a
// zero-width no-break space) and stays.
QString DecodeWith(QStringConverter::Encoding AEncoding, const QByteArray& ABytes, qsizetype ASkip) {
  // ConvertInitialBom stops Qt from dropping a second mark, which it would otherwise take for the
  // first.
  QStringDecoder Decoder(AEncoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return Decoder.decode(QByteArrayView(ABytes).sliced(ASkip));
}

// UTF-32 by hand: a unit that is no character (beyond U+10FFFF, a surrogate) and a cut-off
// last unit become U+FFFD, so the text holds only characters that write back as themselves.
QString DecodeUtf32(const QByteArray& ABytes, qsizetype ASkip, bool ABigEndian) {
  QString Text;
  Text.reserve((ABytes.size() - ASkip) / 4);
  qsizetype I = ASkip;
  for (; I + 4 <= ABytes.size(); I += 4) {
    // The step through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise fill the upper bits with ones.
    const auto B = [&](qsizetype AAt) { return static_cast<char32_t>(static_cast<unsigned char>(ABytes[AAt])); };
    // The bytes 41 00 00 00 give U+0041 in little-endian order; in big-endian order they would be
    // 0x41000000, which is no character.
    const char32_t Unit = ABigEndian ? (B(I) << 24 | B(I + 1) << 16 | B(I + 2) << 8 | B(I + 3))
                                     : (B(I + 3) << 24 | B(I + 2) << 16 | B(I + 1) << 8 | B(I));
    const bool Valid = Unit <= 0x10FFFF && (Unit < 0xD800 || Unit > 0xDFFF);
    // A character above U+FFFF becomes two UTF-16 units, so the size reserved above is an
    // estimate, not a limit.
    Text.append(QChar::fromUcs4(Valid ? Unit : char32_t(QChar::ReplacementCharacter)));
  }
  // One to three bytes left over give a single replacement character.
  if (I < ABytes.size()) {
    Text.append(QChar(QChar::ReplacementCharacter));
  }
  return Text;
}

}  // namespace

TTextEncoding SystemAnsiEncoding() { return teUtf8; }

QString DecodeText(const QByteArray& ABytes, TTextEncoding& AEncoding) {
  const auto Starts = [&](std::initializer_list<unsigned char> ABom) {
    // Keeps the index in range for files shorter than the mark.
    if (ABytes.size() < static_cast<qsizetype>(ABom.size())) {
      return false;
    }
    qsizetype I = 0;
    for (const unsigned char B : ABom) {
      if (static_cast<unsigned char>(ABytes[I++]) != B) {
        return false;
      }
    }
    return true;
  };
  if (Starts({0xEF, 0xBB, 0xBF})) {
    AEncoding = teUtf8Bom;
    return DecodeWith(QStringConverter::Utf8, ABytes, 3);
  }
  // Must be tested before UTF-16LE, whose mark FF FE is the start of this one; the other way
  // round, such a file would be read as UTF-16.
  if (Starts({0xFF, 0xFE, 0x00, 0x00})) {
    AEncoding = teUtf32LE;
    return DecodeUtf32(ABytes, 4, false);
  }
  if (Starts({0x00, 0x00, 0xFE, 0xFF})) {
    AEncoding = teUtf32BE;
    return DecodeUtf32(ABytes, 4, true);
  }
  if (Starts({0xFF, 0xFE})) {
    AEncoding = teUtf16LE;
    return DecodeWith(QStringConverter::Utf16LE, ABytes, 2);
  }
  if (Starts({0xFE, 0xFF})) {
    AEncoding = teUtf16BE;
    return DecodeWith(QStringConverter::Utf16BE, ABytes, 2);
  }
  // Stateless makes a sequence cut off at the end count as an error. A file ending in the lone
  // byte E9 thus falls through to Windows-1252, where that byte is "é". An empty file has no error
  // and is UTF-8.
  QStringDecoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString Text = Utf8.decode(ABytes);
  if (!Utf8.hasError()) {
    AEncoding = teUtf8;
    return Text;
  }
  AEncoding = teWindows1252;
  // Discards the failed UTF-8 attempt; from here each byte gives one character.
  Text.clear();
  Text.reserve(ABytes.size());
  for (const char C : ABytes) {
    const auto B = static_cast<unsigned char>(C);
    Text.append(QChar(Windows1252Character(B)));
  }
  return Text;
}

bool CanEncode(const QString& AText, TTextEncoding AEncoding) {
  if (AEncoding != teWindows1252) {
    return true;
  }
  for (const QChar C : AText) {
    if (Windows1252Byte(C.unicode()) < 0) {
      return false;
    }
  }
  return true;
}

QByteArray EncodeText(const QString& AText, TTextEncoding AEncoding) {
  const auto With = [&](QStringConverter::Encoding AConverter, bool ABom) {
    // A new encoder for every call means a new mark for every call, which is why TTextFileWriter
    // keeps one of its own for UTF-16 and UTF-32.
    QStringEncoder Encoder(AConverter, ABom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return QByteArray(Encoder.encode(AText));
  };
  switch (AEncoding) {
    case teUtf8:
      return AText.toUtf8();
    case teUtf8Bom:
      return QByteArray("\xEF\xBB\xBF") + AText.toUtf8();
    case teUtf16LE:
      return With(QStringConverter::Utf16LE, true);
    case teUtf16BE:
      return With(QStringConverter::Utf16BE, true);
    case teUtf32LE:
      return With(QStringConverter::Utf32LE, true);
    case teUtf32BE:
      return With(QStringConverter::Utf32BE, true);
    case teWindows1252: {
      QByteArray Bytes;
      Bytes.reserve(AText.size());
      for (const QChar C : AText) {
        const int B = Windows1252Byte(C.unicode());
        // A character without a byte becomes "?", so this branch loses text unless CanEncode was
        // asked first.
        Bytes.append(static_cast<char>(B < 0 ? '?' : B));
      }
      return Bytes;
    }
  }
  return AText.toUtf8();
}

QStringList SplitTextLines(const QString& AText) {
  QStringList Lines;
  qsizetype Start = 0;
  const qsizetype Size = AText.size();
  for (qsizetype I = 0; I < Size; ++I) {
    const QChar C = AText[I];
    if (C == QLatin1Char('\r') || C == QLatin1Char('\n')) {
      Lines.append(AText.mid(Start, I - Start));
      // Takes CR LF as one break: "a\r\n\nb" gives "a", an empty line and "b".
      if (C == QLatin1Char('\r') && I + 1 < Size && AText[I + 1] == QLatin1Char('\n')) {
        ++I;
      }
      Start = I + 1;
    }
  }
  // Only text after the last break makes a further line, so "a\n" gives just "a".
  if (Start < Size) {
    Lines.append(AText.mid(Start));
  }
  return Lines;
}

QString FirstLineBreak(const QString& AText) {
  const qsizetype Size = AText.size();
  for (qsizetype I = 0; I < Size; ++I) {
    if (AText[I] == QLatin1Char('\n')) {
      return QStringLiteral("\n");
    }
    if (AText[I] == QLatin1Char('\r')) {
      return I + 1 < Size && AText[I + 1] == QLatin1Char('\n') ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
  }
  return QStringLiteral("\r\n");
}

bool ReadTextFile(const QString& AFileName, TTextFile& AFile, QString& AError) {
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot read %1: %2").arg(AFileName, File.errorString());
    return false;
  }
  const QByteArray Bytes = File.readAll();
  // A failed read can still return some bytes, so the error is checked before a partial file is
  // taken for the whole.
  if (File.error() != QFileDevice::NoError) {
    AError = QStringLiteral("Cannot read %1: %2").arg(AFileName, File.errorString());
    return false;
  }
  const QString Text = DecodeText(Bytes, AFile.Encoding);
  AFile.Lines = SplitTextLines(Text);
  AFile.LineBreak = FirstLineBreak(Text);
  // An empty file counts as ending with a break, so lines added to it later are all ended.
  AFile.FinalLineBreak = Text.isEmpty() || Text.endsWith(QLatin1Char('\n')) || Text.endsWith(QLatin1Char('\r'));
  return true;
}

bool WriteTextFile(const QString& AFileName, TTextFile& AFile, QString& AError) {
  // All lines are checked before the writer is made, because its encoding cannot change once bytes
  // are written.
  for (const QString& Line : AFile.Lines) {
    if (!CanEncode(Line, AFile.Encoding)) {
      AFile.Encoding = teUtf8Bom;
      break;
    }
  }
  // Line by line: a readme with a listing of every file is not held a second time whole.
  TTextFileWriter Writer(AFileName, AFile.Encoding, AFile.LineBreak);
  if (!Writer.Open(AError)) {
    return false;
  }
  const qsizetype Count = AFile.Lines.size();
  for (qsizetype I = 0; I < Count; ++I) {
    // With three lines and no final break, the first two take WriteLine and the third takes
    // WriteText.
    const bool Ok = I + 1 < Count || AFile.FinalLineBreak ? Writer.WriteLine(AFile.Lines[I], AError)
                                                          : Writer.WriteText(AFile.Lines[I], AError);
    if (!Ok) {
      return false;
    }
  }
  return Writer.Commit(AError);
}

TTextFileWriter::TTextFileWriter(const QString& AFileName, TTextEncoding AEncoding, const QString& ALineBreak)
    : FEncoding(AEncoding), FLineBreak(ALineBreak), FFile(AFileName) {
  // One encoder serves the whole file, so it writes the mark with the first text only. UTF-8 and
  // Windows-1252 need none and go through EncodeText.
  const auto With = [&](QStringConverter::Encoding AConverter) { FEncoder.emplace(AConverter, QStringConverter::Flag::WriteBom); };
  switch (AEncoding) {
    case teUtf16LE:
      With(QStringConverter::Utf16LE);
      break;
    case teUtf16BE:
      With(QStringConverter::Utf16BE);
      break;
    case teUtf32LE:
      With(QStringConverter::Utf32LE);
      break;
    case teUtf32BE:
      With(QStringConverter::Utf32BE);
      break;
    default:
      break;
  }
}

QByteArray TTextFileWriter::Encode(const QString& AText) {
  QByteArray Bytes;
  if (FEncoder) {
    Bytes = FEncoder->encode(AText);
  } else if (FEncoding == teUtf8Bom && !FStarted) {
    Bytes = EncodeText(AText, teUtf8Bom);
  } else {
    // After the first piece, UTF-8 with a mark continues as plain UTF-8; otherwise every line
    // would begin with a mark.
    Bytes = EncodeText(AText, FEncoding == teUtf8Bom ? teUtf8 : FEncoding);
  }
  // Set even for empty text, so that Commit does not write a second mark.
  FStarted = true;
  return Bytes;
}

bool TTextFileWriter::Open(QString& AError) { return FFile.Open(AError); }

bool TTextFileWriter::WriteLine(const QString& ALine, QString& AError) {
  // The break is encoded together with the line, so in UTF-16LE a line feed becomes 0A 00.
  return FFile.Write(Encode(ALine + FLineBreak), AError);
}

bool TTextFileWriter::WriteText(const QString& AText, QString& AError) { return FFile.Write(Encode(AText), AError); }

// A file without lines still gets its mark here: in UTF-8 with a mark it holds the three bytes EF
// BB BF.
bool TTextFileWriter::Commit(QString& AError) {
  // No line: what the encoding writes for no text (a byte-order mark or nothing).
  if (!FStarted && !FFile.Write(Encode(QString()), AError)) {
    return false;
  }
  return FFile.Commit(AError);
}
