#include "MetaDataXmlUnit.h"

#include "FileWriteUnit.h"
#include "Windows1252Unit.h"
#include "PathHelpersUnit.h"
#include "SubcommandUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

QByteArray SingleByteToUtf8(const char* AData, qsizetype ASize, TMetaDataEncodingKind AKind) {
  QByteArray Out;
  Out.reserve(ASize + ASize / 8);
  for (qsizetype I = 0; I < ASize; ++I) {
    const unsigned char C = static_cast<unsigned char>(AData[I]);
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if (C < 0xA0 && AKind != mekLatin1) {
      AppendUtf8(Out, Windows1252Character(C));
    } else {
      AppendUtf8(Out, C);
    }
  }
  return Out;
}

// The byte of ACode in a single-byte encoding, or -1 when it has none.
int SingleByteOf(char32_t ACode, TMetaDataEncodingKind AKind) {
  if (ACode < 0x80) {
    return static_cast<int>(ACode);
  }
  if (AKind == mekAscii) {
    return -1;
  }
  if (AKind == mekLatin1) {
    return ACode < 0x100 ? static_cast<int>(ACode) : -1;
  }
  return Windows1252Byte(ACode);
}

// The bytes that may start something FinishOutput has to change: a control character other
// than tab and line feed (a carriage return is one only when no line feed follows), "&" (of
// a character reference "&#"), 0xEF (of U+FFFE or U+FFFF).
struct TFinishingBytes {
  bool Of[256] = {};
  constexpr TFinishingBytes() {
    for (int C = 0; C < 0x20; ++C) {
      Of[C] = C != '\t' && C != '\n';
    }
    Of[static_cast<unsigned char>('&')] = true;
    Of[0xEF] = true;
  }
};
constexpr TFinishingBytes KFinishingBytes;

// Whether pugixml's output holds anything FinishOutput has to change for a UTF-8 or UTF-16
// file: a carriage return that is not a line end, a character reference, U+FFFE or U+FFFF,
// or a control character. One pass; most documents hold none of them.
bool NeedsFinishing(const unsigned char* P, const unsigned char* AEnd) {
  while (true) {
    while (P < AEnd && !KFinishingBytes.Of[*P]) {
      ++P;
    }
    if (P >= AEnd) {
      return false;
    }
    const unsigned char C = *P;
    if (C == '\r') {
      if (P + 1 < AEnd && P[1] == '\n') {
        P += 2;
        continue;
      }
      return true;
    }
    if (C == '&') {
      if (P + 1 < AEnd && P[1] == '#') {
        return true;
      }
    } else if (C == 0xEF) {
      if (AEnd - P >= 3 && P[1] == 0xBF && (P[2] == 0xBE || P[2] == 0xBF)) {
        return true;  // U+FFFE, U+FFFF
      }
    } else {
      return true;  // a control character
    }
    ++P;
  }
}

// The final pass over pugixml's UTF-8 output. pugixml leaves a carriage return in text as it
// is, which a reader takes for a line break: it becomes &#13;. For a single-byte encoding
// the text is converted, a character it cannot hold becoming a character reference where
// the markup allows one (text, attribute values). False when such a character stands
// elsewhere (a name, a comment, a processing instruction, CDATA, the doctype).
//
// Characters XML cannot hold are left out: pugixml writes a control character of a value as
// a reference (&#01;), which XML forbids as much as the character itself; U+FFFE and U+FFFF
// it writes as they are. In text and attribute values every "&#" is pugixml's own (a "&" of
// the content is written "&amp;"), so there such a reference is dropped, while &#09;, &#10;
// and &#13; stay.
//
// Every line break pugixml writes is "\n" and TCrLfWriter has made it "\r\n", while a
// carriage return of the content is never followed by "\n" (a following line feed of the
// content became "\r\n" itself): a "\r" before "\n" is a line end, any other one content.
//
// The finished text is appended to AOut; AUnchanged tells that it would be AText as it is
// (and then nothing is appended).
bool FinishOutput(QByteArrayView AText, TMetaDataEncodingKind AKind, QByteArray& AOut, bool& AUnchanged) {
  const bool SingleByte = AKind == mekLatin1 || AKind == mekWindows1252 || AKind == mekAscii;
  AUnchanged = false;
  if (!SingleByte) {
    const auto* Text = reinterpret_cast<const unsigned char*>(AText.data());
    if (!NeedsFinishing(Text, Text + AText.size())) {
      AUnchanged = true;
      return true;
    }
  }
  AOut.reserve(AOut.size() + AText.size() + 16);
  enum TContext { cText, cTag, cValue, cComment, cCData, cPi, cDoctype, cDoctypeComment };
  TContext Context = cText;
  char Quote = 0;
  int Depth = 0;  // of the doctype's internal subset
  const unsigned char* P = reinterpret_cast<const unsigned char*>(AText.data());
  const unsigned char* End = P + AText.size();
  const auto At = [&](const char* AWhat) {
    const size_t N = std::strlen(AWhat);
    return static_cast<size_t>(End - P) >= N && std::memcmp(P, AWhat, N) == 0;
  };
  // Bytes kept as they are are appended in runs, from Kept up to P.
  const unsigned char* Kept = P;
  const auto Copy = [&](size_t N) { P += N; };
  const auto Replace = [&](size_t AConsumed, const QByteArray& AWith) {
    AOut.append(reinterpret_cast<const char*>(Kept), static_cast<qsizetype>(P - Kept));
    AOut += AWith;
    P += AConsumed;
    Kept = P;
  };
  while (P < End) {
    const unsigned char C = *P;
    if (C < 0x20 && C != '\t' && C != '\n' && C != '\r') {
      Replace(1, QByteArray());
      continue;
    }
    if (C == '&' && (Context == cText || Context == cValue) && At("&#")) {
      // pugixml's reference to a control character.
      const unsigned char* Digit = P + 2;
      unsigned Value = 0;
      while (Digit < End && *Digit >= '0' && *Digit <= '9' && Value < 0x110000) {
        Value = Value * 10 + (*Digit++ - '0');
      }
      if (Digit < End && *Digit == ';' && Digit > P + 2 && Value < 0x20 && Value != '\t' && Value != '\n' &&
          Value != '\r') {
        Replace(static_cast<size_t>(Digit + 1 - P), QByteArray());
        continue;
      }
    }
    if (C == 0xEF && End - P >= 3 && P[1] == 0xBF && (P[2] == 0xBE || P[2] == 0xBF)) {
      Replace(3, QByteArray());  // U+FFFE, U+FFFF
      continue;
    }
    if (C >= 0x80) {
      int Length = C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : C >= 0xC0 ? 2 : 1;
      if (P + Length > End) {
        Length = static_cast<int>(End - P);
      }
      if (!SingleByte) {
        Copy(static_cast<size_t>(Length));
        continue;
      }
      char32_t Code = Length == 1 ? C : C & (0xFF >> (Length + 1));
      for (int I = 1; I < Length; ++I) {
        Code = (Code << 6) | (P[I] & 0x3F);
      }
      const int Byte = SingleByteOf(Code, AKind);
      if (Byte >= 0) {
        Replace(static_cast<size_t>(Length), QByteArray(1, static_cast<char>(Byte)));
      } else if (Context == cText || Context == cValue) {
        Replace(static_cast<size_t>(Length), "&#" + QByteArray::number(static_cast<unsigned>(Code)) + ';');
      } else {
        return false;
      }
      continue;
    }
    switch (Context) {
      case cText:
        if (C == '\r' && !(P + 1 < End && P[1] == '\n')) {
          Replace(1, QByteArrayLiteral("&#13;"));
          continue;
        }
        if (C == '<') {
          if (At("<!--")) {
            Context = cComment;
            Copy(4);
          } else if (At("<![CDATA[")) {
            Context = cCData;
            Copy(9);
          } else if (At("<?")) {
            Context = cPi;
            Copy(2);
          } else if (At("<!")) {
            Context = cDoctype;
            Copy(2);
          } else {
            Context = cTag;
            Copy(1);
          }
          continue;
        }
        break;
      case cTag:
        if (C == '"' || C == '\'') {
          Context = cValue;
          Quote = static_cast<char>(C);
        } else if (C == '>') {
          Context = cText;
        }
        break;
      case cValue:
        if (C == static_cast<unsigned char>(Quote)) {
          Context = cTag;
        }
        break;
      case cComment:
        if (At("-->")) {
          Context = cText;
          Copy(3);
          continue;
        }
        break;
      case cCData:
        if (At("]]>")) {
          Context = cText;
          Copy(3);
          continue;
        }
        break;
      case cPi:
        if (At("?>")) {
          Context = cText;
          Copy(2);
          continue;
        }
        break;
      case cDoctype:
        if (Quote != 0) {
          if (C == static_cast<unsigned char>(Quote)) {
            Quote = 0;
          }
        } else if (At("<!--")) {
          Context = cDoctypeComment;  // its text may hold quotes and brackets
          Copy(4);
          continue;
        } else if (C == '"' || C == '\'') {
          Quote = static_cast<char>(C);
        } else if (C == '[') {
          ++Depth;
        } else if (C == ']') {
          --Depth;
        } else if (C == '>' && Depth <= 0) {
          Context = cText;
          Depth = 0;
        }
        break;
      case cDoctypeComment:
        if (At("-->")) {
          Context = cDoctype;
          Copy(3);
          continue;
        }
        break;
    }
    Copy(1);
  }
  AOut.append(reinterpret_cast<const char*>(Kept), static_cast<qsizetype>(P - Kept));
  return true;
}

