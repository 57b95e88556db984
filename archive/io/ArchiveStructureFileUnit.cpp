#include "io/ArchiveStructureFileUnit.h"

#include "layout/ArchiveLayoutUnit.h"
#include "layout/ArchiveNameCheckUnit.h"
#include "PathHelpersUnit.h"
#include "xml/ProgramXmlUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include <utility>
#include <vector>

namespace {

// ---- Paths ----

struct TSplitPath {
  QString Drive;        // "C:", "//server/share", "/" or empty for a relative path
  QStringList Folders;  // the folders after the drive
  QString Last;         // the last component; empty for a path ending in "/"
};

// The letter must be ASCII, since isLetter alone would also take letters of other scripts.
bool HasDriveLetter(const QString& APath) {
  return APath.size() >= 2 && APath[1] == QLatin1Char(':') && APath[0].isLetter() &&
         APath[0].unicode() < 128;
}

// Expects forward slashes. "C:/a/b/c.txt" gives the drive "C:", the folders "a" and "b" and the
// last part "c.txt"; "//server/share/x/y" gives "//server/share", "x" and "y". Doubled slashes
// leave no empty folder.
TSplitPath SplitPath(const QString& APath) {
  TSplitPath Result;
  QString Rest = APath;
  if (HasDriveLetter(Rest)) {
    Result.Drive = Rest.left(2);
    Rest = Rest.mid(2);
  } else if (Rest.startsWith(QLatin1String("//"))) {
    const QStringList Parts = Rest.mid(2).split(QLatin1Char('/'));
    // QStringList::value gives an empty string for a part that is not there, so "//server" alone
    // does not read past the end.
    Result.Drive = QStringLiteral("//") + Parts.value(0) + QLatin1Char('/') + Parts.value(1);
    Rest = Parts.mid(2).join(QLatin1Char('/'));
  } else if (Rest.startsWith(QLatin1Char('/'))) {
    Result.Drive = QStringLiteral("/");
  }
  while (Rest.startsWith(QLatin1Char('/'))) {
    Rest.remove(0, 1);
  }
  QStringList Parts = Rest.split(QLatin1Char('/'));
  Result.Last = Parts.takeLast();
  for (const QString& Part : Parts) {
    if (!Part.isEmpty()) {
      Result.Folders.append(Part);
    }
  }
  return Result;
}

// A drive letter or a leading slash counts on every platform, so that a path stored on another
// system is not joined to the base folder.
bool IsStoredAbsolute(const QString& APath) {
  return HasDriveLetter(APath) || APath.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(APath);
}

// ---- Writing ----

const char* ElementNameOf(TNodeType AKind) {
  // These names must match KindFromElementName, or a saved layout does not read back. A node of
  // kind ntSkip would be written like a file.
  switch (AKind) {
    case ntCategory: return "Category";
    case ntCategoryUncompressed: return "Uncompressed_Category";
    case ntCategoryCompressed: return "Compressed_Category";
    case ntModel: return "Model";
    case ntFolder: return "Folder";
    case ntFile: return "Model_FileName";
    case ntArchiveRoot: return "Archive_Root";
    case ntSkip: break;
  }
  return "Model_FileName";
}

const char* FileSourceValue(TFileSource ASource) {
  // Indexed by the enumerator itself, so the strings must follow the order of TFileSource and grow
  // with it; SourceFromAttribute reads the same words.
  static const char* const Values[] = {"Unknown", "Manual", "ArchiveList", "ArchiveListEdited",
                                       "ArchiveListDeleted"};
  return Values[ASource];
}

void AddNodeElement(pugi::xml_node& AParent, const TArchiveObject* ANode, const QString& ABase) {
  pugi::xml_node Element = AParent.append_child(ElementNameOf(ANode->StoredNodeType()));
  const QString Text =
      ANode->StoredNodeType() == ntFile ? ExtractRelativePath(ABase, ANode->Text()) : ANode->Text();
  Element.append_attribute("File_Source") = FileSourceValue(ANode->FileSource());
  if (!ANode->ModelName().isEmpty()) {
    Element.append_attribute("Model_Name") = XmlBytes(ANode->ModelName()).constData();
  }
  Element.append_attribute("Description") = XmlBytes(ANode->Description()).constData();
  Element.append_attribute("ModelDirectory") =
      XmlBytes(ExtractRelativePath(ABase, ANode->ModelDirectory())).constData();
  // The list a node of an archive list came from, so that a deleted one goes with its list
  // even when the list can no longer be read. Files written before it was kept read as ever.
  if (!ANode->ArchiveList().isEmpty() &&
      (ANode->FileSource() == fsArchiveList || ANode->FileSource() == fsArchiveListEdited ||
       ANode->FileSource() == fsArchiveListDeleted)) {
    Element.append_attribute("ArchiveList") = XmlBytes(ExtractRelativePath(ABase, ANode->ArchiveList())).constData();
  }
  if (!Text.isEmpty()) {
    Element.append_child(pugi::node_pcdata).set_value(XmlBytes(Text).constData());
  }
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    AddNodeElement(Element, ANode->Child(I), ABase);
  }
}

