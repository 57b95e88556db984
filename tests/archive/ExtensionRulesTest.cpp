// Extension rules: the lookup key of a file name, the categories, the list's sorts, the
// default table's structure, and Extensions.xml reading and writing.
#include "ExtensionTypeUnit.h"
#include "ProgramXmlUnit.h"
#include "StringHelpersUnit.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ExtractCompoundExtension, TakesTheRunOfExtensionsUpToReference) {
  const struct {
    const char* Name;
    const char* Key;
  } Cases[] = {
      {"model.rch.R_Mult1", ".rch.R_Mult1"},
      {"a.b.dis", ".b.dis"},
      {"run.reference.nam", ".reference.nam"},
      {"x.y.reference.nam", ".reference.nam"},
      {"x.y.REFERENCE.nam", ".REFERENCE.nam"},
      {"grid.reference", ".reference"},
      {"model.", "."},
      {"README", ""},
      {"/data/run.v2/README", ""},
      {"C:\\runs\\v1.2\\model.NAM", ".NAM"},
      {"C:model.lst", ".lst"},
      {"/data/run.v2/Model.Final.DIS", ".Final.DIS"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ExtractCompoundExtension(QString::fromLatin1(Case.Name)), QString::fromLatin1(Case.Key))
        << Case.Name;
  }
}

TEST(ExtensionType, CaptionsAndFileTypeValues) {
  const QStringList& Captions = ExtensionTypeCaptions();
  ASSERT_EQ(Captions.size(), ExtensionTypeCount);
  EXPECT_EQ(Captions.first(), QStringLiteral("Model input"));
  EXPECT_EQ(Captions[etSolutexOutput], QStringLiteral("SOLUTEX output"));
  EXPECT_EQ(Captions.last(), QStringLiteral("Ancillary"));
  EXPECT_EQ(ExtensionFileTypeValue(etTrackwellInput), QStringLiteral("TRACKWELL_Input"));
  EXPECT_EQ(ExtensionFileTypeValue(etTallywickOutput), QStringLiteral("Tallywick_Output"));
  TExtensionType Type = etAncillary;
  ASSERT_TRUE(ExtensionTypeFromFileTypeValue(QStringLiteral("output"), Type));
  EXPECT_EQ(Type, etModelOutput);
  ASSERT_TRUE(ExtensionTypeFromFileTypeValue(QStringLiteral("trackwell_OUTPUT"), Type));
  EXPECT_EQ(Type, etTrackwellOutput);
  EXPECT_FALSE(ExtensionTypeFromFileTypeValue(QStringLiteral("Model input"), Type));
  EXPECT_FALSE(ExtensionTypeFromFileTypeValue(QString(), Type));
}
