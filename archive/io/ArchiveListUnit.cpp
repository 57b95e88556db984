#include "io/ArchiveListUnit.h"

#include "FileNameUnit.h"
#include "io/NameFileUnit.h"
#include "layout/ArchiveNameCheckUnit.h"
#include "PathHelpersUnit.h"
#include "xml/ProgramXmlUnit.h"
#include "StringHelpersUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Joins the text and CDATA pieces, so that an XML comment in the middle does not cut a name short,
// and drops white space at both ends: " a.dis " gives "a.dis".
QString ElementTextOf(const pugi::xml_node& AElement) {
  QString Text;
  for (const pugi::xml_node& Child : AElement.children()) {
    if (Child.type() == pugi::node_pcdata || Child.type() == pugi::node_cdata) {
      Text += XmlText(Child.value());
    }
  }
  return Text.trimmed();
}

QString NameKey(const QString& AText) { return AText.toCaseFolded(); }

// One reading pass. Lookups that would scan a node's children are served by indexes built
// on first use and kept up to date as the pass adds nodes; each keeps the first match.
class TArchiveListPass {
 public:
  TArchiveListPass(TArchiveLayout& ALayout, TExtensionRules& ARules) : FRules(ARules), FLayout(ALayout) {}

  // The nodes a list of this pass named (found or made), and those it made.
  const QSet<const TArchiveObject*>& Seen() const { return FSeen; }
  const QSet<const TArchiveObject*>& Made() const { return FMade; }

  void ReadList(const QString& AFileName) {
    const QString FileName = InternalPath(AFileName);
    if (!QFileInfo(FileName).isFile()) {
      return;
    }
    if (IsNameFileName(FileName)) {
      ReadNameFile(FileName);
      return;
    }
    pugi::xml_document Document;
    QString Error;
    if (!LoadXmlFile(Document, FileName, Error)) {
      throw EArchiveLayoutError(Error);
    }
    const QString ListFolder = IncludeTrailingDelimiter(QFileInfo(FileName).absolutePath());
    for (const pugi::xml_node& Group : Document.document_element().children()) {
      if (Group.type() != pugi::node_element) {
        continue;
      }
      const pugi::xml_attribute GroupType = Group.attribute("FileType");
      if (!GroupType) {
        throw EArchiveLayoutError(
            QStringLiteral("The required attribute \"FileType\" is missing in the node %1.").arg(XmlText(Group.name())));
      }
      const QString LowerType = XmlText(GroupType.value()).toLower();
      QString CategoryName;
      if (LowerType.contains(QLatin1String("input"))) {
        CategoryName = Skeleton::Model;
      } else if (LowerType.contains(QLatin1String("output"))) {
        CategoryName = Skeleton::Output;
      } else {
        CategoryName = XmlText(Group.name());
      }
      TArchiveObject* Category = FindCategory(CategoryName);
      if (!Category) {
        throw EArchiveLayoutError(
            QStringLiteral("Internal error (ArchiveListUnit): the group \"%1\" of the archive list %2 belongs in "
                           "the category \"%3\", which is not in the archive tree.")
                .arg(XmlText(Group.name()), ShownPath(FileName), CategoryName));
      }
      ReadGroup(Group, Category, FileName, ListFolder);
    }
  }

 private:
  TArchiveObject* FindCategory(const QString& AName) const {
    for (int I = 0; I < FLayout.TopLevelCount(); ++I) {
      if (FLayout.TopLevel(I)->Text().compare(AName, Qt::CaseInsensitive) == 0) {
        return FLayout.TopLevel(I);
      }
    }
    return nullptr;
  }

  using TIndex = QHash<QString, TArchiveObject*>;

  // Each of the two maps must be used with one key function throughout, because an index keeps the
  // keys it was built with. The reference points into AIndexes and is meant for use at once:
  // adding the index of another parent may move it.
  TIndex& IndexOf(QHash<const TArchiveObject*, TIndex>& AIndexes, TArchiveObject* AParent,
                  QString (*AKey)(const QString&)) {
    auto Found = AIndexes.find(AParent);
    if (Found == AIndexes.end()) {
      TIndex Index;
      Index.reserve(AParent->ChildCount());
      // From the last child to the first, so that the first of equal keys stays.
      for (int I = AParent->ChildCount() - 1; I >= 0; --I) {
        Index.insert(AKey(AParent->Child(I)->Text()), AParent->Child(I));
      }
      Found = AIndexes.insert(AParent, std::move(Index));
    }
    return *Found;
  }

