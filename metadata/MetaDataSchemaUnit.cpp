#include "MetaDataSchemaUnit.h"

#include "CatalogDataUnit.h"
#include "HelpFolderUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <pugixml.hpp>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>


QString SchemaFileName() { return QStringLiteral("csdgm-schema.xsd"); }

QString FindSchemaFile(const QString& AProgramDir) {
  return FindHelpDataFile(AProgramDir, RavelstowHelp(), SchemaFileName());
}

QString SchemaFile() { return FindSchemaFile(QCoreApplication::applicationDirPath()); }

// Line breaks and runs of blanks become single blanks first, so the value fits in a one-line
// message. A text of 60 characters stays whole; one of 61 is cut to 57 plus "...", 60 again,
// before the quotes are added.
QString QuotedValue(QString AText) {
  AText = AText.simplified();
  if (AText.size() > 60) {
    AText = AText.left(57) + QStringLiteral("...");
  }
  return u'"' + AText + u'"';
}

// An empty list gives an empty string, and a single item comes back unchanged. Three items a, b, c
// give "a, b or c".
QString OrList(const QStringList& AItems) {
  if (AItems.size() <= 1) {
    return AItems.value(0);
  }
  return AItems.mid(0, AItems.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + AItems.last();
}

// "attr[2]" gives the tag "attr" and position 2, and plain "attr" gives position 1. On a step of
// any other form the two results are left untouched. "attr[0]" is accepted here with position 0;
// LineOfPath rejects it by its range test.
bool ReadTagPathStep(const QString& AStep, QString& ATag, int& APosition) {
  static const QRegularExpression Step(QStringLiteral("^([^\\[\\]]+)(?:\\[(\\d+)\\])?$"));
  const QRegularExpressionMatch Match = Step.match(AStep);
  if (!Match.hasMatch()) {
    return false;
  }
  ATag = Match.captured(1);
  APosition = Match.captured(2).isEmpty() ? 1 : Match.captured(2).toInt();
  return true;
}

namespace {

// Drops a namespace prefix, so "xsd:element" and "element" compare alike whichever prefix the
// schema file uses.
QString LocalName(const char* AName) {
  const QString Name = QString::fromUtf8(AName);
  const qsizetype Colon = Name.indexOf(u':');
  return Colon < 0 ? Name : Name.mid(Colon + 1);
}

QString Tag(const xmlNode* ANode) { return QString::fromUtf8(reinterpret_cast<const char*>(ANode->name)); }

int LineOf(const xmlNode* ANode) { return ANode == nullptr ? 0 : static_cast<int>(xmlGetLineNo(ANode)); }

// What the schema's messages say: the element names of "Expected is ( a, b )".
QStringList ExpectedNames(const QString& AMessage) {
  // Reads both forms, "Expected is ( a )" and "Expected is one of ( a, b )"; the second gives the
  // names a and b. A message without such a list gives an empty result, which callers have to
  // allow for.
  static const QRegularExpression List(QStringLiteral("Expected is (?:one of )?\\( (.*) \\)"));
  const QRegularExpressionMatch Match = List.match(AMessage);
  if (!Match.hasMatch()) {
    return {};
  }
  QStringList Names = Match.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
  for (QString& Name : Names) {
    Name = Name.trimmed();
  }
  return Names;
}

QString NodeText(const xmlNode* ANode) {
  // xmlNodeGetContent hands over an allocated copy, which has to go back through xmlFree. For an
  // element the copy joins the text of all its descendants, not just its own.
  xmlChar* Content = xmlNodeGetContent(ANode);
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Content));
  xmlFree(Content);
  return Text;
}

// One error as the schema reported it. Node points into the document tree and is not owned; it can
// be an attribute as well as an element.
struct TRawError {
  xmlNodePtr Node = nullptr;
  int Code = 0;
  QString Message;
};

bool IsContentError(const TRawError& AError) { return AError.Code == XML_SCHEMAV_ELEMENT_CONTENT; }
// A content that ends too soon and an element that does not fit carry the same code, so only the
// message tells them apart. The difference matters because the first is reported at the parent and
// the second at the unfitting child.
bool IsMissing(const TRawError& AError) {
  return IsContentError(AError) && AError.Message.contains(QLatin1String("Missing child element"));
}

}  // namespace

// --- The schema ---

struct TMetaDataSchema::TData {
  xmlSchemaPtr Schema = nullptr;
  QSet<QString> Global;                  // the standard's elements
  // Only says whether a child may occur at all; the order and number of the children stay with the
  // compiled schema.
  QHash<QString, QSet<QString>> Allowed;  // element -> the elements its content may hold
};

TMetaDataSchema::TMetaDataSchema() : F(std::make_unique<TData>()) {}

TMetaDataSchema::~TMetaDataSchema() {
  if (F->Schema) {
    xmlSchemaFree(F->Schema);
  }
}

