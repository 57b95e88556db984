/*
 * Shows the help pages in a modeless window and finds the right window for whoever asks.
 * ShowHelpPage goes through HelpWindow, which looks up or makes the window for the caller's
 * top-most parent, and then ShowPage. Links, typed addresses and ShowPage all meet in Navigate,
 * which either sets the browser's source or hands the address to the shell; the browser's signals
 * then update the address box and Back. While a modal dialog runs, the window is reparented to it
 * by FollowModal, and eventFilter takes it back when the dialog goes.
 */
#include "frmHelpUnit.h"
#include "WindowSizeUnit.h"

#include "ShellOpenUnit.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A local page is shown as a native path with its "#place" added back, since toLocalFile leaves
// the fragment out. Other addresses are shown as URLs.
QString AddressText(const QUrl& AUrl) {
  if (!AUrl.isLocalFile()) {
    return AUrl.toString();
  }
  QString Text = QDir::toNativeSeparators(AUrl.toLocalFile());
  if (AUrl.hasFragment()) {
    Text += QLatin1Char('#') + AUrl.fragment();
  }
  return Text;
}

// A typed address: a web or file URL as it stands, anything else a file name (relative ones
// within the help folder), with an optional "#place".
QUrl TypedAddress(const QString& AText, const QString& AFolder) {
  const QString Text = AText.trimmed();
  const QUrl Shell = ShellAddress(Text);
  // Web addresses and typed "file:" URLs are taken as they are. Other text that came back as a
  // local file is worked out again below, relative to the help folder.
  if (!Shell.isLocalFile() || Text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    return Shell;
  }
  QString Path = QDir::fromNativeSeparators(Text);
  QString Fragment;
  const qsizetype Hash = Path.lastIndexOf(QLatin1Char('#'));
  // The text is split at its last "#" only when no file exists under the whole text.
  // "index.html#top" gives "index.html" and "top", while an existing "C:/docs/a#b.html" stays
  // whole.
  if (Hash >= 0 && !QFileInfo::exists(Path)) {
    Fragment = Path.mid(Hash + 1);
    Path.truncate(Hash);
  }
  // absoluteFilePath leaves an absolute path alone and puts the folder before a relative one.
  QUrl Url = QUrl::fromLocalFile(QDir(AFolder).absoluteFilePath(Path));
  if (!Fragment.isEmpty()) {
    Url.setFragment(Fragment);
  }
  return Url;
}

// The name and the folder are escaped, because a typed address could otherwise be read as markup.
// All three values go into one arg() call, which replaces in a single pass, so a "%2" inside an
// address stays plain text.
QString MissingPage(const QUrl& AName, const QString& AFolder) {
  return QStringLiteral("<html><body><h2>Help page not found</h2><p>The help page <b>%1</b> is not there.</p>"
                        "<p>The help pages are looked for in the folder <b>%2</b>. Reinstalling the program "
                        "puts them back.</p><p><a href=\"%3\">Help contents</a></p></body></html>")
      .arg(AddressText(AName).toHtmlEscaped(), QDir::toNativeSeparators(AFolder).toHtmlEscaped(),
           QUrl::fromLocalFile(AFolder + QStringLiteral("/index.html")).toString(QUrl::FullyEncoded).toHtmlEscaped());
}

// Climbs through window borders too, so a dialog with a parent leads to the main window above it.
// Null gives null.
QWidget* TopMost(QWidget* AWidget) {
  while (AWidget && AWidget->parentWidget()) {
    AWidget = AWidget->parentWidget();
  }
  return AWidget;
}

}  // namespace

QString HelpFolder() { return FindHelpFolder(QCoreApplication::applicationDirPath()); }

QUrl HelpPageUrl(const QString& AFolder, const QString& APage) {
  QString Page = APage;
  Page.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString Fragment;
  // The place is cut off before fromLocalFile, which would take "#" as part of the file name. With
  // the folder "/app/Help", the page "edit\keys.html#find" becomes "/app/Help/edit/keys.html" with
  // the fragment "find".
  const qsizetype Hash = Page.indexOf(QLatin1Char('#'));
  if (Hash >= 0) {
    Fragment = Page.mid(Hash + 1);
    Page.truncate(Hash);
  }
  QUrl Url = QUrl::fromLocalFile(QDir::cleanPath(AFolder + QLatin1Char('/') + Page));
  if (!Fragment.isEmpty()) {
    Url.setFragment(Fragment);
  }
  return Url;
}

