/*
 * The notice is held once as a list of lines, and the paragraph is joined from that list anew at
 * each call, so a change to a line reaches both forms.
 */
#include "DisclaimerTextUnit.h"

const QStringList& DisclaimerLines() {
  // Built at the first call and kept until the program ends, which is why a reference to it can be
  // returned.
  static const QStringList Lines{
      QStringLiteral("This software has been reviewed and approved for release by its makers."),
      QStringLiteral("It is provided as it is, without warranty of any kind, stated or implied,"),
      QStringLiteral("including any warranty that it is fit for a particular purpose or free of errors;"),
      QStringLiteral("the release of the software does not in itself constitute any warranty."),
      QStringLiteral("Neither its makers nor the government shall be held liable for any damage"),
      QStringLiteral("or loss that results from using the software or from being unable to use it,"),
      QStringLiteral("including damage to data, to equipment or to other software."),
      QStringLiteral("The makers may revise the software as further review and use require."),
      QStringLiteral("Archives and metadata records made with it remain the responsibility of their"),
      QStringLiteral("authors, who should check them before they are released."),
      QStringLiteral("For the rights granted to the users of this software, see the makers'"),
      QStringLiteral("software user rights notice that accompanies this release.")};
  return Lines;
}

QString DisclaimerText() {
  QString Text;
  for (const QString& Line : DisclaimerLines()) {
    // The last line gets its blank too: lines "a" and "b" give "a b ", with a blank at the end.
    Text += Line + QLatin1Char(' ');
  }
  return Text;
}