// Uses the file twice: libxml2 compiles it for validating, and pugixml reads it as plain XML to
// collect the child elements. A failure gives a null pointer and fills AError; success leaves
// AError as it was.
std::shared_ptr<const TMetaDataSchema> TMetaDataSchema::Load(const QString& AFileName, QString& AError) {
  QFile File(AFileName);
  if (!File.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("The standard's schema %1 cannot be read: %2").arg(QDir::toNativeSeparators(AFileName), File.errorString());
    return nullptr;
  }
  const QByteArray Bytes = File.readAll();
  xmlInitParser();
  std::shared_ptr<TMetaDataSchema> Result(new TMetaDataSchema());
  QStringList Messages;
  xmlSchemaParserCtxtPtr Parser = xmlSchemaNewMemParserCtxt(Bytes.constData(), static_cast<int>(Bytes.size()));
  xmlSchemaSetParserStructuredErrors(
      Parser,
      [](void* AUser, auto AError) {
        // Warnings are passed over, and the errors are collected so that the first can explain a
        // schema that does not compile. The "auto" parameter lets the lambda convert to the
        // callback type whether or not the library declares the error const.
        if (AError != nullptr && AError->level >= XML_ERR_ERROR) {
          static_cast<QStringList*>(AUser)->append(QString::fromUtf8(AError->message).trimmed());
        }
      },
      &Messages);
  Result->F->Schema = xmlSchemaParse(Parser);
  xmlSchemaFreeParserCtxt(Parser);
  if (Result->F->Schema == nullptr) {
    AError = QStringLiteral("The standard's schema %1 does not compile: %2")
                 .arg(QDir::toNativeSeparators(AFileName), Messages.value(0, QStringLiteral("unknown fault")));
    return nullptr;
  }
  // Which elements the content of each may hold, to tell an element out of its place from
  // one out of order.
  pugi::xml_document Xsd;
  Xsd.load_buffer(Bytes.constData(), static_cast<size_t>(Bytes.size()));
  QHash<QString, QString> TypeOf;
  QHash<QString, QSet<QString>> TypeChildren;
  // Only direct children of the schema's root are visited, that is, global elements and named
  // types. An element is tied to its children through the name of its type.
  for (pugi::xml_node Node : Xsd.document_element().children()) {
    const QString Kind = LocalName(Node.name());
    const QString Name = QString::fromUtf8(Node.attribute("name").value());
    if (Kind == QLatin1String("element")) {
      Result->F->Global.insert(Name);
      TypeOf.insert(Name, LocalName(Node.attribute("type").value()));
    } else if (Kind == QLatin1String("complexType")) {
      QSet<QString>& Children = TypeChildren[Name];
      // The search takes references at any depth, so those inside nested sequences and choices end
      // up in one flat set.
      for (pugi::xpath_node Ref : Node.select_nodes(".//*[@ref]")) {
        Children.insert(LocalName(Ref.node().attribute("ref").value()));
      }
    }
  }
  // Joined only after the whole schema is read, because a type may be declared after the elements
  // that use it.
  for (auto It = TypeOf.cbegin(); It != TypeOf.cend(); ++It) {
    Result->F->Allowed.insert(It.key(), TypeChildren.value(It.value()));
  }
  return Result;
}

// The lock is held during the load, so a second thread waits for the result instead of loading
// again. A failure is remembered too: later calls get the same null pointer and message without
// another try. After a successful load AError is emptied.
std::shared_ptr<const TMetaDataSchema> TMetaDataSchema::Standard(QString& AError) {
  static std::mutex Mutex;
  static std::shared_ptr<const TMetaDataSchema> Loaded;
  static QString LoadError;
  static bool Tried = false;
  std::lock_guard<std::mutex> Lock(Mutex);
  if (!Tried) {
    Tried = true;
    const QString File = SchemaFile();
    if (File.isEmpty()) {
      LoadError = QStringLiteral("The standard's schema (%1) is not installed beside the Help pages").arg(SchemaFileName());
    } else {
      Loaded = Load(File, LoadError);
    }
  }
  AError = LoadError;
  return Loaded;
}

// --- One validation ---

struct TSchemaValidation::TRun {
  const TMetaDataSchema::TData& Schema;
  QByteArray Bytes;
  QString Name;
  xmlDocPtr Doc = nullptr;
  xmlSchemaValidCtxtPtr Context = nullptr;
  // Where the error callback puts its errors. It is set only while Run is validating; errors
  // arriving at any other time are dropped.
  std::vector<TRawError>* Sink = nullptr;

  // What was changed to judge the rest of a content: elements set aside, and empty
  // stand-ins for missing elements, undone in reverse order at the end.
  struct TChange {
    // For an element set aside, Next is the sibling that followed it when it was taken out, or
    // null if it was the last. That sibling may itself be taken out later, so the entries can only
    // be undone from the newest back.
    xmlNodePtr Node;
    xmlNodePtr Parent;
    xmlNodePtr Next;
    bool StandIn;
  };
  std::vector<TChange> Changes;
  QSet<xmlNodePtr> StandIns;
  // Tags taken out of each parent. They keep an element that is present but misplaced from being
  // reported as missing as well.
  QHash<xmlNodePtr, QSet<QString>> SetAsideTags;
  QHash<xmlNodePtr, xmlNodePtr> SetAsideFrom;  // an element set aside -> its parent

  QHash<xmlNodePtr, int> Positions;  // an element's position among its parent's children of its tag
  QSet<xmlNodePtr> Numbered;
  QHash<QString, int> Definitions;   // "metadata/idinfo" -> catalog index, or -1
  QHash<QPair<xmlNodePtr, QString>, std::vector<xmlNodePtr>> ChildrenOfTag;

  std::vector<TMetaDataFinding> Findings;
  QHash<QString, int> FindingOf;  // the element and the kind of fault -> index in Findings
  // Each mending step validates the same content again and meets earlier errors again; this set
  // keeps them from being reported or queued twice.
  QSet<QString> Seen;             // errors already taken (element and message)