// ---- Reading ----

// The offset of the first byte of AText that does not begin or continue a valid UTF-8
// character (overlong forms, surrogates and values past U+10FFFF included); -1 when all do.
qsizetype FirstInvalidUtf8(const QByteArray& AText) {
  const auto* Bytes = reinterpret_cast<const unsigned char*>(AText.constData());
  const qsizetype Size = AText.size();
  for (qsizetype I = 0; I < Size;) {
    const unsigned char C = Bytes[I];
    int Length = 0;
    char32_t Code = 0;
    if (C < 0x80) {
      ++I;
      continue;
    } else if (C >= 0xC2 && C <= 0xDF) {
      Length = 2;
      Code = C & 0x1F;
    } else if (C >= 0xE0 && C <= 0xEF) {
      Length = 3;
      Code = C & 0x0F;
    } else if (C >= 0xF0 && C <= 0xF4) {
      Length = 4;
      Code = C & 0x07;
    } else {
      return I;
    }
    if (I + Length > Size) {
      return I;
    }
    for (int K = 1; K < Length; ++K) {
      if ((Bytes[I + K] & 0xC0) != 0x80) {
        return I;
      }
      Code = (Code << 6) | (Bytes[I + K] & 0x3F);
    }
    if ((Length == 3 && (Code < 0x800 || (Code >= 0xD800 && Code <= 0xDFFF))) ||
        (Length == 4 && (Code < 0x10000 || Code > 0x10FFFF))) {
      return I;
    }
    I += Length;
  }
  return -1;
}

// The text of an element: its character data, without the line break and indentation that
// separate it from its child elements. The document is parsed with its elements' first
// character data as their values (a node less per element), the rest as child nodes.
QString ElementText(const pugi::xml_node& AElement) {
  QString Text;
  if (*AElement.value() != 0) {
    Text = XmlText(AElement.value());
  }
  for (const pugi::xml_node& Child : AElement.children()) {
    if (Child.type() == pugi::node_pcdata || Child.type() == pugi::node_cdata) {
      Text += XmlText(Child.value());
    }
  }
  qsizetype End = Text.size();
  while (End > 0 && Text[End - 1].isSpace()) {
    --End;
  }
  const QStringView Trailing = QStringView(Text).mid(End);
  if (Trailing.contains(QLatin1Char('\n')) || Trailing.contains(QLatin1Char('\r'))) {
    Text.truncate(End);
  }
  qsizetype Start = 0;
  while (Start < Text.size() && Text[Start].isSpace()) {
    ++Start;
  }
  const QStringView Leading = QStringView(Text).left(Start);
  if (Leading.contains(QLatin1Char('\n')) || Leading.contains(QLatin1Char('\r'))) {
    Text.remove(0, Start);
  }
  return Text;
}

// On false AKind is left unset, so the result has to be tested unless the element was checked
// before.
bool KindFromElementName(const char* AName, TNodeType& AKind) {
  const QString Name = XmlText(AName);
  if (Name.compare(QLatin1String("Category"), Qt::CaseInsensitive) == 0) {
    AKind = ntCategory;
  } else if (Name == QLatin1String("Model")) {
    AKind = ntModel;
  } else if (Name == QLatin1String("Model_FileName")) {
    AKind = ntFile;
  } else if (Name == QLatin1String("Archive_Root")) {
    AKind = ntArchiveRoot;
  } else if (Name == QLatin1String("Uncompressed_Category")) {
    AKind = ntCategoryUncompressed;
  } else if (Name == QLatin1String("Compressed_Category")) {
    AKind = ntCategoryCompressed;
  } else if (Name == QLatin1String("Folder")) {
    AKind = ntFolder;
  } else {
    return false;
  }
  return true;
}

