/*
 * Turns pugixml documents into the program's XML bytes and parses XML from bytes or files. Saving
 * runs the document through a writer that makes CR LF line ends and hands the bytes on to be
 * stored; loading reads the whole file and lets ParseXmlBytes word the error.
 */
#include "ProgramXmlUnit.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// Collects pugixml's output with every line break as CR LF.
class TCrLfWriter final : public pugi::xml_writer {
 public:
  QByteArray Bytes;
  void write(const void* AData, size_t ASize) override {
    const char* Data = static_cast<const char*>(AData);
    for (size_t I = 0; I < ASize; ++I) {
      // Looks at the bytes gathered so far, not at this chunk, so a CR that ended the previous
      // call counts too; LF becomes CR LF and an existing CR LF stays as it is.
      if (Data[I] == '\n' && !(Bytes.endsWith('\r'))) {
        Bytes.append('\r');
      }
      Bytes.append(Data[I]);
    }
  }
};

}  // namespace

void StartProgramXml(pugi::xml_document& ADocument) {
  ADocument.reset();
  pugi::xml_node Declaration = ADocument.append_child(pugi::node_declaration);
  Declaration.append_attribute("version") = "1.0";
  Declaration.append_attribute("encoding") = "utf-8";
}

QByteArray ProgramXmlBytes(const pugi::xml_document& ADocument) {
  TCrLfWriter Writer;
  ADocument.save(Writer, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
  return Writer.Bytes;
}

bool SaveProgramXml(const pugi::xml_document& ADocument, const QString& AFileName, QString& AError) {
  return SaveFileAtomically(AFileName, ProgramXmlBytes(ADocument), AError);
}

bool ParseXmlBytes(pugi::xml_document& ADocument, const QByteArray& ABytes, const QString& AName,
                   QString& AError, unsigned AParseOptions) {
  const pugi::xml_parse_result Result =
      ADocument.load_buffer(ABytes.constData(), static_cast<size_t>(ABytes.size()), AParseOptions);
  if (Result) {
    return true;
  }
  const qsizetype Offset = std::clamp<qsizetype>(static_cast<qsizetype>(Result.offset), 0, ABytes.size());
  const qsizetype Line = ABytes.left(Offset).count('\n') + 1;
  AError = QStringLiteral("%1: line %2: %3")
               .arg(QDir::toNativeSeparators(AName))
               .arg(Line)
               .arg(QString::fromUtf8(Result.description()));
  return false;
}

bool LoadXmlFile(pugi::xml_document& ADocument, const QString& AFileName, QString& AError,
                 unsigned AParseOptions) {
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(AFileName), File.errorString());
    return false;
  }
  return ParseXmlBytes(ADocument, File.readAll(), AFileName, AError, AParseOptions);
}
