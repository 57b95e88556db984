// The XML style of the program's own files (structure files, Extensions.xml): UTF-8 with a
// byte-order mark, declaration version "1.0" encoding "utf-8", two blanks per level, CR LF.
#pragma once

#include <QByteArray>
#include <QString>

#include "FileWriteUnit.h"

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

// A new document holding only the declaration; append the document element to it.
void StartProgramXml(pugi::xml_document& ADocument);
// The bytes of ADocument's document element in the program's style: one element per line,
// an element's text right after its start tag and before its child elements.
QByteArray ProgramXmlBytes(const pugi::xml_document& ADocument);
// Writes ADocument atomically; on failure returns false with the file system's message in
// AError and leaves any old file intact.
bool SaveProgramXml(const pugi::xml_document& ADocument, const QString& AFileName, QString& AError);

// Reads and parses a whole XML file, decoded by its byte-order mark or declared encoding
// (UTF-8, UTF-16, UTF-32, ISO-8859-1, windows-1252, US-ASCII). On failure returns false
// with "<file>: line <n>: <parser message>" or the file system's message in AError.
bool LoadXmlFile(pugi::xml_document& ADocument, const QString& AFileName, QString& AError,
                 unsigned AParseOptions = pugi::parse_default);
// The same for bytes already read; AName names the source in the message. AParsed, when
// given, receives the UTF-8 text that was parsed, to which the nodes' offsets refer.
bool ParseXmlBytes(pugi::xml_document& ADocument, const QByteArray& ABytes, const QString& AName,
                   QString& AError, unsigned AParseOptions = pugi::parse_default, QByteArray* AParsed = nullptr);

// The lines of a text, kept apart from it: the offsets of its line feeds. A text parsed in
// place is changed by the parser, so the lines of its nodes' offsets are found here.
class TXmlLineIndex {
 public:
  TXmlLineIndex() = default;
  explicit TXmlLineIndex(const QByteArray& AText);
  // The line (from 1) of the byte at AOffset: the line feeds before it, plus one.
  qsizetype LineOf(qsizetype AOffset) const;

 private:
  std::vector<std::uint32_t> FShortBreaks;  // a text of up to 4 GiB
  std::vector<qsizetype> FBreaks;           // a larger one
};
// For a large file read once: ABytes decoded to UTF-8 as ParseXmlBytes decodes them, taken so
// that their memory goes as soon as the text is made.
QByteArray XmlUtf8Text(QByteArray ABytes);
// A copy of a text to parse in place, whose beginning can be given back to the system while
// the nodes of the rest are still read (whole pages of its own memory, where the system
// allows; elsewhere it is kept to the end).
class TXmlParseBuffer {
 public:
  explicit TXmlParseBuffer(const QByteArray& AText);
  ~TXmlParseBuffer();
  TXmlParseBuffer(const TXmlParseBuffer&) = delete;
  TXmlParseBuffer& operator=(const TXmlParseBuffer&) = delete;
  char* Data() const { return FData; }
  qsizetype Size() const { return FSize; }
  // The caller reads nothing before AOffset again: the whole pages there go.
  void ReleaseBefore(qsizetype AOffset);

 private:
  char* FData = nullptr;
  qsizetype FSize = 0;
  size_t FMapped = 0;    // the length of its own mapping; 0 when FData is from the heap
  size_t FReleased = 0;  // the bytes from the start given back
};
// Parses the UTF-8 text in ABuffer in place, as ParseXmlBytes parses it: the nodes' strings
// point into ABuffer (which the parser changes and which must outlive ADocument's use).
// ALines are the text's lines before the parse, for the message on failure.
bool ParseXmlTextInPlace(pugi::xml_document& ADocument, TXmlParseBuffer& ABuffer, const TXmlLineIndex& ALines,
                         const QString& AName, QString& AError, unsigned AParseOptions = pugi::parse_default);

// Whether XML cannot hold the character U at all, not even as a reference (control
// characters but tab, line feed and carriage return; U+FFFE, U+FFFF). Writing leaves such
// characters out; WithoutUnholdable does the same to a text read.
inline bool XmlCannotHold(char16_t U) {
  return (U < 0x20 && U != u'\t' && U != u'\n' && U != u'\r') || U == 0xFFFE || U == 0xFFFF;
}
QString WithoutUnholdable(QString AText);

// pugixml strings to and from QString.
inline QString XmlText(const pugi::char_t* AText) { return QString::fromUtf8(AText); }
inline QByteArray XmlBytes(const QString& AText) { return AText.toUtf8(); }
