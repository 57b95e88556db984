#include "builder/DownloadEntriesUnit.h"

#include "FileNameUnit.h"
#include "CsdgmValuesUnit.h"
#include "FileWriteUnit.h"
#include "MetaDataXmlUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "xml/ProgramXmlUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace {

pugi::xml_node FirstChildElement(pugi::xml_node AParent, const char* AName) {
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && std::string_view(Child.name()) == AName) {
      return Child;
    }
  }
  return {};
}

// The first child element AName of AParent; when there is none, a new one placed where the
// standard's order of AParent's children (AOrder, which holds AName) puts it: before the
// first child that comes later in that order, else at the end.
pugi::xml_node FirstOrNewChildElement(pugi::xml_node AParent, const char* AName,
                                      std::span<const std::string_view> AOrder) {
  pugi::xml_node Found = FirstChildElement(AParent, AName);
  if (Found) {
    return Found;
  }
  const auto Later = std::find(AOrder.begin(), AOrder.end(), std::string_view(AName));
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element && Later != AOrder.end() &&
        std::find(Later + 1, AOrder.end(), std::string_view(Child.name())) != AOrder.end()) {
      return AParent.insert_child_before(AName, Child);
    }
  }
  return AParent.append_child(AName);
}

// The sections of a record and the parts of a distribution section, in the standard's order.
constexpr std::array<std::string_view, 7> MetadataSections = {"idinfo", "dataqual", "spdoinfo", "spref",
                                                               "eainfo",  "distinfo", "metainfo"};
constexpr std::array<std::string_view, 7> DistributionParts = {"distrib", "resdesc",  "distliab", "stdorder",
                                                                "custom",  "techpreq", "availabl"};

void AppendTextElement(pugi::xml_node AParent, const char* AName, const QString& AText) {
  pugi::xml_node Element = AParent.append_child(AName);
  const QByteArray Bytes = AText.toUtf8();
  if (!Bytes.isEmpty()) {
    Element.text().set(Bytes.constData());
  }
}

pugi::xml_node AppendDigitalForm(pugi::xml_node AStdOrder, const TDigitalFormText& AForm) {
  pugi::xml_node DigForm = AStdOrder.append_child("digform");
  pugi::xml_node DigTInfo = DigForm.append_child("digtinfo");
  AppendTextElement(DigTInfo, "formname", AForm.FormName);
  AppendTextElement(DigTInfo, "formvern", QStringLiteral("1.0"));
  AppendTextElement(DigTInfo, "formspec", AForm.FormSpec);
  AppendTextElement(DigTInfo, "formcont", AForm.FormCont);
  AppendTextElement(DigTInfo, "transize", AForm.TransSize);
  pugi::xml_node NetworkA =
      DigForm.append_child("digtopt").append_child("onlinopt").append_child("computer").append_child("networka");
  AppendTextElement(NetworkA, "networkr", AForm.NetworkR);
  return DigForm;
}


}  // namespace

QList<TDigitalFormText> DigitalFormTexts(const std::vector<TFileData>& AFileData) {
  QList<TDigitalFormText> Forms;
  for (const TFileData& Data : AFileData) {
    Forms.append({Data.FileName, Data.FileType, TrimDescription(Data.Description), TransferSizeText(Data.FileSize),
                  Data.URL});
  }
  return Forms;
}

QString TransferSizeText(double AMegabytes, int ASignificantDigits) {
  if (ASignificantDigits < 15) {
    AMegabytes = QString::number(AMegabytes, 'g', ASignificantDigits).toDouble();
  }
  return FormatCsdgmNumber(AMegabytes);
}

QString TrimDescription(const QString& ADescription) {
  qsizetype First = 0;
  qsizetype Last = ADescription.size();
  while (First < Last && ADescription.at(First).unicode() <= 32) {
    ++First;
  }
  while (Last > First && ADescription.at(Last - 1).unicode() <= 32) {
    --Last;
  }
  return ADescription.mid(First, Last - First);
}

