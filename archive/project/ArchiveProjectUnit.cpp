/*
 * Keeps a project's layout, extension rules and file names in step. Open, OpenBytes, New and Save
 * clear the changed mark as their last step, so a failure on the way does not pass for a saved
 * state. Replacing the rules also describes file nodes again, using lookups built from copies of
 * the old and the new rules. The file boxes store nothing themselves: getters search the children
 * of fixed layout nodes, and setters rename or add such children. FCopiedNodes holds bare pointers
 * into the tree, which a callback from the layout removes when their nodes go.
 */
#include "project/ArchiveProjectUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "io/ArchiveListUnit.h"
#include "io/ArchiveStructureFileUnit.h"
#include "project/FileNodesUnit.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

TArchiveProject::TArchiveProject() {
  // Without this a later "Paste" could reach a freed node. The const_cast only serves the
  // comparison in removeAll; the node itself is not touched.
  FLayout.OnNodeDestroyed = [this](const TArchiveObject* ANode) {
    if (!FCopiedNodes.isEmpty()) {
      FCopiedNodes.removeAll(const_cast<TArchiveObject*>(ANode));
    }
  };
  // A failed load does not stop the creation. Its message is kept, and as long as it is not empty
  // Save does not write the rules.
  FExtensionRules.LoadExtensions(FExtensionsLoadError);
  FLayout.CreateBaseNodes();
  FLayout.SetShouldSaveFile(false);
}

// Members are destroyed in reverse order of declaration, so FCopiedNodes is gone before FLayout. A
// callback made while the layout frees its nodes would then use a destroyed list.
TArchiveProject::~TArchiveProject() { FLayout.OnNodeDestroyed = nullptr; }

QString TArchiveProject::CaptionRoot() { return QStringLiteral("Ravelstow 1.0"); }

QString TArchiveProject::Caption(const QString& AModifiedMark) const {
  if (FOpenedFileName.isEmpty()) {
    return CaptionRoot() + AModifiedMark;
  }
  return NativePath(FOpenedFileName) + AModifiedMark + QStringLiteral("; ") + CaptionRoot();
}

void TArchiveProject::Open(const QString& AFileName) {
  const QString FileName = InternalPath(QFileInfo(AFileName).absoluteFilePath());
  // Read before any name is stored: if this throws, the file names and the layout folder are still
  // those of the project before.
  ReadArchiveStructure(FLayout, FileName);
  Opened(FileName, QFileInfo(FileName).absolutePath());
}

void TArchiveProject::OpenBytes(const QByteArray& ABytes, const QString& AName, const QString& ABaseFolder) {
  const QString Folder = InternalPath(QFileInfo(ABaseFolder).absoluteFilePath());
  ReadArchiveStructure(FLayout, ABytes, AName, Folder);
  Opened(QString(), Folder);
}

// The names are set before the archive lists are read, so when a list fails the project already
// carries the names of what was opened, and is marked changed. An empty AFileName means that no
// file holds the structure.
void TArchiveProject::Opened(const QString& AFileName, const QString& ALayoutFolder) {
  FOpenedFileName = AFileName;
  FStructureFileName = AFileName;
  FLayoutFolder = ALayoutFolder;
  FLayout.MarkChanged();  // stays so if the archive lists fail
  ::ReadArchiveLists(FLayout, FExtensionRules);
  FLayout.SetShouldSaveFile(false);
}

void TArchiveProject::New() {
  // Emptied first, so that no node of the old tree waits for "Paste" and the callback has nothing
  // to search while the tree is cleared.
  FCopiedNodes.clear();
  FLayout.Clear();
  FLayout.CreateBaseNodes();
  FLayout.SetArchiveDirectory(QString());
  FLayout.SetAppendDescriptions(true);
  FLayout.SetAppendMetadataDescriptions(true);
  FOpenedFileName.clear();
  FStructureFileName.clear();
  FLayoutFolder.clear();
  // Last, so that no mark left by the calls above survives.
  FLayout.SetShouldSaveFile(false);
}