  static void InsertIfAbsent(TIndex& AIndex, const QString& AKey, TArchiveObject* ANode) {
    if (!AIndex.contains(AKey)) {
      AIndex.insert(AKey, ANode);
    }
  }

  // A missing file keeps the path as its list wrote it ("sub/../a.dis"), so paths are
  // compared cleaned: the same file named twice gives one node.
  static QString PathIndexKey(const QString& AText) { return PathKey(QDir::cleanPath(AText)); }

  TArchiveObject* FindChildByName(TArchiveObject* AParent, const QString& AName) {
    return IndexOf(FByName, AParent, &NameKey).value(NameKey(AName), nullptr);
  }

  TArchiveObject* FindChildByPath(TArchiveObject* AParent, const QString& APath) {
    return IndexOf(FByPath, AParent, &PathIndexKey).value(PathIndexKey(APath), nullptr);
  }

  static bool IsListNode(const TArchiveObject* ANode) {
    return ANode->FileSource() == fsArchiveList || ANode->FileSource() == fsArchiveListEdited ||
           ANode->FileSource() == fsArchiveListDeleted;
  }

  // A node a list names again: kept where it is (the order the user gave stays), and it
  // records the first list of the pass that names it. Returns whether this is its first
  // naming in the pass.
  bool Claim(TArchiveObject* ANode, const QString& AListName) {
    if (FSeen.contains(ANode)) {
      return false;
    }
    FSeen.insert(ANode);
    if (IsListNode(ANode)) {
      ANode->SetArchiveList(AListName);
    }
    return true;
  }

  // A new last child of AParent; the indexes keep an earlier child of the same key.
  TArchiveObject* AddChild(TArchiveObject* AParent, const QString& AText, TNodeType AKind) {
    TArchiveObject* Node = FLayout.AddNode(AParent, AText, AKind, fsArchiveList);
    FSeen.insert(Node);
    FMade.insert(Node);
    if (const auto Found = FByName.find(AParent); Found != FByName.end()) {
      InsertIfAbsent(*Found, NameKey(AText), Node);
    }
    if (const auto Found = FByPath.find(AParent); Found != FByPath.end()) {
      InsertIfAbsent(*Found, PathIndexKey(AText), Node);
    }
    return Node;
  }

  void ReadGroup(const pugi::xml_node& AGroup, TArchiveObject* ACategory, const QString& AListName,
                 const QString& AListFolder) {
    QString Suffix;
    for (const pugi::xml_node& Entry : AGroup.children()) {
      if (Entry.type() != pugi::node_element) {
        continue;
      }
      pugi::xml_attribute NameAttribute = Entry.attribute("Model_Name");
      if (!NameAttribute) {
        NameAttribute = AGroup.attribute("Model_Name");
      }
      if (!NameAttribute) {
        throw EArchiveLayoutError(
            QStringLiteral("The required attribute \"Model_Name\" is missing in the node %1.").arg(XmlText(Entry.name())));
      }
      QString ModelName = XmlText(NameAttribute.value());
      ModelName.replace(QLatin1Char(' '), QLatin1Char('_'));

      pugi::xml_attribute TypeAttribute = Entry.attribute("FileType");
      if (!TypeAttribute) {
        TypeAttribute = AGroup.attribute("FileType");
      }
      if (!TypeAttribute) {
        throw EArchiveLayoutError(
            QStringLiteral("The required attribute \"FileType\" is missing in the node %1.").arg(XmlText(Entry.name())));
      }
      const QString FileType = XmlText(TypeAttribute.value());
      const QString LowerType = FileType.toLower();

      TArchiveObject* Target = ACategory;
      if (LowerType.contains(QLatin1String("input")) || LowerType.contains(QLatin1String("output"))) {
        const QStringList Parts = FileType.split(QLatin1Char(' '));
        if (Parts.size() == 2) {
          const QString Second = Parts[1].toLower();
          if (Second == QLatin1String("output") || Second == QLatin1String("input")) {
            Suffix = Parts[0] == QLatin1String("Model") ? QString() : QLatin1Char('_') + Parts[0];
          }
        }
        const QString NodeName = ModelName + Suffix;
        if (!IsSafeArchiveName(NodeName)) {
          throw EArchiveLayoutError(
              QStringLiteral("The archive list %1 names the model \"%2\" in the node %3, which is refused: %4.")
                  .arg(ShownPath(AListName), NodeName, XmlText(Entry.name()), UnsafeArchiveNameReason()));
        }
        Target = ModelNode(ACategory, NodeName, AListName, AListFolder);
      }

      if (qstrcmp(Entry.name(), "FileName") != 0) {
        continue;
      }
      QString Written = ElementTextOf(Entry);
      Written.replace(QLatin1Char('\\'), QLatin1Char('/'));
      if (Written.isEmpty()) {
        continue;  // names no file
      }
      const bool Absolute = QDir::isAbsolutePath(Written);
      const QString Path = QDir::cleanPath(Absolute ? Written : AListFolder + Written);
      const QString Text = (Absolute || QFileInfo::exists(Path)) ? Path : AListFolder + Written;
      FileNode(Target, Path, Text, ModelName, AListName, AListFolder);
    }
  }

