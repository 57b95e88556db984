/*
 * Serves a list of validation findings as table cells, one finding per row, and gives each cell a
 * second text made only for sorting. SetFindings swaps the whole list inside a model reset, and
 * data then answers from it by role first and by column second. The rows stay in the order of the
 * list; any other order comes from a proxy that compares SortRole.
 */
#include "MetaDataFindingsModelUnit.h"

#include "MetaDataValidationUnit.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>

void TMetaDataFindingsModel::SetFindings(std::vector<TMetaDataFinding> AFindings) {
  beginResetModel();
  FFindings = std::move(AFindings);
  endResetModel();
}

// A valid parent is a cell, and cells of a table have no children, so the answer is 0 there.
int TMetaDataFindingsModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : static_cast<int>(FFindings.size());
}

int TMetaDataFindingsModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : fcCount; }

QVariant TMetaDataFindingsModel::data(const QModelIndex& AIndex, int ARole) const {
  // Refuses an index of another model or past the last row, so the at() in Finding cannot throw
  // from here.
  if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  const TMetaDataFinding& Found = Finding(AIndex.row());
  const bool IsError = Found.Severity == fsError;
  switch (ARole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      switch (AIndex.column()) {
        case fcKind:
          return IsError ? QStringLiteral("Error") : QStringLiteral("Warning");
        case fcLine:
          // A line of 0 or less shows as an empty cell, not as a number.
          return Found.Line > 0 ? QVariant(Found.Line) : QVariant(QString());
        case fcElement:
          return ARole == Qt::ToolTipRole ? Found.Path : Found.Element;
        case fcMessage:
          return Found.Message;
        case fcDetail:
          return Found.Detail;
        default:
          return {};
      }
    case Qt::DecorationRole:
      // The style exists only with a QApplication; under a plain QCoreApplication the cast gives
      // null and the cell has no icon.
      if (AIndex.column() == fcKind && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return QApplication::style()->standardIcon(IsError ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning);
      }
      return {};
    case Qt::ForegroundRole:
      if (AIndex.column() == fcKind) {
        return QBrush(IsError ? QColor(0xb0, 0x00, 0x20) : QColor(0x8a, 0x5a, 0x00));
      }
      return {};
    case SortRole: {
      // Each column's own value, ties broken by kind and line so that a sort keeps the file's order.
      const QString Tie = QStringLiteral("%1%2").arg(IsError ? 0 : 1).arg(Found.Line, 9, 10, QLatin1Char('0'));
      switch (AIndex.column()) {
        case fcKind:
          return Tie;
        case fcLine:
          return QStringLiteral("%1").arg(Found.Line, 9, 10, QLatin1Char('0')) + Tie;
        case fcElement:
          // In a plain text comparison the tab sorts below letters and digits, so a name comes
          // before a longer one that starts with it.
          return Found.Element + u'\t' + Tie;
        case fcMessage:
          return Found.Message + u'\t' + Tie;
        case fcDetail:
          return Found.Detail + u'\t' + Tie;
        default:
          return {};
      }
    }
    default:
      return {};
  }
}

QVariant TMetaDataFindingsModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole) {
    return {};
  }
  switch (ASection) {
    case fcKind:
      return QStringLiteral("Kind");
    case fcLine:
      return QStringLiteral("Line");
    case fcElement:
      return QStringLiteral("Element");
    case fcMessage:
      return QStringLiteral("Message");
    case fcDetail:
      return QStringLiteral("Schema's message");
    default:
      return {};
  }
}
