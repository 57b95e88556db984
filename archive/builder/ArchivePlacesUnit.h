// Where the files of a layout go in the archive: a file node's source, the folder of a node
// inside the archive, a file's place (its path relative to the archive directory), and the
// messages that name a node's place. Functions of the nodes; only the messages about a
// missing source look at the file system.
#pragma once

#include "layout/ArchiveNodeInterface.h"

#include <QString>

// The longest name of a file or folder the common file systems take, in bytes.
constexpr qsizetype MaxFileNameBytes = 255;

// The source path of a file node (its text).
QString SourceFileName(const IArchiveNodeInterface* ANode);
// The folder of a node inside the archive, "/" separators, empty at the top.
QString NodeFolderPath(const IArchiveNodeInterface* ANode);
// NodeFolderPath of the children of AParent (empty for none): a walk makes it once for all of them.
QString ChildrenFolderPath(const IArchiveNodeInterface* AParent);
// Where a node lies, for messages: "under model/model.Regional/" (native separators), or
// "at the top of the archive" for a node with no folder above it.
QString NodePlaceText(const IArchiveNodeInterface* ANode);
// Where a file node's file goes, relative to the archive directory, "/" separators.
QString FileArchivePath(const IArchiveNodeInterface* ANode);
// The same in AFolder, the node's NodeFolderPath.
QString FileArchivePath(const IArchiveNodeInterface* ANode, const QString& AFolder);
// "The file ... under ... does not exist" (NodePlaceText) when a file node's source is
// missing, "... cannot be reached: ..." when a folder on its way may not be entered, else empty.
QString MissingSourceMessage(const IArchiveNodeInterface* ANode);
// The same for a source already looked at and found missing; AUnreachable: a folder on its
// way may not be entered.
QString MissingSourceMessage(const IArchiveNodeInterface* ANode, bool AUnreachable);
// The refusal of a place (ARelative, the file's place) holding a name that is not safe or
// that no file system takes; empty when it is sound. ASource names the file.
// AFrom: where in ARelative the names to check begin (those before it known to be sound).
QString UnsafePlaceMessage(const QString& ASource, const QString& ARelative, qsizetype AFrom = 0);
// Whether a file (not deleted) lies below ANode.
bool NodeHoldsFile(const IArchiveNodeInterface* ANode);
// ANode and every node below it, deleted ones too: the steps of a walk that counts nodes.
double CountNodes(const IArchiveNodeInterface* ANode);

// readme.txt directly in the archive directory. The layout takes a readme of any letter case
// (README.TXT is copied under that name), so where no file has the exact name, one whose name
// differs only in case is taken; without either, the path of readme.txt.
QString ArchiveReadmeFileName(const QString& ADirectoryName);
