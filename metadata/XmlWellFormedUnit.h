// The well-formedness pass over a metadata file's text, before pugixml parses it. pugixml
// is lenient (it reads invalid UTF-8, undefined entities, duplicated attributes, "--" in
// comments, ...) and expands no entity declared in the document type; this pass refuses
// every text that is not a well-formed XML document, naming the first problem, and makes
// the text pugixml is to read:
//   - every line end (CR LF, a lone CR) becomes LF, as an XML reader sees it;
//   - references to the internal entities declared in the document type are replaced by
//     their replacement text (in content as markup, in attribute values as text), within
//     limits that stop expansion bombs. External entities are never read: a reference to
//     one is refused. The document type itself is kept as written.
// The same pass checks what the writer produces.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Appends the UTF-8 form of ACode to AOut (a std::string or a QByteArray).
template <class TBytes>
void AppendUtf8(TBytes& AOut, char32_t ACode) {
  if (ACode < 0x80) {
    AOut += static_cast<char>(ACode);
  } else if (ACode < 0x800) {
    AOut += static_cast<char>(0xC0 | (ACode >> 6));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else if (ACode < 0x10000) {
    AOut += static_cast<char>(0xE0 | (ACode >> 12));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else {
    AOut += static_cast<char>(0xF0 | (ACode >> 18));
    AOut += static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  }
}

// The first problem found: its offset in the text checked (for a problem inside an
// entity's replacement text, the offset of the outermost reference) and the reason.
struct TXmlProblem {
  qsizetype Offset = 0;
  QString Reason;
};

// The content of an element whose whitespace-only text is more than layout: mixed content
// (text beside child elements) or blanks beside comments or processing instructions in an
// element without child elements. pugixml, told to keep blank text only where it is an
// element's only child, reads such content again keeping all of it. Element counts the
// start tags in document order from 0; Begin and End are offsets in the text for pugixml.
// Only the outermost of nested such elements is listed.
struct TXmlKeptText {
  size_t Element = 0;
  qsizetype Begin = 0;
  qsizetype End = 0;
};

// Checks AText (UTF-8, no byte-order mark) as a whole XML document. On success AParsed is
// the text for pugixml (AText itself, shared, when nothing had to change) and AKept lists
// the elements whose blank text is to be kept, in document order.
bool CheckWellFormedXml(const QByteArray& AText, QByteArray& AParsed, std::vector<TXmlKeptText>& AKept,
                        TXmlProblem& AProblem);
// Only checks.
bool CheckWellFormedXml(const QByteArray& AText, TXmlProblem& AProblem);

// The line (from 1) of AOffset in AText: LF, CR LF and a lone CR each end a line.
qsizetype XmlLineOf(const char* AText, qsizetype ASize, qsizetype AOffset);

// Most text taken from entities that one document may expand to, in bytes.
constexpr qsizetype KMaxEntityExpansion = 10'000'000;
// Elements nested deeper than this are refused (reading and writing recurse per level).
constexpr int KMaxXmlDepth = 1000;