bool IsTextNode(const pugi::xml_node& ANode) {
  return ANode.type() == pugi::node_pcdata || ANode.type() == pugi::node_cdata;
}

bool IsBlankText(const char* AText) {
  if (*AText == 0) {
    return false;
  }
  for (; *AText != 0; ++AText) {
    if (*AText != ' ' && *AText != '\t' && *AText != '\n' && *AText != '\r') {
      return false;
    }
  }
  return true;
}

// Makes what pugixml writes read back as the document holds it:
//   - blank text in an element that holds elements and no other text is layout, as reading
//     takes it (such text stays when it was an element's only child and the element got
//     children since): it is left out, and the writer indents anew;
//   - pugixml puts a line break and indentation before every child that is not text and
//     follows no text (and before the end tag after such a child). In an element that holds
//     text, that would add blanks to its content: such children get an empty text node
//     before them (and after the last), which pugixml writes as nothing.
// AApply false: only tells whether any element needs either.
bool TidyContent(pugi::xml_node ARoot, bool AApply) {
  bool Needed = false;
  std::vector<pugi::xml_node> Pending{ARoot};
  while (!Pending.empty()) {
    pugi::xml_node Node = Pending.back();
    Pending.pop_back();
    bool HasElement = false;
    bool HasSolidText = false;
    bool HasBlankText = false;
    bool Unguarded = false;
    bool PreviousText = false;  // the start tag is followed by an indented child too
    // Text the element holds itself comes first, as a first text child would.
    const bool OwnText = Node.type() == pugi::node_element && *Node.value() != 0;
    if (OwnText) {
      const bool Blank = IsBlankText(Node.value());
      HasBlankText = Blank;
      HasSolidText = !Blank;
      PreviousText = true;
    }
    for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
      const bool Text = IsTextNode(Child);
      if (Text) {
        const bool Blank = Child.type() == pugi::node_pcdata && IsBlankText(Child.value());
        HasBlankText = HasBlankText || Blank;
        HasSolidText = HasSolidText || (!Blank && (*Child.value() != 0 || Child.type() == pugi::node_cdata));
      }
      Unguarded = Unguarded || (!Text && !PreviousText);
      PreviousText = Text;
      if (Child.type() == pugi::node_element) {
        HasElement = true;
        Pending.push_back(Child);
      }
    }
    Unguarded = Unguarded || (Node.last_child() && !PreviousText);
    if (Node.type() != pugi::node_element) {
      continue;
    }
    if (HasElement && !HasSolidText) {
      if (!HasBlankText) {
        continue;
      }
      if (!AApply) {
        return true;
      }
      Needed = true;
      if (OwnText) {
        Node.text().set("");
      }
      for (pugi::xml_node Child = Node.first_child(); Child;) {
        const pugi::xml_node Next = Child.next_sibling();
        if (Child.type() == pugi::node_pcdata) {
          Node.remove_child(Child);
        }
        Child = Next;
      }
      continue;
    }
    if (!(HasSolidText || HasBlankText) || !Unguarded) {
      continue;
    }
    if (!AApply) {
      return true;
    }
    Needed = true;
    bool Previous = OwnText;
    for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
      const bool Text = IsTextNode(Child);
      if (!Text && !Previous) {
        Node.insert_child_before(pugi::node_pcdata, Child);
      }
      Previous = Text;
    }
    if (!IsTextNode(Node.last_child())) {
      Node.append_child(pugi::node_pcdata);
    }
  }
  return Needed;
}

