/*
 * Supplies the rule list with its default table, its sort orders and its XML form. The defaults
 * are parsed once from a built-in resource and copied into a list by SetDefaultExtensions;
 * ReadExtensionsFile then lays the file's items over whatever the list holds, matching by
 * lower-cased extension. One table, indexed by the type's ordinal, serves both the captions and
 * the FileType texts, for reading as well as writing. Reading and writing both end up with the
 * SortRecords order, and that order decides which of two case twins counts as the first.
 */
#include "rules/ExtensionTypeUnit.h"

#include "FileNameUnit.h"
#include "xml/ProgramXmlUnit.h"
#include "StringHelpersUnit.h"
#include "rules/UserConfigUnit.h"
#include "PathHelpersUnit.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The default table is compiled in from ExtensionRules.qrc; the archive library is static,
// so its resources are registered explicitly.
static void InitExtensionResources() { Q_INIT_RESOURCE(ExtensionRules); }

namespace {

struct TTypeNames {
  const char* Caption;
  const char* FileType;
};

// The position of an entry is its type: entry 2 belongs to etTrackwellInput. The entries must
// follow the order of TExtensionType, because the check below compares the number of entries and
// cannot notice two that are swapped.
constexpr TTypeNames TypeNames[] = {
    {"Model input", "Input"},
    {"Model output", "Output"},
    {"Trackwell input", "TRACKWELL_Input"},
    {"Trackwell output", "TRACKWELL_Output"},
    {"Tallywick input", "Tallywick_Input"},
    {"Tallywick output", "Tallywick_Output"},
    {"SOLUTEX input", "SOLUTEX_Input"},
    {"SOLUTEX output", "SOLUTEX_Output"},
    {"Other input", "Other_Input"},
    {"Other output", "Other_Output"},
    {"Ancillary", "Ancillary"},
};
static_assert(std::size(TypeNames) == ExtensionTypeCount, "one caption per extension type");

struct TDefaultRule {
  QString Extension;
  TExtensionType Type;
  QString Description;
};

[[noreturn]] void DefaultTableFault(int ALine, const char* AWhat) {
  std::fprintf(stderr, "Assertion failure (ExtensionTypeUnit): default extension table line %d: %s\n",
               ALine, AWhat);
  std::abort();
}

// The default table, parsed once from the resource.
const std::vector<TDefaultRule>& DefaultRules() {
  // A function-local static runs the parser on the first call and keeps the result; later calls
  // return the same vector, so references to it stay valid.
  static const std::vector<TDefaultRule> Rules = [] {
    // Must come before the file is opened: without the registration a static library's resource
    // may not be found under its path.
    InitExtensionResources();
    QFile File(QStringLiteral(":/extensions/DefaultExtensions.tsv"));
    if (!File.open(QIODevice::ReadOnly)) {
      DefaultTableFault(0, "the table is not built in");
    }
    std::vector<TDefaultRule> Result;
    const QList<QByteArray> Lines = File.readAll().split('\n');
    for (int Index = 0; Index < Lines.size(); ++Index) {
      QByteArray Line = Lines[Index];
      // The split leaves a carriage return at the end of each line if the table was stored with
      // Windows line ends; it would otherwise become part of the description.
      if (Line.endsWith('\r')) {
        Line.chop(1);
      }
      if (Line.isEmpty() || Line.startsWith('#')) {
        continue;
      }
      const QList<QByteArray> Fields = Line.split('\t');
      // An empty description still needs its tab, since the split keeps empty fields and two
      // fields are refused.
      if (Fields.size() != 3) {
        DefaultTableFault(Index + 1, "expected extension, FileType and description");
      }
      TExtensionType Type;
      if (!ExtensionTypeFromFileTypeValue(QString::fromUtf8(Fields[1]), Type)) {
        DefaultTableFault(Index + 1, "unknown FileType");
      }
      Result.push_back({QString::fromUtf8(Fields[0]), Type, QString::fromUtf8(Fields[2])});
    }
    return Result;
  }();
  return Rules;
}

// Line of a node in the bytes it was parsed from, for messages.
qsizetype LineOf(const QByteArray& ABytes, ptrdiff_t AOffset) {
  const qsizetype Offset = std::clamp<qsizetype>(static_cast<qsizetype>(AOffset), 0, ABytes.size());
  return ABytes.left(Offset).count('\n') + 1;
}

}  // namespace

const QStringList& ExtensionTypeCaptions() {
  static const QStringList Captions = [] {
    QStringList Result;
    for (const TTypeNames& Names : TypeNames) {
      Result.append(QString::fromLatin1(Names.Caption));
    }
    return Result;
  }();
  return Captions;
}

QString ExtensionTypeCaption(TExtensionType AType) {
  return QString::fromLatin1(TypeNames[AType].Caption);
}

QString ExtensionFileTypeValue(TExtensionType AType) {
  return QString::fromLatin1(TypeNames[AType].FileType);
}

