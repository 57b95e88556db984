/*
 * Shows an About dialog with a read-only notice, a table of the libraries in use, and a version
 * label beside a Close button. The constructor fills the table from the library list and then
 * derives the table's fixed height and the dialog's width from the finished rows and columns, so
 * filling has to come before measuring. The height needed by the wrapped notice depends on the
 * real width, so it is settled only when the dialog is shown. Activating a table row passes that
 * row's address to the function held in OpenAddress.
 */
#include "frmAboutQuenmark.h"

#include "DataSetReaderUnit.h"
#include "DisclaimerTextUnit.h"
#include "ShellOpenUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>

namespace {

// The designed client area and the height of the notice, the font's size in pixels.
constexpr int DesignedWidth = 606;
constexpr int DesignedHeight = 347;
constexpr int NoticeHeight = 209;
constexpr int DesignedFontSize = 16;

}  // namespace

QList<TQuenmarkLibrary> QuenmarkLibraries() {
  // The macro packs major * 1000 + minor * 10 + patch: 1140 gives 1140 / 1000 = 1 and 1140 % 1000
  // / 10 = 14, so the text is "1.14". The patch digit is dropped.
  const QString Pugixml = QStringLiteral("%1.%2").arg(PUGIXML_VERSION / 1000).arg(PUGIXML_VERSION % 1000 / 10);
  return {
      {QStringLiteral("Qt %1, the window toolkit").arg(QString::fromLatin1(qVersion())),
       QStringLiteral("GNU LGPL version 3"), QStringLiteral("https://code.qt.io/cgit/qt/qtbase.git")},
      {QStringLiteral("pugixml %1, reading and writing XML").arg(Pugixml), QStringLiteral("MIT licence"),
       QStringLiteral("https://github.com/zeux/pugixml")},
      {QStringLiteral("GDAL %1, reading geospatial data sets").arg(GeospatialLibraryVersion()),
       QStringLiteral("MIT licence"), QStringLiteral("https://gdal.org")},
      {QStringLiteral("PROJ %1, map projections").arg(ProjectionLibraryVersion()), QStringLiteral("MIT licence"),
       QStringLiteral("https://proj.org")},
  };
}