void TArchiveProject::Save(const QString& AFileName) {
  const QString FileName = InternalPath(QFileInfo(AFileName).absoluteFilePath());
  WriteArchiveStructure(FLayout, FileName);
  // The names are taken as soon as the structure file is written. If the rules fail after that,
  // the project already belongs to the new file but stays marked changed, because the mark is
  // cleared only at the end.
  FStructureFileName = FileName;
  FOpenedFileName = FileName;  // the caption names the file from now on
  FLayoutFolder = QFileInfo(FileName).absolutePath();
  if (!FExtensionsLoadError.isEmpty()) {
    // Writing the rules now would replace the user's file by what could be read of it.
    throw EArchiveLayoutError(QStringLiteral("The archive structure was saved, but the extension rules were not, "
                                             "because they could not be read: %1")
                                  .arg(FExtensionsLoadError));
  }
  QString Error;
  if (!FExtensionRules.SaveExtensions(Error)) {
    throw EArchiveLayoutError(Error);
  }
  FLayout.SetShouldSaveFile(false);
}

bool TArchiveProject::UseDefaultExtensions(IDialogService* ADialogs) {
  const int Lost = FExtensionRules.RulesNotInDefaults();
  // Only a reset that loses rules needs an answer; with Lost at 0 a null ADialogs does not matter.
  if (Lost > 0 &&
      !(ADialogs && ADialogs->AskYesNo(UseDefaultExtensionsQuestion(Lost), mkWarning))) {
    return false;
  }
  return ReplaceRules([this] { return FExtensionRules.SetDefaultExtensions(); });
}

QString TArchiveProject::UseDefaultExtensionsQuestion(int ALost) {
  // The arg call belongs to the plural text alone, since the singular has no place marker to fill.
  // The closing question is added to both.
  return (ALost == 1 ? QStringLiteral("Use the default file extensions? 1 extension rule you added or changed will be "
                                      "lost, and the next save removes it from Extensions.xml.")
                     : QStringLiteral("Use the default file extensions? %1 extension rules you added or changed will "
                                      "be lost, and the next save removes them from Extensions.xml.")
                           .arg(ALost)) +
         QStringLiteral(" Do you want to continue?");
}

bool TArchiveProject::SetExtensions(const TExtensionList& ARules) {
  return ReplaceRules([this, &ARules] { return FExtensionRules.ReplaceExtensions(ARules); });
}

// The order of the steps matters: gather the nodes under the old rules, replace the rules, then
// describe the gathered nodes by the new ones. Once AReplace has run, the live rules can no longer
// tell which descriptions came from a rule.
bool TArchiveProject::ReplaceRules(const std::function<bool()>& AReplace) {
  // The file nodes whose description the old rules gave (or that have none) take the new
  // rules'; a description typed by the user stays. The lookups are made on copies, so that
  // the live rules stay as they are until their next batch of files.
  const auto LookupOf = [](const TExtensionList& ARules) {
    auto Lookup = std::make_unique<TExtensionRules>();
    Lookup->ReplaceExtensions(ARules);
    Lookup->InitializeDescriptionSearchObjects();
    return Lookup;
  };
  const std::unique_ptr<TExtensionRules> Old = LookupOf(FExtensionRules.Extensions());
  std::vector<TArchiveObject*> RuleDescribed;
  const std::function<void(TArchiveObject*)> Gather = [&](TArchiveObject* ANode) {
    if (ANode->StoredNodeType() == ntFile) {
      const TExtensionObject* Rule = Old->FindRule(ANode->Text());
      // Example: the old rule for a node's file says "Text" and the new one "Plain text". A node
      // described "Text" is gathered and changes; one described "My notes" is left alone. A typed
      // description that equals the rule's cannot be told apart and counts as the rule's.
      if (ANode->Description().isEmpty() || (Rule && ANode->Description() == Rule->Description)) {
        RuleDescribed.push_back(ANode);
      }
    }
    for (int I = 0; I < ANode->ChildCount(); ++I) {
      Gather(ANode->Child(I));
    }
  };
  for (int I = 0; I < FLayout.TopLevelCount(); ++I) {
    Gather(FLayout.TopLevel(I));
  }
  // Gathering changed nothing, so leaving here needs no clean-up.
  if (!AReplace()) {
    return false;
  }
  if (FLayout.IsRecording()) {
    // The rules come back with an undo of the edit (the descriptions with the layout).
    auto Before = std::make_shared<TExtensionList>();
    // Taken from the old lookup, because the live rules are already the new ones. The lists are
    // held by shared pointers, so the lambdas can be copied, as std::function requires. Both
    // lambdas use this project, so it must outlive the recorded edit.
    Before->Assign(Old->Extensions());
    auto After = std::make_shared<TExtensionList>();
    After->Assign(FExtensionRules.Extensions());
    FLayout.RecordAction([this, Before] { FExtensionRules.ReplaceExtensions(*Before); },
                         [this, After] { FExtensionRules.ReplaceExtensions(*After); });
  }
  const std::unique_ptr<TExtensionRules> New = LookupOf(FExtensionRules.Extensions());
  {
    TLayoutUpdate Update(FLayout);
    for (TArchiveObject* Node : RuleDescribed) {
      const TExtensionObject* Rule = New->FindRule(Node->Text());
      // A node that no new rule matches keeps its description, and an equal one is not set again.
      if (Rule && Rule->Description != Node->Description()) {
        Node->SetDescription(Rule->Description);
      }
    }
  }
  // Marked even when no description changed, because the rules themselves are written only by
  // Save.
  FLayout.MarkChanged();
  return true;
}

