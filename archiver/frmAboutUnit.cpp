/*
 * Builds the modal about box: a title, the release notice, a table of the libraries in use and a
 * Close button. LibraryNotices gathers the rows with their version numbers, and the constructor
 * turns each into three cells that all carry the row's address. Activating any cell passes that
 * address to OpenInShell.
 */
#include "frmAboutUnit.h"
#include "WindowSizeUnit.h"

#include "DataSetReaderUnit.h"
#include "DisclaimerTextUnit.h"
#include "ShellOpenUnit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <pugixml.hpp>
#include <zip.h>
#include <zlib.h>

QList<TLibraryNotice> LibraryNotices() {
  // pugixml gives its version as one number, fixed when the program is built: 1140 gives 1140 /
  // 1000 = 1 and 1140 % 1000 / 10 = 14, so "1.14". The last digit is dropped. Qt, libzip and zlib
  // are instead asked at run time for the version that is loaded.
  const QString Pugixml = QStringLiteral("%1.%2").arg(PUGIXML_VERSION / 1000).arg(PUGIXML_VERSION % 1000 / 10);
  return {
      {QStringLiteral("Qt %1, the window toolkit").arg(QString::fromLatin1(qVersion())),
       QStringLiteral("GNU LGPL version 3"), QStringLiteral("https://code.qt.io/cgit/qt/qtbase.git")},
      {QStringLiteral("pugixml %1, reading and writing XML").arg(Pugixml), QStringLiteral("MIT licence"),
       QStringLiteral("https://pugixml.org")},
      {QStringLiteral("libzip %1, reading zip files").arg(QString::fromLatin1(zip_libzip_version())),
       QStringLiteral("BSD 3-clause licence"), QStringLiteral("https://github.com/nih-at/libzip")},
      {QStringLiteral("zlib %1, compression").arg(QString::fromLatin1(zlibVersion())), QStringLiteral("zlib licence"),
       QStringLiteral("https://zlib.net")},
      {QStringLiteral("GDAL %1, reading geospatial data sets").arg(GeospatialLibraryVersion()),
       QStringLiteral("MIT licence"), QStringLiteral("https://gdal.org")},
      {QStringLiteral("PROJ %1, map projections").arg(ProjectionLibraryVersion()), QStringLiteral("MIT licence"),
       QStringLiteral("https://proj.org")},
  };
}

TfrmAboutRavelstow::TfrmAboutRavelstow(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmAboutRavelstow"));
  setWindowTitle(QStringLiteral("About"));

  auto* Title = new QLabel(QStringLiteral("Ravelstow"), this);
  QFont TitleFont = Title->font();
  TitleFont.setPointSizeF(TitleFont.pointSizeF() * 1.6);
  TitleFont.setBold(true);
  Title->setFont(TitleFont);
  auto* Purpose = new QLabel(QStringLiteral("Assembles a groundwater model archive for a data release."), this);

  FNotice = new QPlainTextEdit(this);
  FNotice->setObjectName(QStringLiteral("memoDisclaimer"));
  FNotice->setAccessibleName(QStringLiteral("Release notice"));
  FNotice->setReadOnly(true);
  FNotice->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FNotice->setPlainText(DisclaimerText());

  const QList<TLibraryNotice> Notices = LibraryNotices();
  // The row count comes from the list, so a new library needs only an entry in LibraryNotices. The
  // 3 must match the header labels and the texts put into each row below.
  FLibraries = new QTableWidget(static_cast<int>(Notices.size()), 3, this);
  FLibraries->setObjectName(QStringLiteral("sgLibraries"));
  FLibraries->setAccessibleName(QStringLiteral("Libraries"));
  FLibraries->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Licence"), QStringLiteral("URL")});
  FLibraries->verticalHeader()->hide();
  FLibraries->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FLibraries->setSelectionBehavior(QAbstractItemView::SelectRows);
  FLibraries->setSelectionMode(QAbstractItemView::SingleSelection);
  FLibraries->setWordWrap(false);
  FLibraries->setToolTip(QStringLiteral("Double-click a row or press Enter to open its address"));
  for (int Row = 0; Row < Notices.size(); ++Row) {
    const TLibraryNotice& Notice = Notices[Row];
    int Column = 0;
    for (const QString& Text : {Notice.Item, Notice.Licence, Notice.Url}) {
      auto* Cell = new QTableWidgetItem(Text);
      // Every cell holds the address, not just the URL column, because activation reports the one
      // cell that was hit.
      Cell->setData(Qt::UserRole, Notice.Url);
      Cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      FLibraries->setItem(Row, Column++, Cell);
    }
  }
  // The columns are fitted to their texts first; then the last one takes the width left over.
  FLibraries->resizeColumnsToContents();
  FLibraries->horizontalHeader()->setStretchLastSection(true);
  // Every row shown without scrolling.
  FLibraries->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Adds up the header, the frame's top and bottom edges and the rows. With a header of 24, a
  // frame of 1 and six rows of 30 that is 24 + 2 + 180 = 206 pixels. The rows must be filled
  // before this, and the sum is taken once, so rows added later would be cut off.
  int Height = FLibraries->horizontalHeader()->sizeHint().height() + 2 * FLibraries->frameWidth();
  for (int Row = 0; Row < FLibraries->rowCount(); ++Row) {
    Height += FLibraries->rowHeight(Row);
  }
  FLibraries->setFixedHeight(Height);
  const auto Open = [](const QModelIndex& AIndex) {
    if (AIndex.isValid()) {
      OpenInShell(AIndex.data(Qt::UserRole).toString());
    }
  };
  // Qt emits activated for the Enter key as well as for the mouse click that the platform uses to
  // open an item, so one connection serves both.
  connect(FLibraries, &QTableWidget::activated, this, Open);

  auto* Version = new QLabel(QStringLiteral("Version 1.0"), this);
  Version->setObjectName(QStringLiteral("lblVersion"));
  auto* Close = new QPushButton(QStringLiteral("Close"), this);
  Close->setObjectName(QStringLiteral("btnClose"));
  Close->setDefault(true);
  connect(Close, &QPushButton::clicked, this, &QDialog::accept);

  // Made without a parent: addLayout below hands it to the main layout, which then owns it.
  auto* Bottom = new QHBoxLayout;
  Bottom->addWidget(Version);
  Bottom->addStretch(1);
  Bottom->addWidget(Close);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Title);
  Layout->addWidget(Purpose);
  // The stretch of 1 gives spare height to the notice, as the table's height is fixed.
  Layout->addWidget(FNotice, 1);
  Layout->addWidget(new QLabel(QStringLiteral("Built with"), this));
  Layout->addWidget(FLibraries);
  Layout->addLayout(Bottom);
  ResizeWithinScreen(this, 660, 500);
  // Without this the keyboard focus could start in the notice, which was created before the
  // button.
  Close->setFocus();
}

// Blocks until the box is closed; the dialog lives on the stack, so it and its child widgets are
// gone on return.
void ShowAboutBox(QWidget* AParent) {
  TfrmAboutRavelstow About(AParent);
  About.exec();
}
