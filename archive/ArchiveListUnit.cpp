/*
 * Turns archive lists into model and file nodes of the tree and edits the project's list of them.
 * The operations that edit the list store it first and then call ReadArchiveLists, which sweeps
 * out old nodes, rebuilds the description lookup and runs one pass over every list in order.
 * Within a pass each group picks a top-level category, and each entry finds or makes its model
 * node and then its file node. The pass shares its name and path indexes among all lists, so a
 * file named by two lists under the same parent gives one node. Errors are thrown as
 * EArchiveLayoutError and reach the caller.
 */
#include "ArchiveListUnit.h"

#include "ArchiveNameCheckUnit.h"
#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "ProgramXmlUnit.h"
#include "StringHelpersUnit.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Joins only the direct text and CDATA children; comments and the text of nested elements are left
// out. Line breaks and blanks around a file name in the XML are trimmed.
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
  // The indexes hold raw node pointers, so no node may be freed during a pass; ReadArchiveLists
  // therefore sweeps before it creates one.
  explicit TArchiveListPass(TArchiveProject& AProject) : FProject(AProject), FLayout(AProject.Layout()) {}

  void ReadList(const QString& AFileName) {
    const QString FileName = InternalPath(AFileName);
    if (!QFileInfo(FileName).isFile()) {
      return;
    }
    pugi::xml_document Document;
    QString Error;
    if (!LoadXmlFile(Document, FileName, Error)) {
      throw EArchiveLayoutError(Error);
    }
    // The trailing delimiter lets ReadGroup put a relative file name straight behind the folder.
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
      // The test for "input" comes first, so a type that holds both words goes to "model". A type
      // with neither, in a group element named "ancillary", goes to the top-level category of that
      // name.
      if (LowerType.contains(QLatin1String("input"))) {
        CategoryName = QStringLiteral("model");
      } else if (LowerType.contains(QLatin1String("output"))) {
        CategoryName = QStringLiteral("output");
      } else {
        CategoryName = XmlText(Group.name());
      }
      TArchiveObject* Category = FindCategory(CategoryName);
      if (!Category) {
        throw EArchiveLayoutError(
            QStringLiteral("Internal error (ArchiveListUnit): the group \"%1\" of the archive list %2 belongs in "
                           "the category \"%3\", which is not in the archive tree.")
                .arg(XmlText(Group.name()), QDir::toNativeSeparators(FileName), CategoryName));
      }
      ReadGroup(Group, Category, FileName, ListFolder);
    }
  }

 private:
  // Ignores case and takes the first match among all top-level nodes, not just the skeleton ones.
  TArchiveObject* FindCategory(const QString& AName) const {
    for (int I = 0; I < FLayout.TopLevelCount(); ++I) {
      if (FLayout.TopLevel(I)->Text().compare(AName, Qt::CaseInsensitive) == 0) {
        return FLayout.TopLevel(I);
      }
    }
    return nullptr;
  }

  using TIndex = QHash<QString, TArchiveObject*>;

  // Builds the index of AParent at its first use and returns the stored one afterwards. This
  // replaces a scan of all children for each entry of a long list. AKey must be the same function
  // for every use of one AIndexes, or keys of two forms would mix.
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

  // A new last child of AParent; the indexes keep an earlier child of the same key.
  TArchiveObject* AddChild(TArchiveObject* AParent, const QString& AText, TNodeType AKind) {
    TArchiveObject* Node = FLayout.AddNode(AParent, AText, AKind, fsArchiveList);
    // Only an index that already exists is updated. One that is built later reads the children of
    // AParent and so picks up this node by itself.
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
    // Declared outside the loop, so an entry whose type does not have the two-word form keeps the
    // suffix of the entry before it.
    QString Suffix;
    for (const pugi::xml_node& Entry : AGroup.children()) {
      if (Entry.type() != pugi::node_element) {
        continue;
      }
      pugi::xml_attribute NameAttribute = Entry.attribute("Model_Name");
      // An attribute on the entry wins over the one on its group, which serves as the default for
      // all its entries.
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
        // ReadList has already refused a group without this attribute, so the fallback finds one.
        TypeAttribute = AGroup.attribute("FileType");
      }
      if (!TypeAttribute) {
        throw EArchiveLayoutError(
            QStringLiteral("The required attribute \"FileType\" is missing in the node %1.").arg(XmlText(Entry.name())));
      }
      const QString FileType = XmlText(TypeAttribute.value());
      const QString LowerType = FileType.toLower();

      TArchiveObject* Target = ACategory;
      // Decided by the entry's own type, not by the group's. An entry that names neither input nor
      // output puts its file directly into the category.
      if (LowerType.contains(QLatin1String("input")) || LowerType.contains(QLatin1String("output"))) {
        const QStringList Parts = FileType.split(QLatin1Char(' '));
        if (Parts.size() == 2) {
          const QString Second = Parts[1].toLower();
          if (Second == QLatin1String("output") || Second == QLatin1String("input")) {
            // A model "Run 1" with the type "Transport Input" gives the suffix "_Transport" and
            // the node "Run_1_Transport"; with "Model Input" it stays "Run_1". The first word is
            // compared with case, the second without.
            Suffix = Parts[0] == QLatin1String("Model") ? QString() : QLatin1Char('_') + Parts[0];
          }
        }
        const QString NodeName = ModelName + Suffix;
        // The name is checked before the node is made, so a refused one never enters the tree.
        if (!IsSafeArchiveName(NodeName)) {
          throw EArchiveLayoutError(
              QStringLiteral("The archive list %1 names the model \"%2\" in the node %3, which is refused: %4.")
                  .arg(QDir::toNativeSeparators(AListName), NodeName, XmlText(Entry.name()), UnsafeArchiveNameReason()));
        }
        TArchiveObject* Model = FindChildByName(ACategory, NodeName);
        if (!Model) {
          Model = AddChild(ACategory, NodeName, ntModel);
          Model->FOriginalModelName = NodeName;
          Model->FArchiveList = AListName;
          Model->FModelDirectory = AListFolder;
        }
        Target = Model;
      }

      // Entries of other element names still get this far, so they can create a model node but
      // never a file node.
      if (qstrcmp(Entry.name(), "FileName") != 0) {
        continue;
      }
      QString Written = ElementTextOf(Entry);
      Written.replace(QLatin1Char('\\'), QLatin1Char('/'));
      if (Written.isEmpty()) {
        continue;  // names no file
      }
      const bool Absolute = QDir::isAbsolutePath(Written);
      // The cleaned path serves for the comparison and for the look on disk. With the folder
      // "D:/m/" and the entry "sub/../a.dis" it is "D:/m/a.dis"; the node shows that when the file
      // exists, else "D:/m/sub/../a.dis".
      const QString Path = QDir::cleanPath(Absolute ? Written : AListFolder + Written);
      if (FindChildByPath(Target, Path)) {
        continue;
      }
      const QString Text = (Absolute || QFileInfo::exists(Path)) ? Path : AListFolder + Written;
      TArchiveObject* File = AddChild(Target, Text, ntFile);
      // A file node keeps the model name without the suffix, while the model node above stores the
      // name with it.
      File->FOriginalModelName = ModelName;
      File->FArchiveList = AListName;
      File->FModelDirectory = AListFolder;
      // AssignDescription needs a variable for the rule, but its value is not used here.
      TExtensionObject* Rule = nullptr;
      FProject.ExtensionRules().AssignDescription(File, Rule);
    }
  }

  TArchiveProject& FProject;
  TArchiveLayout& FLayout;
  QHash<const TArchiveObject*, TIndex> FByName;
  QHash<const TArchiveObject*, TIndex> FByPath;
};

