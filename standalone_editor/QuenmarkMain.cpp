// Start-up of quenmark: a subcommand runs headless; otherwise the editor window opens.
#include "SubcommandUnit.h"

int main(int argc, char** argv) {
  const TProgramInfo Info{QStringLiteral("quenmark"), QStringLiteral("Quenmark 1.0"),
                          QStringLiteral("edits CSDGM metadata files")};
  const int Result = RunSubcommand(argc, argv, Info);
  if (Result >= 0) {
    return Result;
  }
  PrintErrorLine(QStringLiteral("error: this build of quenmark has no window yet; "
                                "run 'quenmark --help' for the subcommands"));
  return ecUsage;
}