  TRun(const TMetaDataSchema::TData& ASchema, const QByteArray& ABytes, const QString& AName)
      : Schema(ASchema), Bytes(ABytes), Name(AName) {}

  // xmlFreeDoc frees only nodes linked into the tree, so elements set aside must have been put
  // back by then, as Validate does at its end.
  ~TRun() {
    if (Context) {
      xmlSchemaFreeValidCtxt(Context);
    }
    if (Doc) {
      xmlFreeDoc(Doc);
    }
  }

  // --- Where an element is ---
  void Number(xmlNodePtr AParent) {
    // Numbers the children of a parent once: attr, attr, title get 1, 2 and 0, where 0 means the
    // only one of its tag and leads to a path without brackets. StandIn and SetAside call this
    // before they touch the content, so that later paths still show the positions in the file.
    if (AParent == nullptr || Numbered.contains(AParent)) {
      return;
    }
    Numbered.insert(AParent);
    QHash<QString, int> Counts;
    for (xmlNodePtr Child = AParent->children; Child; Child = Child->next) {
      if (Child->type == XML_ELEMENT_NODE) {
        ++Counts[Tag(Child)];
      }
    }
    QHash<QString, int> Seen;
    for (xmlNodePtr Child = AParent->children; Child; Child = Child->next) {
      if (Child->type == XML_ELEMENT_NODE) {
        const QString T = Tag(Child);
        const int Position = ++Seen[T];
        Positions.insert(Child, Counts.value(T) > 1 ? Position : 0);
      }
    }
  }

  // The parent, also of an element set aside.
  xmlNodePtr ParentOf(const xmlNode* ANode) const {
    // Unlinking clears the parent pointer, so without this lookup the path and the catalog entry
    // of anything inside an element set aside would stop at that element.
    return ANode->parent ? ANode->parent : SetAsideFrom.value(const_cast<xmlNodePtr>(ANode), nullptr);
  }

  QStringList Tags(const xmlNode* ANode) const {
    QStringList Result;
    for (const xmlNode* N = ANode; N && N->type == XML_ELEMENT_NODE; N = ParentOf(N)) {
      Result.prepend(Tag(N));
    }
    return Result;
  }

  // Writes the form that ReadTagPathStep reads back, such as "metadata/eainfo/detailed[2]". The
  // root gets no position, since its parent is the document and not an element.
  QString PathOf(xmlNodePtr ANode) {
    QStringList Parts;
    for (xmlNodePtr N = ANode; N && N->type == XML_ELEMENT_NODE; N = ParentOf(N)) {
      QString Part = Tag(N);
      if (const xmlNodePtr Parent = ParentOf(N); Parent && Parent->type == XML_ELEMENT_NODE) {
        Number(Parent);
        if (const int Position = Positions.value(N, 0); Position > 0) {
          Part += QStringLiteral("[%1]").arg(Position);
        }
      }
      Parts.prepend(Part);
    }
    return Parts.join(u'/');
  }

  // The catalog's definition of the element at a path of tags (no positions), or -1.
  int DefinitionOf(const QStringList& ATags) {
    // Results are kept by path, -1 included, because many elements share one path of tags. The
    // walk starts at definition 0, the root, and follows the first child use with the next tag;
    // once a step fails the index stays -1.
    const QString Key = ATags.join(u'/');
    if (auto It = Definitions.constFind(Key); It != Definitions.cend()) {
      return *It;
    }
    const TCatalog& Catalog = TCatalog::Standard();
    int Index = ATags.value(0) == Catalog.Root().Tag ? 0 : -1;
    for (int I = 1; I < ATags.size() && Index >= 0; ++I) {
      int Next = -1;
      for (const TCatalogChildUse& Use : Catalog.Definition(Index).Children) {
        if (Catalog.Definition(Use.Definition).Tag == ATags[I]) {
          Next = Use.Definition;
          break;
        }
      }
      Index = Next;
    }
    Definitions.insert(Key, Index);
    return Index;
  }

  // The catalog's number and "number long name" of the element at a path of tags: where the
  // catalog does not have it at that place, the first definition of its tag; "-" and
  // "element tag" for a tag the catalog does not know.
  std::pair<QString, QString> Describe(const QStringList& ATags) {
    const TCatalog& Catalog = TCatalog::Standard();
    const QString Last = ATags.value(ATags.size() - 1);
    int Index = DefinitionOf(ATags);
    if (Index < 0 && Schema.Global.contains(Last)) {
      // A part of an element the catalog holds as one value (a bounding coordinate of the
      // bounding box): named by that element and its tag.
      for (qsizetype Up = ATags.size() - 1; Up >= 1; --Up) {
        // Goes up from the direct parent: for a path of five tags it tries the first four, then
        // three, and so on. The nearest ancestor the catalog knows decides. If that one is a
        // compound, it does not stand for its parts, and the search by tag alone below takes over.
        const int Owner = DefinitionOf(ATags.mid(0, Up));
        if (Owner >= 0) {
          const TCatalogDefinition& Def = Catalog.Definition(Owner);
          if (Def.Kind != mkCompound) {
            return {Def.ID, Def.ID + u' ' + Def.LongName + QStringLiteral(", ") + Last};
          }
          break;
        }
      }
    }
    if (Index < 0) {
      Index = Catalog.IndexesOfTag(Last).value(0, -1);
    }
    if (Index < 0) {
      return {QStringLiteral("-"), QStringLiteral("element ") + Last};
    }
    const TCatalogDefinition& Def = Catalog.Definition(Index);
    return {Def.ID, Def.ID + u' ' + Def.LongName};
  }