// Frees, in three sweeps (files, models, categories), the childless nodes that a new
// reading of the lists makes again or that belong to a list no longer listed.
void SweepStaleNodes(TArchiveLayout& ALayout, const QSet<QString>& AListed) {
  // The order matters: removing files can leave a model childless, and removing models can do the
  // same to a category, so each sweep makes candidates for the next.
  for (const TNodeType Kind : {ntFile, ntModel, ntCategory}) {
    std::vector<std::pair<TArchiveObject*, int>> Candidates;
    const std::function<void(TArchiveObject*)> Visit = [&](TArchiveObject* AParent) {
      for (int I = 0; I < AParent->ChildCount(); ++I) {
        TArchiveObject* Child = AParent->Child(I);
        if (Child->FNodeType != Kind) {
          // A node of another kind is searched further; one of the wanted kind is only judged, not
          // entered. Top-level nodes are never candidates, as only children are recorded. An
          // fsArchiveListDeleted node stays while its list is listed, so that the pass finds it in
          // its old place and does not make it again.
          Visit(Child);
        } else if (Child->ChildCount() == 0 &&
                   (Child->FFileSource == fsArchiveList ||
                    (Child->FFileSource == fsArchiveListDeleted && !Child->FArchiveList.isEmpty() &&
                     !AListed.contains(PathKey(Child->FArchiveList))))) {
          Candidates.emplace_back(AParent, I);
        }
      }
    };
    for (int I = 0; I < ALayout.TopLevelCount(); ++I) {
      Visit(ALayout.TopLevel(I));
    }
    // From the last to the first, so that the recorded positions stay right.
    for (auto It = Candidates.rbegin(); It != Candidates.rend(); ++It) {
      // Candidates have no children, so freeing one never frees a parent recorded for another.
      It->first->DeleteChild(It->second);
    }
  }
}

