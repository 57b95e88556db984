#include "builder/ArchiveFileDescriptionUnit.h"

#include "FileNameUnit.h"
#include "PathHelpersUnit.h"
#include "StringHelpersUnit.h"
#include "builder/ArchivePlacesUnit.h"
#include "layout/SkeletonNamesUnit.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>

namespace {

// The last extension of a file name without its dot, upper case (A to Z); empty when there is none.
QString UpperExtension(const QString& AFileName) { return AsciiUpper(ExtractLastExtension(AFileName).mid(1)); }

}  // namespace

QString FindDescription(const QList<IArchiveNodeInterface*>& ARoots, const QString& AParentName,
                        const QString& AName) {
  for (const IArchiveNodeInterface* Root : ARoots) {
    if (!Root || Root->GetName() != AParentName) {
      continue;
    }
    if (Root->GetName() == AName) {
      return Root->GetDescription();
    }
    for (std::int32_t I = 0; I < Root->GetChildCount(); ++I) {
      const IArchiveNodeInterface* Child = Root->GetChild(I);
      if (!Child) {
        continue;
      }
      const QString ChildName = Child->GetNodeType() == ntFile ? QFileInfo(SourceFileName(Child)).fileName()
                                                                : Child->GetName();
      if (ChildName == AName) {
        return Child->GetDescription();
      }
    }
  }
  return QString();
}

TArchiveFileDescriptions::TArchiveFileDescriptions(const QList<IArchiveNodeInterface*>& ARoots) : FRoots(ARoots) {
  const std::function<void(const IArchiveNodeInterface*, const QString&)> Visit = [&](const IArchiveNodeInterface* ANode,
                                                                                     const QString& AFolder) {
    if (!ANode || ANode->GetNodeType() == ntSkip) {
      return;
    }
    if (ANode->GetNodeType() == ntFile) {
      return;  // indexed when a file's own description is asked for (FileDescription)
    }
    if (ANode->GetNodeType() != ntArchiveRoot) {
      // The folder the node's children go into, as NodeFolderPath writes it for them.
      QString Name = ANode->GetName().replace(QLatin1Char(' '), QLatin1Char('_'));
      if (Name == Skeleton::ExternalFilesModel) {
        Name = Skeleton::ExternalFiles;
      }
      const QString& Parent = AFolder;
      const QString Place = Parent.isEmpty() ? Name : Parent + QLatin1Char('/') + Name;
      FFolderDescriptions.insert(PathKey(Place), ANode->GetDescription());
      if (ANode->GetNodeType() == ntFolder && !ANode->GetDescription().trimmed().isEmpty() && NodeHoldsFile(ANode)) {
        FFolderNotes.push_back({Place, ANode->GetDescription().trimmed()});
      }
    }
    const QString Folder = ChildrenFolderPath(ANode);
    for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
      Visit(ANode->GetChild(I), Folder);
    }
  };
  for (const IArchiveNodeInterface* Root : FRoots) {
    Visit(Root, Root ? NodeFolderPath(Root) : QString());
  }
}

QString TArchiveFileDescriptions::Of(const QString& ARelativePath) const {
  const QStringList Parts = ARelativePath.split(QLatin1Char('/'));
  const QString Name = Parts.last();
  if (UpperExtension(Name) == QLatin1String("ZIP")) {
    // The zip's own description, then that of each described folder it packs.
    const QString Packed = WithoutLastExtension(ARelativePath) + QLatin1Char('/');
    QStringList Notes;
    for (const TFolderNote& Note : FFolderNotes) {
      if (PathKey(Note.Place).startsWith(PathKey(Packed))) {
        Notes.append(QStringLiteral("Folder %1: %2").arg(Note.Place.mid(Packed.size()), Note.Description));
      }
    }
    const QString Own = PackedZipDescription(ARelativePath, Name);
    if (Notes.isEmpty()) {
      return Own;
    }
    if (!Own.trimmed().isEmpty()) {
      Notes.prepend(Own.trimmed());
    }
    return Notes.join(QStringLiteral("\n\n"));
  }
  if (Parts.size() > 1 && Parts[Parts.size() - 2] == Skeleton::WebRelease) {
    const QString Description = FindDescription(FRoots, Skeleton::WebRelease, Name);
    return Description.isEmpty() ? FileDescription(ARelativePath) : Description;
  }
  if (Parts.size() == 2) {
    // A file left unpacked in a top-level folder (one lying directly in "model" above the
    // packing limit, or one the zip writer did not store) has its description under that
    // folder's node.
    const QString Description = FindDescription(FRoots, Parts.first(), Name);
    if (!Description.isEmpty()) {
      return Description;
    }
  }
  const QString Description = FindDescription(FRoots, Name, Name);
  if (!Description.isEmpty()) {
    return Description;
  }
  // Any other file that lies where the layout puts it (a file left unpacked deeper down, in
  // a category whose name has a blank) has its file node's description.
  return FileDescription(ARelativePath);
}

QString TArchiveFileDescriptions::PackedZipDescription(const QString& ARelativePath, const QString& AName) const {
  // The zip of a folder has the description of the category or model whose folder it
  // packs: bin.zip that of "bin", extra_data.zip that of category "extra data",
  // model/model.Regional.zip that of model Regional.
  const auto Folder = FFolderDescriptions.constFind(PathKey(WithoutLastExtension(ARelativePath)));
  if (Folder != FFolderDescriptions.constEnd() && !Folder->isEmpty()) {
    return *Folder;
  }
  // model.Regional.zip gets the description of model Regional under "model".
  const QString Base = WithoutLastExtension(AName);
  const QString Description = FindDescription(FRoots, WithoutLastExtension(WithoutLastExtension(Base)), Base);
  if (!Description.isEmpty()) {
    return Description;
  }
  return FileDescription(ARelativePath);
}

QString TArchiveFileDescriptions::FileDescription(const QString& ARelativePath) const {
  if (!FFilesIndexed) {
    FFilesIndexed = true;
    const std::function<void(const IArchiveNodeInterface*, const QString&)> Visit = [&](const IArchiveNodeInterface* ANode,
                                                                                       const QString& AFolder) {
      if (!ANode || ANode->GetNodeType() == ntSkip) {
        return;
      }
      if (ANode->GetNodeType() == ntFile) {
        FFileDescriptions.insert(PathKey(FileArchivePath(ANode, AFolder)), ANode->GetDescription());
        return;
      }
      const QString Folder = ChildrenFolderPath(ANode);
      for (std::int32_t I = 0; I < ANode->GetChildCount(); ++I) {
        Visit(ANode->GetChild(I), Folder);
      }
    };
    for (const IArchiveNodeInterface* Root : FRoots) {
      Visit(Root, Root ? NodeFolderPath(Root) : QString());
    }
  }
  return FFileDescriptions.value(PathKey(ARelativePath));
}
