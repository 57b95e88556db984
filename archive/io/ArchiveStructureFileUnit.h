// The archive structure file (".asxml"): the whole layout, the archive lists, the archive
// directory and the two options, with every path stored relative to the file's folder.
// Paths are written with "/" and read with "/" or "\", so a file saved on Windows opens
// here with its relative parts intact.
#pragma once

#include <QByteArray>
#include <QString>

class TArchiveLayout;

// A path as stored relative to ABaseFolder (the folder of the structure file): on the same
// drive, the shared leading folders are dropped and one "../" is written per remaining base
// folder; another drive, no drive at all or an empty path is returned unchanged. A trailing
// "/" is kept. A directory that is ABaseFolder itself is written "./".
QString ExtractRelativePath(const QString& ABaseFolder, const QString& ATarget);
// The full path of a stored path ("/" or "\" separators) against ABaseFolder; empty stays
// empty, a trailing separator is kept as "/".
QString ExpandStoredPath(const QString& ABaseFolder, const QString& AStored);

// The bytes of the structure file for ALayout saved as AFileName (the program's XML style).
QByteArray ArchiveStructureBytes(const TArchiveLayout& ALayout, const QString& AFileName);
// Writes the structure file atomically. Throws EArchiveLayoutError with the file system's
// message; an old file stays intact.
// How deep the nodes of a structure file may be nested (as metadata records are refused past
// 1 000 levels of elements): the walks over a layout go down one level at a time.
constexpr int MaxStructureDepth = 1000;

void WriteArchiveStructure(const TArchiveLayout& ALayout, const QString& AFileName);
// Reads a structure file into ALayout: the skeleton is built afresh, then the file's nodes,
// archive lists, archive directory and options are read. The archive lists themselves are
// not read here. Throws EArchiveLayoutError when the file cannot be read, is not well-formed,
// or holds an unknown node element, an unknown "File_Source", an unsafe name or nodes nested
// deeper than MaxStructureDepth (named with its line); ALayout is then left as it was.
void ReadArchiveStructure(TArchiveLayout& ALayout, const QString& AFileName);
// The same reading of a structure file's bytes (standard input): the stored paths are taken
// against ABaseFolder, and messages name the file AName.
void ReadArchiveStructure(TArchiveLayout& ALayout, const QByteArray& ABytes, const QString& AName,
                          const QString& ABaseFolder);