void SortSubtree(TArchiveObject* ANode) {
  if (ANode->ChildCount() == 0) {
    return;
  }
  ANode->SortChildren([](const TArchiveObject* A, const TArchiveObject* B) {
    return CompareIgnoringCase(A->Text(), B->Text()) < 0;
  });
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    SortSubtree(ANode->Child(I));
  }
}

}  // namespace

void ReadArchiveLists(TArchiveProject& AProject) {
  TArchiveLayout& Layout = AProject.Layout();
  const QStringList Lists = Layout.ArchiveLists();
  QSet<QString> Listed;
  for (const QString& List : Lists) {
    Listed.insert(PathKey(InternalPath(List)));
  }
  // The batch also closes when a list throws, so the views are reset to whatever nodes exist by
  // then.
  TLayoutUpdate Update(Layout);
  SweepStaleNodes(Layout, Listed);
  AProject.ExtensionRules().InitializeDescriptionSearchObjects();
  TArchiveListPass Pass(AProject);
  for (const QString& List : Lists) {
    Pass.ReadList(List);
  }
  for (int I = 0; I < Layout.TopLevelCount(); ++I) {
    TArchiveObject* Node = Layout.TopLevel(I);
    // The model and output trees keep the order in which the lists named their entries.
    if (Node != Layout.FInputNode && Node != Layout.FOutputNode) {
      SortSubtree(Node);
    }
  }
}

void ReadArchiveList(TArchiveProject& AProject, const QString& AFileName) {
  TLayoutUpdate Update(AProject.Layout());
  AProject.ExtensionRules().InitializeDescriptionSearchObjects();
  TArchiveListPass Pass(AProject);
  Pass.ReadList(AFileName);
}

void AddArchiveLists(TArchiveProject& AProject, const QStringList& AFileNames) {
  if (!AFileNames.isEmpty()) {
    QStringList Lists = AProject.Layout().ArchiveLists();
    for (const QString& Name : AFileNames) {
      // A name already in the list is appended again; reading that list twice adds no second file
      // node, because the path is found the second time.
      Lists.append(InternalPath(Name));
    }
    AProject.Layout().SetArchiveLists(Lists);
    AProject.Layout().MarkChanged();
  }
  ReadArchiveLists(AProject);
}

