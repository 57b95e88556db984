#include "xml/ProgramXmlUnit.h"

#include "MetaDataXmlUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFile>

#include <algorithm>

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
  const qsizetype Line = Utf8.left(Offset).count('\n') + 1;
  AError = QStringLiteral("%1: line %2: %3")
               .arg(ShownPath(AName))
               .arg(Line)
               .arg(QString::fromUtf8(Result.description()));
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