  // The model node ANodeName of ACategory, made for the list AListName when it is not there.
  TArchiveObject* ModelNode(TArchiveObject* ACategory, const QString& ANodeName, const QString& AListName,
                            const QString& AListFolder) {
    TArchiveObject* Model = FindChildByName(ACategory, ANodeName);
    if (!Model) {
      Model = AddChild(ACategory, ANodeName, ntModel);
      Model->SetModelName(ANodeName, cmKeepMark);
      Model->SetArchiveList(AListName);
      Model->SetModelDirectory(AListFolder, cmKeepMark);
    } else {
      Claim(Model, AListName);
    }
    return Model;
  }

  // A file node AText under ATarget for the file APath, unless ATarget holds that file already
  // (which it then keeps where it is).
  void FileNode(TArchiveObject* ATarget, const QString& APath, const QString& AText, const QString& AModelName,
                const QString& AListName, const QString& AListFolder) {
    if (TArchiveObject* Known = FindChildByPath(ATarget, APath)) {
      if (Claim(Known, AListName) && Known->FileSource() == fsArchiveList) {
        Refresh(Known, AText, AModelName, AListFolder);
      }
      return;
    }
    TArchiveObject* File = AddChild(ATarget, AText, ntFile);
    File->SetModelName(AModelName, cmKeepMark);
    File->SetArchiveList(AListName);
    File->SetModelDirectory(AListFolder, cmKeepMark);
    TExtensionObject* Rule = nullptr;
    FRules.AssignDescription(File, Rule);
  }

  // A name file in the list of archive lists: one model, named after the name file, under
  // "model" for the files the run reads and under "output" for those it writes; a file named
  // but missing becomes a node all the same.
  void ReadNameFile(const QString& AFileName) {
    const TNameFileReading Reading = ::ReadNameFile(AFileName, &FRules);
    const QString Folder = IncludeTrailingDelimiter(QFileInfo(AFileName).absolutePath());
    if (!IsSafeArchiveName(Reading.ModelName)) {
      throw EArchiveLayoutError(QStringLiteral("The name file %1 gives the model \"%2\", which is refused: %3.")
                                    .arg(ShownPath(AFileName), Reading.ModelName, UnsafeArchiveNameReason()));
    }
    for (const TNameFileEntry& Entry : Reading.Files) {
      const QString CategoryName = Entry.Role == nrOutput ? Skeleton::Output : Skeleton::Model;
      TArchiveObject* Category = FindCategory(CategoryName);
      if (!Category) {
        throw EArchiveLayoutError(
            QStringLiteral("Internal error (ArchiveListUnit): the files of the name file %1 belong in the category "
                           "\"%2\", which is not in the archive tree.")
                .arg(ShownPath(AFileName), CategoryName));
      }
      TArchiveObject* Model = ModelNode(Category, Reading.ModelName, AFileName, Folder);
      FileNode(Model, Entry.Path, Entry.Path, Reading.ModelName, AFileName, Folder);
    }
  }