void TArchiveProject::ReadArchiveLists() { ::ReadArchiveLists(FLayout, FExtensionRules); }

// ---- File boxes ----

namespace {

QString LastExtension(const QString& AText) { return AsciiLower(ExtractLastExtension(AText)); }

TArchiveObject* FirstChildWithExtension(const TArchiveObject* ANode, const QStringList& AExtensions) {
  if (!ANode) {
    return nullptr;
  }
  for (int I = 0; I < ANode->ChildCount(); ++I) {
    // The node's extension is lowered before the comparison, so the lists passed in must be in
    // lower case. The first match in child order wins, and a null node gives null.
    if (AExtensions.contains(LastExtension(ANode->Child(I)->Text()))) {
      return ANode->Child(I);
    }
  }
  return nullptr;
}

QString TextOf(const TArchiveObject* ANode) { return ANode ? ANode->Text() : QString(); }

const QStringList& GraphicExtensions() {
  static const QStringList Extensions{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                      QStringLiteral(".gif")};
  return Extensions;
}

const QStringList& MetadataExtensions() {
  static const QStringList Extensions{QStringLiteral(".xml")};
  return Extensions;
}

const QStringList& ShapefileExtensions() {
  static const QStringList Extensions{QStringLiteral(".shp")};
  return Extensions;
}

}  // namespace

void TArchiveProject::SetSlotFile(TArchiveObject* ASlot, TArchiveObject* AChild, const QString& AFileName) {
  if (AFileName.isEmpty() || !ASlot) {
    return;
  }
  // A shown child is renamed in place, so the node and pointers to it stay valid; only a slot
  // without such a child gets a new node.
  if (AChild) {
    AChild->SetText(InternalPath(AFileName));
    FLayout.MarkChanged();
  } else {
    AddFileNodes(FLayout, FExtensionRules, ASlot, {AFileName});
  }
}

QString TArchiveProject::ReadmeFileName() const {
  return FLayout.ReadMeNode() && FLayout.ReadMeNode()->ChildCount() > 0 ? FLayout.ReadMeNode()->Child(0)->Text()
                                                                      : QString();
}

void TArchiveProject::SetReadmeFileName(const QString& AFileName) {
  TArchiveObject* Slot = FLayout.ReadMeNode();
  // The same first child that the getter shows, or null when the slot is missing or empty, which
  // SetSlotFile then handles.
  SetSlotFile(Slot, Slot && Slot->ChildCount() > 0 ? Slot->Child(0) : nullptr, AFileName);
}

QString TArchiveProject::ModelGeorefFileName() const {
  return FLayout.GeoRefNode() && FLayout.GeoRefNode()->ChildCount() > 0 ? FLayout.GeoRefNode()->Child(0)->Text()
                                                                      : QString();
}

void TArchiveProject::SetModelGeorefFileName(const QString& AFileName) {
  TArchiveObject* Slot = FLayout.GeoRefNode();
  SetSlotFile(Slot, Slot && Slot->ChildCount() > 0 ? Slot->Child(0) : nullptr, AFileName);
}

QString TArchiveProject::GeorefShapefileName() const {
  return TextOf(FirstChildWithExtension(FLayout.GeoRefDirNode(), ShapefileExtensions()));
}