void AddArchiveListDirectory(TArchiveProject& AProject, const QString& AFolder) {
  if (!AFolder.isEmpty()) {
    QStringList Found;
    QDirIterator It(AFolder, {QStringLiteral("*.axml")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      Found.append(InternalPath(It.next()));
    }
    // The iterator promises no order, and the order of the lists decides the order of reading.
    std::sort(Found.begin(), Found.end());
    AProject.Layout().SetArchiveLists(AProject.Layout().ArchiveLists() + Found);
  }
  ReadArchiveLists(AProject);
}

bool DropArchiveLists(TArchiveProject& AProject, const QStringList& ADropped) {
  QStringList Merged;
  QSet<QString> Seen;
  const auto Add = [&](const QString& AName) {
    // Names are compared by their path key, and the first spelling is the one kept.
    if (!Seen.contains(PathKey(AName))) {
      Seen.insert(PathKey(AName));
      Merged.append(AName);
    }
  };
  for (const QString& Entry : AProject.Layout().ArchiveLists()) {
    Add(Entry);
  }
  for (const QString& Dropped : ADropped) {
    const QString Name = InternalPath(Dropped);
    if (AsciiLower(ExtractLastExtension(Name)) == QLatin1String(".axml") && QFileInfo(Name).isFile()) {
      Add(QFileInfo(Name).absoluteFilePath());
    }
  }
  // Dropping B and C on a list of A and B merges to three entries against two, so the change goes
  // ahead. Dropping only B leaves two and ends here.
  if (Merged.size() == AProject.Layout().ArchiveLists().size()) {
    return false;
  }
  SortIgnoringCase(Merged);
  AProject.Layout().SetArchiveLists(Merged);
  AProject.Layout().MarkChanged();
  ReadArchiveLists(AProject);
  return true;
}

bool MoveArchiveList(TArchiveProject& AProject, int AFrom, int ATo) {
  QStringList Lists = AProject.Layout().ArchiveLists();
  if (AFrom == ATo || AFrom < 0 || ATo < 0 || AFrom >= Lists.size() || ATo >= Lists.size()) {
    return false;
  }
  // Moving entry 0 to 2 turns A, B, C into B, C, A. The order counts, since the first list to name
  // a file under a model is the one its node records.
  Lists.move(AFrom, ATo);
  AProject.Layout().SetArchiveLists(Lists);
  AProject.Layout().MarkChanged();  // also when reading the lists fails
  ReadArchiveLists(AProject);
  return true;
}

// Puts each name on its own line: A, B and C give "A,", "B,", "and", "C", while a single name
// stands alone without comma or "and".
QString DeleteArchiveListsQuestion(const QStringList& ANames) {
  QStringList Lines;
  for (qsizetype I = 0; I < ANames.size(); ++I) {
    const bool Last = I == ANames.size() - 1;
    if (ANames.size() > 1 && Last) {
      Lines.append(QStringLiteral("and"));
    }
    Lines.append(ANames.size() > 1 && !Last ? ANames[I] + QLatin1Char(',') : ANames[I]);
  }
  return QStringLiteral("Are you sure you want to delete %1?").arg(Lines.join(QLatin1Char('\n')).trimmed());
}

bool DeleteArchiveLists(TArchiveProject& AProject, const QList<int>& ASelected,
                        const TAskQuestion& AAskQuestion, const TShowMessage& AShowMessage) {
  QStringList Lists = AProject.Layout().ArchiveLists();
  QList<int> Selected;
  for (const int Index : ASelected) {
    // Indexes outside the list and repeats are dropped, because a repeated index would remove a
    // second, unselected entry.
    if (Index >= 0 && Index < Lists.size() && !Selected.contains(Index)) {
      Selected.append(Index);
    }
  }
  if (Selected.isEmpty()) {
    if (AShowMessage) {
      AShowMessage({mkInformation, false, QStringLiteral("Nothing to delete.")});
    }
    return false;
  }
  std::sort(Selected.begin(), Selected.end());
  QStringList Names;
  for (const int Index : Selected) {
    Names.append(QDir::toNativeSeparators(Lists[Index]));
  }
  // Without a question callback the answer counts as No.
  const bool Yes = AAskQuestion && AAskQuestion(DeleteArchiveListsQuestion(Names));
  if (Yes) {
    // Removal runs from the highest index down: for 1 and 3, taking out 1 first would shift the
    // entry at 3 to 2.
    for (auto It = Selected.crbegin(); It != Selected.crend(); ++It) {
      Lists.removeAt(*It);
    }
    AProject.Layout().SetArchiveLists(Lists);
    AProject.Layout().MarkChanged();
  }
  ReadArchiveLists(AProject);
  return Yes;
}