// ---- What the writer's output needs checking for
//
// pugixml escapes the markup characters of text and attribute values, FinishOutput leaves
// out the characters XML cannot hold and makes a carriage return of the content a
// reference: what a typed value brings cannot break the output. What can is a name, a
// comment, a processing instruction, a document type or the document's shape, or bytes
// that are not UTF-8, as only a program can set them. SurelyWellFormed looks at just those
// and answers true only when the output is well-formed for certain; when in doubt, the whole
// output is checked as a file read is (and so a problem is named with its line).

// An XML name made of ASCII letters, digits and "_:.-" only (the names of every metadata
// element); other names, valid or not, are left to the whole check.
bool IsPlainAsciiName(const char* AName) {
  const auto Start = [](unsigned char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C == ':';
  };
  const auto* P = reinterpret_cast<const unsigned char*>(AName);
  if (!Start(*P)) {
    return false;
  }
  for (++P; *P != 0; ++P) {
    if (!Start(*P) && !(*P >= '0' && *P <= '9') && *P != '-' && *P != '.') {
      return false;
    }
  }
  return true;
}

bool IsReservedPiTarget(const char* AName) {
  return (AName[0] | 0x20) == 'x' && (AName[1] | 0x20) == 'm' && (AName[2] | 0x20) == 'l' && AName[3] == 0;
}

// The declaration pugixml writes for ANode: version="1.x", then encoding and standalone,
// each optional, with values a reader takes.
bool IsPlainDeclaration(const pugi::xml_node& ANode) {
  pugi::xml_attribute A = ANode.first_attribute();
  const auto Is = [&](const char* AName) { return A && std::strcmp(A.name(), AName) == 0; };
  if (!Is("version")) {
    return false;
  }
  const char* Version = A.value();
  if (Version[0] != '1' || Version[1] != '.' || Version[2] == 0 ||
      !std::all_of(Version + 2, Version + std::strlen(Version), [](char C) { return C >= '0' && C <= '9'; })) {
    return false;
  }
  A = A.next_attribute();
  if (Is("encoding")) {
    const char* Encoding = A.value();
    const auto Letter = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); };
    if (!Letter(Encoding[0]) || !std::all_of(Encoding, Encoding + std::strlen(Encoding), [&](char C) {
          return Letter(C) || (C >= '0' && C <= '9') || C == '.' || C == '_' || C == '-';
        })) {
      return false;
    }
    A = A.next_attribute();
  }
  if (Is("standalone")) {
    if (std::strcmp(A.value(), "yes") != 0 && std::strcmp(A.value(), "no") != 0) {
      return false;
    }
    A = A.next_attribute();
  }
  return !A;
}

// Comments and processing instructions that need no look at the output: a comment without
// "--" and not ending in "-", an instruction with a plain name other than "xml" and no "?>".
bool IsPlainComment(const char* AText) {
  const size_t Length = std::strlen(AText);
  return std::strstr(AText, "--") == nullptr && (Length == 0 || AText[Length - 1] != '-');
}

bool IsPlainPi(const pugi::xml_node& ANode) {
  return IsPlainAsciiName(ANode.name()) && !IsReservedPiTarget(ANode.name()) &&
         std::strstr(ANode.value(), "?>") == nullptr;
}

bool IsPlainCommentOrPi(const pugi::xml_node& ANode) {
  return ANode.type() == pugi::node_comment ? IsPlainComment(ANode.value()) : IsPlainPi(ANode);
}

// An element with a plain name, plain attribute names, none of them twice.
bool IsPlainStartTag(const pugi::xml_node& ANode) {
  if (!IsPlainAsciiName(ANode.name())) {
    return false;
  }
  for (pugi::xml_attribute A = ANode.first_attribute(); A; A = A.next_attribute()) {
    if (!IsPlainAsciiName(A.name())) {
      return false;
    }
    for (pugi::xml_attribute B = ANode.first_attribute(); B != A; B = B.next_attribute()) {
      if (std::strcmp(A.name(), B.name()) == 0) {
        return false;
      }
    }
  }
  return true;
}

// What TidyContent looks at in one element's content, gathered while the content is walked.
struct TTidyLook {
  bool HasChild = false;
  bool HasElement = false;
  bool HasSolidText = false;
  bool HasBlankText = false;
  bool Unguarded = false;
  bool PreviousText = false;
  // Text the element holds itself comes first, as a first text child would.
  void Start(const pugi::xml_node& AElement) {
    *this = TTidyLook();
    if (*AElement.value() != 0) {
      const bool Blank = IsBlankText(AElement.value());
      HasBlankText = Blank;
      HasSolidText = !Blank;
      PreviousText = true;
    }
  }
  void Child(const pugi::xml_node& AChild, pugi::xml_node_type AType) {
    HasChild = true;
    const bool Text = AType == pugi::node_pcdata || AType == pugi::node_cdata;
    if (Text) {
      const bool Blank = AType == pugi::node_pcdata && IsBlankText(AChild.value());
      HasBlankText = HasBlankText || Blank;
      HasSolidText = HasSolidText || (!Blank && (AType == pugi::node_cdata || *AChild.value() != 0));
    }
    Unguarded = Unguarded || (!Text && !PreviousText);
    PreviousText = Text;
    HasElement = HasElement || AType == pugi::node_element;
  }
  // Whether TidyContent would change the element.
  bool Needed() const {
    const bool Open = Unguarded || (HasChild && !PreviousText);
    return HasElement && !HasSolidText ? HasBlankText : (HasSolidText || HasBlankText) && Open;
  }
};