  QString Words(xmlNodePtr ANode) { return Describe(Tags(ANode)).second; }

  // Unlike Describe, this does not fall back to a definition of the same tag elsewhere. An element
  // the catalog does not have at this place counts as text, so the special wording for dates,
  // times and numbers is not used for it.
  TMetaDataItemKind KindOf(xmlNodePtr ANode) {
    const int Index = DefinitionOf(Tags(ANode));
    return Index < 0 ? mkText : TCatalog::Standard().Definition(Index).Kind;
  }

  // --- Running the schema ---
  std::vector<TRawError> Run(xmlNodePtr ANode) {
    // The callback set up in Validate fills the local list through Sink, which is therefore reset
    // before the list is returned. Below the root only the given branch is validated, which also
    // works for the content of an element already set aside.
    std::vector<TRawError> Errors;
    Sink = &Errors;
    if (ANode == xmlDocGetRootElement(Doc)) {
      xmlSchemaValidateDoc(Context, Doc);
    } else {
      xmlSchemaValidateOneElement(Context, ANode);
    }
    Sink = nullptr;
    return Errors;
  }

  // The node's address and the message identify an error across runs. This holds because record
  // elements are only unlinked while judging, never freed, and so keep their address.
  static QString Key(const TRawError& AError) {
    return QString::number(reinterpret_cast<quintptr>(AError.Node)) + u'|' + AError.Message;
  }

  bool Ignored(const TRawError& AError) const {
    return AError.Node == nullptr || StandIns.contains(AError.Node) ||
           (AError.Node->parent && StandIns.contains(AError.Node->parent));
  }

  // The node must not be null, so Ignored is asked first. For a missing element the reported node
  // is itself the parent; for an unfitting one it is the child.
  static xmlNodePtr ContentParent(const TRawError& AError) {
    return IsMissing(AError) ? AError.Node : AError.Node->parent;
  }

  // Takes the new errors of a run: faults of values, attributes and text become findings,
  // misfits of a content are queued; the first misfit of AParent's content is answered
  // instead, for the caller to go on with.
  std::optional<TRawError> Take(const std::vector<TRawError>& AErrors, xmlNodePtr AParent,
                                std::deque<TRawError>& AQueue) {
    std::optional<TRawError> Own;
    for (const TRawError& Error : AErrors) {
      if (Ignored(Error) || Seen.contains(Key(Error))) {
        continue;
      }
      if (IsContentError(Error)) {
        if (AParent != nullptr && ContentParent(Error) == AParent) {
          // Only the misfit that is answered is marked as seen. A further one in the same content
          // is passed over unmarked, so that the next run can still bring it up if it remains
          // after the mending.
          if (!Own) {
            Seen.insert(Key(Error));
            Own = Error;
          }
          continue;  // the rest of this content is judged again after the first
        }
        Seen.insert(Key(Error));
        AQueue.push_back(Error);
        continue;
      }
      Seen.insert(Key(Error));
      AddFault(Error);
    }
    return Own;
  }

  // --- Findings ---
  TMetaDataFinding& Finding(const QString& AKey, bool& AIsNew) {
    // The reference points into the Findings vector and is valid only until the next finding is
    // added, so the caller must fill it in before that.
    if (auto It = FindingOf.constFind(AKey); It != FindingOf.cend()) {
      AIsNew = false;
      return Findings[static_cast<size_t>(*It)];
    }
    AIsNew = true;
    FindingOf.insert(AKey, static_cast<int>(Findings.size()));
    Findings.emplace_back();
    return Findings.back();
  }

  void AddFinding(int ALine, const QStringList& ATags, const QString& APath, const QString& AMessage,
                  const QString& ADetail) {
    TMetaDataFinding Found;
    Found.Line = ALine;
    std::tie(Found.ID, Found.Element) = Describe(ATags);
    Found.Path = APath;
    Found.Message = AMessage;
    Found.Detail = ADetail;
    Findings.push_back(std::move(Found));
  }

  // The elements of a "missing" message that the content lacks: of those not in it yet,
  // the ones the catalog requires there; or else the alternatives of one radio group that
  // end the list; or else the last one named (the ones before it may be left out).
  QStringList MissingNames(xmlNodePtr AParent, const QStringList& ANames) {
    QSet<QString> Present;
    for (xmlNodePtr Child = AParent->children; Child; Child = Child->next) {
      if (Child->type == XML_ELEMENT_NODE) {
        Present.insert(Tag(Child));
      }
    }
    QStringList Names;
    for (const QString& Name : ANames) {
      if (!Present.contains(Name)) {
        Names.append(Name);
      }
    }
    if (Names.isEmpty()) {
      return {};
    }
    const int Index = DefinitionOf(Tags(AParent));
    QStringList Required;
    QHash<QString, QString> Group;
    if (Index >= 0) {
      const TCatalog& Catalog = TCatalog::Standard();
      for (const QString& Name : Names) {
        for (const TCatalogChildUse& Use : Catalog.Definition(Index).Children) {
          const TCatalogDefinition& Def = Catalog.Definition(Use.Definition);
          if (Def.Tag == Name) {
            // What the parent says about this use of the element goes before the element's own
            // definition, here and for the radio group.
            if (Use.Required.value_or(Def.Required)) {
              Required.append(Name);
            }
            Group.insert(Name, Use.RadioGroupName.value_or(Def.RadioGroupName));
          }
        }
      }
    }
    if (!Required.isEmpty()) {
      return Required;
    }
    const QString LastGroup = Group.value(Names.last());
    if (!LastGroup.isEmpty()) {
      QStringList Alternatives;
      for (const QString& Name : Names) {
        if (Group.value(Name) == LastGroup) {
          Alternatives.append(Name);
        }
      }
      return Alternatives;
    }
    return {Names.last()};
  }