bool SourceFromAttribute(const pugi::xml_node& AElement, TFileSource& ASource) {
  const pugi::xml_attribute Attribute = AElement.attribute("File_Source");
  const QString Value = XmlText(Attribute.value());
  // A missing attribute reads as unknown and is no error. Other words must match exactly, so
  // "manual" in small letters is refused.
  if (!Attribute || Value == QLatin1String("Unknown")) {
    ASource = fsUnknown;
  } else if (Value == QLatin1String("Manual")) {
    ASource = fsManual;
  } else if (Value == QLatin1String("ArchiveList")) {
    ASource = fsArchiveList;
  } else if (Value == QLatin1String("ArchiveListEdited")) {
    ASource = fsArchiveListEdited;
  } else if (Value == QLatin1String("ArchiveListDeleted")) {
    ASource = fsArchiveListDeleted;
  } else {
    return false;
  }
  return true;
}

bool IsTopLevelNodeElement(const char* AName) {
  const QString Name = XmlText(AName);
  return Name == QLatin1String("Category") || Name == QLatin1String("Archive_Root") ||
         Name == QLatin1String("Uncompressed_Category") || Name == QLatin1String("Compressed_Category");
}

class TStructureReader {
 public:
  TStructureReader(TArchiveLayout& ALayout, QString AFileName, const TXmlLineIndex& ALines,
                   TXmlParseBuffer& ABuffer, QString ABaseFolder)
      : FLayout(ALayout), FFileName(std::move(AFileName)), FLines(ALines), FBuffer(ABuffer),
        FBase(std::move(ABaseFolder)) {}

  // Every node element that the reading would meet, checked before the layout is touched.
  void Check(const pugi::xml_node& ARoot) const {
    CheckDepth(ARoot);
    for (const pugi::xml_node& Child : ARoot.children()) {
      if (Child.type() == pugi::node_element && IsTopLevelNodeElement(Child.name())) {
        CheckNode(Child);
      }
    }
  }

  // Reads the checked document into the layout. The node elements are taken out of the
  // document as they are read, so that its memory goes while the layout's grows.
  void Read(pugi::xml_node ARoot) {
    for (pugi::xml_node Child = ARoot.first_child(), Next; Child; Child = Next) {
      Next = Child.next_sibling();
      if (Child.type() != pugi::node_element) {
        continue;
      }
      const QString Name = XmlText(Child.name());
      if (Name == QLatin1String("ArchiveLists")) {
        QStringList Lists = FLayout.ArchiveLists();
        for (const pugi::xml_node& Entry : Child.children()) {
          if (Entry.type() == pugi::node_element) {
            Lists.append(ExpandStoredPath(FBase, ElementText(Entry)));
          }
        }
        FLayout.SetArchiveLists(Lists);
      } else if (IsTopLevelNodeElement(Child.name())) {
        ReadNode(Child, nullptr);
        ARoot.remove_child(Child);
      } else if (Name == QLatin1String("Archive_Directory")) {
        FLayout.SetArchiveDirectory(ExpandStoredPath(FBase, ElementText(Child)));
      } else if (Name == QLatin1String("Append_Descriptions")) {
        FLayout.SetAppendDescriptions(ElementText(Child).toLower() == QLatin1String("true"));
      } else if (Name == QLatin1String("Append_Metadata_Descriptions")) {
        FLayout.SetAppendMetadataDescriptions(ElementText(Child).toLower() == QLatin1String("true"));
      }
    }
  }

 private:
  QString Where(const pugi::xml_node& AElement) const {
    const qsizetype Offset = std::max<qsizetype>(static_cast<qsizetype>(AElement.offset_debug()), 0);
    return QStringLiteral("%1: line %2").arg(ShownPath(FFileName)).arg(FLines.LineOf(Offset));
  }