// Whether everything inside the top-level element ARoot is certain to be written well-formed;
// when it is, ATidy tells whether any element of it needs TidyContent.
bool IsPlainContent(const pugi::xml_node& ARoot, bool& ATidy) {
  if (!IsPlainStartTag(ARoot)) {
    return false;
  }
  // Depth-first, without recursion; Depth counts the elements open above Node, and Looks
  // holds the look at each of them (ARoot's at 1).
  std::vector<TTidyLook> Looks(2);
  bool Tidy = false;
  int Depth = 1;
  Looks[1].Start(ARoot);
  pugi::xml_node Node = ARoot.first_child();
  while (Node && Node != ARoot) {
    bool Descend = false;
    const pugi::xml_node_type Type = Node.type();
    switch (Type) {
      case pugi::node_element:
        // Node's own level is Depth + 1; the reader refuses more than KMaxXmlDepth.
        if (Depth + 1 >= KMaxXmlDepth || !IsPlainStartTag(Node)) {
          return false;
        }
        Descend = true;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:  // pugixml splits a CDATA section at a "]]>" of its text
        break;
      case pugi::node_comment:
      case pugi::node_pi:
        if (!IsPlainCommentOrPi(Node)) {
          return false;
        }
        break;
      default:
        return false;  // a declaration or document type inside an element
    }
    Looks[static_cast<size_t>(Depth)].Child(Node, Type);
    if (Descend) {
      if (Looks.size() <= static_cast<size_t>(Depth + 1)) {
        Looks.resize(static_cast<size_t>(Depth + 2));
      }
      TTidyLook& Look = Looks[static_cast<size_t>(Depth + 1)];
      Look.Start(Node);
      if (Node.first_child()) {
        ++Depth;
        Node = Node.first_child();
        continue;
      }
      Tidy = Tidy || Look.Needed();
    }
    while (Node != ARoot && !Node.next_sibling()) {
      Node = Node.parent();
      Tidy = Tidy || Looks[static_cast<size_t>(Depth)].Needed();  // Node's content is done
      --Depth;
    }
    if (Node != ARoot) {
      Node = Node.next_sibling();
    }
  }
  if (!ARoot.first_child()) {
    Tidy = Looks[1].Needed();
  }
  ATidy = Tidy;
  return true;
}

// Whether ADocument, written by pugixml and finished, is well-formed for certain (see above);
// when it is, ATidy tells whether TidyContent would change it.
bool SurelyWellFormed(const pugi::xml_document& ADocument, bool& ATidy) {
  bool HasRoot = false;
  for (pugi::xml_node Node = ADocument.first_child(); Node; Node = Node.next_sibling()) {
    switch (Node.type()) {
      case pugi::node_declaration:
        if (Node != ADocument.first_child() || !IsPlainDeclaration(Node)) {
          return false;
        }
        break;
      case pugi::node_comment:
      case pugi::node_pi:
        if (!IsPlainCommentOrPi(Node)) {
          return false;
        }
        break;
      case pugi::node_element:
        if (HasRoot || !IsPlainContent(Node, ATidy)) {
          return false;
        }
        HasRoot = true;
        break;
      default:
        return false;  // a document type, text outside the element
    }
  }
  return HasRoot;
}

// Whether AText is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(QByteArrayView AText) {
  const auto* P = reinterpret_cast<const unsigned char*>(AText.data());
  const unsigned char* End = P + AText.size();
  while (P < End) {
    // Eight ASCII bytes at a time: most of a record.
    while (End - P >= 8) {
      std::uint64_t Word;
      std::memcpy(&Word, P, 8);
      if ((Word & 0x8080808080808080ull) != 0) {
        break;
      }
      P += 8;
    }
    if (P >= End) {
      break;
    }
    const unsigned char C = *P;
    if (C < 0x80) {
      ++P;
      continue;
    }
    int Length = 0;
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
    if (C >= 0xC2 && C <= 0xDF) {
      Length = 2;
    } else if (C >= 0xE0 && C <= 0xEF) {
      Length = 3;
      Low = C == 0xE0 ? 0xA0 : 0x80;
      High = C == 0xED ? 0x9F : 0xBF;
    } else if (C >= 0xF0 && C <= 0xF4) {
      Length = 4;
      Low = C == 0xF0 ? 0x90 : 0x80;
      High = C == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (End - P < Length || P[1] < Low || P[1] > High) {
      return false;
    }
    for (int I = 2; I < Length; ++I) {
      if (P[I] < 0x80 || P[I] > 0xBF) {
        return false;
      }
    }
    P += Length;
  }
  return true;
}

// The bytes TCrLfWriter looks at: line feed, and what NeedsFinishing looks for.
struct TWriterBytes {
  bool Of[256] = {};
  constexpr TWriterBytes() {
    for (int C = 0; C < 256; ++C) {
      Of[C] = KFinishingBytes.Of[C];
    }
    Of[static_cast<unsigned char>('\n')] = true;
  }
};
constexpr TWriterBytes KWriterBytes;

// Collects pugixml's output with every line break as CR LF, after what Bytes holds already
// (a byte-order mark). MayNeedFinishing tells whether it wrote anything FinishOutput may
// have to change (see NeedsFinishing); false for most documents, which then need no second
// pass.
class TCrLfWriter final : public pugi::xml_writer {
 public:
  QByteArray Bytes;
  bool MayNeedFinishing = false;
  void write(const void* AData, size_t ASize) override {
    const auto* P = static_cast<const unsigned char*>(AData);
    const unsigned char* End = P + ASize;
    const qsizetype Start = Bytes.size();
    const qsizetype Most = Start + 2 * static_cast<qsizetype>(ASize);  // every byte a line feed
    if (Most > Bytes.capacity()) {
      Bytes.reserve(std::max(Most, Bytes.capacity() * 2));
    }
    Bytes.resize(Most);
    char* Begin = Bytes.data();
    char* Out = Begin + Start;
    for (; P < End; ++P) {
      // Eight bytes at a time while none of them is one to look at: no control character,
      // no "&", nothing beyond ASCII.
      while (End - P >= 8) {
        std::uint64_t Word;
        std::memcpy(&Word, P, 8);
        constexpr std::uint64_t Ones = 0x0101010101010101ull;
        constexpr std::uint64_t Highs = 0x8080808080808080ull;
        const std::uint64_t Ampersands = Word ^ (Ones * '&');
        if (((Word | ((Word - Ones * 0x20) & ~Word) | ((Ampersands - Ones) & ~Ampersands)) & Highs) != 0) {
          break;
        }
        std::memcpy(Out, P, 8);
        Out += 8;
        P += 8;
      }
      if (P >= End) {
        break;
      }
      const unsigned char C = *P;
      if (KWriterBytes.Of[C]) {
        if (C == '\n') {
          *Out++ = '\r';
        } else if (C == '&') {
          // A reference "&#" may need finishing; one cut by the end of the piece is taken
          // for one.
          MayNeedFinishing = MayNeedFinishing || P + 1 == End || P[1] == '#';
        } else if (C == 0xEF) {
          MayNeedFinishing = MayNeedFinishing || End - P < 3 || (P[1] == 0xBF && (P[2] == 0xBE || P[2] == 0xBF));
        } else {
          MayNeedFinishing = true;  // a carriage return or another control character
        }
      }
      *Out++ = static_cast<char>(C);
    }
    Bytes.resize(Out - Begin);
    if (File != nullptr && Bytes.size() >= KStreamPiece) {
      Pass(false);
    }
  }