  void AddMissing(xmlNodePtr AParent, const QStringList& ANames, const QString& ADetail) {
    if (ANames.isEmpty()) {
      return;
    }
    for (const QString& Name : ANames) {
      if (SetAsideTags.value(AParent).contains(Name)) {
        return;  // it is there, out of its place, and named so
      }
    }
    const QStringList ParentTags = Tags(AParent);
    QStringList Names;
    for (const QString& Name : ANames) {
      Names.append(Describe(ParentTags + QStringList{Name}).second);
    }
    const QString Message = (ANames.size() == 1 ? Names.front() : QStringLiteral("one of ") + OrList(Names)) +
                            QStringLiteral(" is missing from ") + Words(AParent);
    // A missing element has no line of its own, so the finding takes the parent's line, and a path
    // and number made from the first name.
    AddFinding(LineOf(AParent), ParentTags + QStringList{ANames.front()},
               PathOf(AParent) + u'/' + ANames.front(), Message, ADetail);
    Findings.back().Missing = true;
  }

  // Goes from the broadest fault to the narrowest: unknown to the schema, not allowed in this
  // parent, given twice, out of order. It must run before SetAside, because unlinking clears the
  // sibling pointers it looks back through.
  void AddMisfit(xmlNodePtr AParent, xmlNodePtr AChild, const TRawError& AError) {
    const QString ChildTag = Tag(AChild);
    const QString Child = Words(AChild);
    QString Message;
    if (!Schema.Global.contains(ChildTag)) {
      Message = QStringLiteral("element %1 is not part of the standard (kept as it is)").arg(ChildTag);
    } else if (!Schema.Allowed.value(Tag(AParent)).contains(ChildTag)) {
      Message = Child + QStringLiteral(" does not belong in ") + Words(AParent);
    } else {
      bool Before = false;
      for (xmlNodePtr N = AChild->prev; N && !Before; N = N->prev) {
        Before = N->type == XML_ELEMENT_NODE && Tag(N) == ChildTag;
      }
      const QStringList Expected = ExpectedNames(AError.Message);
      // With title, title and "Expected is ( geoform )", the second title is a repetition. If the
      // schema would still take a title here, or none came before, the fault is one of order.
      if (Before && !Expected.contains(ChildTag)) {
        Message = Child + QStringLiteral(" is given more than once in ") + Words(AParent) +
                  QStringLiteral(", which takes it once");
      } else {
        Message = Child + QStringLiteral(" is out of order in ") + Words(AParent);
        if (!Expected.isEmpty()) {
          QStringList Names;
          for (const QString& Name : Expected) {
            Names.append(Describe(Tags(AParent) + QStringList{Name}).second);
          }
          Message += QStringLiteral(" (expected here: ") + OrList(Names) + u')';
        }
      }
    }
    AddFinding(LineOf(AChild), Tags(AChild), PathOf(AChild), Message, AError.Message);
  }

  // A fault of an element's value, attributes or text: one finding per element and kind,
  // the schema's messages gathered in its detail.
  void AddFault(const TRawError& AError) {
    xmlNodePtr Node = AError.Node;
    QString Attribute;
    // A fault of an attribute is charged to the element that carries it, since findings are made
    // for elements. The attribute's name becomes part of the kind, so two bad attributes of one
    // element give two findings.
    if (Node->type == XML_ATTRIBUTE_NODE) {
      Attribute = Tag(Node);
      Node = Node->parent;
    }
    if (Node == nullptr || Node->type != XML_ELEMENT_NODE) {
      return;
    }
    QString Kind;
    static const QRegularExpression AttributeNotAllowed(QStringLiteral("attribute '([^']+)': The attribute '[^']+' is not allowed"));
    if (const QRegularExpressionMatch Match = AttributeNotAllowed.match(AError.Message); Match.hasMatch()) {
      Attribute = Match.captured(1);
      Kind = QStringLiteral("attribute ") + Attribute;
    } else switch (AError.Code) {
      case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
      case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2: {
        if (Attribute.isEmpty()) {
          static const QRegularExpression Name(QStringLiteral("attribute '([^']+)'"));
          Attribute = Name.match(AError.Message).captured(1);
        }
        Kind = QStringLiteral("attribute ") + Attribute;
        break;
      }
      case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
        Kind = QStringLiteral("text");
        break;
      case XML_SCHEMAV_CVC_TYPE_3_1_2:
        Kind = QStringLiteral("elements");
        break;
      case XML_SCHEMAV_CVC_ELT_1:
        Kind = QStringLiteral("root");
        break;
      // All remaining codes share one kind, so several complaints about the same value, such as a
      // failed pattern and then a failed type, make one finding.
      default:
        Kind = QStringLiteral("value");
        break;
    }
    bool IsNew = false;
    TMetaDataFinding& Found =
        Finding(QString::number(reinterpret_cast<quintptr>(Node)) + u'|' + Kind, IsNew);
    if (!IsNew) {
      // The first error decides the wording of the finding; later ones only lengthen its detail.
      Found.Detail += u' ' + AError.Message;
      return;
    }
    const QStringList NodeTags = Tags(Node);
    Found.Line = LineOf(Node);
    std::tie(Found.ID, Found.Element) = Describe(NodeTags);
    Found.Path = PathOf(Node);
    Found.Detail = AError.Message;
    Found.Message = FaultMessage(Node, Kind, Attribute, AError);
  }