// AType is written only on a match; after false it holds whatever the caller had in it.
bool ExtensionTypeFromFileTypeValue(const QString& AValue, TExtensionType& AType) {
  for (int I = 0; I < ExtensionTypeCount; ++I) {
    if (AValue.compare(QLatin1String(TypeNames[I].FileType), Qt::CaseInsensitive) == 0) {
      AType = static_cast<TExtensionType>(I);
      return true;
    }
  }
  return false;
}

// Each rule is allocated on its own, so the returned pointer stays valid while the list grows or
// is sorted. It ends with Delete, Clear, Assign or SetDefaultExtensions.
TExtensionObject* TExtensionList::Add() {
  FItems.push_back(std::make_unique<TExtensionObject>());
  return FItems.back().get();
}

TExtensionObject* TExtensionList::Add(const QString& AExtension, TExtensionType AType,
                                      const QString& ADescription) {
  TExtensionObject* Rule = Add();
  Rule->Extension = AExtension;
  Rule->ExtensionType = AType;
  Rule->Description = ADescription;
  return Rule;
}

void TExtensionList::Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }

void TExtensionList::Clear() { FItems.clear(); }

// Looks for the very object, not for an equal rule: a copy with the same texts gives -1.
int TExtensionList::IndexOf(const TExtensionObject* ARule) const {
  const auto Found = std::find_if(FItems.begin(), FItems.end(),
                                  [ARule](const auto& R) { return R.get() == ARule; });
  return Found == FItems.end() ? -1 : static_cast<int>(Found - FItems.begin());
}

void TExtensionList::Assign(const TExtensionList& ASource) {
  // Clearing the list would destroy the source when both are the same list.
  if (&ASource == this) {
    return;
  }
  FItems.clear();
  FItems.reserve(ASource.FItems.size());
  for (const auto& Rule : ASource.FItems) {
    FItems.push_back(std::make_unique<TExtensionObject>(*Rule));
  }
}

// Letter case counts here, unlike in matching, so changing .nam to .NAM is a difference. Passing
// both ends makes lists of different length unequal without reading past the shorter one.
bool TExtensionList::SameRules(const TExtensionList& AOther) const {
  return std::equal(FItems.begin(), FItems.end(), AOther.FItems.begin(), AOther.FItems.end(),
                    [](const auto& A, const auto& B) {
                      return A->Extension == B->Extension && A->ExtensionType == B->ExtensionType &&
                             A->Description == B->Description;
                    });
}

void TExtensionList::SetDefaultExtensions() {
  FItems.clear();
  const std::vector<TDefaultRule>& Defaults = DefaultRules();
  FItems.reserve(Defaults.size());
  for (const TDefaultRule& Rule : Defaults) {
    Add(Rule.Extension, Rule.Type, Rule.Description);
  }
  SortRecords();
}

// The sort must be stable: .nam and .NAM compare equal, and the one that stood first has to stay
// first, because the first of such twins is the rule that applies.
void TExtensionList::SortRecords() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
    return CompareIgnoringCase(A->Extension, B->Extension) < 0;
  });
}

void TExtensionList::SortFunction() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
    if (A->ExtensionType != B->ExtensionType) {
      return A->ExtensionType < B->ExtensionType;
    }
    return CompareIgnoringCase(A->Extension, B->Extension) < 0;
  });
}

// Rules with equal descriptions keep the order they had, so a list sorted by extension beforehand
// stays sorted by extension within each description.
void TExtensionList::SortDescription() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
    return CompareIgnoringCase(A->Description, B->Description) < 0;
  });
}

int DefaultExtensionCount() { return static_cast<int>(DefaultRules().size()); }

// Takes extensions off the end one at a time and puts each in front of those already found, which
// keeps their order. For a.REFERENCE.b.c it takes .c, .b and .REFERENCE, then stops, giving
// .REFERENCE.b.c.
QString ExtractCompoundExtension(const QString& AFileName) {
  QString Result;
  QString Name = AFileName;
  for (;;) {
    const qsizetype Start = LastExtensionStart(Name);
    if (Start < 0) {
      break;
    }
    const QString Extension = Name.mid(Start);
    Result.prepend(Extension);
    Name.truncate(Start);
    if (Extension.compare(QLatin1String(".reference"), Qt::CaseInsensitive) == 0) {
      break;
    }
  }
  return Result;
}

bool GetExtensionsFileName(QString& AFileName, QString& AError) {
  QString Folder;
  if (!GetUserConfigFolder(Folder, AError)) {
    return false;
  }
  AFileName = Folder + QStringLiteral("/Extensions.xml");
  return true;
}

// Only earlier rules are searched, so the rule that applies has no twin itself. For .nam, .NAM and
// .Nam the results are -1, 0 and 0.
int CaseTwinOf(const TExtensionList& AList, int AIndex) {
  const QString Extension = AList[AIndex]->Extension;
  if (Extension.contains(QLatin1Char('*'))) {
    return -1;
  }
  const QString Key = AsciiLower(Extension);
  for (int I = 0; I < AIndex; ++I) {
    if (AsciiLower(AList[I]->Extension) == Key) {
      return I;
    }
  }
  return -1;
}