  // Refuses elements nested deeper than MaxStructureDepth below the top-level nodes, before
  // the walks that go down one level at a time (without an own stack here).
  void CheckDepth(const pugi::xml_node& ARoot) const {
    std::vector<std::pair<pugi::xml_node, int>> Pending;
    for (const pugi::xml_node& Child : ARoot.children()) {
      if (Child.type() == pugi::node_element && IsTopLevelNodeElement(Child.name())) {
        Pending.emplace_back(Child, 1);
      }
    }
    while (!Pending.empty()) {
      const auto [Element, Depth] = Pending.back();
      Pending.pop_back();
      if (Depth > MaxStructureDepth) {
        throw EArchiveLayoutError(QStringLiteral("%1: the element \"%2\" is nested more than %3 levels deep; a "
                                                 "structure file this deep is refused.")
                                      .arg(Where(Element), XmlText(Element.name()))
                                      .arg(MaxStructureDepth));
      }
      for (const pugi::xml_node& Child : Element.children()) {
        if (Child.type() == pugi::node_element) {
          Pending.emplace_back(Child, Depth + 1);
        }
      }
    }
  }

  void CheckNode(const pugi::xml_node& AElement) const {
    TNodeType Kind;
    if (!KindFromElementName(AElement.name(), Kind)) {
      throw EArchiveLayoutError(
          QStringLiteral("Internal error (ArchiveStructureFileUnit): %1: the element \"%2\" is not a node "
                         "element of an archive structure file.")
              .arg(Where(AElement), XmlText(AElement.name())));
    }
    TFileSource Source;
    if (!SourceFromAttribute(AElement, Source)) {
      throw EArchiveLayoutError(
          QStringLiteral("Internal error (ArchiveStructureFileUnit): %1: the element \"%2\" has the unknown "
                         "File_Source \"%3\".")
              .arg(Where(AElement), XmlText(AElement.name()), XmlText(AElement.attribute("File_Source").value())));
    }
    // A character XML cannot hold (a control character, read leniently) would be left out
    // when the layout is saved, and the saved file would read as another layout.
    const auto Unholdable = [](const QString& AValue) {
      return std::any_of(AValue.begin(), AValue.end(), [](QChar C) { return XmlCannotHold(C.unicode()); });
    };
    QString Bad = Unholdable(ElementText(AElement)) ? QStringLiteral("its text") : QString();
    for (const pugi::xml_attribute& Attribute : AElement.attributes()) {
      if (Bad.isEmpty() && Unholdable(XmlText(Attribute.value()))) {
        Bad = QStringLiteral("its attribute \"%1\"").arg(XmlText(Attribute.name()));
      }
    }
    if (!Bad.isEmpty()) {
      throw EArchiveLayoutError(QStringLiteral("%1: the element \"%2\" holds in %3 a control character, which a "
                                               "structure file cannot hold.")
                                    .arg(Where(AElement), XmlText(AElement.name()), Bad));
    }
    if (Kind != ntFile && !IsSafeArchiveName(ElementText(AElement))) {
      throw EArchiveLayoutError(QStringLiteral("%1: the element \"%2\" has the name \"%3\", which is refused: %4.")
                                    .arg(Where(AElement), XmlText(AElement.name()), ElementText(AElement),
                                         UnsafeArchiveNameReason()));
    }
    for (const pugi::xml_node& Child : AElement.children()) {
      if (Child.type() == pugi::node_element) {
        CheckNode(Child);
      }
    }
  }

  // The child of AParent whose text is AText exactly; the last of several wins.
  TArchiveObject* FindChild(TArchiveObject* AParent, const QString& AText) {
    // The index of a parent is built when it is first searched and then kept up by ChildAdded, so
    // a model with many files is not scanned again for each of them.
    auto Found = FChildIndex.find(AParent);
    if (Found == FChildIndex.end()) {
      QHash<QString, TArchiveObject*> Index;
      for (int I = 0; I < AParent->ChildCount(); ++I) {
        Index.insert(AParent->Child(I)->Text(), AParent->Child(I));
      }
      Found = FChildIndex.insert(AParent, Index);
    }
    return Found->value(AText, nullptr);
  }

  void ChildAdded(TArchiveObject* AParent, TArchiveObject* AChild) {
    const auto Found = FChildIndex.find(AParent);
    if (Found != FChildIndex.end()) {
      // Replaces an earlier child of the same text, which agrees with how FindChild fills a new
      // index.
      Found->insert(AChild->Text(), AChild);
    }
  }