  QString FaultMessage(xmlNodePtr ANode, const QString& AKind, const QString& AAttribute, const TRawError& AError) {
    const QString Element = Words(ANode);
    if (AKind == QLatin1String("root")) {
      return QStringLiteral("the record's top element is %1, not metadata").arg(Tag(ANode));
    }
    if (AKind.startsWith(QLatin1String("attribute "))) {
      return QStringLiteral("attribute %1 of %2 is not part of the standard (kept as it is)").arg(AAttribute, Element);
    }
    if (AKind == QLatin1String("text")) {
      QString Text;
      // Looks only at the element's own text nodes and takes the first that is not blank. NodeText
      // of the whole element would mix in the text of its child elements.
      for (xmlNodePtr Child = ANode->children; Child && Text.isEmpty(); Child = Child->next) {
        if (Child->type == XML_TEXT_NODE || Child->type == XML_CDATA_SECTION_NODE) {
          Text = NodeText(Child).trimmed();
        }
      }
      return Element + QStringLiteral(" holds text ") + QuotedValue(Text) +
             QStringLiteral(", but the standard gives it only elements");
    }
    if (AKind == QLatin1String("elements")) {
      return Element + QStringLiteral(" holds elements, but the standard gives it only a value");
    }
    const QString Value = NodeText(ANode);
    // Asked before the code is looked at, so an empty value is called empty whichever rule of the
    // schema it broke.
    if (Value.trimmed().isEmpty()) {
      return Element + QStringLiteral(" is empty");
    }
    // Takes -180 out of a message that ends in "allowed ('-180')".
    static const QRegularExpression Bound(QStringLiteral("allowed \\('([^']*)'\\)"));
    switch (AError.Code) {
      case XML_SCHEMAV_CVC_ENUMERATION_VALID: {
        static const QRegularExpression Set(QStringLiteral("\\{(.*)\\}"));
        // The schema lists the values as {'a', 'b'}. The single quotes around each are exchanged
        // for double ones, and a list of more than eight is cut to eight and "...".
        QStringList Values = Set.match(AError.Message).captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        for (QString& V : Values) {
          V = u'"' + V.mid(1, V.size() - 2) + u'"';
        }
        if (Values.size() > 8) {
          Values = Values.mid(0, 8) + QStringList{QStringLiteral("...")};
        }
        return Element + u' ' + QuotedValue(Value) + QStringLiteral(" is not one of the standard's values (") +
               Values.join(QStringLiteral(", ")) + u')';
      }
      case XML_SCHEMAV_CVC_PATTERN_VALID: {
        const TMetaDataItemKind Kind = KindOf(ANode);
        if (Kind == mkDate || Kind == mkChoicePlusDate) {
          return Element + u' ' + QuotedValue(Value) +
                 QStringLiteral(" is not a date in the standard's form (YYYY, YYYYMM or YYYYMMDD)");
        }
        if (Kind == mkTime || Kind == mkChoicePlusTime) {
          return Element + u' ' + QuotedValue(Value) +
                 QStringLiteral(" is not a time in the standard's form (hh, hhmm or hhmmss, then +hhmm, -hhmm or Z)");
        }
        static const QRegularExpression Pattern(QStringLiteral("pattern '(.*)'"));
        return Element + u' ' + QuotedValue(Value) + QStringLiteral(" is not in the form the standard takes (") +
               Pattern.match(AError.Message).captured(1) + u')';
      }
      case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
      case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
        return Element + QStringLiteral(" value ") + Value.trimmed() +
               QStringLiteral(" is below the least the standard allows (") + Bound.match(AError.Message).captured(1) + u')';
      case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
      case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
        return Element + QStringLiteral(" value ") + Value.trimmed() +
               QStringLiteral(" is above the most the standard allows (") + Bound.match(AError.Message).captured(1) + u')';
      case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1: {
        const TMetaDataItemKind Kind = KindOf(ANode);
        if (Kind == mkNumber || Kind == mkInteger || Kind == mkExtent) {
          return Element + u' ' + QuotedValue(Value) + QStringLiteral(" is not a number");
        }
        return Element + u' ' + QuotedValue(Value) + QStringLiteral(" is not a value the standard takes");
      }
      default: {
        QString Message = AError.Message;
        // The schema's own naming of the element is cut off, since the sentence already begins
        // with the catalog's name for it.
        static const QRegularExpression Prefix(QStringLiteral("^Element '[^']*'(, attribute '[^']*')?: "));
        Message.remove(Prefix);
        return Element + QStringLiteral(": ") + Message;
      }
    }
  }

  // --- Changes made to judge the rest ---
  xmlNodePtr StandIn(xmlNodePtr AParent, const QString& ATag, xmlNodePtr ABefore) {
    Number(AParent);
    const QByteArray Name = ATag.toUtf8();
    xmlNodePtr Node = xmlNewDocNode(Doc, nullptr, reinterpret_cast<const xmlChar*>(Name.constData()), nullptr);
    if (ABefore) {
      xmlAddPrevSibling(ABefore, Node);
    } else {
      xmlAddChild(AParent, Node);
    }
    StandIns.insert(Node);
    Changes.push_back({Node, AParent, nullptr, true});
    return Node;
  }