bool ReadExtensionsFile(TExtensionList& AList, const QString& AFileName, QString& AError, QStringList* AWarnings) {
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot read %1: %2").arg(ShownPath(AFileName), File.errorString());
    return false;
  }
  pugi::xml_document Document;
  QByteArray Bytes;  // as parsed, for the line numbers of the messages
  if (!ParseXmlBytes(Document, File.readAll(), AFileName, AError, pugi::parse_default, &Bytes)) {
    return false;
  }

  // Existing rules by lower-cased extension; the first of equal keys wins. Rules added from
  // the file are not entered, so a repeated new extension adds a second rule.
  QHash<QString, TExtensionObject*> Index;
  for (int I = 0; I < AList.Count(); ++I) {
    const QString Key = AsciiLower(AList[I]->Extension);
    if (!Index.contains(Key)) {
      Index.insert(Key, AList[I]);
    }
  }

  const pugi::xml_node Root = Document.document_element();
  for (pugi::xml_node Child = Root.first_child(); Child; Child = Child.next_sibling()) {
    // Text between the items is a node of its own and is no rule. The name of an element is not
    // compared, so any element under the root is read as a rule.
    if (Child.type() != pugi::node_element) {
      continue;
    }
    // A hand-edited file may put the extension on a line of its own: the blanks around it
    // are no part of it. Characters the file cannot hold are dropped first, as saving would
    // drop them, so that the rule read is the rule saved.
    const QString Text = WithoutUnholdable(XmlText(Child.child_value())).trimmed();
    TExtensionObject* Target = Index.value(AsciiLower(Text), nullptr);
    // The type given here is replaced below once FileType has been read; the empty description
    // stays if the item has none.
    if (!Target) {
      Target = AList.Add(Text, etModelInput, QString());
    }
    const pugi::xml_attribute FileType = Child.attribute("FileType");
    if (!FileType) {
      AError = QStringLiteral("%1: line %2: The required attribute \"FileType\" is missing in the node %3.")
                   .arg(ShownPath(AFileName))
                   .arg(LineOf(Bytes, Child.offset_debug()))
                   .arg(XmlText(Child.name()));
      return false;
    }
    TExtensionType Type;
    if (!ExtensionTypeFromFileTypeValue(XmlText(FileType.value()), Type)) {
      AError = QStringLiteral("%1: line %2: Assertion failure (unknown FileType \"%3\" in the node %4)")
                   .arg(ShownPath(AFileName))
                   .arg(LineOf(Bytes, Child.offset_debug()))
                   .arg(XmlText(FileType.value()), XmlText(Child.name()));
      return false;
    }
    Target->ExtensionType = Type;
    const pugi::xml_attribute Description = Child.attribute("Description");
    // Tests whether the attribute is there, not whether it has text. An empty one clears a default
    // description, while a missing one leaves the description as it was.
    if (Description) {
      Target->Description = XmlText(Description.value());
    }
  }
  // Sorted before the twins are looked for, so that the rule named as applying is the first one in
  // the final order.
  AList.SortRecords();
  if (AWarnings) {
    for (int I = 0; I < AList.Count(); ++I) {
      const int First = CaseTwinOf(AList, I);
      if (First >= 0) {
        // Warnings are appended, so what the caller's list already holds stays in it.
        AWarnings->append(QStringLiteral("%1 holds a rule for \"%2\" beside the rule for \"%3\"; the two differ only "
                                         "in letter case, so only the rule for \"%3\" (%4) applies.")
                              .arg(ShownPath(AFileName), AList[I]->Extension, AList[First]->Extension,
                                   AList[First]->Description));
      }
    }
  }
  return true;
}

// The caller's list itself is sorted, so indexes taken before the call may point at other rules
// afterwards.
bool WriteExtensionsFile(TExtensionList& AList, const QString& AFileName, QString& AError) {
  AList.SortRecords();
  pugi::xml_document Document;
  StartProgramXml(Document);
  pugi::xml_node Root = Document.append_child("Model_Extensions");
  for (int I = 0; I < AList.Count(); ++I) {
    const TExtensionObject* Rule = AList[I];
    pugi::xml_node Item = Root.append_child("Extension_Item");
    // pugixml copies the text, so the temporary bytes need to live only to the end of the
    // statement.
    Item.text().set(XmlBytes(Rule->Extension).constData());
    Item.append_attribute("FileType") = XmlBytes(ExtensionFileTypeValue(Rule->ExtensionType)).constData();
    // Written even when empty, so that a description the user cleared also clears the default one
    // on the next read.
    Item.append_attribute("Description") = XmlBytes(Rule->Description).constData();
  }
  return SaveProgramXml(Document, AFileName, AError);
}
