// The XML style of metadata files, on pugixml. Loading honours the declared encoding
// (UTF-8, UTF-16, ISO-8859-1, windows-1252, US-ASCII) and keeps comments, processing
// instructions, the doctype and the declaration. Saving writes the declaration the file
// was read with, one tab per nesting level, CR LF line ends, and:
//   - declared utf-8 (any letter case): UTF-8 with a byte-order mark;
//   - declared utf-16: UTF-16 with a byte-order mark, in the byte order read (utf-16be and
//     utf-16le: the one they name);
//   - declared ISO-8859-1, windows-1252 or US-ASCII: that encoding, with every character it
//     cannot hold written as a character reference (&#N;) in text and attribute values;
//     when such a character stands where no reference can (a name, a comment), the file
//     is written as UTF-8 with a byte-order mark and its declaration says so;
//   - no declaration, or one without encoding: UTF-8, with a byte-order mark when the file
//     had one.
// The metadata editor and the archive builder's metadata update both use it.
#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include "XmlWellFormedUnit.h"

// How pugixml parses metadata files, after the well-formedness pass has checked the text,
// made every line end LF and expanded the document type's entities: comments, PIs,
// declaration and doctype kept; whitespace-only text kept where it is an element's only
// child, dropped elsewhere as layout that the writer makes anew (ParseMetaDataXml reads
// mixed content again keeping it); as a fragment.
constexpr unsigned MetaDataParseOptions = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_comments |
                                          pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype |
                                          pugi::parse_ws_pcdata_single | pugi::parse_fragment;

enum TMetaDataEncodingKind {
  mekUtf8,
  mekUtf16,
  mekLatin1,       // ISO-8859-1
  mekWindows1252,
  mekAscii
};

struct TMetaDataXmlEncoding {
  TMetaDataEncodingKind Kind = mekUtf8;
  // The file read began with a byte-order mark (decides the mark of a file without
  // declaration).
  bool HadByteOrderMark = false;
  // A UTF-16 file read was big-endian (it is written back so unless its declaration names
  // utf-16le).
  bool BigEndian = false;
};

// Recognises an encoding name of a declaration; false for names this module cannot write.
bool MetaDataEncodingFromName(const QString& AName, TMetaDataEncodingKind& AKind);

// The bytes of an XML file as UTF-8 without a byte-order mark, decoded as their mark, their
// declaration or (neither given and not valid UTF-8) windows-1252 say; AEncoding tells
// which. False for an encoding this module cannot write (UTF-32) or a declared one it
// cannot read, named in AUnsupported; AUtf8 then holds the bytes as read (UTF-16 and
// UTF-32 decoded, a UTF-8 mark dropped).
bool XmlBytesToUtf8(const QByteArray& ABytes, QByteArray& AUtf8, TMetaDataXmlEncoding& AEncoding,
                    QString& AUnsupported);

// Parses the bytes of a metadata file into ADocument. On failure answers false with
// "<name>: line N: <reason>" (or the unsupported encoding) in AError: every text that is
// not a well-formed XML document is refused (invalid UTF-8 or UTF-16, characters XML does
// not allow, undeclared or external entities, a duplicated attribute, "--" in a comment,
// mismatched tags, a second top-level element, top-level text, no element at all, nesting
// deeper than KMaxXmlDepth, entities expanding beyond KMaxEntityExpansion, ...).
// References to the internal entities of the document type are expanded; whitespace-only
// text is kept, except where it only lays out element-only content.
//
// With AElementText, text that comes first in an element's content is held by the element
// itself (pugixml's parse_embed_pcdata: its value, read through text()) instead of a node of
// its own, which is most of a record's nodes; saving writes it as such a node. Whoever
// gives that element children before the text then moves the text into a node first
// (MoveElementTextToNode in MetaDataXmlNodesUnit); the metadata record does so for the
// elements that get children.
bool ParseMetaDataXml(pugi::xml_document& ADocument, const QByteArray& ABytes, const QString& AName,
                      TMetaDataXmlEncoding& AEncoding, QString& AError, bool AElementText = false);
// The same over bytes it takes: when they are their only copy, they are let go before pugixml
// builds the tree, which then is not held beside them.
bool ParseMetaDataXml(pugi::xml_document& ADocument, QByteArray&& ABytes, const QString& AName,
                      TMetaDataXmlEncoding& AEncoding, QString& AError, bool AElementText = false);
// The bytes of a metadata file. Refuses, without reading it, what is not a regular file (a
// folder, a device, a pipe); otherwise the file system's message when it cannot be read.
// "-" is standard input (up to MaxStandardInputRecord bytes).
bool ReadMetaDataFile(const QString& AFileName, QByteArray& ABytes, QString& AError);
inline constexpr qint64 MaxStandardInputRecord = qint64(1) << 30;
// How messages name the file AFileName: "standard input" for "-".
QString MetaDataFileLabel(const QString& AFileName);
// Reads (ReadMetaDataFile) and parses a file.
bool LoadMetaDataXml(pugi::xml_document& ADocument, const QString& AFileName,
                     TMetaDataXmlEncoding& AEncoding, QString& AError);

// A new document holding only the declaration version "1.0" encoding "utf-8".
void StartMetaDataXml(pugi::xml_document& ADocument);

// The bytes of ADocument in the metadata style; the encoding follows the document's
// current declaration (AEncoding supplies the byte-order mark of one without). A carriage
// return in text is written as &#13;, so that it reads back as itself. Characters XML
// cannot hold at all (control characters other than tab, line feed and carriage return;
// U+FFFE, U+FFFF), which only a value typed or set by a program can bring, are left out.
// The result is checked as the reader checks a file: false, with the reason, when it would
// not be well-formed XML.
bool MetaDataXmlBytes(const pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding,
                      QByteArray& ABytes, QString& AError);
// The same, empty when the result would not be well-formed.
QByteArray MetaDataXmlBytes(const pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding);
// Writes the bytes atomically: on failure answers false with the reason or the file
// system's message and leaves any old file intact.
bool SaveMetaDataXml(const pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding,
                     const QString& AFileName, QString& AError);