  void RemoveStandIn(xmlNodePtr ANode) {
    // Only the last changes are taken back this way (a failed trial).
    if (!Changes.empty() && Changes.back().Node == ANode) {
      Changes.pop_back();
    }
    StandIns.remove(ANode);
    xmlUnlinkNode(ANode);
    xmlFreeNode(ANode);
  }

  void SetAside(xmlNodePtr AParent, xmlNodePtr AChild) {
    // The order matters: the positions and the next sibling have to be recorded while the element
    // is still linked, because unlinking clears its pointers.
    Number(AParent);
    SetAsideTags[AParent].insert(Tag(AChild));
    Changes.push_back({AChild, AParent, AChild->next, false});
    SetAsideFrom.insert(AChild, AParent);
    xmlUnlinkNode(AChild);
  }

  void PutBack() {
    // Newest first, because each recorded neighbour is only in place again once later changes are
    // undone. Example: from A, B, C first B is set aside (next: C), then C (next: none). Going
    // back, C is appended and B is then put before it; the other way round, B would be hung on a C
    // outside the tree.
    for (auto It = Changes.rbegin(); It != Changes.rend(); ++It) {
      if (It->StandIn) {
        xmlUnlinkNode(It->Node);
        xmlFreeNode(It->Node);
      } else if (It->Next) {
        xmlAddPrevSibling(It->Next, It->Node);
      } else {
        xmlAddChild(It->Parent, It->Node);
      }
    }
    Changes.clear();
    StandIns.clear();
    SetAsideFrom.clear();
  }

  bool LaterSiblingHas(xmlNodePtr AChild, const QString& ATag) const {
    for (xmlNodePtr N = AChild->next; N; N = N->next) {
      if (N->type == XML_ELEMENT_NODE && Tag(N) == ATag) {
        return true;
      }
    }
    return false;
  }

  // Judges the rest of a content after its first misfit, one misfit at a time: a missing
  // element gets an empty stand-in (and is named), an element that does not fit is set
  // aside (and named), and the content is validated again.
  void Mend(TRawError AFirst, std::deque<TRawError>& AQueue) {
    const xmlNodePtr Parent = ContentParent(AFirst);
    // The parent is null when the misfit's element has been set aside since it was queued, and it
    // is the document when the misfit is the root. Neither leaves a content to mend.
    if (Parent == nullptr || Parent->type != XML_ELEMENT_NODE) {
      return;
    }
    Number(Parent);
    std::optional<TRawError> Current = AFirst;
    // Normally ends when a run brings no new misfit of this content. The guard limits the work on
    // one content to 1000 rounds.
    for (int Guard = 0; Current && Guard < 1000; ++Guard) {
      std::vector<TRawError> Errors;
      if (IsMissing(*Current)) {
        const QStringList Names = MissingNames(Parent, ExpectedNames(Current->Message));
        if (Names.isEmpty()) {
          break;
        }
        AddMissing(Parent, Names, Current->Message);
        StandIn(Parent, Names.front(), nullptr);
        Errors = Run(Parent);
      } else {
        const xmlNodePtr Child = Current->Node;
        const QString ChildTag = Tag(Child);
        QStringList Expected = ExpectedNames(Current->Message);
        bool Mended = false;
        if (Schema.Global.contains(ChildTag) && Schema.Allowed.value(Tag(Parent)).contains(ChildTag) &&
            !Expected.contains(ChildTag)) {
          // Elements missing before it? Try stand-ins for them until it fits.
          std::vector<std::pair<xmlNodePtr, QStringList>> Trials;
          for (int Trial = 0; Trial < 8; ++Trial) {
            const QStringList Names = MissingNames(Parent, Expected);
            // Gives up when nothing is left to try or when the element tried for is in the record
            // after all, further on or already set aside: then the fault is one of order, not of
            // absence.
            if (Names.isEmpty() || Names.contains(ChildTag) || LaterSiblingHas(Child, Names.front()) ||
                SetAsideTags.value(Parent).contains(Names.front())) {
              break;
            }
            Trials.emplace_back(StandIn(Parent, Names.front(), Child), Names);
            Errors = Run(Parent);
            std::optional<TRawError> Misfit;
            for (const TRawError& Error : Errors) {
              if (!Ignored(Error) && IsContentError(Error) && ContentParent(Error) == Parent) {
                Misfit = Error;
                break;
              }
            }
            // The trial has worked as soon as the first misfit left is no longer this child, even
            // if another one follows in the same content; that one is handled in the next round.
            if (!Misfit || Misfit->Node != Child) {
              Mended = true;
              break;
            }
            Expected = ExpectedNames(Misfit->Message);
          }
          if (Mended) {
            for (const auto& [Node, Names] : Trials) {
              AddMissing(Parent, Names, Current->Message);
            }
          } else {
            for (auto It = Trials.rbegin(); It != Trials.rend(); ++It) {
              RemoveStandIn(It->first);
            }
          }
        }
        if (!Mended) {
          // No parent is passed to Take, so every misfit inside the child is queued. Once the
          // child is aside, a run of the parent no longer reaches it.
          if (Schema.Global.contains(ChildTag)) {
            // Its own content is judged before it goes aside.
            Take(Run(Child), nullptr, AQueue);
          }
          AddMisfit(Parent, Child, *Current);
          SetAside(Parent, Child);
          if (!Schema.Global.contains(ChildTag)) {
            // Every other element of this content that the standard does not have goes aside
            // with it, so that a content of many is judged again once, not once for each.
            for (xmlNodePtr Other = Parent->children; Other;) {
              // Read before SetAside, which clears the sibling pointer of the element it unlinks.
              const xmlNodePtr Next = Other->next;
              if (Other->type == XML_ELEMENT_NODE && !StandIns.contains(Other) && !Schema.Global.contains(Tag(Other))) {
                AddMisfit(Parent, Other, {Other, XML_SCHEMAV_ELEMENT_CONTENT,
                                          QStringLiteral("Element '%1': This element is not expected.").arg(Tag(Other))});
                SetAside(Parent, Other);
              }
              Other = Next;
            }
          }
          Errors = Run(Parent);
        }
      }
      Current = Take(Errors, Parent, AQueue);
    }
  }
};