QStringList TArchiveProject::ShapefileSet(const QString& AFileName) {
  // Every side file that readers of a shapefile use: the geometry, index and attribute
  // files, the code page, the projection, the spatial and attribute indexes and the
  // metadata beside it. The extension is matched ignoring case ("x.SHX" beside "x.shp").
  static const char* const Extensions[] = {".shp", ".shx", ".dbf", ".cpg", ".apr", ".sbn", ".sbx", ".fbn",
                                           ".fbx", ".ain", ".aih", ".ixs", ".mxs", ".prj", ".atx", ".qix",
                                           ".shp.xml"};
  // Example: "data/roads.shp" gives the stem "data/roads", and each extension of the table is
  // tried on it in turn. The result therefore follows the table's order and leaves out files that
  // do not exist; it is empty when none does.
  const QString Stem = WithoutLastExtension(InternalPath(AFileName));
  const QFileInfo StemInfo(Stem);
  const QDir Folder = StemInfo.dir();
  const QString Base = StemInfo.fileName();
  // Hidden and system files are listed too, so that the search ignoring case can find them.
  // Sorting by name settles which one is taken when several spellings of an extension exist.
  const QStringList Entries = Folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  QStringList Set;
  for (const char* Extension : Extensions) {
    const QString Wanted = Base + QLatin1String(Extension);
    const QString Exact = Folder.filePath(Wanted);
    if (QFileInfo(Exact).isFile()) {
      Set.append(Exact);
      continue;
    }
    for (const QString& Entry : Entries) {
      // Only the extension may differ in case. Beside "x.shp" this search takes "x.SHX" but not
      // "X.shx", which may belong to another shapefile where file names are case-sensitive.
      if (Entry.size() == Wanted.size() && Entry.startsWith(Base) &&
          Entry.mid(Base.size()).compare(QLatin1String(Extension), Qt::CaseInsensitive) == 0) {
        Set.append(Folder.filePath(Entry));
        break;
      }
    }
  }
  return Set;
}

void TArchiveProject::SetGeorefShapefileName(const QString& AFileName) {
  TArchiveObject* GeoRef = FLayout.GeoRefDirNode();
  if (AFileName.isEmpty() || !GeoRef) {
    return;
  }
  const QString FileName = InternalPath(AFileName);
  const TArchiveObject* Shapefile = FirstChildWithExtension(GeoRef, ShapefileExtensions());
  // Choosing the shapefile already shown leaves the children of georef as they are, so side files
  // that appeared since are not picked up.
  if (Shapefile && Shapefile->Text() == FileName) {
    return;
  }
  // Nothing is taken out of georef unless a shapefile set replaces it.
  const QStringList Set = QFileInfo(FileName).isFile() ? ShapefileSet(FileName) : QStringList();
  if (Set.isEmpty()) {
    return;
  }
  // One update spans the removal and the adding, so the replacement is made as a whole.
  TLayoutUpdate Update(FLayout);
  while (GeoRef->ChildCount() > 0) {
    // From the last child down, so that no remaining sibling changes its row.
    GeoRef->DeleteChild(GeoRef->ChildCount() - 1);
  }
  AddFileNodes(FLayout, FExtensionRules, GeoRef, Set);
}

QString TArchiveProject::BrowseGraphicFileName() const {
  return TextOf(FirstChildWithExtension(FLayout.WebReleaseNode(), GraphicExtensions()));
}

void TArchiveProject::SetBrowseGraphicFileName(const QString& AFileName) {
  // The web release node holds the graphic and the metadata file side by side, told apart by
  // extension alone. With "a.png" and "m.xml" in it, setting "b.jpg" here renames "a.png" and
  // leaves "m.xml".
  SetSlotFile(FLayout.WebReleaseNode(), FirstChildWithExtension(FLayout.WebReleaseNode(), GraphicExtensions()),
              AFileName);
}

QString TArchiveProject::MetadataFileName() const {
  return TextOf(FirstChildWithExtension(FLayout.WebReleaseNode(), MetadataExtensions()));
}

void TArchiveProject::SetMetadataFileName(const QString& AFileName) {
  // The counterpart of the graphic's box on the same node: only the first ".xml" child is renamed,
  // and without one the file is added beside the others.
  SetSlotFile(FLayout.WebReleaseNode(), FirstChildWithExtension(FLayout.WebReleaseNode(), MetadataExtensions()),
              AFileName);
}
