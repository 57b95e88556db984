#include "xml/ProgramXmlUnit.h"

#include "MetaDataXmlUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

void AppendEscaped(QByteArray& AOut, const QString& AText, bool AAttribute) {
  QString Escaped;
  Escaped.reserve(AText.size());
  for (const QChar C : AText) {
    const char16_t U = C.unicode();
    if (U == u'&') {
      Escaped += QLatin1String("&amp;");
    } else if (U == u'<') {
      Escaped += QLatin1String("&lt;");
    } else if (U == u'>' && !AAttribute) {
      Escaped += QLatin1String("&gt;");
    } else if (U == u'"' && AAttribute) {
      Escaped += QLatin1String("&quot;");
    } else if (U == u'\n' && !AAttribute) {
      Escaped += QLatin1String("\r\n");  // reads back as "\n"
    } else if (U == u'\t' || U == u'\n' || U == u'\r') {
      // Line breaks and tabs in attributes as references, so that reading gives them back
      // unchanged; a CR in text as a reference too, a tab as it is.
      if (AAttribute || U == u'\r') {
        Escaped += QStringLiteral("&#%1;").arg(static_cast<int>(U), 2, 10, QLatin1Char('0'));
      } else {
        Escaped += C;
      }
    } else if (XmlCannotHold(U)) {
      // A character XML cannot hold, not even as a reference, is left out, so the file stays
      // well-formed XML.
    } else {
      Escaped += C;
    }
  }
  AOut.append(Escaped.toUtf8());
}

}  // namespace

QString WithoutUnholdable(QString AText) {
  AText.removeIf([](QChar C) { return XmlCannotHold(C.unicode()); });
  return AText;
}

namespace {

void AppendIndent(QByteArray& AOut, int ADepth) {
  for (int I = 0; I < ADepth; ++I) {
    AOut.append("  ");
  }
}

// One element per line; an element's text comes directly after its start tag, before its
// child elements.
void WriteElement(QByteArray& AOut, const pugi::xml_node& AElement, int ADepth) {
  AppendIndent(AOut, ADepth);
  AOut.append('<').append(AElement.name());
  for (const pugi::xml_attribute& Attribute : AElement.attributes()) {
    AOut.append(' ').append(Attribute.name()).append("=\"");
    AppendEscaped(AOut, XmlText(Attribute.value()), true);
    AOut.append('"');
  }
  QString Text;
  bool HasChildElements = false;
  for (const pugi::xml_node& Child : AElement.children()) {
    if (Child.type() == pugi::node_pcdata || Child.type() == pugi::node_cdata) {
      Text += XmlText(Child.value());
    } else if (Child.type() == pugi::node_element) {
      HasChildElements = true;
    }
  }
  if (Text.isEmpty() && !HasChildElements) {
    AOut.append(" />\r\n");
    return;
  }
  AOut.append('>');
  AppendEscaped(AOut, Text, false);
  if (HasChildElements) {
    AOut.append("\r\n");
    for (const pugi::xml_node& Child : AElement.children()) {
      if (Child.type() == pugi::node_element) {
        WriteElement(AOut, Child, ADepth + 1);
      }
    }
    AppendIndent(AOut, ADepth);
  }
  AOut.append("</").append(AElement.name()).append(">\r\n");
}

}  // namespace

void StartProgramXml(pugi::xml_document& ADocument) {
  ADocument.reset();
  pugi::xml_node Declaration = ADocument.append_child(pugi::node_declaration);
  Declaration.append_attribute("version") = "1.0";
  Declaration.append_attribute("encoding") = "utf-8";
}

QByteArray ProgramXmlBytes(const pugi::xml_document& ADocument) {
  QByteArray Bytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
  if (const pugi::xml_node Root = ADocument.document_element()) {
    WriteElement(Bytes, Root, 0);
  }
  return Bytes;
}

