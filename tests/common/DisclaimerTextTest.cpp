#include "DisclaimerTextUnit.h"

#include <gtest/gtest.h>

TEST(DisclaimerText, TwelveLinesJoinedIntoOneParagraph) {
  const QStringList& Lines = DisclaimerLines();
  ASSERT_EQ(Lines.size(), 12);
  const QString Text = DisclaimerText();
  // Each line followed by one blank, nothing else between them.
  EXPECT_EQ(Text, Lines.join(QLatin1Char(' ')) + QLatin1Char(' '));
  EXPECT_FALSE(Text.contains(QLatin1Char('\n')));
  for (const QString& Line : Lines) {
    EXPECT_EQ(Line, Line.trimmed());
  }
  // What the notice must say: approval, no warranty, no liability, the user rights notice.
  for (const char* Part : {"approved for release", "without warranty", "liable", "user rights notice"}) {
    EXPECT_TRUE(Text.contains(QLatin1String(Part))) << Part;
  }
}