TSchemaValidation::TSchemaValidation(const TMetaDataSchema& ASchema, const QByteArray& ABytes, const QString& AName)
    : F(std::make_unique<TRun>(*ASchema.F, ABytes, AName)) {}

// Defined here, where TRun is complete, because the unique_ptr needs the full type to delete it.
TSchemaValidation::~TSchemaValidation() = default;

bool TSchemaValidation::Read(QString& AError) {
  xmlParserCtxtPtr Parser = xmlNewParserCtxt();
  if (Parser == nullptr) {
    AError = F->Name + QStringLiteral(": out of memory");
    return false;
  }
  // No network, no messages on standard error (the last error is asked), lines beyond 65535.
  F->Doc = xmlCtxtReadMemory(Parser, F->Bytes.constData(), static_cast<int>(F->Bytes.size()),
                             nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES);
  if (F->Doc == nullptr || xmlDocGetRootElement(F->Doc) == nullptr) {
    // The error belongs to the parser context, so its text is copied into AError before the
    // context is freed.
    const xmlError* Error = xmlCtxtGetLastError(Parser);
    AError = QStringLiteral("%1: line %2: %3")
                 .arg(F->Name)
                 .arg(Error ? Error->line : 0)
                 .arg(Error && Error->message ? QString::fromUtf8(Error->message).trimmed() : QStringLiteral("no element"));
    xmlFreeParserCtxt(Parser);
    return false;
  }
  xmlFreeParserCtxt(Parser);
  // The tree keeps its own copy of the text, so the record need not be held twice.
  F->Bytes.clear();
  return true;
}

std::vector<TMetaDataFinding> TSchemaValidation::Validate() {
  TRun& R = *F;
  // Without a successful Read the result is empty, just as for a record without faults, so the
  // caller has to go by what Read answered.
  if (R.Doc == nullptr) {
    return {};
  }
  R.Context = xmlSchemaNewValidCtxt(R.Schema.Schema);
  xmlSchemaSetValidStructuredErrors(
      R.Context,
      [](void* AUser, auto AError) {
        auto* Run = static_cast<TRun*>(AUser);
        if (Run->Sink && AError && AError->level >= XML_ERR_ERROR) {
          Run->Sink->push_back({static_cast<xmlNodePtr>(AError->node), AError->code,
                                QString::fromUtf8(AError->message).trimmed()});
        }
      },
      &R);
  std::deque<TRawError> Queue;
  // The first run covers the whole record and queues the misfits of all contents. Mend may add
  // more while the queue is worked off, so each entry is copied and removed before it is mended.
  R.Take(R.Run(xmlDocGetRootElement(R.Doc)), nullptr, Queue);
  while (!Queue.empty()) {
    TRawError Next = Queue.front();
    Queue.pop_front();
    R.Mend(Next, Queue);
  }
  // From here on the tree is as read again, which LineOfPath and the destructor depend on. The
  // findings hold only text and line numbers, no nodes.
  R.PutBack();
  std::vector<TMetaDataFinding> Result = std::move(R.Findings);
  R.Findings.clear();
  R.FindingOf.clear();
  // Misfits are found round by round, not in file order. The stable sort keeps findings of one
  // line, such as several missing from one parent, in the order they were found.
  std::stable_sort(Result.begin(), Result.end(),
                   [](const TMetaDataFinding& A, const TMetaDataFinding& B) { return A.Line < B.Line; });
  return Result;
}

int TSchemaValidation::LineOfPath(const QString& ATagPath) {
  TRun& R = *F;
  xmlNodePtr Node = R.Doc ? xmlDocGetRootElement(R.Doc) : nullptr;
  const QStringList Parts = ATagPath.split(u'/');
  for (int I = 0; I < Parts.size() && Node; ++I) {
    QString T;
    int Position = 1;
    if (!ReadTagPathStep(Parts[I], T, Position)) {
      return 0;
    }
    if (I == 0) {
      if (Tag(Node) != T) {
        return 0;
      }
      continue;
    }
    // The children of one tag are listed on the first request and kept, so asking for many
    // siblings in turn does not walk the whole content each time.
    auto Key = qMakePair(Node, T);
    auto It = R.ChildrenOfTag.find(Key);
    if (It == R.ChildrenOfTag.end()) {
      std::vector<xmlNodePtr> Children;
      for (xmlNodePtr Child = Node->children; Child; Child = Child->next) {
        if (Child->type == XML_ELEMENT_NODE && Tag(Child) == T) {
          Children.push_back(Child);
        }
      }
      It = R.ChildrenOfTag.insert(Key, std::move(Children));
    }
    Node = Position >= 1 && Position <= static_cast<int>(It->size()) ? (*It)[static_cast<size_t>(Position - 1)] : nullptr;
  }
  return LineOf(Node);
}