  TArchiveObject* FindTopLevel(const QString& AText) const {
    for (int I = 0; I < FLayout.TopLevelCount(); ++I) {
      if (FLayout.TopLevel(I)->Text() == AText) {
        return FLayout.TopLevel(I);
      }
    }
    return nullptr;
  }

  void ReadNode(pugi::xml_node AElement, TArchiveObject* AParent) {
    TNodeType Kind = ntCategory;
    TFileSource Source = fsUnknown;
    // What lies before this element in the text was read (its parents' names, attributes
    // and texts are read before their children): that part of the text goes.
    FBuffer.ReleaseBefore(static_cast<qsizetype>(AElement.offset_debug()) - 1);
    KindFromElementName(AElement.name(), Kind);  // checked before reading began
    SourceFromAttribute(AElement, Source);
    const QString Text = ElementText(AElement);
    TArchiveObject* Node = AParent ? FindChild(AParent, Text) : FindTopLevel(Text);
    if (!Node && AParent && Kind != ntModel && Kind != ntFolder && Kind != ntFile) {
      // A skeleton node an older version let the user move (bin into model): it goes back to
      // its place at the top, with what it holds, instead of becoming a second one.
      TArchiveObject* Base = FindTopLevel(Text);
      if (Base && FLayout.IsBaseNode(Base) && Base->StoredNodeType() == Kind) {
        Node = Base;
      }
    }
    if (!Node) {
      const QString NodeText = Kind == ntFile ? ExpandStoredPath(FBase, Text) : Text;
      Node = FLayout.AddNode(AParent, NodeText, Kind, Source);
      if (AParent) {
        ChildAdded(AParent, Node);
      }
    }
    // The list it came from when the file names one; else the next reading of the lists
    // gives it the first list that names it.
    Node->SetArchiveList(ExpandStoredPath(FBase, XmlText(AElement.attribute("ArchiveList").value())));
    Node->SetModelName(XmlText(AElement.attribute("Model_Name").value()));
    if (const pugi::xml_attribute Description = AElement.attribute("Description")) {
      Node->SetDescription(SharedDescription(Description.value()));
    }
    const pugi::xml_attribute Directory = AElement.attribute("ModelDirectory");
    Node->SetModelDirectory(Directory ? ModelDirectory(Directory.value()) : QString());
    for (pugi::xml_node Child = AElement.first_child(), Next; Child; Child = Next) {
      Next = Child.next_sibling();
      if (Child.type() == pugi::node_element) {
        ReadNode(Child, Node);
        AElement.remove_child(Child);
      }
    }
    // Its children are read: their index goes (FindChild makes it again should a later
    // element of the same name add to the node).
    FChildIndex.remove(Node);
  }

  // The description as a text that the nodes with the same description share: the files of
  // one rule have one. Only so many different ones are kept, so that a layout whose every
  // file has its own description costs no more than before.
  QString SharedDescription(const char* AStored) {
    const QByteArray Stored = QByteArray::fromRawData(AStored, static_cast<qsizetype>(std::strlen(AStored)));
    const auto Found = FDescriptions.constFind(Stored);
    if (Found != FDescriptions.constEnd()) {
      return *Found;
    }
    QString Description = XmlText(AStored);
    if (FDescriptions.size() < MaxSharedDescriptions) {
      FDescriptions.insert(QByteArray(AStored), Description);  // its own copy of the key
    }
    return Description;
  }

  // The expanded model directory; the files of a model share their model's, so the text
  // is kept once for all of them (as long as they come one after the other).
  QString ModelDirectory(const char* AStored) {
    // Remembers one entry only: ten files in a row with the stored directory "../run/" expand it
    // once, and a different directory in between makes it expand again.
    if (!FHaveDirectory || FLastStoredDirectory != AStored) {
      FHaveDirectory = true;
      FLastStoredDirectory = AStored;
      FLastDirectory = ExpandStoredPath(FBase, XmlText(AStored));
    }
    return FLastDirectory;
  }

  static constexpr qsizetype MaxSharedDescriptions = 4096;

  TArchiveLayout& FLayout;
  QString FFileName;
  const TXmlLineIndex& FLines;
  TXmlParseBuffer& FBuffer;
  QString FBase;
  QHash<QByteArray, QString> FDescriptions;
  bool FHaveDirectory = false;
  QByteArray FLastStoredDirectory;
  QString FLastDirectory;
  QHash<const TArchiveObject*, QHash<QString, TArchiveObject*>> FChildIndex;
};

}  // namespace

