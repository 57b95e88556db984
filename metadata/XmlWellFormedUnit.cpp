/*
 * Checks in one pass that UTF-8 text is a well-formed XML document and builds the text handed to
 * pugixml, with the document's line ends made LF and its internal entities expanded. A
 * recursive-descent scanner moves a read pointer through the current source, which is the document
 * or, while a reference is being expanded, an entity's text. Bytes read wait between a kept mark
 * and that pointer until a change flushes them, so text needing no change is handed back as it
 * came. Open elements lie on an explicit stack that also gathers what their content holds. The
 * first violation throws, and the entry point turns it into an offset in the original text and a
 * reason, so a checker serves for one run.
 */
#include "XmlWellFormedUnit.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace {

using TByte = unsigned char;

// Entities referring to entities, at most this deep (xmllint refuses deeper chains too).
constexpr int KMaxEntityNesting = 14;

// XML's white space is exactly these four bytes; std::isspace would also accept form feed and
// vertical tab, which XML forbids.
bool IsSpace(TByte C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

// Byte classes for the scanning loops: ASCII that stands for itself in text (not "<", "&",
// "]", CR, a control character other than tab and LF), in attribute values (not a quote
// either), and in names.
enum : unsigned char { kText = 1, kValue = 2, kNameStart = 4, kName = 8, kBlank = 16 };

// Built at compile time. Bytes from 0x80 up, CR and the forbidden control characters keep the
// value 0, so each fast loop stops at them and leaves them to the slower routines that decode,
// check or normalise.
struct TByteClasses {
  unsigned char Of[256] = {};
  constexpr TByteClasses() {
    for (int C = 0; C < 0x80; ++C) {
      const bool Plain = (C >= 0x20 || C == '\t' || C == '\n') && C != '<' && C != '&';
      // "]" is barred from text because Content must look there for "]]>", yet it stays plain in
      // attribute values, where that sequence is allowed.
      if (Plain && C != ']') {
        Of[C] |= kText;
      }
      // Both quotes are barred, whichever one delimits the value, so AttributeValue decides for
      // itself whether a quote ends the value, needs escaping or is ordinary text.
      if (Plain && C != '"' && C != '\'') {
        Of[C] |= kValue;
      }
      if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C == ':') {
        Of[C] |= kNameStart | kName;
      }
      if ((C >= '0' && C <= '9') || C == '-' || C == '.') {
        Of[C] |= kName;
      }
      if (C == ' ' || C == '\t' || C == '\n') {
        Of[C] |= kBlank;
      }
    }
  }
};
constexpr TByteClasses KBytes;

// The surrogates U+D800 to U+DFFF, U+FFFE, U+FFFF and the control characters other than tab, LF
// and CR fall into the gaps between these ranges.
bool IsXmlChar(char32_t C) {
  return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
         (C >= 0x10000 && C <= 0x10FFFF);
}

