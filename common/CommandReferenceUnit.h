// The reference of a program's command line, made from its own table of subcommands (and
// each command's options, as its --help prints them): the manual page and the bash
// completion script, written at build time so that they never disagree with --help.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct TOptionReference {
  QStringList Names;  // "-o", "--output"
  QString ValueName;  // "FILE" for an option that takes a value, else empty
  QString Description;
};

struct TArgumentReference {
  QString Name;  // "LAYOUT.asxml", "PATH..."
  QString Description;
};

struct TCommandReference {
  QString Name;
  QString Synopsis;
  QString Summary;
  std::vector<TOptionReference> Options;  // the command's own; --help is left out
  std::vector<TArgumentReference> Arguments;
};

// The options and arguments of a command read from its parser's help text (the "Options:"
// and "Arguments:" blocks of QCommandLineParser::helpText, wrapped descriptions joined).
void ReadParserHelp(const QString& AHelpText, TCommandReference& ACommand);

struct TProgramReference {
  QString Executable;   // "ravelstow"
  QString Version;      // "Ravelstow 1.0"
  QString Purpose;      // one line
  QString Description;  // paragraphs separated by blank lines
  QString HelpFolder;   // the installed help pages, for FILES
  QString SeeAlso;      // "quenmark"
  std::vector<TCommandReference> Commands;  // sorted by name
};

// The manual page, section 1, in man(7) markup.
QString ManualPage(const TProgramReference& AProgram);
// A bash completion script: subcommands, each command's options, folders after an option
// whose value is a DIR, file names elsewhere; nothing is offered as an option after "--".
QString BashCompletion(const TProgramReference& AProgram);
// AText made safe for a line of man(7) text: backslashes and hyphens escaped, a leading "."
// or "'" kept from being read as a request.
QString RoffText(const QString& AText);