// With the base "C:/p/arch", the target "C:/p/runs/a.dis" shares the folder "p", so one "../" for
// "arch" is followed by "runs/" and "a.dis", giving "../runs/a.dis".
QString ExtractRelativePath(const QString& ABaseFolder, const QString& ATarget) {
  if (ATarget.isEmpty()) {
    return ATarget;
  }
  const TSplitPath Target = SplitPath(InternalPath(ATarget));
  // The added delimiter makes the last folder of the base count as a folder; without it, it would
  // land in Last and one "../" would be missing.
  const TSplitPath Base = SplitPath(IncludeTrailingDelimiter(ABaseFolder));
  // A target that is relative already or lies on another drive cannot be reached by "../" steps
  // and is returned unchanged.
  if (Target.Drive.isEmpty() || Target.Drive.compare(Base.Drive, Qt::CaseInsensitive) != 0) {
    return ATarget;
  }
  qsizetype Common = 0;
  while (Common < Target.Folders.size() && Common < Base.Folders.size() &&
         SamePath(Target.Folders[Common], Base.Folders[Common])) {
    ++Common;
  }
  QString Result;
  for (qsizetype I = Common; I < Base.Folders.size(); ++I) {
    Result += QStringLiteral("../");
  }
  for (qsizetype I = Common; I < Target.Folders.size(); ++I) {
    Result += Target.Folders[I] + QLatin1Char('/');
  }
  Result += Target.Last;
  // The base folder itself, written with a trailing slash, leaves nothing over. "./" stands for
  // it, because an empty text would read back as no path at all.
  return Result.isEmpty() ? QStringLiteral("./") : Result;
}

QString ExpandStoredPath(const QString& ABaseFolder, const QString& AStored) {
  if (AStored.isEmpty()) {
    return AStored;
  }
  QString Path = AStored;
  Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Remembered because cleanPath drops the trailing slash: with the base "/p/arch", the stored
  // "../runs/" becomes "/p/runs" and gets its slash back as "/p/runs/".
  const bool IsDirectory = Path.endsWith(QLatin1Char('/'));
  if (HasDriveLetter(Path) && !QDir::isAbsolutePath(Path)) {
    return Path;  // a drive of another system: nothing to expand against here
  }
  if (!IsStoredAbsolute(Path)) {
    Path = InternalPath(ABaseFolder) + QLatin1Char('/') + Path;
  }
  Path = QDir::cleanPath(Path);
  // The second test keeps the root "/" from becoming "//".
  if (IsDirectory && !Path.endsWith(QLatin1Char('/'))) {
    Path += QLatin1Char('/');
  }
  // Kept by a node for the layout's life: without the room the joining left to spare.
  Path.squeeze();
  return Path;
}

QByteArray ArchiveStructureBytes(const TArchiveLayout& ALayout, const QString& AFileName) {
  // The bytes fit only a file in the folder of AFileName, since the relative paths are counted
  // from there.
  const QString Base = QFileInfo(AFileName).absolutePath();
  pugi::xml_document Document;
  pugi::xml_node Root = Document.append_child("Archive_Structure");
  pugi::xml_node Lists = Root.append_child("ArchiveLists");
  for (const QString& List : ALayout.ArchiveLists()) {
    pugi::xml_node Entry = Lists.append_child("ArchiveList_File_Name");
    Entry.append_attribute("File_Source") = "Manual";
    Entry.append_child(pugi::node_pcdata).set_value(XmlBytes(ExtractRelativePath(Base, List)).constData());
  }
  for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
    AddNodeElement(Root, ALayout.TopLevel(I), Base);
  }
  // An empty directory is left out altogether, so reading sets none.
  if (!ALayout.ArchiveDirectory().isEmpty()) {
    Root.append_child("Archive_Directory")
        .append_child(pugi::node_pcdata)
        .set_value(XmlBytes(ExtractRelativePath(Base, ALayout.ArchiveDirectory())).constData());
  }
  Root.append_child("Append_Descriptions").append_child(pugi::node_pcdata).set_value(
      ALayout.AppendDescriptions() ? "True" : "False");
  Root.append_child("Append_Metadata_Descriptions").append_child(pugi::node_pcdata).set_value(
      ALayout.AppendMetadataDescriptions() ? "True" : "False");

  return ProgramXmlBytes(Document);
}