// The gaps matter: U+00D7 (multiplication sign) and U+00F7 (division sign) sit among the accented
// letters but may not stand in a name. The ASCII branch must agree with kNameStart in the byte
// table, since Name uses both.
bool IsNameStart(char32_t C) {
  if (C < 0x80) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C == ':';
  }
  return (C >= 0xC0 && C <= 0xD6) || (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) ||
         (C >= 0x370 && C <= 0x37D) || (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) ||
         (C >= 0x2070 && C <= 0x218F) || (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) ||
         (C >= 0xF900 && C <= 0xFDCF) || (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

// Must agree with kName for ASCII, because Name may begin in the table loop and go on here once a
// non-ASCII character follows.
bool IsNameChar(char32_t C) {
  if (C < 0x80) {
    return IsNameStart(C) || C == '-' || C == '.' || (C >= '0' && C <= '9');
  }
  return IsNameStart(C) || C == 0xB7 || (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

// Only the digits are turned to upper case, so the prefix keeps its small x: the byte 0xff is
// shown as 0xFF.
QString Hex(unsigned AByte) {
  return QStringLiteral("0x") + QStringLiteral("%1").arg(AByte, 2, 16, QLatin1Char('0')).toUpper();
}

// Pads to at least four digits, so the character 1 is shown as U+0001, while longer code points
// keep all their digits.
QString CodePoint(char32_t C) {
  return QStringLiteral("U+%1").arg(static_cast<uint>(C), 4, 16, QLatin1Char('0')).toUpper();
}

QString Quoted(std::string_view AText) {
  return QLatin1Char('"') + QString::fromUtf8(AText.data(), static_cast<qsizetype>(AText.size())) + QLatin1Char('"');
}

// Thrown by Fail and caught in Run. It carries no position, because the checker's own state still
// holds it when the exception arrives.
struct TFailure {
  QString Reason;
};

// One record serves general and parameter entities. Size is filled by ExpandedSize, so it stays -1
// for parameter entities; Active is how a cycle is noticed in either kind.
struct TEntity {
  bool External = false;
  bool Unparsed = false;
  std::string Text;      // replacement text of an internal entity
  std::string SystemId;  // of an external one
  qsizetype Size = -1;   // bytes of the text fully expanded, once known
  bool Active = false;   // being expanded (or measured)
};

// Where the scanner reads: the document itself or the replacement text of an entity.
struct TSource {
  const TByte* Begin = nullptr;
  const TByte* P = nullptr;
  const TByte* End = nullptr;
  // The start of the bytes read but not yet copied to the output.
  const TByte* Kept = nullptr;
  // True for the document alone. It decides whether a CR is a line end to normalise and whether a
  // failure may move the reported position.
  bool Main = false;
};

enum TReferenceContext { rcContent, rcAttribute };

class TChecker {
 public:
  // FText is a reference, so the caller's array must outlive the checker: names and open elements
  // are kept as views into its bytes.
  TChecker(const QByteArray& AText, bool ACollect) : FText(AText), FCollect(ACollect) {
    FMain.Begin = reinterpret_cast<const TByte*>(AText.constData());
    FMain.P = FMain.Kept = FMain.Begin;
    FMain.End = FMain.Begin + AText.size();
    FMain.Main = true;
    S = &FMain;
  }

  // Moves the list out, so it can be taken once, after Run has succeeded.
  std::vector<TXmlKeptText> TakeKept() { return std::move(FKeep); }

  bool Run(QByteArray& AParsed, TXmlProblem& AProblem) {
    try {
      Document();
    } catch (const TFailure& Failure) {
      // Nothing unwinds FEntityStack when a failure is thrown, and that is relied on here: its
      // front gives the position in the document and its back names the entity being read. S may
      // by then point at a source that no longer exists, so only FMain and the stack are
      // consulted.
      AProblem.Offset = FailureOffset();
      AProblem.Reason =
          FEntityStack.empty()
              ? Failure.Reason
              : QStringLiteral("in the entity %1: %2").arg(Quoted(FEntityStack.back().Name), Failure.Reason);
      return false;
    }
    // An unchanged text is returned as a shared QByteArray, without copying its bytes. When only
    // checking, FOut was never filled, so the input is returned even if changes were noted.
    if (!FChanged || !FCollect) {
      AParsed = FText;
    } else {
      // The bytes after the last change are still pending; without this flush the end of the
      // document would be lost.
      Flush();
      AParsed = std::move(FOut);
    }
    return true;
  }

 private:
  // An element whose end tag has not been read. Name is a view into the document or into an
  // entity's text and stays valid because neither is altered during the run.
  struct TOpen {
    std::string_view Name;
    // For an element begun inside an entity this is the offset of the outermost reference, so that
    // a line number in the file can be given for it.
    qsizetype Offset;            // in the document
    // Counted in the expanded text: an entity holding a tag and used twice adds two ordinals, and
    // tags like "<a/>" count as well.
    size_t Ordinal = 0;          // among the start tags, from 0
    qsizetype ContentBegin = 0;  // in the text for pugixml
    // What its content holds: child nodes (a run of text counts as one), elements, text that
    // is not blank (CDATA included), a run of blank text; whether a run is open and blank.
    int Children = 0;
    bool HasElement = false;
    bool HasText = false;
    bool HasBlankRun = false;
    bool InRun = false;
    bool RunBlank = false;
  };
  struct TExpansion {
    std::string_view Name;
    qsizetype Offset;  // of the reference, in the document
  };

  const QByteArray& FText;
  // Whether the text for pugixml is made (not when only checking).
  const bool FCollect;
  TSource FMain;
  // The current source. It is &FMain except while Reference or ParameterReference has put a local
  // source in its place, and both put the outer one back on success.
  TSource* S;
  QByteArray FOut;
  // While false, the output would equal the input, so nothing is copied and offsets in the two
  // texts are the same.
  bool FChanged = false;
  std::vector<TOpen> FOpen;
  size_t FElements = 0;
  std::vector<TXmlKeptText> FKeep;
  // Empty exactly while the document itself is being read. Its front is the reference that stands
  // in the document, its size the present nesting depth.
  std::vector<TExpansion> FEntityStack;
  // The transparent comparison allows a lookup by string_view without building a string. Map nodes
  // do not move when others are added, so the views and pointers held into names and texts during
  // an expansion stay valid.
  std::map<std::string, TEntity, std::less<>> FGeneral;
  std::map<std::string, TEntity, std::less<>> FParameter;
  // Set when the document type names an external subset. An undeclared parameter entity may then
  // be declared there, so it is not an error by itself.
  bool FExternalSubset = false;
  // A reference to a parameter entity that is not read: later declarations are not taken.
  bool FDeclarationsStopped = false;
  // A running total for the whole file, raised by general and parameter references alike, so that
  // many small expansions are limited as well as one large one.
  qsizetype FExpanded = 0;

  // ---- Positions and failures

  qsizetype MainOffset() const {
    // Inside an entity the position is that of the outermost reference, since an offset within
    // replacement text means nothing to someone looking at the file.
    if (!FEntityStack.empty()) {
      return FEntityStack.front().Offset;
    }
    return FMain.P - FMain.Begin;
  }
  qsizetype FailureOffset() const { return MainOffset(); }

  [[noreturn]] void Fail(const QString& AReason) { throw TFailure{AReason}; }
  // Moves the position back to where the faulty construct began, so a comment left open is
  // reported at its start and not at the end of the file. Inside an entity the pointer is left
  // alone, because the position then comes from the entity stack.
  [[noreturn]] void FailAt(const TByte* AWhere, const QString& AReason) {
    if (S->Main) {
      S->P = AWhere;
    }
    Fail(AReason);
  }

  bool AtEnd() const { return S->P >= S->End; }
  // Compares the length first, so it never reads beyond the current source and simply answers
  // false near its end.
  bool At(const char* AWhat) const {
    const size_t N = std::strlen(AWhat);
    return static_cast<size_t>(S->End - S->P) >= N && std::memcmp(S->P, AWhat, N) == 0;
  }
  // A reason is a text or, where making it costs, a function that makes it on failure.
  template <typename TReason>
  static QString ReasonText(const TReason& AReason) {
    if constexpr (std::is_invocable_v<const TReason&>) {
      return AReason();
    } else {
      return QString(AReason);
    }
  }

  template <typename TReason>
  void Expect(const char* AWhat, const TReason& AReason) {
    if (!At(AWhat)) {
      Fail(ReasonText(AReason));
    }
    S->P += std::strlen(AWhat);
  }

  // ---- Output

  void Flush() {
    // When only checking, nothing is appended, yet the mark still moves on, so the same scanning
    // code serves both uses.
    if (FCollect && S->P > S->Kept) {
      FOut.append(reinterpret_cast<const char*>(S->Kept), S->P - S->Kept);
    }
    S->Kept = S->P;
  }
  void StartChanging() {
    if (!FChanged) {
      FChanged = true;
      if (FCollect) {
        // Expansion and escaping can lengthen the text, so a sixteenth is added in advance: 1600
        // bytes reserve 1764. This is only a first guess, and FOut grows beyond it when needed.
        FOut.reserve(FText.size() + FText.size() / 16 + 64);
      }
    }
  }
  // Replaces the ALength bytes at P by AWith.
  void Replace(size_t ALength, const char* AWith) {
    // Order matters: the pending bytes before P go out first, then the replacement, and the mark
    // is set past the replaced bytes so that they are never copied.
    StartChanging();
    Flush();
    if (FCollect) {
      FOut += AWith;
    }
    S->P += ALength;
    S->Kept = S->P;
  }

  // At a CR: the document's line ends become LF; a CR of an entity's text came from a
  // character reference and stays.
  void CarriageReturn() {
    if (!S->Main) {
      ++S->P;
      return;
    }
    if (S->P + 1 < S->End && S->P[1] == '\n') {
      // CR LF: the CR is left out, the LF stays with the bytes that follow it.
      StartChanging();
      Flush();
      // With "a\r\nb", the flush writes "a", the mark is set on the LF and P moves past it; the
      // next flush then writes "\nb". Only the CR is dropped, and no separate LF has to be
      // appended.
      S->Kept = ++S->P;
      ++S->P;
      return;
    }
    // A lone CR is itself a line end and becomes an LF.
    Replace(1, "\n");
  }

  // Where P stands in the text for pugixml.
  qsizetype OutputOffset() const { return FChanged ? FOut.size() + (S->P - S->Kept) : S->P - FMain.Begin; }

  // ---- What an element's content holds (see TXmlKeptText)

  void NoteText(bool ABlank) {
    // Blanks and text come in pieces, and pieces with no markup between them are one run, hence
    // one child. Text on both sides of an entity reference joins the entity's own text in this
    // way, unless that brings markup.
    if (FOpen.empty()) {
      return;
    }
    TOpen& Open = FOpen.back();
    if (!Open.InRun) {
      Open.InRun = true;
      Open.RunBlank = true;
      ++Open.Children;
    }
    // One piece that is not blank makes the whole run text: two spaces followed by "x" leave no
    // blank run behind.
    if (!ABlank) {
      Open.RunBlank = false;
      Open.HasText = true;
    }
  }
  void EndRun() {
    if (FOpen.empty()) {
      return;
    }
    // A run can be judged only when it ends, as later pieces may still make it text. The start of
    // markup and the end tag are what end it.
    TOpen& Open = FOpen.back();
    if (Open.InRun) {
      Open.InRun = false;
      Open.HasBlankRun = Open.HasBlankRun || Open.RunBlank;
    }
  }
  // Called for the parent before the markup is read. For a child element this must precede
  // StartTag, which pushes the child and so changes which element is on top.
  void NoteMarkup(bool AElement, bool AText) {
    EndRun();
    if (FOpen.empty()) {
      return;
    }
    TOpen& Open = FOpen.back();
    ++Open.Children;
    Open.HasElement = Open.HasElement || AElement;
    Open.HasText = Open.HasText || AText;
  }

  // ---- Characters

  // Decodes the character at P (strict UTF-8) into AChar and answers its length in bytes.
  int Decode(char32_t& AChar) {
    // Needs at least one byte at P and does not move P, so a failure is reported at the
    // character's first byte. Fail never returns, so a length of 0 cannot come back.
    const TByte* P = S->P;
    const qsizetype Left = S->End - P;
    const TByte C = P[0];
    if (C < 0x80) {
      AChar = C;
      return 1;
    }
    // Answers false only for a true continuation byte outside a narrowed range, which lets the
    // caller name the exact fault. With the full range 0x80 to 0xBF it either succeeds or throws,
    // which is why such calls ignore the answer.
    const auto Continuation = [&](qsizetype I, TByte ALow, TByte AHigh) {
      if (I >= Left) {
        Fail(QStringLiteral("invalid UTF-8: a character is cut short at the end of the file"));
      }
      if (P[I] < ALow || P[I] > AHigh) {
        if (P[I] >= 0x80 && P[I] <= 0xBF) {
          return false;  // a valid continuation byte out of range: overlong, surrogate or too large
        }
        Fail(QStringLiteral("invalid UTF-8: the byte %1 is not followed by the bytes its character needs").arg(Hex(C)));
      }
      return true;
    };
    int Length = 0;
    if (C >= 0xC2 && C <= 0xDF) {
      Continuation(1, 0x80, 0xBF);
      AChar = ((C & 0x1Fu) << 6) | (P[1] & 0x3Fu);
      Length = 2;
    } else if (C >= 0xE0 && C <= 0xEF) {
      // After 0xE0 a second byte below 0xA0 would encode a character that fits in two bytes; after
      // 0xED one above 0x9F would encode a surrogate.
      const TByte Low = C == 0xE0 ? 0xA0 : 0x80;
      const TByte High = C == 0xED ? 0x9F : 0xBF;
      if (!Continuation(1, Low, High)) {
        Fail(C == 0xE0 ? QStringLiteral("invalid UTF-8: an overlong form")
                       : QStringLiteral("invalid UTF-8: an encoded surrogate (U+D800 to U+DFFF)"));
      }
      Continuation(2, 0x80, 0xBF);
      // The euro sign E2 82 AC gives 0x2000, 0x80 and 0x2C from its three bytes, together U+20AC.
      AChar = ((C & 0x0Fu) << 12) | ((P[1] & 0x3Fu) << 6) | (P[2] & 0x3Fu);
      Length = 3;
    } else if (C >= 0xF0 && C <= 0xF4) {
      // After 0xF0 a second byte below 0x90 would be an overlong form; after 0xF4 one above 0x8F
      // would pass U+10FFFF.
      const TByte Low = C == 0xF0 ? 0x90 : 0x80;
      const TByte High = C == 0xF4 ? 0x8F : 0xBF;
      if (!Continuation(1, Low, High)) {
        Fail(C == 0xF0 ? QStringLiteral("invalid UTF-8: an overlong form")
                       : QStringLiteral("invalid UTF-8: a character beyond U+10FFFF"));
      }
      Continuation(2, 0x80, 0xBF);
      Continuation(3, 0x80, 0xBF);
      AChar = ((C & 0x07u) << 18) | ((P[1] & 0x3Fu) << 12) | ((P[2] & 0x3Fu) << 6) | (P[3] & 0x3Fu);
      Length = 4;
    } else if (C == 0xC0 || C == 0xC1) {
      Fail(QStringLiteral("invalid UTF-8: an overlong form"));
    } else if (C >= 0xF5) {
      Fail(QStringLiteral("invalid UTF-8: the byte %1 stands in no UTF-8 text").arg(Hex(C)));
    } else {
      Fail(QStringLiteral("invalid UTF-8: the byte %1 does not begin a character").arg(Hex(C)));
    }
    return Length;
  }

  // Steps over one character of text, which must be one XML allows.
  void TextChar() {
    const TByte C = *S->P;
    // Printable ASCII needs no decoding. Tab, LF and the forbidden control characters go the long
    // way, where IsXmlChar tells them apart.
    if (C >= 0x20 && C < 0x80) {
      ++S->P;
      return;
    }
    if (C == '\r') {
      CarriageReturn();
      return;
    }
    char32_t Char = 0;
    const int Length = Decode(Char);
    if (!IsXmlChar(Char)) {
      Fail(QStringLiteral("the character %1 is not allowed in XML").arg(CodePoint(Char)));
    }
    S->P += Length;
  }

  // Answers whether anything was skipped, which callers use where the grammar demands a blank. At
  // the end of the source it answers false and does not fail.
  bool SkipSpace() {
    const TByte* Start = S->P;
    while (!AtEnd() && IsSpace(*S->P)) {
      if (*S->P == '\r') {
        CarriageReturn();
      } else {
        ++S->P;
      }
    }
    return S->P != Start;
  }
  template <typename TReason>
  void RequireSpace(const TReason& AReason) {
    if (!SkipSpace()) {
      Fail(ReasonText(AReason));
    }
  }

  // A name at P; fails with AReason when none begins there.
  template <typename TReason>
  std::string_view Name(const TReason& AReason) {
    // The view returned points into the source's own bytes and is not a copy.
    const TByte* Start = S->P;
    bool First = true;
    // The table loop finishes names that are wholly ASCII. If a byte from 0x80 up follows, the
    // decoding loop carries on from there, still measuring from Start.
    if (!AtEnd() && (KBytes.Of[*S->P] & kNameStart) != 0) {
      ++S->P;
      while (!AtEnd() && (KBytes.Of[*S->P] & kName) != 0) {
        ++S->P;
      }
      if (AtEnd() || *S->P < 0x80) {
        return std::string_view(reinterpret_cast<const char*>(Start), static_cast<size_t>(S->P - Start));
      }
      First = false;
    }
    while (!AtEnd()) {
      char32_t Char = 0;
      const int Length = Decode(Char);
      // A character that cannot go on with the name ends it without being consumed; the caller
      // decides whether it may stand there.
      if (!(First ? IsNameStart(Char) : IsNameChar(Char))) {
        break;
      }
      S->P += Length;
      First = false;
    }
    if (First) {
      Fail(ReasonText(AReason));
    }
    return std::string_view(reinterpret_cast<const char*>(Start), static_cast<size_t>(S->P - Start));
  }

  // ---- The document

  void Document() {
    // The blank after "<?xml" separates the declaration from an instruction such as
    // "<?xml-stylesheet". This is tried before any space is skipped, since a declaration may stand
    // only on the very first byte.
    if (At("<?xml") && S->End - S->P > 5 && IsSpace(S->P[5])) {
      Declaration();
    }
    bool HasRoot = false;
    bool HasDoctype = false;
    while (true) {
      SkipSpace();
      if (AtEnd()) {
        break;
      }
      if (At("<!--")) {
        Comment();
      } else if (At("<?")) {
        ProcessingInstruction();
      } else if (At("<!DOCTYPE")) {
        // The document type is allowed once and before the root, so every entity is declared
        // before content can refer to it.
        if (HasDoctype || HasRoot) {
          Fail(HasRoot ? QStringLiteral("A document type after the top-level element")
                       : QStringLiteral("A second document type"));
        }
        HasDoctype = true;
        DocumentType();
      } else if (At("<!") || At("</")) {
        // These would otherwise fall into the next branch and be taken for a start tag, with a
        // misleading reason.
        Fail(HasRoot ? QStringLiteral("Text outside the top-level element")
                     : QStringLiteral("\"%1\" where the top-level element should begin")
                           .arg(QString::fromLatin1(reinterpret_cast<const char*>(S->P), 2)));
      } else if (*S->P == '<') {
        if (HasRoot) {
          Fail(QStringLiteral("More than one top-level element"));
        }
        HasRoot = true;
        // Content(0) takes the root's content up to and including its end tag. After that only
        // comments, instructions and space pass this loop.
        if (StartTag()) {
          Content(0);
          if (!FOpen.empty()) {
            Unclosed();
          }
        }
      } else {
        Fail(QStringLiteral("Text outside the top-level element"));
      }
    }
    if (!HasRoot) {
      Fail(QStringLiteral("No document element found"));
    }
  }

  // Names the innermost open element, as the one whose end tag was expected next.
  void Unclosed() {
    const TOpen& Open = FOpen.back();
    const qsizetype Line = XmlLineOf(FText.constData(), FText.size(), Open.Offset);
    Fail(QStringLiteral("the file ends inside the element %1 begun on line %2").arg(Quoted(Open.Name)).arg(Line));
  }

  void Declaration() {
    S->P += 5;
    SkipSpace();
    // Reads a name, "=" and a quoted value. The quoted value also stops at "?" or ">", so a
    // missing quote is reported here instead of swallowing the text up to some later quote.
    const auto Pseudo = [&](const char* AName) {
      Expect(AName, [&] { return QStringLiteral("the XML declaration needs \"%1\" here").arg(QLatin1String(AName)); });
      SkipSpace();
      Expect("=",
             [&] { return QStringLiteral("the XML declaration needs \"=\" after \"%1\"").arg(QLatin1String(AName)); });
      SkipSpace();
      if (AtEnd() || (*S->P != '"' && *S->P != '\'')) {
        Fail(QStringLiteral("the value of \"%1\" in the XML declaration must be quoted").arg(QLatin1String(AName)));
      }
      const TByte Quote = *S->P++;
      const TByte* Start = S->P;
      while (!AtEnd() && *S->P != Quote && *S->P != '?' && *S->P != '>') {
        ++S->P;
      }
      if (AtEnd() || *S->P != Quote) {
        Fail(QStringLiteral("the value of \"%1\" in the XML declaration is not closed").arg(QLatin1String(AName)));
      }
      const std::string_view Value(reinterpret_cast<const char*>(Start), static_cast<size_t>(S->P - Start));
      ++S->P;
      return Value;
    };
    const std::string_view Version = Pseudo("version");
    if (Version.size() < 3 || Version.substr(0, 2) != "1." ||
        !std::all_of(Version.begin() + 2, Version.end(), [](char C) { return C >= '0' && C <= '9'; })) {
      Fail(QStringLiteral("the XML version %1 is not 1.x").arg(Quoted(Version)));
    }
    // The three parts have a fixed order and each needs a blank before it. A part out of order or
    // without its blank is not recognised and fails at the closing "?>" below.
    bool Space = SkipSpace();
    if (Space && At("encoding")) {
      const std::string_view Encoding = Pseudo("encoding");
      // Only the form of the name is checked; whether the encoding can be read is no concern of
      // this pass, whose input is already UTF-8.
      const bool Valid = !Encoding.empty() && std::isalpha(static_cast<TByte>(Encoding[0])) &&
                         std::all_of(Encoding.begin(), Encoding.end(), [](char C) {
                           return std::isalnum(static_cast<TByte>(C)) || C == '.' || C == '_' || C == '-';
                         });
      if (!Valid) {
        Fail(QStringLiteral("the encoding name %1 is not a valid name").arg(Quoted(Encoding)));
      }
      Space = SkipSpace();
    }
    if (Space && At("standalone")) {
      const std::string_view Standalone = Pseudo("standalone");
      if (Standalone != "yes" && Standalone != "no") {
        Fail(QStringLiteral("standalone must be \"yes\" or \"no\", not %1").arg(Quoted(Standalone)));
      }
      SkipSpace();
    }
    Expect("?>", QStringLiteral("the XML declaration is not closed by \"?>\" here"));
  }

  void Comment() {
    const TByte* Start = S->P;
    // The opening is skipped whole so that its hyphens cannot also serve as the closing ones:
    // "<!-->" is still open after these four characters.
    S->P += 4;
    while (true) {
      if (AtEnd()) {
        FailAt(Start, QStringLiteral("a comment is not closed (\"-->\" missing)"));
      }
      // Two hyphens may appear only as part of "-->", so "--->" is refused too: its first two
      // hyphens are followed by a third.
      if (*S->P == '-' && S->P + 1 < S->End && S->P[1] == '-') {
        if (S->P + 2 < S->End && S->P[2] == '>') {
          S->P += 3;
          return;
        }
        Fail(QStringLiteral("\"--\" inside a comment"));
      }
      TextChar();
    }
  }

  void ProcessingInstruction() {
    const TByte* Start = S->P;
    S->P += 2;
    const std::string_view Target = Name(QStringLiteral("a processing instruction needs a name after \"<?\""));
    // Setting bit 0x20 folds ASCII letters to lower case, so "XML" and "Xml" are caught as well.
    // Longer names that merely begin with xml pass.
    if (Target.size() == 3 && (Target[0] | 0x20) == 'x' && (Target[1] | 0x20) == 'm' && (Target[2] | 0x20) == 'l') {
      Fail(Target == "xml" ? QStringLiteral("an XML declaration may stand only at the very start of the file")
                           : QStringLiteral("the processing instruction name %1 is reserved").arg(Quoted(Target)));
    }
    if (At("?>")) {
      S->P += 2;
      return;
    }
    // Without a blank the name would run straight into the data, as in "<?a+b?>".
    RequireSpace(
        [&] { return QStringLiteral("a blank must follow the processing instruction name %1").arg(Quoted(Target)); });
    while (true) {
      if (AtEnd()) {
        FailAt(Start,
               QStringLiteral("the processing instruction %1 is not closed (\"?>\" missing)").arg(Quoted(Target)));
      }
      if (*S->P == '?' && S->P + 1 < S->End && S->P[1] == '>') {
        S->P += 2;
        return;
      }
      TextChar();
    }
  }

  void CData() {
    const TByte* Start = S->P;
    S->P += 9;
    while (true) {
      if (AtEnd()) {
        FailAt(Start, QStringLiteral("a CDATA section is not closed (\"]]>\" missing)"));
      }
      if (At("]]>")) {
        S->P += 3;
        return;
      }
      // Markup and "&" mean nothing here, so each character is only checked, and a CR of the
      // document is still normalised.
      TextChar();
    }
  }

  // ---- Elements

  // Reads a start tag; true when the element has content to follow (not "<a/>").
  bool StartTag() {
    // Both are taken before the "<" is passed: the offset must point at it, and the ordinal counts
    // each start tag in order of appearance, empty ones included.
    const qsizetype Offset = MainOffset();
    const size_t Ordinal = FElements++;
    ++S->P;
    const std::string_view Tag = Name(QStringLiteral("a name must follow \"<\" (write \"&lt;\" for a \"<\" in text)"));
    QVarLengthArray<std::string_view, 16> Attributes;
    std::unordered_set<std::string_view> Many;
    bool Empty = false;
    while (true) {
      const bool Space = SkipSpace();
      if (AtEnd()) {
        Fail(QStringLiteral("the start tag of %1 is not closed").arg(Quoted(Tag)));
      }
      if (At("/>")) {
        S->P += 2;
        Empty = true;
        break;
      }
      if (*S->P == '>') {
        ++S->P;
        break;
      }
      if (!Space) {
        Fail(QStringLiteral("a blank, \">\" or \"/>\" must follow in the start tag of %1").arg(Quoted(Tag)));
      }
      const TByte* AttributeStart = S->P;
      const std::string_view Attribute = Name([&] {
        return QStringLiteral("an attribute name, \">\" or \"/>\" must follow in the start tag of %1").arg(Quoted(Tag));
      });
      bool Duplicate = false;
      // Up to 16 attributes are compared one by one, which needs no allocation. From the
      // seventeenth on a hash set, filled once with the first 16, keeps the check from growing
      // with the square of the count.
      if (Attributes.size() < 16) {
        Duplicate = std::find(Attributes.begin(), Attributes.end(), Attribute) != Attributes.end();
      } else {
        if (Many.empty()) {
          Many.insert(Attributes.begin(), Attributes.end());
        }
        Duplicate = !Many.insert(Attribute).second;
      }
      // Names are compared as written, prefix included.
      if (Duplicate) {
        FailAt(AttributeStart,
               QStringLiteral("the attribute %1 is given twice in %2").arg(Quoted(Attribute), Quoted(Tag)));
      }
      Attributes.push_back(Attribute);
      SkipSpace();
      Expect("=",
             [&] { return QStringLiteral("the attribute %1 needs \"=\" and a quoted value").arg(Quoted(Attribute)); });
      SkipSpace();
      if (AtEnd() || (*S->P != '"' && *S->P != '\'')) {
        Fail(QStringLiteral("the value of the attribute %1 must be quoted").arg(Quoted(Attribute)));
      }
      AttributeValue(*S->P);
    }
    if (Empty) {
      // An empty element is never pushed: it has no content to track and no end tag to match.
      return false;
    }
    TOpen Open;
    Open.Name = Tag;
    Open.Offset = Offset;
    Open.Ordinal = Ordinal;
    // Taken after the ">" so that it marks the first byte of the content in the text pugixml gets,
    // which may lie elsewhere than in the document.
    Open.ContentBegin = OutputOffset();
    FOpen.push_back(Open);
    if (static_cast<int>(FOpen.size()) > KMaxXmlDepth) {
      // Reported where the element too many begins.
      if (S->Main) {
        S->P = FMain.Begin + Offset;
      }
      Fail(QStringLiteral("Elements nested more than %1 deep").arg(KMaxXmlDepth));
    }
    return true;
  }

  // An attribute value from its opening quote AQuote; AQuote 0: the whole replacement text
  // of an entity referenced in an attribute value, whose quotes are escaped in the output so
  // that they do not end the value.
  void AttributeValue(TByte AQuote) {
    if (AQuote != 0) {
      ++S->P;
    }
    while (true) {
      if (AtEnd()) {
        if (AQuote == 0) {
          return;
        }
        Fail(QStringLiteral("an attribute value is not closed"));
      }
      const TByte C = *S->P;
      if ((KBytes.Of[C] & kValue) != 0) {
        ++S->P;
        continue;
      }
      // With AQuote 0 this cannot match, because a NUL byte is refused both as a character and as
      // a character reference and so never reaches an entity's text.
      if (C == AQuote) {
        ++S->P;
        return;
      }
      // This holds for entity text too: an entity whose text has a bare "<" may be used in content
      // but not in an attribute value.
      if (C == '<') {
        Fail(QStringLiteral("a \"<\" in an attribute value (write \"&lt;\")"));
      } else if (C == '&') {
        Reference(rcAttribute);
      } else if (AQuote == 0 && C == '"') {
        // An entity holding a "b" c, used inside a value in double quotes, goes out as a
        // &quot;b&quot; c. Copied as it is, its first quote would end the value when pugixml reads
        // it.
        Replace(1, "&quot;");
      } else if (AQuote == 0 && C == '\'') {
        Replace(1, "&apos;");
      } else {
        // Takes what the byte table leaves over: CR, characters beyond ASCII and forbidden control
        // characters.
        TextChar();
      }
    }
  }

  void EndTag(size_t ABase) {
    const TByte* Start = S->P;
    // Taken before "</" is passed, so the range kept covers the content alone.
    const qsizetype ContentEnd = OutputOffset();
    S->P += 2;
    const std::string_view Tag = Name(QStringLiteral("a name must follow \"</\""));
    SkipSpace();
    Expect(">", [&] { return QStringLiteral("the end tag of %1 is not closed by \">\"").arg(Quoted(Tag)); });
    // ABase is the number of elements open when this source began. Going below it would let an
    // entity close an element it did not open, which XML forbids.
    if (FOpen.size() <= ABase) {
      FailAt(Start, FOpen.empty()
                        ? QStringLiteral("the end tag %1 has no start tag").arg(Quoted(Tag))
                        : QStringLiteral("the end tag %1 closes an element begun outside the entity").arg(Quoted(Tag)));
    }
    const TOpen& Open = FOpen.back();
    if (Open.Name != Tag) {
      const qsizetype Line = XmlLineOf(FText.constData(), FText.size(), Open.Offset);
      FailAt(Start, QStringLiteral("the end tag \"</%1>\" does not match the start tag \"<%2>\" on line %3")
                        .arg(QString::fromUtf8(Tag.data(), static_cast<qsizetype>(Tag.size())),
                             QString::fromUtf8(Open.Name.data(), static_cast<qsizetype>(Open.Name.size())))
                        .arg(Line));
    }
    // pugixml keeps blank text that is an only child, so one child needs nothing. Beyond that,
    // blanks count when they stand beside text or when there is no element to lay out: "<a> <b/>
    // </a>" is layout and is left, while "<a>x<b/> <c/></a>" and "<a> <!--c--> </a>" are recorded.
    if (FCollect && Open.HasBlankRun && Open.Children > 1 && (Open.HasText || !Open.HasElement)) {
      // Only the outermost such element is read again: what it holds is read with it.
      while (!FKeep.empty() && FKeep.back().Element > Open.Ordinal) {
        FKeep.pop_back();
      }
      FKeep.push_back({Open.Ordinal, Open.ContentBegin, ContentEnd});
    }
    FOpen.pop_back();
  }

  // Content until the element open at depth ABase closes (the document) or the source ends
  // (an entity's replacement text, which must close what it opens).
  void Content(size_t ABase) {
    // Nested elements are handled by this loop and FOpen, not by recursion; only entity references
    // call Content again, so the call depth is bounded by KMaxEntityNesting.
    const bool Main = S->Main;
    while (true) {
      if (AtEnd()) {
        if (Main) {
          Unclosed();
        }
        if (FOpen.size() > ABase) {
          Fail(QStringLiteral("the element %1 is not closed within the entity").arg(Quoted(FOpen.back().Name)));
        }
        return;
      }
      const TByte C = *S->P;
      if (C == '<') {
        if (S->P + 1 < S->End && S->P[1] == '/') {
          // The run must be closed before EndTag looks at HasBlankRun, or blank text just before
          // the end tag would be missed.
          EndRun();
          EndTag(ABase);
          // The document's content ends with the root. An entity's text goes on instead, as more
          // text or elements may follow the one just closed.
          if (Main && FOpen.size() == ABase) {
            return;
          }
        } else if (At("<!--")) {
          NoteMarkup(false, false);
          Comment();
        } else if (At("<![CDATA[")) {
          NoteMarkup(false, true);
          CData();
        } else if (At("<?")) {
          NoteMarkup(false, false);
          ProcessingInstruction();
        } else if (At("<!")) {
          Fail(QStringLiteral("a declaration inside an element"));
        } else {
          NoteMarkup(true, false);
          // The answer is not needed: an element with content is now on FOpen, and this same loop
          // reads what it holds.
          StartTag();
        }
      } else if (C == '&') {
        Reference(rcContent);
      } else if (C == ']' && At("]]>")) {
        Fail(QStringLiteral("\"]]>\" in text (write \"]]&gt;\")"));
      } else if ((KBytes.Of[C] & kText) != 0) {
        // A run of plain ASCII text.
        bool Blank = true;
        const TByte* P = S->P;
        const TByte* End = S->End;
        // The run stops at the first byte that needs care and is noted once for its whole length,
        // which keeps long texts quick.
        while (P < End && (KBytes.Of[*P] & kText) != 0) {
          Blank = Blank && (KBytes.Of[*P] & kBlank) != 0;
          ++P;
        }
        S->P = P;
        NoteText(Blank);
      } else {
        // Reached by CR, a lone "]", characters beyond ASCII and forbidden ones. A CR counts as
        // blank, and the others make the run text.
        NoteText(IsSpace(C));
        TextChar();
      }
    }
  }

  // ---- References

  // A character reference at P ("&#"): its character, which XML must allow.
  char32_t CharacterReference() {
    const TByte* Start = S->P;
    S->P += 2;
    // Only a small x begins a hexadecimal number; "&#X41;" has no digits in this reading and is
    // malformed.
    const bool Hex = !AtEnd() && *S->P == 'x';
    if (Hex) {
      ++S->P;
    }
    char32_t Value = 0;
    int Digits = 0;
    while (!AtEnd()) {
      const TByte C = *S->P;
      int Digit = -1;
      if (C >= '0' && C <= '9') {
        Digit = C - '0';
      } else if (Hex && C >= 'a' && C <= 'f') {
        Digit = C - 'a' + 10;
      } else if (Hex && C >= 'A' && C <= 'F') {
        Digit = C - 'A' + 10;
      }
      if (Digit < 0) {
        break;
      }
      // Held at 0x110000, just past the last code point, so that endless digits cannot overflow
      // and wrap round to an allowed character. "&#x41;" gives 4, then 4 * 16 + 1 = 65.
      Value = std::min<char32_t>(Value * (Hex ? 16 : 10) + static_cast<char32_t>(Digit), 0x110000);
      ++Digits;
      ++S->P;
    }
    const auto Written = [&] {
      return Quoted(std::string_view(reinterpret_cast<const char*>(Start),
                                     static_cast<size_t>(std::min<qsizetype>(S->P - Start + 1, 16))));
    };
    if (Digits == 0 || AtEnd() || *S->P != ';') {
      FailAt(Start, QStringLiteral("a malformed character reference %1").arg(Written()));
    }
    if (!IsXmlChar(Value)) {
      FailAt(Start, QStringLiteral("the character reference %1 names a character XML does not allow").arg(Written()));
    }
    ++S->P;
    return Value;
  }

  // Reads one reference in content or in an attribute value. Character and predefined references
  // stay as they are in the output, while one to a declared entity is replaced by its text,
  // scanned in the same context.
  void Reference(TReferenceContext AContext) {
    const TByte* Amp = S->P;
    if (S->P + 1 < S->End && S->P[1] == '#') {
      CharacterReference();  // pugixml decodes it
      if (AContext == rcContent) {
        // A reference makes its run text even when it names a blank: "&#32;" is a space somebody
        // meant and not layout.
        NoteText(false);
      }
      return;
    }
    ++S->P;
    if (AtEnd()) {
      FailAt(Amp, QStringLiteral("a bare \"&\" (write \"&amp;\")"));
    }
    char32_t First = 0;
    // Checked before Name is called so that "a & b" is reported as a bare "&" and not as a missing
    // name.
    Decode(First);
    if (!IsNameStart(First)) {
      FailAt(Amp, QStringLiteral("a bare \"&\" (write \"&amp;\")"));
    }
    const std::string_view Entity = Name(QString());
    if (AtEnd() || *S->P != ';') {
      FailAt(Amp, QStringLiteral("the entity reference \"&%1\" lacks its \";\" (write \"&amp;\" for a bare \"&\")")
                      .arg(QString::fromUtf8(Entity.data(), static_cast<qsizetype>(Entity.size()))));
    }
    ++S->P;
    if (Entity == "lt" || Entity == "gt" || Entity == "amp" || Entity == "apos" || Entity == "quot") {
      if (AContext == rcContent) {
        NoteText(false);
      }
      return;  // pugixml decodes it
    }
    const QString Reference =
        QStringLiteral("\"&%1;\"").arg(QString::fromUtf8(Entity.data(), static_cast<qsizetype>(Entity.size())));
    const auto Found = FGeneral.find(Entity);
    if (Found == FGeneral.end()) {
      FailAt(Amp, FExternalSubset || FDeclarationsStopped
                      ? QStringLiteral("the entity %1 is not declared in the file (declarations outside the file "
                                       "are not read)")
                            .arg(Reference)
                      : QStringLiteral("the entity %1 is not declared").arg(Reference));
    }
    TEntity& Declared = Found->second;
    if (Declared.Unparsed) {
      FailAt(Amp, QStringLiteral("the unparsed entity %1 cannot be referenced in text").arg(Reference));
    }
    if (Declared.External) {
      FailAt(Amp, QStringLiteral("the entity %1 refers to the external file %2, which is never read")
                      .arg(Reference, Quoted(Declared.SystemId)));
    }
    if (Declared.Active) {
      FailAt(Amp, QStringLiteral("the entity %1 refers to itself").arg(Reference));
    }
    // Measured before anything is expanded, so that an expansion bomb is refused at once.
    const qsizetype Size = ExpandedSize(Found->first, Declared, Amp, static_cast<int>(FEntityStack.size()));
    // A reference met inside an expansion adds its own size again: with a holding "&b;&b;" and b
    // of 100 bytes, one "&a;" adds 200 and then 100 twice, 400 in all.
    FExpanded += Size;
    if (FExpanded > KMaxEntityExpansion) {
      FailAt(Amp, QStringLiteral("the entities expand to more than %1 bytes of text; the file is refused as an "
                                 "entity expansion bomb")
                      .arg(KMaxEntityExpansion));
    }
    // ExpandedSize answers from its stored size without looking at the depth, so an entity
    // measured earlier near the surface could be used too deep if this were not checked again.
    if (FEntityStack.size() >= static_cast<size_t>(KMaxEntityNesting)) {
      FailAt(Amp, QStringLiteral("entities nested more than %1 deep").arg(KMaxEntityNesting));
    }
    // The reference is replaced by the text of the entity.
    StartChanging();
    const TByte* After = S->P;
    // P goes back to the "&" so that the flush writes only what precedes it; the mark then jumps
    // past the ";", which leaves the reference itself out of the output.
    S->P = Amp;
    Flush();
    S->P = S->Kept = After;
    // P already stands after the reference, so its length is taken off to point at the "&". In a
    // nested expansion MainOffset is already the outermost reference and needs no correction.
    const qsizetype Offset = MainOffset() - (S->Main ? (After - Amp) : 0);
    FEntityStack.push_back({Found->first, Offset});
    Declared.Active = true;
    TSource Text;
    Text.Begin = Text.P = Text.Kept = reinterpret_cast<const TByte*>(Declared.Text.data());
    Text.End = Text.Begin + Declared.Text.size();
    TSource* Outer = S;
    S = &Text;
    if (AContext == rcContent) {
      // The elements now open become the floor of the entity's content, so it has to close exactly
      // those it opens.
      Content(FOpen.size());
    } else {
      AttributeValue(0);
    }
    // Must come before S is put back: the last bytes of the entity's text are still pending and
    // would be lost with the local source.
    Flush();
    S = Outer;
    Declared.Active = false;
    FEntityStack.pop_back();
  }

  // The bytes of AEntity's text with every entity it refers to expanded, at most
  // KMaxEntityExpansion + 1.
  qsizetype ExpandedSize(std::string_view AName, TEntity& AEntity, const TByte* AReference, int ADepth) {
    // Each entity is measured once, so a chain in which every entity names the previous one ten
    // times costs a short walk per entity and not ten to the power of its depth.
    if (AEntity.Size >= 0) {
      return AEntity.Size;
    }
    // The depth counts from 0, so a chain of 14 entities passes and the fifteenth, at depth 14, is
    // refused.
    if (ADepth >= KMaxEntityNesting) {
      FailAt(AReference, QStringLiteral("entities nested more than %1 deep").arg(KMaxEntityNesting));
    }
    if (AEntity.Active) {
      FailAt(AReference, QStringLiteral("the entity %1 refers to itself").arg(Quoted(AName)));
    }
    AEntity.Active = true;
    qsizetype Size = 0;
    const std::string& Text = AEntity.Text;
    size_t I = 0;
    // Stops once the limit is passed. As each nested size is capped as well, the sum stays small
    // enough not to overflow.
    while (I < Text.size() && Size <= KMaxEntityExpansion) {
      const size_t Amp = Text.find('&', I);
      if (Amp == std::string::npos) {
        Size += static_cast<qsizetype>(Text.size() - I);
        break;
      }
      Size += static_cast<qsizetype>(Amp - I);
      const size_t Semicolon = Text.find(';', Amp);
      // A character reference still present here was written with its "&" escaped in the
      // declaration. The "&" counts as one byte and the rest as ordinary text, so "&#60;" counts
      // five.
      if (Semicolon == std::string::npos || Text[Amp + 1] == '#') {
        Size += 1;
        I = Amp + 1;
        continue;
      }
      const std::string_view Referenced(Text.data() + Amp + 1, Semicolon - Amp - 1);
      const auto Found = FGeneral.find(Referenced);
      if (Found != FGeneral.end() && !Found->second.External && !Found->second.Unparsed) {
        Size += ExpandedSize(Found->first, Found->second, AReference, ADepth + 1);
      } else {
        // "a&lt;b" counts 1, then 4 for the reference as written, then 1: six bytes. A declared
        // entity of three bytes in its place would make five.
        Size += static_cast<qsizetype>(Semicolon + 1 - Amp);  // refused or decoded when expanded
      }
      I = Semicolon + 1;
    }
    AEntity.Active = false;
    AEntity.Size = std::min(Size, KMaxEntityExpansion + 1);
    return AEntity.Size;
  }

  // ---- The document type

  void DocumentType() {
    S->P += 9;
    RequireSpace(QStringLiteral("a blank must follow \"<!DOCTYPE\""));
    Name(QStringLiteral("the document type needs the name of the top-level element"));
    // The blank is demanded only if an identifier follows, as "<!DOCTYPE a[" and "<!DOCTYPE a>"
    // need none.
    const bool Space = SkipSpace();
    if (At("SYSTEM") || At("PUBLIC")) {
      if (!Space) {
        Fail(QStringLiteral("a blank must come before %1")
                 .arg(Quoted(std::string_view(reinterpret_cast<const char*>(S->P), 6))));
      }
      ExternalId(false);
      FExternalSubset = true;
      SkipSpace();
    }
    if (!AtEnd() && *S->P == '[') {
      ++S->P;
      InternalSubset(true);
      ++S->P;  // the "]"
      SkipSpace();
    }
    Expect(">", QStringLiteral("the document type is not closed by \">\" here"));
  }

  // A quoted literal whose characters XML allows.
  std::string_view Literal(const QString& AWhat) {
    if (AtEnd() || (*S->P != '"' && *S->P != '\'')) {
      Fail(QStringLiteral("%1 must be quoted").arg(AWhat));
    }
    const TByte Quote = *S->P++;
    const TByte* Start = S->P;
    while (true) {
      if (AtEnd()) {
        Fail(QStringLiteral("%1 is not closed").arg(AWhat));
      }
      if (*S->P == Quote) {
        break;
      }
      // Stepping by whole characters both checks them and normalises a CR in the output. The view
      // returned still shows the bytes of the source, with any CR in it.
      TextChar();
    }
    const std::string_view Value(reinterpret_cast<const char*>(Start), static_cast<size_t>(S->P - Start));
    ++S->P;
    return Value;
  }

  // SYSTEM "..." or PUBLIC "..." "..." (the system literal may be absent in a notation);
  // answers the system literal.
  std::string ExternalId(bool ANotation) {
    const bool Public = At("PUBLIC");
    S->P += 6;
    RequireSpace([&] {
      return QStringLiteral("a blank must follow %1").arg(Public ? QStringLiteral("PUBLIC") : QStringLiteral("SYSTEM"));
    });
    if (Public) {
      const std::string_view Id = Literal(QStringLiteral("the public identifier"));
      for (const char C : Id) {
        // CR is in the list because the literal is seen before its line ends are normalised. The
        // test for 0 is needed because strchr also finds a string's own terminator.
        if (!(std::isalnum(static_cast<TByte>(C)) || std::strchr(" \r\n-'()+,./:=?;!*#@$_%", C) != nullptr) || C == 0) {
          Fail(
              QStringLiteral("the public identifier holds the character \"%1\", which it may not").arg(QLatin1Char(C)));
        }
      }
      const bool Space = SkipSpace();
      if (ANotation && (AtEnd() || (*S->P != '"' && *S->P != '\''))) {
        return std::string();
      }
      if (!Space) {
        Fail(QStringLiteral("a blank must follow the public identifier"));
      }
    }
    return std::string(Literal(QStringLiteral("the system identifier")));
  }

  // Declarations until "]" (AInDocument) or the end of a parameter entity's text.
  void InternalSubset(bool AInDocument) {
    while (true) {
      SkipSpace();
      if (AtEnd()) {
        if (AInDocument) {
          Fail(QStringLiteral("the document type's declarations are not closed by \"]\""));
        }
        return;
      }
      // Left unread for DocumentType to step over. In a parameter entity's text a "]" ends nothing
      // and falls through to the failure.
      if (AInDocument && *S->P == ']') {
        return;
      }
      if (At("<!--")) {
        Comment();
      } else if (At("<?")) {
        ProcessingInstruction();
      } else if (At("<!ENTITY")) {
        EntityDeclaration();
      } else if (At("<!ELEMENT") || At("<!ATTLIST") || At("<!NOTATION")) {
        MarkupDeclaration();
      } else if (*S->P == '%') {
        ParameterReference();
      } else {
        Fail(QStringLiteral("unexpected text among the document type's declarations"));
      }
    }
  }

  // An element, attribute-list or notation declaration: its keyword, then names, blanks,
  // punctuation and quoted literals up to ">".
  void MarkupDeclaration() {
    const TByte* Start = S->P;
    S->P += 2;
    const std::string_view Keyword = Name(QString());
    RequireSpace([&] {
      return QStringLiteral("a blank must follow \"<!%1\"")
          .arg(QString::fromLatin1(Keyword.data(), static_cast<qsizetype>(Keyword.size())));
    });
    while (true) {
      if (AtEnd()) {
        FailAt(Start, QStringLiteral("the declaration \"<!%1\" is not closed by \">\"")
                          .arg(QString::fromLatin1(Keyword.data(), static_cast<qsizetype>(Keyword.size()))));
      }
      const TByte C = *S->P;
      if (C == '>') {
        ++S->P;
        return;
      }
      // Quoted parts are read apart so that a ">" inside one does not end the declaration. An
      // unclosed quote runs to the end of the source, where the loop's next turn reports the
      // declaration as a whole.
      if (C == '"' || C == '\'') {
        const TByte Quote = C;
        ++S->P;
        while (!AtEnd() && *S->P != Quote) {
          if (*S->P == '<') {
            Fail(QStringLiteral("a \"<\" in a default attribute value"));
          }
          TextChar();
        }
        if (!AtEnd()) {
          ++S->P;
        }
      } else if (C == '%') {
        Fail(QStringLiteral("a parameter-entity reference inside a declaration of the document type"));
      } else if (C == '<') {
        Fail(QStringLiteral("the declaration \"<!%1\" is not closed by \">\"")
                 .arg(QString::fromLatin1(Keyword.data(), static_cast<qsizetype>(Keyword.size()))));
      } else {
        TextChar();
      }
    }
  }

  void EntityDeclaration() {
    S->P += 8;
    RequireSpace(QStringLiteral("a blank must follow \"<!ENTITY\""));
    bool Parameter = false;
    if (!AtEnd() && *S->P == '%') {
      Parameter = true;
      ++S->P;
      RequireSpace(QStringLiteral("a blank must follow the \"%\" of a parameter entity"));
    }
    const std::string_view EntityName = Name(QStringLiteral("the entity declaration needs a name"));
    RequireSpace([&] { return QStringLiteral("a blank must follow the entity name %1").arg(Quoted(EntityName)); });
    TEntity Entity;
    if (!AtEnd() && (*S->P == '"' || *S->P == '\'')) {
      Entity.Text = EntityValue();
    } else if (At("SYSTEM") || At("PUBLIC")) {
      Entity.External = true;
      Entity.SystemId = ExternalId(false);
      const bool Space = SkipSpace();
      // NDATA marks an entity as unparsed, which only an external general entity can be. It is
      // remembered so that Reference can refuse it with a fitting reason.
      if (At("NDATA")) {
        if (!Space || Parameter) {
          Fail(Parameter ? QStringLiteral("a parameter entity cannot be unparsed (NDATA)")
                         : QStringLiteral("a blank must come before NDATA"));
        }
        S->P += 5;
        RequireSpace(QStringLiteral("a blank must follow NDATA"));
        Name(QStringLiteral("NDATA needs a notation name"));
        Entity.Unparsed = true;
      }
    } else {
      Fail(QStringLiteral("the entity %1 needs a quoted value, SYSTEM or PUBLIC").arg(Quoted(EntityName)));
    }
    SkipSpace();
    Expect(">", [&] {
      return QStringLiteral("the declaration of the entity %1 is not closed by \">\"").arg(Quoted(EntityName));
    });
    // Checked after the whole declaration has been read, so one that is not taken must still be
    // well-formed.
    if (FDeclarationsStopped) {
      return;
    }
    if (!Parameter && (EntityName == "lt" || EntityName == "gt" || EntityName == "amp" || EntityName == "apos" ||
                       EntityName == "quot")) {
      return;  // the predefined entities keep their meaning
    }
    auto& Table = Parameter ? FParameter : FGeneral;
    Table.emplace(std::string(EntityName), std::move(Entity));  // the first declaration binds
  }

  // A quoted entity value: character references are replaced now, references to general
  // entities kept for when the entity is used.
  std::string EntityValue() {
    const TByte Quote = *S->P++;
    std::string Value;
    while (true) {
      if (AtEnd()) {
        Fail(QStringLiteral("an entity value is not closed"));
      }
      const TByte C = *S->P;
      if (C == Quote) {
        ++S->P;
        return Value;
      }
      // A percent sign meant as a character has to be written as &#37; here; CharacterReference
      // then puts it into the value.
      if (C == '%') {
        Fail(QStringLiteral("a parameter-entity reference inside an entity value of the document type"));
      }
      if (C == '&') {
        if (S->P + 1 < S->End && S->P[1] == '#') {
          // The character enters the value as plain text, so "&#60;b>" becomes "<b>" and acts as
          // markup when the entity is used, whereas "&#38;lt;" becomes "&lt;" and stays a
          // character.
          AppendUtf8(Value, CharacterReference());
          continue;
        }
        const TByte* Amp = S->P;
        ++S->P;
        const std::string_view Referenced = Name(QStringLiteral("a bare \"&\" in an entity value (write \"&#38;\")"));
        if (AtEnd() || *S->P != ';') {
          FailAt(Amp, QStringLiteral("the entity reference \"&%1\" lacks its \";\"")
                          .arg(QString::fromUtf8(Referenced.data(), static_cast<qsizetype>(Referenced.size()))));
        }
        ++S->P;
        Value.append(reinterpret_cast<const char*>(Amp), static_cast<size_t>(S->P - Amp));
        continue;
      }
      // One LF is stored for CR LF or a lone CR, while CarriageReturn steps over the bytes and
      // makes the same change in the output. In entity text a CR is kept instead and taken by
      // TextChar below.
      if (C == '\r' && S->Main) {
        Value += '\n';
        CarriageReturn();  // in the document type written back as well
        continue;
      }
      const TByte* Start = S->P;
      TextChar();
      Value.append(reinterpret_cast<const char*>(Start), static_cast<size_t>(S->P - Start));
    }
  }

  void ParameterReference() {
    const TByte* Percent = S->P;
    ++S->P;
    const std::string_view Entity = Name(QStringLiteral("a name must follow \"%\""));
    Expect(";", QStringLiteral("the parameter-entity reference \"%%1\" lacks its \";\"")
                    .arg(QString::fromUtf8(Entity.data(), static_cast<qsizetype>(Entity.size()))));
    const auto Found = FParameter.find(Entity);
    // An external entity is never opened. From then on nothing more is declared, since the unread
    // text might have declared the same names first, and the first declaration is the one that
    // binds.
    if (Found == FParameter.end() || Found->second.External) {
      if (Found == FParameter.end() && !FExternalSubset && !FDeclarationsStopped) {
        FailAt(Percent, QStringLiteral("the parameter entity %1 is not declared").arg(Quoted(Entity)));
      }
      FDeclarationsStopped = true;  // what it would declare is unknown
      return;
    }
    TEntity& Declared = Found->second;
    if (Declared.Active) {
      FailAt(Percent, QStringLiteral("the parameter entity %1 refers to itself").arg(Quoted(Entity)));
    }
    // The extra byte makes even a reference to an empty entity count towards the limit.
    FExpanded += static_cast<qsizetype>(Declared.Text.size()) + 1;
    if (FExpanded > KMaxEntityExpansion || FEntityStack.size() >= static_cast<size_t>(KMaxEntityNesting)) {
      FailAt(Percent, QStringLiteral("the parameter entities expand to more than %1 bytes of text or nest more than %2 "
                                     "deep; the file is refused as an entity expansion bomb")
                          .arg(KMaxEntityExpansion)
                          .arg(KMaxEntityNesting));
    }
    const qsizetype Offset = S->Main ? Percent - FMain.Begin : MainOffset();
    FEntityStack.push_back({Found->first, Offset});
    Declared.Active = true;
    TSource Text;
    Text.Begin = Text.P = Text.Kept = reinterpret_cast<const TByte*>(Declared.Text.data());
    Text.End = Text.Begin + Declared.Text.size();
    TSource* Outer = S;
    S = &Text;
    // Nothing read from this source is flushed: CarriageReturn merely steps on outside the
    // document, and declarations replace nothing else. The document's own mark has not moved
    // either, so its bytes go out with the reference as written.
    InternalSubset(false);
    S = Outer;
    Declared.Active = false;
    FEntityStack.pop_back();
    // The declarations of a parameter entity are not copied out: the document type stays as
    // written.
  }
};

}  // namespace

// Expects UTF-8 without a byte-order mark, which would be refused as text outside the root. The
// problem's offset counts in AText, so it fits the file's lines, while the ranges in AKept count
// in AParsed. On failure AKept is emptied and AParsed is left as it was.
bool CheckWellFormedXml(const QByteArray& AText, QByteArray& AParsed, std::vector<TXmlKeptText>& AKept,
                        TXmlProblem& AProblem) {
  TChecker Checker(AText, true);
  const bool Ok = Checker.Run(AParsed, AProblem);
  AKept = Ok ? Checker.TakeKept() : std::vector<TXmlKeptText>();
  return Ok;
}

// The same checks without building any text, for callers that need only the verdict.
bool CheckWellFormedXml(const QByteArray& AText, TXmlProblem& AProblem) {
  TChecker Checker(AText, false);
  QByteArray Unused;
  return Checker.Run(Unused, AProblem);
}

qsizetype XmlLineOf(const char* AText, qsizetype ASize, qsizetype AOffset) {
  // An offset outside the text is brought to its nearest end, so the answer is at least 1.
  const qsizetype Offset = std::clamp<qsizetype>(AOffset, 0, ASize);
  qsizetype Line = 1;
  for (qsizetype I = 0; I < Offset; ++I) {
    if (AText[I] == '\n' || (AText[I] == '\r' && (I + 1 >= ASize || AText[I + 1] != '\n'))) {
      ++Line;
    }
  }
  return Line;
}