  // Streaming: with File set, what is collected goes on to it piece by piece, each piece's
  // UTF-8 checked (Utf8 false from the first fault on); Failed after a failed write, with
  // the message in Error. Finish passes on what is left.
  TAtomicFileWriter* File = nullptr;
  bool Utf8 = true;
  bool Failed = false;
  QString Error;
  bool Finish() {
    Pass(true);
    return !Failed;
  }

 private:
  static constexpr qsizetype KStreamPiece = 256 * 1024;

  // Passes the collected bytes on, except (unless AAll) a character cut by the end of the
  // piece, which waits for the rest of its bytes.
  void Pass(bool AAll) {
    qsizetype Length = Bytes.size();
    for (qsizetype Back = 1; !AAll && Back <= 3 && Back <= Bytes.size(); ++Back) {
      const unsigned char C = static_cast<unsigned char>(Bytes[Bytes.size() - Back]);
      if ((C & 0xC0) == 0x80) {
        continue;  // a continuation byte
      }
      if (C >= 0xC0 && (C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : 2) > Back) {
        Length = Bytes.size() - Back;
      }
      break;
    }
    const QByteArrayView Piece = QByteArrayView(Bytes).first(Length);
    Utf8 = Utf8 && IsValidUtf8(Piece);
    if (!Failed && !File->Write(Piece, Error)) {
      Failed = true;
    }
    Bytes.remove(0, Length);
  }
};

// The encoding attribute of a declaration at the start of AData (after any BOM), or empty.
QString SniffDeclaredEncoding(const char* AData, qsizetype ASize, bool& AHasDeclaration) {
  AHasDeclaration = false;
  const QByteArray Head = QByteArray::fromRawData(AData, std::min<qsizetype>(ASize, 512));
  if (!Head.startsWith("<?xml") || Head.size() < 6 || !(Head[5] == ' ' || Head[5] == '\t' || Head[5] == '\r' || Head[5] == '\n')) {
    return QString();
  }
  const qsizetype Close = Head.indexOf("?>");
  if (Close < 0) {
    return QString();
  }
  AHasDeclaration = true;
  const QByteArray Declaration = Head.left(Close);
  const qsizetype Key = Declaration.indexOf("encoding");
  if (Key < 0) {
    return QString();
  }
  qsizetype I = Key + 8;
  while (I < Declaration.size() && (Declaration[I] == ' ' || Declaration[I] == '=' || Declaration[I] == '\t' ||
                                     Declaration[I] == '\r' || Declaration[I] == '\n')) {
    ++I;
  }
  if (I >= Declaration.size() || (Declaration[I] != '"' && Declaration[I] != '\'')) {
    return QString();
  }
  const char Quote = Declaration[I];
  const qsizetype End = Declaration.indexOf(Quote, I + 1);
  if (End < 0) {
    return QString();
  }
  return QString::fromLatin1(Declaration.mid(I + 1, End - I - 1));
}

// The encoding named in the document's declaration, or empty when it has none.
bool DeclaredEncodingOf(const pugi::xml_document& ADocument, QString& AName) {
  for (pugi::xml_node Node = ADocument.first_child(); Node; Node = Node.next_sibling()) {
    if (Node.type() == pugi::node_declaration) {
      AName = QString::fromUtf8(Node.attribute("encoding").value());
      return true;
    }
    if (Node.type() == pugi::node_element) {
      break;
    }
  }
  return false;
}

QString LineMessage(const QString& AName, const char* AData, qsizetype ASize, std::ptrdiff_t AOffset,
                    const QString& AMessage) {
  const qsizetype Line = XmlLineOf(AData, ASize, static_cast<qsizetype>(AOffset));
  return QStringLiteral("%1: line %2: %3").arg(NativePath(AName)).arg(Line).arg(AMessage);
}

// Reads again, keeping every blank text, the content of the elements the check listed
// (mixed content, blanks beside comments): pugixml kept blank text only as an only child.
void KeepBlankText(pugi::xml_document& ADocument, const QByteArray& AParsed,
                   const std::vector<TXmlKeptText>& AKept) {
  size_t Next = 0;
  size_t Ordinal = 0;
  pugi::xml_node Node = ADocument.first_child();
  while (Node && Next < AKept.size()) {
    if (Node.type() == pugi::node_element) {
      if (Ordinal++ == AKept[Next].Element) {
        const TXmlKeptText& Kept = AKept[Next++];
        pugi::xml_document Content;
        const QByteArray Text = AParsed.mid(Kept.Begin, Kept.End - Kept.Begin);
        if (Content.load_buffer(Text.constData(), static_cast<size_t>(Text.size()),
                                (MetaDataParseOptions & ~pugi::parse_ws_pcdata_single) | pugi::parse_ws_pcdata,
                                pugi::encoding_utf8)) {
          while (Node.first_child()) {
            Node.remove_child(Node.first_child());
          }
          if (*Node.value() != 0) {
            Node.text().set("");  // the first text, held by the element
          }
          for (pugi::xml_node Child = Content.first_child(); Child; Child = Child.next_sibling()) {
            Node.append_copy(Child);
          }
        }
      }
      if (Node.first_child()) {
        Node = Node.first_child();
        continue;
      }
    }
    while (Node && !Node.next_sibling()) {
      Node = Node.parent();
    }
    if (Node) {
      Node = Node.next_sibling();
    }
  }
}