void WriteArchiveStructure(const TArchiveLayout& ALayout, const QString& AFileName) {
  QString Error;
  // The bytes are made for the same name they are saved under, which keeps their relative paths
  // right.
  if (!SaveFileAtomically(AFileName, ArchiveStructureBytes(ALayout, AFileName), Error)) {
    throw EArchiveLayoutError(Error);
  }
}

namespace {

// The whole file, read into a buffer of its size (a growing buffer would take up to twice).
QByteArray ReadWholeFile(QFile& AFile) {
  QByteArray Bytes;
  const qint64 Size = AFile.size();
  if (Size > 0 && Size < std::numeric_limits<qsizetype>::max() / 2) {
    Bytes = QByteArray(static_cast<qsizetype>(Size), Qt::Uninitialized);
    const qint64 Read = AFile.read(Bytes.data(), Size);
    Bytes.truncate(static_cast<qsizetype>(std::max<qint64>(Read, 0)));
  }
  Bytes.append(AFile.readAll());  // what grew since, or all of a file of no known size
  return Bytes;
}

// Reads the text into the layout inside a reset begun in AReset once the text has passed
// every check; the text and its document are gone when the caller ends the reset, so that
// the views build their rows without them.
void ReadStructureTextInto(TArchiveLayout& ALayout, QByteArray ABytes, const QString& AName, const QString& ABaseFolder,
                           std::optional<TLayoutReset>& AReset) {
  // The text is parsed in place and the file's bytes go once it is made; the part of it
  // that has been read goes while the rest is read.
  QByteArray Utf8 = XmlUtf8Text(std::move(ABytes));
  const TXmlLineIndex Lines(Utf8);
  // Names and paths read with a replacement character would name other files: refused
  // (after a parse error, which is told first).
  const qsizetype Invalid = FirstInvalidUtf8(Utf8);
  const unsigned char InvalidByte = Invalid >= 0 ? static_cast<unsigned char>(Utf8[Invalid]) : 0;
  TXmlParseBuffer Buffer(Utf8);
  Utf8 = QByteArray();
  pugi::xml_document Document;
  QString Error;
  if (!ParseXmlTextInPlace(Document, Buffer, Lines, AName, Error, pugi::parse_default | pugi::parse_embed_pcdata)) {
    throw EArchiveLayoutError(Error);
  }
  if (Invalid >= 0) {
    throw EArchiveLayoutError(QStringLiteral("%1: line %2: the file is not valid UTF-8 (the byte 0x%3)")
                                  .arg(ShownPath(AName))
                                  .arg(Lines.LineOf(Invalid))
                                  .arg(InvalidByte, 2, 16, QLatin1Char('0')));
  }
  const pugi::xml_node Root = Document.document_element();
  TStructureReader Reader(ALayout, AName, Lines, Buffer, ABaseFolder);
  Reader.Check(Root);

  AReset.emplace(ALayout);
  ALayout.Clear();
  ALayout.CreateBaseNodes();
  Reader.Read(Root);
}

void ReadStructureText(TArchiveLayout& ALayout, QByteArray ABytes, const QString& AName, const QString& ABaseFolder) {
  std::optional<TLayoutReset> Reset;
  ReadStructureTextInto(ALayout, std::move(ABytes), AName, ABaseFolder, Reset);
}

}  // namespace

void ReadArchiveStructure(TArchiveLayout& ALayout, const QString& AFileName) {
  const QString FileName = QFileInfo(AFileName).absoluteFilePath();
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) {
    throw EArchiveLayoutError(
        QStringLiteral("Cannot read %1: %2").arg(ShownPath(FileName), File.errorString()));
  }
  QByteArray Bytes = ReadWholeFile(File);
  File.close();
  ReadStructureText(ALayout, std::move(Bytes), FileName, QFileInfo(FileName).absolutePath());
}

void ReadArchiveStructure(TArchiveLayout& ALayout, const QByteArray& ABytes, const QString& AName,
                          const QString& ABaseFolder) {
  ReadStructureText(ALayout, ABytes, AName, ABaseFolder);
}
