/*
 * Builds a project whose layout starts with its base nodes, and keeps the list of copied nodes
 * free of nodes the layout has destroyed.
 */
#include "ArchiveProjectUnit.h"

#include <QDir>

TArchiveProject::TArchiveProject() {
  FLayout.OnNodeDestroyed = [this](const TArchiveObject* ANode) {
    if (!FCopiedNodes.isEmpty()) {
      FCopiedNodes.removeAll(const_cast<TArchiveObject*>(ANode));
    }
  };
  FExtensionRules.LoadExtensions(FExtensionsLoadError);
  FLayout.CreateBaseNodes();
  FLayout.FShouldSaveFile = false;
}

// Node destruction during teardown must not reach FCopiedNodes through the captured this.
TArchiveProject::~TArchiveProject() { FLayout.OnNodeDestroyed = nullptr; }

QString TArchiveProject::CaptionRoot() { return QStringLiteral("Ravelstow 1.0"); }

QString TArchiveProject::Caption() const {
  if (FOpenedFileName.isEmpty()) {
    return CaptionRoot();
  }
  return QDir::toNativeSeparators(FOpenedFileName) + QStringLiteral("; ") + CaptionRoot();
}