QVariant THelpBrowser::loadResource(int AType, const QUrl& AName) {
  // Only pages are replaced by the notice; a missing image takes the normal way. The folder comes
  // from the help window around the browser, which SetFolder may have changed, and from
  // HelpFolder() when there is none.
  if (AType == QTextDocument::HtmlResource && AName.isLocalFile() && !QFileInfo(AName.toLocalFile()).isFile()) {
    const auto* Window = qobject_cast<TfrmHelp*>(window());
    return MissingPage(AName, Window ? Window->Folder() : HelpFolder());
  }
  return QTextBrowser::loadResource(AType, AName);
}

TfrmHelp::TfrmHelp(QWidget* AOwner) : QWidget(AOwner, Qt::Window), FFolder(HelpFolder()), FOwner(AOwner) {
  setWindowTitle(HelpProgram().Title);
  setObjectName(QStringLiteral("frmHelp"));

  auto* Bar = new QToolBar(this);
  Bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FBack = Bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
  FBack->setShortcut(QKeySequence::Back);
  FBack->setToolTip(QStringLiteral("Back to the page shown before (%1)").arg(QKeySequence(QKeySequence::Back).toString(QKeySequence::NativeText)));
  FBack->setEnabled(false);
  FAddress = new QLineEdit(this);
  FAddress->setObjectName(QStringLiteral("edtAddress"));
  FAddress->setAccessibleName(QStringLiteral("Address"));
  FAddress->setToolTip(QStringLiteral("The page shown; type another address and press Enter"));
  FAddress->setClearButtonEnabled(false);
  Bar->addWidget(FAddress);

  FBrowser = new THelpBrowser(this);
  FBrowser->setObjectName(QStringLiteral("wbHelp"));
  // A click then only emits anchorClicked, and Navigate decides where the link goes. Otherwise the
  // browser would also try to load web links and documents itself.
  FBrowser->setOpenLinks(false);
  FBrowser->setFocusPolicy(Qt::StrongFocus);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(Bar);
  Layout->addWidget(FBrowser, 1);

  connect(FBack, &QAction::triggered, FBrowser, &QTextBrowser::backward);
  connect(FBrowser, &QTextBrowser::backwardAvailable, FBack, &QAction::setEnabled);
  connect(FBrowser, &QTextBrowser::sourceChanged, this, &TfrmHelp::SourceChanged);
  connect(FBrowser, &QTextBrowser::anchorClicked, this, &TfrmHelp::Navigate);
  connect(FAddress, &QLineEdit::returnPressed, this, &TfrmHelp::AddressEntered);
  // Closing only hides the window, which is not set to delete itself, so the next ShowPage reuses
  // it with its history.
  auto* Close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(Close, &QShortcut::activated, this, &QWidget::close);
  auto* Address = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  connect(Address, &QShortcut::activated, FAddress, [this] {
    FAddress->setFocus(Qt::ShortcutFocusReason);
    FAddress->selectAll();
  });

  ResizeWithinScreen(this, 900, 680);
}

void TfrmHelp::ShowPage(const QString& APage) {
  Navigate(HelpPageUrl(FFolder, APage));
  // show() would leave a minimized window minimized.
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
  // The keys scroll the page; Ctrl+L goes to the address box.
  FBrowser->setFocus(Qt::OtherFocusReason);
}

void TfrmHelp::Navigate(const QUrl& AUrl) {
  QUrl Url = AUrl;
  // A relative link counts from the page shown: on ".../Help/index.html", "keys.html" leads to
  // ".../Help/keys.html".
  if (Url.isRelative()) {
    Url = FBrowser->source().resolved(Url);
  }
  // A web address has no local file and so an empty suffix, which passes the page test; that is
  // why isLocalFile is tested as well. "Guide.PDF" gives "pdf" and goes to the shell.
  const QString Suffix = QFileInfo(Url.toLocalFile()).suffix().toLower();
  const bool Page = Suffix.isEmpty() || Suffix == QLatin1String("htm") || Suffix == QLatin1String("html") ||
                    Suffix == QLatin1String("txt");
  if (!Url.isLocalFile() || !Page) {
    // The help window shows the pages on disk; the web, and documents such as a PDF, belong
    // to the user's programs.
    OpenInShell(Url.isLocalFile() ? Url.toLocalFile() : Url.toString());
    return;
  }
  FBrowser->setSource(Url);
}

void TfrmHelp::AddressEntered() {
  // Typed relative names count from the help folder, unlike links, which count from the current
  // page.
  Navigate(TypedAddress(FAddress->text(), FFolder));
  // Enter leaves the box.
  FBrowser->setFocus(Qt::OtherFocusReason);
}

