// The XML style of the program's own files (structure files, Extensions.xml): UTF-8 with a
// byte-order mark, declaration version "1.0" encoding "utf-8", two blanks per level, CR LF.
#pragma once

#include <QByteArray>
#include <QString>

#include "FileWriteUnit.h"

#include <pugixml.hpp>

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