// An unpaired surrogate in UTF-16 text (from ASkip, in the byte order given): its line, or 0
// when there is none.
qsizetype UnpairedSurrogateLine(const QByteArray& ABytes, qsizetype ASkip, bool ABigEndian) {
  const auto Unit = [&](qsizetype I) {
    const unsigned char A = static_cast<unsigned char>(ABytes[I]);
    const unsigned char B = static_cast<unsigned char>(ABytes[I + 1]);
    return static_cast<char16_t>(ABigEndian ? (A << 8) | B : (B << 8) | A);
  };
  qsizetype Line = 1;
  for (qsizetype I = ASkip; I + 1 < ABytes.size(); I += 2) {
    const char16_t C = Unit(I);
    if (C == u'\n') {
      ++Line;
    } else if (C >= 0xD800 && C <= 0xDBFF) {
      if (I + 3 >= ABytes.size() || Unit(I + 2) < 0xDC00 || Unit(I + 2) > 0xDFFF) {
        return Line;
      }
      I += 2;
    } else if (C >= 0xDC00 && C <= 0xDFFF) {
      return Line;
    }
  }
  return 0;
}

// Checks a UTF-8 text and hands what the check made of it to pugixml, which takes ownership
// of a copy made with its allocator. The text is let go before pugixml builds the tree, so
// that when it is the only copy of the bytes it is not held beside the tree.
bool ParseUtf8(pugi::xml_document& ADocument, QByteArray AText, const QString& AName, QString& AError,
               bool AElementText) {
  QByteArray Parsed;
  std::vector<TXmlKeptText> Kept;
  TXmlProblem Problem;
  if (!CheckWellFormedXml(AText, Parsed, Kept, Problem)) {
    AError = LineMessage(AName, AText.constData(), AText.size(), Problem.Offset, Problem.Reason);
    return false;
  }
  const qsizetype Size = Parsed.size();
  void* Buffer = pugi::get_memory_allocation_function()(static_cast<size_t>(std::max<qsizetype>(Size, 1)));
  if (Buffer == nullptr) {
    AError = QStringLiteral("%1: out of memory").arg(NativePath(AName));
    return false;
  }
  std::memcpy(Buffer, Parsed.constData(), static_cast<size_t>(Size));
  if (Kept.empty()) {
    Parsed.clear();  // not needed any more, while pugixml builds the tree
    AText.clear();
  }
  const pugi::xml_parse_result Result =
      ADocument.load_buffer_inplace_own(Buffer, static_cast<size_t>(Size),
                                        MetaDataParseOptions | (AElementText ? pugi::parse_embed_pcdata : 0u),
                                        pugi::encoding_utf8);
  if (!Result) {
    // Not reached for a text the check let through.
    AError = QStringLiteral("%1: %2").arg(NativePath(AName), QString::fromUtf8(Result.description()));
    ADocument.reset();
    return false;
  }
  if (!Kept.empty()) {
    KeepBlankText(ADocument, Parsed, Kept);
  }
  return true;
}

}  // namespace

bool MetaDataEncodingFromName(const QString& AName, TMetaDataEncodingKind& AKind) {
  const QString Name = AName.trimmed().toLower();
  if (Name == QLatin1String("utf-8") || Name == QLatin1String("utf8")) {
    AKind = mekUtf8;
  } else if (Name == QLatin1String("utf-16") || Name == QLatin1String("utf16") ||
             Name == QLatin1String("utf-16le") || Name == QLatin1String("utf-16be")) {
    AKind = mekUtf16;
  } else if (Name == QLatin1String("iso-8859-1") || Name == QLatin1String("iso8859-1") ||
             Name == QLatin1String("iso_8859-1") || Name == QLatin1String("latin1") ||
             Name == QLatin1String("latin-1") || Name == QLatin1String("l1")) {
    AKind = mekLatin1;
  } else if (Name == QLatin1String("windows-1252") || Name == QLatin1String("cp1252") ||
             Name == QLatin1String("x-cp1252")) {
    AKind = mekWindows1252;
  } else if (Name == QLatin1String("us-ascii") || Name == QLatin1String("ascii")) {
    AKind = mekAscii;
  } else {
    return false;
  }
  return true;
}