bool SaveProgramXml(const pugi::xml_document& ADocument, const QString& AFileName, QString& AError) {
  return SaveFileAtomically(AFileName, ProgramXmlBytes(ADocument), AError);
}

namespace {

QString ParseErrorText(const QString& AName, qsizetype ALine, const pugi::xml_parse_result& AResult) {
  return QStringLiteral("%1: line %2: %3").arg(ShownPath(AName)).arg(ALine).arg(QString::fromUtf8(AResult.description()));
}

}  // namespace

TXmlLineIndex::TXmlLineIndex(const QByteArray& AText) {
  const char* const Begin = AText.constData();
  const char* const End = Begin + AText.size();
  const auto EachBreak = [Begin, End](const auto& AVisit) {
    for (const char* P = Begin; P < End;) {
      const void* Found = std::memchr(P, '\n', static_cast<size_t>(End - P));
      if (!Found) {
        break;
      }
      const char* Break = static_cast<const char*>(Found);
      AVisit(Break - Begin);
      P = Break + 1;
    }
  };
  // Counted first, so that the list is made once at its size; offsets of four bytes while
  // the text allows.
  size_t Breaks = 0;
  EachBreak([&Breaks](qsizetype) { ++Breaks; });
  if (static_cast<quint64>(AText.size()) <= std::numeric_limits<std::uint32_t>::max()) {
    FShortBreaks.reserve(Breaks);
    EachBreak([this](qsizetype AOffset) { FShortBreaks.push_back(static_cast<std::uint32_t>(AOffset)); });
  } else {
    FBreaks.reserve(Breaks);
    EachBreak([this](qsizetype AOffset) { FBreaks.push_back(AOffset); });
  }
}

qsizetype TXmlLineIndex::LineOf(qsizetype AOffset) const {
  if (!FBreaks.empty()) {
    return static_cast<qsizetype>(std::lower_bound(FBreaks.begin(), FBreaks.end(), AOffset) - FBreaks.begin()) + 1;
  }
  if (AOffset > static_cast<qsizetype>(std::numeric_limits<std::uint32_t>::max())) {
    return static_cast<qsizetype>(FShortBreaks.size()) + 1;
  }
  const auto Offset = static_cast<std::uint32_t>(std::max<qsizetype>(AOffset, 0));
  return static_cast<qsizetype>(std::lower_bound(FShortBreaks.begin(), FShortBreaks.end(), Offset) -
                                FShortBreaks.begin()) +
         1;
}

QByteArray XmlUtf8Text(QByteArray ABytes) {
  QByteArray Utf8;
  TMetaDataXmlEncoding Encoding;
  QString Unsupported;
  XmlBytesToUtf8(ABytes, Utf8, Encoding, Unsupported);
  return Utf8;
}

#ifdef Q_OS_LINUX
namespace {

// The document's memory. Its pages (32 KiB) are given mappings of their own, so that a page
// freed goes back to the system at once: a large structure file's document is freed while
// its layout is built, and its pages would otherwise be left as holes in the heap, which
// the layout's nodes fill only in part. Smaller blocks come from the heap. Each block keeps
// its size before it.
constexpr size_t XmlBlockHeader = 16;
constexpr size_t XmlMappedBlock = 32 * 1024;

void* AllocateXmlBlock(size_t ASize) {
  const size_t Total = ASize + XmlBlockHeader;
  void* Block = nullptr;
  if (ASize >= XmlMappedBlock) {
    Block = mmap(nullptr, Total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Block == MAP_FAILED) {
      return nullptr;
    }
  } else {
    Block = std::malloc(Total);
    if (!Block) {
      return nullptr;
    }
  }
  *static_cast<size_t*>(Block) = ASize;
  return static_cast<char*>(Block) + XmlBlockHeader;
}

void FreeXmlBlock(void* APointer) {
  if (!APointer) {
    return;
  }
  char* Block = static_cast<char*>(APointer) - XmlBlockHeader;
  const size_t Size = *reinterpret_cast<size_t*>(Block);
  if (Size >= XmlMappedBlock) {
    munmap(Block, Size + XmlBlockHeader);
  } else {
    std::free(Block);
  }
}

// Set before main, before any document of the program exists (a document must be freed by
// the functions that made it).
const bool XmlMemorySet = [] {
  pugi::set_memory_management_functions(AllocateXmlBlock, FreeXmlBlock);
  return true;
}();

}  // namespace
#endif

