// The live extension rules of a project window and the description of file nodes from them:
// the owned rule list FExtensions, the dictionary of plain rules and the list of wildcard
// rules built from it, Extensions.xml load and save, and AssignDescription.
#pragma once

#include "rules/ExtensionTypeUnit.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TArchiveObject;

// A wildcard rule as the search sees it. Pattern is the rule's Extension as entered.
struct TExtensionPattern {
  QString Pattern;
  TExtensionObject* Rule = nullptr;
  QString Prefix;  // Pattern without its stars, lower-cased (A to Z); empty never matches
};

class TExtensionRules {
 public:
  TExtensionRules() = default;
  TExtensionRules(const TExtensionRules&) = delete;
  TExtensionRules& operator=(const TExtensionRules&) = delete;

  // The live rule list. After changing it, call InitializeDescriptionSearchObjects before
  // describing files.
  TExtensionList& Extensions() { return FExtensions; }
  const TExtensionList& Extensions() const { return FExtensions; }

  // "Use default file extensions": the defaults replace the live rules; Extensions.xml is
  // not touched. True when the rules are other than before.
  bool SetDefaultExtensions();
  // How many live rules the defaults would not keep: rules the user added, or default rules
  // whose type or description the user changed.
  int RulesNotInDefaults() const;
  // The extensions dialog's OK: copies of ARules replace the live rules, in ARules' order.
  // True when the rules are other than before. Both drop the search structures, which
  // point at the rules replaced (InitializeDescriptionSearchObjects builds them anew).
  bool ReplaceExtensions(const TExtensionList& ARules);

  // Resets the live rules to the defaults and overlays Extensions.xml from the per-user
  // folder (a missing file leaves the defaults). On failure returns false with a message
  // naming the file; the rules read before the failure stay.
  bool LoadExtensions(QString& AError);
  // The same with an explicit file.
  bool LoadExtensions(const QString& AFileName, QString& AError);
  // The warnings of the last load: rules of the file that differ only in letter case from an
  // earlier one (ReadExtensionsFile).
  const QStringList& LoadWarnings() const { return FLoadWarnings; }
  // Sorts the live rules by extension and writes them to Extensions.xml in the per-user
  // folder; a failed write leaves the old file intact and returns false with the message.
  bool SaveExtensions(QString& AError);
  bool SaveExtensions(const QString& AFileName, QString& AError);

  // Rebuilds FExtensionDictionary and FRegExpressions from FExtensions; of plain rules whose
  // extensions are equal ignoring case the first applies (the later ones stay in the list:
  // no rule is dropped without a word). Call once at the start of every batch of files.
  void InitializeDescriptionSearchObjects();

  // Matches one file node by its text (a file name or a full path). ExtObj receives the
  // matching rule or nullptr; on a match the node's Description becomes the rule's.
  void AssignDescription(TArchiveObject* ArchiveFileObject, TExtensionObject*& ExtObj) const;

  // The rule for a file name or path, by the same matching, without a node; nullptr if none.
  TExtensionObject* FindRule(const QString& AFileName) const;
  // The key a file name is looked up by: one trailing ".archive" (exact case) removed, then
  // ExtractCompoundExtension, lower-cased (A to Z).
  static QString LookupKey(const QString& AFileName);

  // Search structures; they refer to rules owned by FExtensions.
  QHash<QString, TExtensionObject*> FExtensionDictionary;
  std::vector<TExtensionPattern> FRegExpressions;

 private:
  TExtensionList FExtensions;
  QStringList FLoadWarnings;
};