bool XmlBytesToUtf8(const QByteArray& ABytes, QByteArray& AUtf8, TMetaDataXmlEncoding& AEncoding,
                    QString& AUnsupported) {
  AEncoding = TMetaDataXmlEncoding();
  AUnsupported.clear();
  const char* Data = ABytes.constData();
  qsizetype Size = ABytes.size();
  const auto Byte = [&](qsizetype I) { return static_cast<unsigned char>(Data[I]); };

  // UTF-16, told by its mark or, without one, by the "<?" it begins with; read as such
  // whatever the declaration says, but a declaration naming an encoding this module cannot
  // write is refused as in the other encodings.
  // UTF-32 (its mark begins like UTF-16's): decoded, but not an encoding this module writes.
  const bool Mark32LE = Size >= 4 && Byte(0) == 0xFF && Byte(1) == 0xFE && Byte(2) == 0 && Byte(3) == 0;
  const bool Mark32BE = Size >= 4 && Byte(0) == 0 && Byte(1) == 0 && Byte(2) == 0xFE && Byte(3) == 0xFF;
  const bool Bare32LE = Size >= 4 && Byte(0) == '<' && Byte(1) == 0 && Byte(2) == 0 && Byte(3) == 0;
  const bool Bare32BE = Size >= 4 && Byte(0) == 0 && Byte(1) == 0 && Byte(2) == 0 && Byte(3) == '<';
  if (Mark32LE || Mark32BE || Bare32LE || Bare32BE) {
    const qsizetype Skip = Mark32LE || Mark32BE ? 4 : 0;
    QStringDecoder Decoder(Mark32BE || Bare32BE ? QStringConverter::Utf32BE : QStringConverter::Utf32LE);
    AUtf8 = QString(Decoder(QByteArrayView(Data + Skip, Size - Skip))).toUtf8();
    AUnsupported = QStringLiteral("UTF-32");
    return false;
  }
  const bool MarkLE = Size >= 2 && Byte(0) == 0xFF && Byte(1) == 0xFE;
  const bool MarkBE = Size >= 2 && Byte(0) == 0xFE && Byte(1) == 0xFF;
  const bool BareLE = Size >= 4 && Byte(0) == '<' && Byte(1) == 0 && Byte(2) == '?' && Byte(3) == 0;
  const bool BareBE = Size >= 4 && Byte(0) == 0 && Byte(1) == '<' && Byte(2) == 0 && Byte(3) == '?';
  if (MarkLE || MarkBE || BareLE || BareBE) {
    AEncoding.Kind = mekUtf16;
    AEncoding.HadByteOrderMark = MarkLE || MarkBE;
    AEncoding.BigEndian = MarkBE || BareBE;
    const qsizetype Skip = AEncoding.HadByteOrderMark ? 2 : 0;
    QStringDecoder Decoder(AEncoding.BigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    AUtf8 = QString(Decoder(QByteArrayView(Data + Skip, Size - Skip))).toUtf8();
    bool HasDeclaration = false;
    const QString Declared = SniffDeclaredEncoding(AUtf8.constData(), AUtf8.size(), HasDeclaration);
    TMetaDataEncodingKind DeclaredKind = mekUtf16;
    if (!Declared.isEmpty() && !MetaDataEncodingFromName(Declared, DeclaredKind)) {
      AUnsupported = Declared;
      return false;
    }
    return true;
  }
  if (Size >= 3 && Byte(0) == 0xEF && Byte(1) == 0xBB && Byte(2) == 0xBF) {
    AEncoding.HadByteOrderMark = true;
    Data += 3;
    Size -= 3;
  }
  bool HasDeclaration = false;
  const QString Declared = SniffDeclaredEncoding(Data, Size, HasDeclaration);
  TMetaDataEncodingKind Kind = mekUtf8;
  if (!Declared.isEmpty() && !MetaDataEncodingFromName(Declared, Kind)) {
    AUnsupported = Declared;
    AUtf8 = ABytes.mid(ABytes.size() - Size);
    return false;
  }
  if (AEncoding.HadByteOrderMark) {
    Kind = mekUtf8;  // the mark wins over the declaration
  } else if (Declared.isEmpty() && !QUtf8StringView(QByteArrayView(Data, Size)).isValidUtf8()) {
    // Neither declared nor valid UTF-8: read as windows-1252 so that no character is lost.
    Kind = mekWindows1252;
  }
  AEncoding.Kind = Kind;
  if (Kind == mekLatin1 || Kind == mekWindows1252 || Kind == mekAscii) {
    AUtf8 = SingleByteToUtf8(Data, Size, Kind == mekAscii ? mekWindows1252 : Kind);
  } else {
    // UTF-8, or bytes declared utf-16 that are not (their declaration was read in single
    // bytes): read as UTF-8; saving writes what the declaration names.
    AUtf8 = ABytes.mid(ABytes.size() - Size);  // shares ABytes when it has no mark
  }
  return true;
}

namespace {

bool ParseBytes(pugi::xml_document& ADocument, QByteArray ABytes, const QString& AName,
                TMetaDataXmlEncoding& AEncoding, QString& AError, bool AElementText) {
  ADocument.reset();
  QByteArray Utf8;
  QString Unsupported;
  if (!XmlBytesToUtf8(ABytes, Utf8, AEncoding, Unsupported)) {
    AError = QStringLiteral("%1: the encoding \"%2\" is not supported")
                 .arg(NativePath(AName), Unsupported);
    return false;
  }
  if (AEncoding.Kind == mekUtf16) {
    // The decoder puts U+FFFD for a surrogate without its pair; an XML reader refuses it.
    const qsizetype Line = UnpairedSurrogateLine(ABytes, AEncoding.HadByteOrderMark ? 2 : 0, AEncoding.BigEndian);
    if (Line > 0) {
      AError = QStringLiteral("%1: line %2: invalid UTF-16: a surrogate without its pair")
                   .arg(NativePath(AName))
                   .arg(Line);
      return false;
    }
  }
  ABytes = QByteArray();  // the UTF-8 text shares it, or it is not needed
  return ParseUtf8(ADocument, std::move(Utf8), AName, AError, AElementText);
}

}  // namespace

bool ParseMetaDataXml(pugi::xml_document& ADocument, const QByteArray& ABytes, const QString& AName,
                      TMetaDataXmlEncoding& AEncoding, QString& AError, bool AElementText) {
  return ParseBytes(ADocument, ABytes, AName, AEncoding, AError, AElementText);
}

bool ParseMetaDataXml(pugi::xml_document& ADocument, QByteArray&& ABytes, const QString& AName,
                      TMetaDataXmlEncoding& AEncoding, QString& AError, bool AElementText) {
  return ParseBytes(ADocument, std::move(ABytes), AName, AEncoding, AError, AElementText);
}

QString MetaDataFileLabel(const QString& AFileName) {
  return IsStandardStream(AFileName) ? QStringLiteral("standard input") : AFileName;
}

bool ReadMetaDataFile(const QString& AFileName, QByteArray& ABytes, QString& AError) {
  ABytes.clear();
  if (IsStandardStream(AFileName)) {
    return ReadStandardInput(ABytes, MaxStandardInputRecord, AError);
  }
  const QFileInfo Info(AFileName);
  if (Info.exists() && !Info.isFile()) {
    AError = QStringLiteral("Cannot read %1: %2")
                 .arg(NativePath(AFileName),
                      Info.isDir() ? QStringLiteral("it is a folder, not a file")
                                   : QStringLiteral("it is not a regular file (a device, a pipe or a socket)"));
    return false;
  }
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot read %1: %2").arg(NativePath(AFileName), File.errorString());
    return false;
  }
  ABytes = File.readAll();
  if (File.error() != QFileDevice::NoError) {
    AError = QStringLiteral("Cannot read %1: %2").arg(NativePath(AFileName), File.errorString());
    ABytes.clear();
    return false;
  }
  return true;
}

bool LoadMetaDataXml(pugi::xml_document& ADocument, const QString& AFileName,
                     TMetaDataXmlEncoding& AEncoding, QString& AError) {
  QByteArray Bytes;
  if (!ReadMetaDataFile(AFileName, Bytes, AError)) {
    return false;
  }
  return ParseMetaDataXml(ADocument, Bytes, AFileName, AEncoding, AError);
}

void StartMetaDataXml(pugi::xml_document& ADocument) {
  ADocument.reset();
  pugi::xml_node Declaration = ADocument.append_child(pugi::node_declaration);
  Declaration.append_attribute("version") = "1.0";
  Declaration.append_attribute("encoding") = "utf-8";
}