TXmlParseBuffer::TXmlParseBuffer(const QByteArray& AText) : FSize(AText.size()) {
  const size_t Length = static_cast<size_t>(std::max<qsizetype>(FSize, 1));
#ifdef Q_OS_LINUX
  void* Mapped = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapped != MAP_FAILED) {
    FData = static_cast<char*>(Mapped);
    FMapped = Length;
  }
#endif
  if (!FData) {
    FData = new char[Length];
  }
  std::memcpy(FData, AText.constData(), static_cast<size_t>(FSize));
}

TXmlParseBuffer::~TXmlParseBuffer() {
#ifdef Q_OS_LINUX
  if (FMapped) {
    munmap(FData, FMapped);
    return;
  }
#endif
  delete[] FData;
}

void TXmlParseBuffer::ReleaseBefore(qsizetype AOffset) {
#ifdef Q_OS_LINUX
  // Given back in steps of a few megabytes, so that a layout of many nodes makes few calls.
  constexpr size_t Step = 4u << 20;
  const size_t Page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t End = static_cast<size_t>(std::clamp<qsizetype>(AOffset, 0, FSize)) / Page * Page;
  if (FMapped && End >= FReleased + Step) {
    madvise(FData + FReleased, End - FReleased, MADV_DONTNEED);
    FReleased = End;
  }
#else
  (void)AOffset;
#endif
}

bool ParseXmlTextInPlace(pugi::xml_document& ADocument, TXmlParseBuffer& ABuffer, const TXmlLineIndex& ALines,
                         const QString& AName, QString& AError, unsigned AParseOptions) {
  const qsizetype Size = ABuffer.Size();
  const pugi::xml_parse_result Result =
      ADocument.load_buffer_inplace(ABuffer.Data(), static_cast<size_t>(Size), AParseOptions, pugi::encoding_utf8);
  if (Result) {
    return true;
  }
  AError = ParseErrorText(AName, ALines.LineOf(std::clamp<qsizetype>(static_cast<qsizetype>(Result.offset), 0, Size)),
                          Result);
  return false;
}

bool ParseXmlBytes(pugi::xml_document& ADocument, const QByteArray& ABytes, const QString& AName,
                   QString& AError, unsigned AParseOptions, QByteArray* AParsed) {
  // Files of other programs (archive lists) may be declared windows-1252 or ISO-8859-1, or be
  // UTF-16; what cannot be decoded is parsed as UTF-8.
  QByteArray Utf8;
  TMetaDataXmlEncoding Encoding;
  QString Unsupported;
  XmlBytesToUtf8(ABytes, Utf8, Encoding, Unsupported);
  if (AParsed) {
    *AParsed = Utf8;
  }
  const pugi::xml_parse_result Result =
      ADocument.load_buffer(Utf8.constData(), static_cast<size_t>(Utf8.size()), AParseOptions, pugi::encoding_utf8);
  if (Result) {
    return true;
  }
  const qsizetype Offset = std::clamp<qsizetype>(static_cast<qsizetype>(Result.offset), 0, Utf8.size());
  AError = ParseErrorText(AName, Utf8.left(Offset).count('\n') + 1, Result);
  return false;
}

bool LoadXmlFile(pugi::xml_document& ADocument, const QString& AFileName, QString& AError,
                 unsigned AParseOptions) {
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot read %1: %2").arg(ShownPath(AFileName), File.errorString());
    return false;
  }
  return ParseXmlBytes(ADocument, File.readAll(), AFileName, AError, AParseOptions);
}