TfrmAboutQuenmark::TfrmAboutQuenmark(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmAboutQuenmark"));
  setWindowTitle(QStringLiteral("About"));
  // Looked up at each activation, so a function assigned later takes effect, and an empty one
  // makes activation do nothing.
  OpenAddress = &OpenInShell;
  QFont Font = font();
  Font.setPixelSize(DesignedFontSize);
  setFont(Font);

  // The notice: one paragraph, wrapped.
  memoDisclaimer = new QPlainTextEdit(this);
  memoDisclaimer->setObjectName(QStringLiteral("memoDisclaimer"));
  memoDisclaimer->setAccessibleName(QStringLiteral("Release notice"));
  memoDisclaimer->setReadOnly(true);
  memoDisclaimer->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memoDisclaimer->setPlainText(DisclaimerText());
  memoDisclaimer->setMinimumHeight(NoticeHeight);

  const QList<TQuenmarkLibrary> Libraries = QuenmarkLibraries();
  sgAcknowledgements = new QTableWidget(static_cast<int>(Libraries.size()), 3, this);
  sgAcknowledgements->setObjectName(QStringLiteral("sgAcknowledgements"));
  sgAcknowledgements->setAccessibleName(QStringLiteral("Libraries"));
  sgAcknowledgements->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Licence"), QStringLiteral("URL")});
  sgAcknowledgements->verticalHeader()->hide();
  sgAcknowledgements->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgAcknowledgements->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgAcknowledgements->setSelectionMode(QAbstractItemView::SingleSelection);
  sgAcknowledgements->setWordWrap(false);
  sgAcknowledgements->setToolTip(QStringLiteral("Double-click a row or press Enter to open its address"));
  for (int Row = 0; Row < Libraries.size(); ++Row) {
    const TQuenmarkLibrary& Library = Libraries[Row];
    int Column = 0;
    // The order of this list must match the header labels, and its length the column count of 3
    // given above.
    for (const QString& Text : {Library.Item, Library.Licence, Library.Url}) {
      auto* Cell = new QTableWidgetItem(Text);
      // Each cell carries the address, so a row opens the same page whichever column was
      // activated.
      Cell->setData(Qt::UserRole, Library.Url);
      Cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      sgAcknowledgements->setItem(Row, Column++, Cell);
    }
  }
  sgAcknowledgements->resizeColumnsToContents();
  sgAcknowledgements->horizontalHeader()->setStretchLastSection(true);
  // Both rows shown without scrolling.
  sgAcknowledgements->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Header, frame at top and bottom, then each row: a header of 30, a frame of 1 and four rows of
  // 30 give 30 + 2 + 120 = 152. The header's size hint is used because its actual height is not
  // settled before the dialog is laid out.
  int GridHeight = sgAcknowledgements->horizontalHeader()->sizeHint().height() + 2 * sgAcknowledgements->frameWidth();
  for (int Row = 0; Row < sgAcknowledgements->rowCount(); ++Row) {
    GridHeight += sgAcknowledgements->rowHeight(Row);
  }
  // With the scroll bar off, a row beyond this height could not be reached by scrolling, so the
  // height has to be summed after the last row is added.
  sgAcknowledgements->setFixedHeight(GridHeight);
  sgAcknowledgements->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(sgAcknowledgements, &QTableWidget::activated, this, [this](const QModelIndex& AIndex) {
    if (AIndex.isValid() && OpenAddress) {
      OpenAddress(AIndex.data(Qt::UserRole).toString());
    }
  });

  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  lblVersion = new QLabel(QStringLiteral("Version 1.0"), pnlBottom);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  btnClose = new QPushButton(QStringLiteral("Close"), pnlBottom);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* Bottom = new QHBoxLayout(pnlBottom);
  Bottom->setContentsMargins(0, 0, 0, 0);
  Bottom->addWidget(lblVersion);
  Bottom->addStretch(1);
  Bottom->addWidget(btnClose);

  auto* Layout = new QVBoxLayout(this);
  // The notice is the part that stretches, since the table's height is fixed. The resizing in
  // showEvent relies on this: the height it adds goes to the notice.
  Layout->addWidget(memoDisclaimer, 1);
  Layout->addWidget(sgAcknowledgements);
  Layout->addWidget(pnlBottom);
  // Wide enough for every column of the grid.
  int GridWidth = 2 * sgAcknowledgements->frameWidth();
  for (int Column = 0; Column < sgAcknowledgements->columnCount(); ++Column) {
    GridWidth += sgAcknowledgements->columnWidth(Column);
  }
  const QMargins Margins = Layout->contentsMargins();
  // The layout's side margins and 16 spare pixels are added to the grid. Columns of 700 with a
  // frame of 1 and margins of 9 make 702 + 18 + 16 = 736; a sum below 606 leaves the designed
  // width.
  resize(std::max(DesignedWidth, GridWidth + Margins.left() + Margins.right() + 16), DesignedHeight);
}

void TfrmAboutQuenmark::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  // Tall enough for the whole notice at the width shown, so that nothing needs scrolling
  // (the scroll range of the notice counts the lines that do not fit).
  const QScrollBar* Bar = memoDisclaimer->verticalScrollBar();
  // A plain text edit scrolls by lines, so a maximum of 3 with a line spacing of 20 adds 60
  // pixels. One pass may not be enough, and the limit of four ends the loop if the window cannot
  // grow any further.
  for (int Try = 0; Try < 4 && Bar->maximum() > 0; ++Try) {
    resize(width(), height() + Bar->maximum() * memoDisclaimer->fontMetrics().lineSpacing());
    // Applies the new size to the children at once, so that the next test reads an up-to-date
    // scroll range.
    layout()->activate();
  }
  // Otherwise the initial focus could land on the notice or the table, which come earlier in the
  // tab order.
  btnClose->setFocus();
}