namespace {

// The encoding a document is written in: the one its declaration names, else UTF-8; and
// whether a UTF-8 byte-order mark goes first.
struct TOutputEncoding {
  QString Declared;
  TMetaDataEncodingKind Kind = mekUtf8;
  bool ByteOrderMark = false;
};

TOutputEncoding OutputEncodingOf(const pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding) {
  TOutputEncoding Result;
  const bool HasDeclaration = DeclaredEncodingOf(ADocument, Result.Declared);
  // The mark goes with a declared utf-8; without a declared encoding the file keeps the
  // mark it had.
  Result.ByteOrderMark = AEncoding.HadByteOrderMark;
  if (HasDeclaration && !Result.Declared.isEmpty()) {
    if (!MetaDataEncodingFromName(Result.Declared, Result.Kind)) {
      Result.Kind = mekUtf8;  // not reached for loaded files: they are refused when read
    }
    Result.ByteOrderMark = Result.Kind == mekUtf8;
  }
  return Result;
}

const unsigned KSaveFlags = pugi::format_indent | pugi::format_no_declaration;

}  // namespace

bool MetaDataXmlBytes(const pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding,
                      QByteArray& ABytes, QString& AError) {
  ABytes.clear();
  const TOutputEncoding Output = OutputEncodingOf(ADocument, AEncoding);
  const QString& Declared = Output.Declared;
  const TMetaDataEncodingKind Kind = Output.Kind;
  const bool ByteOrderMark = Output.ByteOrderMark;
  // Mixed content and blank text beside elements are rare: only then is the document copied
  // to be tidied. The look for them comes with the look at what can break the output.
  const pugi::xml_document* Source = &ADocument;
  pugi::xml_document Tidied;
  bool Tidy = false;
  bool Sure = SurelyWellFormed(ADocument, Tidy);
  if (!Sure) {
    Tidy = TidyContent(pugi::xml_node(ADocument), false);
  }
  if (Tidy) {
    Tidied.reset(ADocument);
    TidyContent(Tidied, true);
    Source = &Tidied;
    bool Again = false;
    Sure = SurelyWellFormed(Tidied, Again);
  }
  // A UTF-8 mark goes in first, so that the finished text needs no copy to get it.
  const QByteArrayView Mark = Kind == mekUtf8 && ByteOrderMark ? QByteArrayView("\xEF\xBB\xBF") : QByteArrayView();
  TCrLfWriter Writer;
  Writer.Bytes = Mark.toByteArray();
  Source->save(Writer, "\t", KSaveFlags, pugi::encoding_utf8);
  const bool Plain = Sure && IsValidUtf8(QByteArrayView(Writer.Bytes).sliced(Mark.size()));
  QByteArray Out = Mark.toByteArray();
  const bool SingleByte = Kind == mekLatin1 || Kind == mekWindows1252 || Kind == mekAscii;
  bool Unchanged = !SingleByte && !Writer.MayNeedFinishing;
  if (!Unchanged && !FinishOutput(QByteArrayView(Writer.Bytes).sliced(Mark.size()), Kind, Out, Unchanged)) {
    // The declared encoding cannot hold a character of a name or a comment: UTF-8 can.
    pugi::xml_document Copy;
    Copy.reset(ADocument);
    for (pugi::xml_node Node = Copy.first_child(); Node; Node = Node.next_sibling()) {
      if (Node.type() == pugi::node_declaration) {
        Node.attribute("encoding").set_value("utf-8");
        break;
      }
    }
    return MetaDataXmlBytes(Copy, AEncoding, ABytes, AError);
  }
  if (Unchanged) {
    Out = std::move(Writer.Bytes);
  } else {
    Writer.Bytes = QByteArray();
  }
  // What is written is always well-formed: unless that is certain from the document and its
  // bytes, the text after the mark is checked as a file read is.
  const QByteArrayView Finished = QByteArrayView(Out).sliced(Mark.size());
  const QByteArray Text =
      Plain ? QByteArray()
      : SingleByte ? SingleByteToUtf8(Finished.data(), Finished.size(), Kind == mekAscii ? mekWindows1252 : Kind)
                   : QByteArray::fromRawData(Finished.data(), Finished.size());
  TXmlProblem Problem;
  if (!Plain && !CheckWellFormedXml(Text, Problem)) {
    AError = QStringLiteral("Cannot write the document: it would not be well-formed XML (line %1: %2)")
                 .arg(XmlLineOf(Text.constData(), Text.size(), Problem.Offset))
                 .arg(Problem.Reason);
    return false;
  }
  if (Kind == mekUtf16) {
    const QString Name = Declared.trimmed().toLower();
    const bool BigEndian =
        Name == QLatin1String("utf-16be") || (Name != QLatin1String("utf-16le") && AEncoding.BigEndian);
    QStringEncoder Encoder(BigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    QByteArray Utf16 = BigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    Utf16 += Encoder(QString::fromUtf8(Finished));
    ABytes = std::move(Utf16);
    return true;
  }
  ABytes = std::move(Out);
  return true;
}

QByteArray MetaDataXmlBytes(const pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding) {
  QByteArray Bytes;
  QString Error;
  MetaDataXmlBytes(ADocument, AEncoding, Bytes, Error);
  return Bytes;
}

bool SaveMetaDataXml(const pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding,
                     const QString& AFileName, QString& AError) {
  // A UTF-8 document that is certain to be written well-formed and needs no tidying goes to
  // the file as it is written, checked piece by piece; should it need finishing after all (a
  // character reference, a control character) or prove not UTF-8, the file is dropped
  // unwritten and the document written whole below.
  const TOutputEncoding Output = OutputEncodingOf(ADocument, AEncoding);
  bool Tidy = false;
  if (Output.Kind == mekUtf8 && SurelyWellFormed(ADocument, Tidy) && !Tidy) {
    TAtomicFileWriter File(AFileName);
    if (!File.Open(AError)) {
      return false;
    }
    TCrLfWriter Writer;
    Writer.File = &File;
    if (Output.ByteOrderMark) {
      Writer.Bytes = QByteArray("\xEF\xBB\xBF");
    }
    ADocument.save(Writer, "\t", KSaveFlags, pugi::encoding_utf8);
    if (!Writer.Finish()) {
      AError = Writer.Error;
      return false;
    }
    if (Writer.Utf8 && !Writer.MayNeedFinishing) {
      return File.Commit(AError);
    }
  }
  QByteArray Bytes;
  if (!MetaDataXmlBytes(ADocument, AEncoding, Bytes, AError)) {
    return false;
  }
  return SaveFileAtomically(AFileName, Bytes, AError);
}