  // An unedited file node named again takes what a new one would have: its text (the file
  // may have come or gone), model name, folder and the description of the rules in force.
  void Refresh(TArchiveObject* AFile, const QString& AText, const QString& AModelName, const QString& AListFolder) {
    if (AFile->Text() != AText) {
      AFile->SetText(AText);
    }
    AFile->SetModelName(AModelName, cmKeepMark);
    AFile->SetModelDirectory(AListFolder, cmKeepMark);
    const TExtensionObject* Rule = FRules.FindRule(AText);
    const QString Description = Rule ? Rule->Description : QString();
    if (AFile->Description() != Description) {
      AFile->SetDescription(Description);
    }
  }

  TExtensionRules& FRules;
  TArchiveLayout& FLayout;
  QHash<const TArchiveObject*, TIndex> FByName;
  QHash<const TArchiveObject*, TIndex> FByPath;
  QSet<const TArchiveObject*> FSeen;
  QSet<const TArchiveObject*> FMade;
};

// Frees, in three sweeps (files, models, categories), the childless unedited nodes that no
// list of the pass named, and the deleted ones of a list no longer listed.
void SweepStaleNodes(TArchiveLayout& ALayout, const QSet<QString>& AListed, const QSet<const TArchiveObject*>& ASeen) {
  for (const TNodeType Kind : {ntFile, ntModel, ntCategory}) {
    std::vector<std::pair<TArchiveObject*, int>> Candidates;
    const std::function<void(TArchiveObject*)> Visit = [&](TArchiveObject* AParent) {
      for (int I = 0; I < AParent->ChildCount(); ++I) {
        TArchiveObject* Child = AParent->Child(I);
        if (Child->StoredNodeType() != Kind) {
          Visit(Child);
        } else if (Child->ChildCount() == 0 &&
                   ((Child->FileSource() == fsArchiveList && !ASeen.contains(Child)) ||
                    (Child->FileSource() == fsArchiveListDeleted && !Child->ArchiveList().isEmpty() &&
                     !AListed.contains(PathKey(Child->ArchiveList()))))) {
          Candidates.emplace_back(AParent, I);
        }
      }
    };
    for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
      Visit(ALayout.TopLevel(I));
    }
    // From the last to the first, so that the recorded positions stay right.
    for (auto It = Candidates.rbegin(); It != Candidates.rend(); ++It) {
      It->first->DeleteChild(It->second);
    }
  }
}

// The nodes the pass made come after the known ones, sorted by their text; the known ones keep
// the order the user gave them (and the structure file holds).
void SortNewNodes(TArchiveObject* ANode, const QSet<const TArchiveObject*>& AMade) {
  if (ANode->ChildCount() == 0) {
    return;
  }
  ANode->SortChildren([&AMade](const TArchiveObject* A, const TArchiveObject* B) {
    const bool NewA = AMade.contains(A);
    const bool NewB = AMade.contains(B);
    if (NewA != NewB) {
      return NewB;
    }
    return NewA && CompareIgnoringCase(A->Text(), B->Text()) < 0;
  });
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    SortNewNodes(ANode->Child(I), AMade);
  }
}

}  // namespace

void ReadArchiveLists(TArchiveLayout& ALayout, TExtensionRules& ARules) {
  TArchiveLayout& Layout = ALayout;
  const QStringList Lists = Layout.ArchiveLists();
  QSet<QString> Listed;
  for (const QString& List : Lists) {
    Listed.insert(PathKey(InternalPath(List)));
  }
  TLayoutUpdate Update(Layout);
  ARules.InitializeDescriptionSearchObjects();
  TArchiveListPass Pass(Layout, ARules);
  for (const QString& List : Lists) {
    Pass.ReadList(List);
  }
  // Only once every list was read: a list that fails takes nothing away.
  SweepStaleNodes(Layout, Listed, Pass.Seen());
  for (int I = 0; I < Layout.TopLevelCount(); ++I) {
    TArchiveObject* Node = Layout.TopLevel(I);
    if (Node != Layout.InputNode() && Node != Layout.OutputNode()) {
      SortNewNodes(Node, Pass.Made());
    }
  }
}

void ReadArchiveList(TArchiveLayout& ALayout, TExtensionRules& ARules, const QString& AFileName) {
  TLayoutUpdate Update(ALayout);
  ARules.InitializeDescriptionSearchObjects();
  TArchiveListPass Pass(ALayout, ARules);
  // Nodes already in the tree are found again and left as they are; new ones are added behind
  // them.
  Pass.ReadList(AFileName);
}