void TfrmHelp::SourceChanged(const QUrl& AUrl) {
  FNavigating = true;
  FAddress->setText(AddressText(AUrl));
  // Puts the start of a long path in view instead of its end.
  FAddress->setCursorPosition(0);
  FNavigating = false;
}

// Makes AModal, or the owner when it is null, the window's parent. The filter moves along from the
// old dialog to the new one, so one dialog at most is watched.
void TfrmHelp::FollowModal(QWidget* AModal) {
  QWidget* Host = AModal ? AModal : FOwner.data();
  if (FModal) {
    FModal->removeEventFilter(this);
  }
  FModal = AModal;
  if (AModal) {
    AModal->installEventFilter(this);
  }
  // setParent hides a window and can lose its place, so it is skipped when the parent is already
  // right. Otherwise the geometry is put back, and the window is shown again only when it moves to
  // a dialog.
  if (parentWidget() != Host) {
    const QRect Place = geometry();
    const bool Visible = isVisible();
    setParent(Host, Qt::Window);
    setGeometry(Place);
    if (Visible && AModal) {
      show();
    }
  }
}

bool TfrmHelp::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // Acts before the dialog itself handles the event, so the help window is no longer its child if
  // the dialog is destroyed afterwards. FollowModal(nullptr) also removes this filter, so the Hide
  // that follows a Close doesn't come here again.
  if (AWatched == FModal && (AEvent->type() == QEvent::Hide || AEvent->type() == QEvent::Close)) {
    // The dialog goes: back to the owner, hidden as it was when the dialog came.
    hide();
    FollowModal(nullptr);
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

namespace {

// Every help window, one for each owner (the unowned one included).
QList<QPointer<TfrmHelp>>& HelpWindows() {
  static QList<QPointer<TfrmHelp>> Windows;
  // A window deleted along with its owner leaves a null pointer behind. Dropping those on each
  // access lets ExistingHelpWindow use the entries without a test.
  Windows.removeAll(QPointer<TfrmHelp>());
  return Windows;
}

TfrmHelp* ExistingHelpWindow(QWidget* AOwner) {
  for (const QPointer<TfrmHelp>& Help : HelpWindows()) {
    if (Help->Owner() == AOwner) {
      return Help;
    }
  }
  return nullptr;
}

}  // namespace

TfrmHelp* HelpWindow(QWidget* AParent) {
  QWidget* Owner = TopMost(AParent);
  if (auto* Help = qobject_cast<TfrmHelp*>(Owner)) {
    return Help;  // an unowned help window asking for itself
  }
  // A call from inside a help window uses that window's stored owner, because its parent may be a
  // modal dialog at the moment and would lead to another top-most window.
  if (auto* Help = qobject_cast<TfrmHelp*>(AParent ? AParent->window() : nullptr)) {
    Owner = Help->Owner();
  }
  TfrmHelp* Help = ExistingHelpWindow(Owner);
  if (!Help) {
    Help = new TfrmHelp(Owner);
    HelpWindows().append(Help);
    if (!Owner) {
      // Widgets must go before the application: at the end of its event loop.
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [Window = QPointer<TfrmHelp>(Help)] { delete Window.data(); });
    }
  }
  // A modal dialog blocks every window but its own: the help window goes with it.
  QWidget* Modal = QApplication::activeModalWidget();
  // The help window can't become its own parent, so it counts as no dialog here.
  Help->FollowModal(Modal == Help ? nullptr : Modal);
  return Help;
}

void ShowHelpPage(QWidget* AParent, const QString& APage) { HelpWindow(AParent)->ShowPage(APage); }

// Finds the owner the same way as HelpWindow, but only looks the window up, so hiding never makes
// one.
void HideHelpWindow(QWidget* AParent) {
  QWidget* Owner = TopMost(AParent);
  if (auto* Help = qobject_cast<TfrmHelp*>(AParent ? AParent->window() : nullptr)) {
    Owner = Help->Owner();
  }
  if (TfrmHelp* Help = ExistingHelpWindow(Owner)) {
    Help->hide();
  }
}

void AddHelpKey(QWidget* AWindow, const QString& APage) {
  // The shortcut is a child of AWindow and goes with it, so the captured pointer is valid whenever
  // the key fires.
  auto* Key = new QShortcut(QKeySequence(Qt::Key_F1), AWindow);
  Key->setContext(Qt::WindowShortcut);
  QObject::connect(Key, &QShortcut::activated, AWindow, [AWindow, APage] { ShowHelpPage(AWindow, APage); });
}
