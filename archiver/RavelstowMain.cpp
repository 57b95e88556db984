// Start-up of ravelstow: a subcommand runs headless; otherwise the main window opens.
#include "SubcommandUnit.h"

int main(int argc, char** argv) {
  const TProgramInfo Info{QStringLiteral("ravelstow"), QStringLiteral("Ravelstow 1.0"),
                          QStringLiteral("assembles a model archive for a data release")};
  const int Result = RunSubcommand(argc, argv, Info);
  if (Result >= 0) {
    return Result;
  }
  PrintErrorLine(QStringLiteral("error: this build of ravelstow has no window yet; "
                                "run 'ravelstow --help' for the subcommands"));
  return ecUsage;
}