namespace {

// WriteDigitalFormsToDocument, answering the new digform elements in their order.
std::vector<pugi::xml_node> ReplaceDigitalForms(pugi::xml_document& ADocument, const QList<TDigitalFormText>& AForms) {
  pugi::xml_node Root = ADocument.document_element();
  if (!Root) {
    Root = ADocument.append_child("metadata");
  }
  // A section or part that is missing goes where the standard's order (and the schema)
  // wants it: distinfo before metainfo, stdorder before custom, techpreq and availabl.
  pugi::xml_node DistInfo = FirstOrNewChildElement(Root, "distinfo", MetadataSections);
  pugi::xml_node StdOrder = FirstOrNewChildElement(DistInfo, "stdorder", DistributionParts);

  // Set the children aside: old digital forms and text go, nondig comes first, the rest last.
  std::vector<pugi::xml_node> NonDigital;
  std::vector<pugi::xml_node> Others;
  std::vector<pugi::xml_node> Discarded;
  for (pugi::xml_node Child = StdOrder.first_child(); Child; Child = Child.next_sibling()) {
    const pugi::xml_node_type Type = Child.type();
    if (Type == pugi::node_pcdata || Type == pugi::node_cdata) {
      Discarded.push_back(Child);
    } else if (Type == pugi::node_element && std::string_view(Child.name()) == "digform") {
      Discarded.push_back(Child);
    } else if (Type == pugi::node_element && std::string_view(Child.name()) == "nondig") {
      NonDigital.push_back(Child);
    } else {
      Others.push_back(Child);
    }
  }
  for (pugi::xml_node Node : Discarded) {
    StdOrder.remove_child(Node);
  }
  StdOrder.remove_attributes();

  for (pugi::xml_node Node : NonDigital) {
    StdOrder.append_move(Node);
  }
  std::vector<pugi::xml_node> Forms;
  for (const TDigitalFormText& Form : AForms) {
    Forms.push_back(AppendDigitalForm(StdOrder, Form));
  }
  for (pugi::xml_node Node : Others) {
    StdOrder.append_move(Node);
  }
  return Forms;
}

QByteArray BytesWithOwnSize(pugi::xml_document& ADocument, const TMetaDataXmlEncoding& AEncoding,
                            pugi::xml_node AOwnForm) {
  pugi::xml_text Size = AOwnForm.child("digtinfo").child("transize").text();
  const auto BytesWith = [&](const QString& AText) {
    Size.set(AText.toLatin1().constData());
    return MetaDataXmlBytes(ADocument, AEncoding);
  };
  // The size text is digits, ".", "E" and "-", each of the same width in the file's
  // encoding: the file's size is Base + Width x (length of the text).
  const QByteArray One = BytesWith(QStringLiteral("0"));
  const qsizetype Width = BytesWith(QStringLiteral("00")).size() - One.size();
  const qsizetype Base = One.size() - Width;
  if (Width > 0) {
    // Writing the number changes the size it states: take the length whose size has a text
    // of that very length. With 15 significant digits there is not always one; a few digits
    // fewer give one, still fine enough to tell every byte of the file.
    for (int Digits = 15; Digits >= 1; --Digits) {
      for (qsizetype Length = 1; Length <= 32; ++Length) {
        const qsizetype FileSize = Base + Width * Length;
        const QString Text = TransferSizeText(static_cast<double>(FileSize) / 1048576.0, Digits);
        if (Text.size() == Length) {
          QByteArray Bytes = BytesWith(Text);
          if (Bytes.size() == FileSize) {
            return Bytes;
          }
        }
      }
    }
  }
  return BytesWith(TransferSizeText(static_cast<double>(One.size()) / 1048576.0));
}

}  // namespace

void WriteDigitalFormsToDocument(pugi::xml_document& ADocument, const QList<TDigitalFormText>& AForms) {
  ReplaceDigitalForms(ADocument, AForms);
}

bool WriteDigitalFormsToFile(const QString& AOutputFile, const QString& AInputFile,
                             const QList<TDigitalFormText>& AForms, QString& AError, qsizetype AOwnForm) {
  const QString Input = AInputFile.isEmpty() ? AOutputFile : AInputFile;
  pugi::xml_document Document;
  TMetaDataXmlEncoding Encoding;
  if (!LoadMetaDataXml(Document, Input, Encoding, AError)) {
    return false;
  }
  const std::vector<pugi::xml_node> Forms = ReplaceDigitalForms(Document, AForms);
  const QByteArray Bytes = AOwnForm >= 0 && AOwnForm < static_cast<qsizetype>(Forms.size())
                               ? BytesWithOwnSize(Document, Encoding, Forms[static_cast<size_t>(AOwnForm)])
                               : MetaDataXmlBytes(Document, Encoding);
  return SaveFileAtomically(AOutputFile, Bytes, AError);
}







