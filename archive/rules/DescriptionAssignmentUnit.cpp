/*
 * Holds the extension rules, loads and saves them, and finds the rule that describes a file from
 * its name. InitializeDescriptionSearchObjects turns the rule list into a hash of plain extensions
 * and a list of patterns with "*", and FindRule searches only these two. Both point into the rule
 * list, so they have to be built again after the rules change and before the next search.
 */
#include "rules/DescriptionAssignmentUnit.h"

#include <QSet>

#include "FileNameUnit.h"
#include "layout/ArchiveObjectUnit.h"
#include "StringHelpersUnit.h"

#include <QFileInfo>

bool TExtensionRules::LoadExtensions(QString& AError) {
  QString FileName;
  if (!GetExtensionsFileName(FileName, AError)) {
    FExtensions.SetDefaultExtensions();  // the defaults stand
    return false;
  }
  return LoadExtensions(FileName, AError);
}

bool TExtensionRules::LoadExtensions(const QString& AFileName, QString& AError) {
  FExtensions.SetDefaultExtensions();
  FLoadWarnings.clear();
  if (!QFileInfo::exists(AFileName)) {
    return true;  // no saved rules: the defaults stand
  }
  return ReadExtensionsFile(FExtensions, AFileName, AError, &FLoadWarnings);
}

bool TExtensionRules::SaveExtensions(QString& AError) {
  QString FileName;
  if (!GetExtensionsFileName(FileName, AError)) {
    return false;
  }
  return SaveExtensions(FileName, AError);
}

bool TExtensionRules::SaveExtensions(const QString& AFileName, QString& AError) {
  return WriteExtensionsFile(FExtensions, AFileName, AError);
}

bool TExtensionRules::SetDefaultExtensions() {
  TExtensionList Defaults;
  Defaults.SetDefaultExtensions();
  return ReplaceExtensions(Defaults);
}

int TExtensionRules::RulesNotInDefaults() const {
  TExtensionList Defaults;
  Defaults.SetDefaultExtensions();
  QSet<QString> Kept;
  for (int I = 0; I < Defaults.Count(); ++I) {
    const TExtensionObject* Rule = Defaults[I];
    // The line breaks keep the fields apart; without them type 1 with "2 wells" and type 12 with "
    // wells" would give the same key. All three fields count, so a default rule with an edited
    // description is reported as not in the defaults.
    Kept.insert(Rule->Extension + QLatin1Char('\n') + QString::number(Rule->ExtensionType) + QLatin1Char('\n') +
                Rule->Description);
  }
  int Lost = 0;
  for (int I = 0; I < FExtensions.Count(); ++I) {
    const TExtensionObject* Rule = FExtensions[I];
    if (!Kept.contains(Rule->Extension + QLatin1Char('\n') + QString::number(Rule->ExtensionType) + QLatin1Char('\n') +
                       Rule->Description)) {
      ++Lost;
    }
  }
  return Lost;
}

bool TExtensionRules::ReplaceExtensions(const TExtensionList& ARules) {
  if (FExtensions.SameRules(ARules)) {
    return false;
  }
  // Emptied before Assign because the entries point at the rules being replaced. Until
  // InitializeDescriptionSearchObjects runs again, FindRule finds nothing.
  FExtensionDictionary.clear();
  FRegExpressions.clear();
  FExtensions.Assign(ARules);
  return true;
}

void TExtensionRules::InitializeDescriptionSearchObjects() {
  FExtensionDictionary.clear();
  FRegExpressions.clear();
  for (int I = 0; I < FExtensions.Count(); ++I) {
    TExtensionObject* Rule = FExtensions[I];
    const QString Key = AsciiLower(Rule->Extension);
    if (FExtensionDictionary.contains(Key)) {
      continue;  // the first of them applies
    }
    if (!Key.contains(QLatin1Char('*'))) {
      FExtensionDictionary.insert(Key, Rule);
    } else {
      // ".mf*" is kept as the prefix ".mf". A lone "*" leaves an empty prefix, which FindRule
      // passes over, as it would match every file.
      QString Prefix = Key;
      Prefix.remove(QLatin1Char('*'));
      FRegExpressions.push_back({Rule->Extension, Rule, Prefix});
    }
  }
}

QString TExtensionRules::LookupKey(const QString& AFileName) {
  QString Name = AFileName;
  if (ExtractLastExtension(Name) == QLatin1String(".archive")) {
    // Eight is the length of ".archive", so "run.dis.archive" is looked up as "run.dis" and gets
    // the same rule.
    Name.chop(8);
  }
  return AsciiLower(ExtractCompoundExtension(Name));
}

TExtensionObject* TExtensionRules::FindRule(const QString& AFileName) const {
  const QString Key = LookupKey(AFileName);
  const auto Found = FExtensionDictionary.constFind(Key);
  if (Found != FExtensionDictionary.constEnd()) {
    return Found.value();
  }
  // Patterns only when no plain rule matches; the last matching one wins.
  TExtensionObject* Match = nullptr;
  // The loop does not stop at a match, so the order of the rules matters: with ".a*" before ".ab*"
  // the key ".abc" gets the second, and in the reverse order it gets ".a*".
  for (const TExtensionPattern& Pattern : FRegExpressions) {
    if (!Pattern.Prefix.isEmpty() && Key.startsWith(Pattern.Prefix)) {
      Match = Pattern.Rule;
    }
  }
  return Match;
}

void TExtensionRules::AssignDescription(TArchiveObject* ArchiveFileObject, TExtensionObject*& ExtObj) const {
  // ExtObj is set on every call and is null when no rule fits; the object then keeps the
  // description it had.
  ExtObj = FindRule(ArchiveFileObject->Text());
  if (ExtObj) {
    ArchiveFileObject->SetDescription(ExtObj->Description);
  }
}
