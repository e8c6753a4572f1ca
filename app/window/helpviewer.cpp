#include "app/window/helpviewer.h"

#include "res/helpcontexts.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// A line of about this many characters of the desktop's font reads well; fewer than the
// minimum make the page's tables hard to read.
constexpr int kReadableLine = 72;
constexpr int kShortestLine = 44;
constexpr int kReadableLines = 40;

// Home is the page's index, wherever the viewer was first opened.
class HelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    void home() override
    {
        QUrl index = source();
        index.setFragment(QString::fromUtf8(kHelpIndexAnchor));
        setSource(index);
    }
};

// Where the page's anchor `name` begins; the page's start where it has none.
int AnchorPosition(const QTextDocument& page, const QString& name)
{
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().anchorNames().contains(name)) {
                return fragment.fragment().position();
            }
        }
    }
    return 0;
}

// The page has no colours of its own, so that it reads in the theme's text and base colours;
// keys and table headings stand out on the colours of the theme's bars, which go together.
QString PageStyle(const QPalette& colours)
{
    return QStringLiteral("kbd, th { color: %1; background-color: %2; }")
        .arg(colours.color(QPalette::WindowText).name(), colours.color(QPalette::Window).name());
}

} // namespace

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Help alone never keeps the program running once its window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Help"));

    m_browser = new HelpBrowser(this);
    // Every link comes to OpenLink: the page's own anchors stay here, the rest go out.
    m_browser->setOpenLinks(false);
    m_browser->setAccessibleName(tr("Help page"));
    m_browser->document()->setDefaultStyleSheet(PageStyle(m_browser->palette()));
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::OpenLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& topic) {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("Help") : title);
        // The text cursor goes to the topic: a link clicked or a match found elsewhere on the
        // page would else stay in it, go into the topic's history entry and, when that comes
        // back, pull the view to itself. Finding starts from the topic too.
        QTextCursor cursor(m_browser->document());
        cursor.setPosition(AnchorPosition(*m_browser->document(), topic.fragment()));
        m_browser->setTextCursor(cursor);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateNavigationBar());
    layout->addWidget(m_browser);
    layout->addWidget(CreateFindBar());

    // Keys of the whole window, besides the navigation bar's.
    auto* find = new QAction(tr("Find in page"), this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] {
        m_findBar->show();
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    auto* findNext = new QAction(tr("Find next"), this);
    findNext->setShortcut(QKeySequence::FindNext);
    connect(findNext, &QAction::triggered, this, [this] { FindInPage(false); });
    auto* findPrevious = new QAction(tr("Find previous"), this);
    findPrevious->setShortcut(QKeySequence::FindPrevious);
    connect(findPrevious, &QAction::triggered, this, [this] { FindInPage(true); });
    auto* close = new QAction(tr("Close"), this);
    close->setShortcut(Qt::Key_Escape);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addActions({find, findNext, findPrevious, close});
    m_browser->setFocus();
}

HelpViewer::~HelpViewer() = default;

QToolBar* HelpViewer::CreateNavigationBar()
{
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QAction* forward =
        bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Home"));
    home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    connect(home, &QAction::triggered, m_browser, &QTextBrowser::home);
    return bar;
}

QWidget* HelpViewer::CreateFindBar()
{
    // The find bar: typing searches from where the last match began, so each letter narrows
    // it; Enter and Next go on to the following match, Previous back. A layout rather than a
    // tool bar, so that nothing of it hides in an overflow menu when the window is narrow.
    auto* findBar = new QWidget(this);
    m_findBar = findBar;
    auto* findLayout = new QHBoxLayout(findBar);
    findLayout->setContentsMargins(4, 2, 4, 2);
    auto* findLabel = new QLabel(tr("Find:"), findBar);
    m_find = new QLineEdit(findBar);
    m_find->setClearButtonEnabled(true);
    m_find->setAccessibleName(tr("Find in page"));
    m_find->installEventFilter(this);
    findLabel->setBuddy(m_find);
    auto* previous = new QPushButton(tr("Previous"), findBar);
    auto* next = new QPushButton(tr("Next"), findBar);
    for (QPushButton* button : {previous, next}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(previous, &QPushButton::clicked, this, [this] { FindInPage(true); });
    connect(next, &QPushButton::clicked, this, [this] { FindInPage(false); });
    m_notFound = new QLabel(tr("Not found"), findBar);
    m_notFound->setVisible(false);
    findLayout->addWidget(findLabel);
    findLayout->addWidget(m_find, 1);
    findLayout->addWidget(previous);
    findLayout->addWidget(next);
    findLayout->addWidget(m_notFound);
    connect(m_find, &QLineEdit::textEdited, this, [this] {
        QTextCursor from = m_browser->textCursor();
        from.setPosition(from.selectionStart());
        FindInPage(false, from);
    });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { FindInPage(false); });
    return findBar;
}

void HelpViewer::ShowTopic(const QUrl& topic)
{
    m_browser->setSource(topic);
    if (!m_placed) {
        PlaceBesideOwner();
        m_placed = true;
    }
    show();
    // A modal window takes all input but its own windows': standing on it keeps the page
    // usable beside the dialog or box it explains. Otherwise the viewer belongs to its owner.
    QWidget* over = QApplication::activeModalWidget();
    if (!over && parentWidget()) {
        over = parentWidget()->window();
    }
    if (over && over->windowHandle()) {
        windowHandle()->setTransientParent(over->windowHandle());
    }
    raise();
    activateWindow();
}

QString HelpViewer::Topic() const
{
    return m_browser->source().fragment();
}

QRect HelpViewer::PlaceBeside(const QRect& owner, const QRect& area, QSize wanted, int minimumWidth)
{
    QSize size = wanted.boundedTo(area.size());
    const int roomRight = area.right() - owner.right();
    const int roomLeft = owner.left() - area.left();
    const bool rightIsWider = roomRight >= roomLeft;
    int x = 0;
    if (roomRight >= size.width()) {
        x = owner.right() + 1;
    } else if (roomLeft >= size.width()) {
        x = owner.left() - size.width();
    } else if (std::max(roomRight, roomLeft) >= minimumWidth) {
        size.setWidth(std::max(roomRight, roomLeft));
        x = rightIsWider ? owner.right() + 1 : area.left();
    } else {
        x = rightIsWider ? area.right() + 1 - size.width() : area.left();
    }
    const int y = std::clamp(owner.top(), area.top(), area.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

void HelpViewer::PlaceBesideOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen) {
        return;
    }
    // The window manager's frame around the owner tells what the viewer's will take.
    QMargins decoration;
    if (owner) {
        const QRect inner = owner->geometry();
        const QRect outer = owner->frameGeometry();
        decoration = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                              outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    // Lines of readable length, and never narrower than the page's widest picture or word:
    // the page laid out as narrow as it goes.
    const QFontMetrics metrics(m_browser->font());
    const int documentMargins = 2 * int(m_browser->document()->documentMargin());
    const std::unique_ptr<QTextDocument> narrowest(m_browser->document()->clone(m_browser));
    narrowest->setTextWidth(0);
    const int pageWidth = int(std::ceil(narrowest->size().width()));
    auto textWidth = [&](int characters) {
        return std::max(metrics.averageCharWidth() * characters + documentMargins, pageWidth);
    };
    const int chrome = 2 * m_browser->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + decoration.left() +
                       decoration.right();
    const QSize wanted(textWidth(kReadableLine) + chrome, metrics.lineSpacing() * kReadableLines +
                                                              decoration.top() +
                                                              decoration.bottom());
    const QRect ownerFrame = owner ? owner->frameGeometry() : QRect();
    const QRect place = PlaceBeside(ownerFrame, screen->availableGeometry(), wanted,
                                    textWidth(kShortestLine) + chrome);
    move(place.topLeft());
    resize(place.size().shrunkBy(decoration));
}

void HelpViewer::OpenLink(const QUrl& link)
{
    const QUrl target = m_browser->source().resolved(link);
    const QUrl page = m_browser->source().adjusted(QUrl::RemoveFragment);
    if (target.adjusted(QUrl::RemoveFragment) == page) {
        m_browser->setSource(target);
    } else {
        QDesktopServices::openUrl(target);
    }
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the find field closes the find bar, not the viewer: the field claims the key
    // before the viewer's Close can take it.
    const bool escape =
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
    if (watched != m_find || !escape) {
        return QWidget::eventFilter(watched, event);
    }
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        m_findBar->hide();
        m_browser->setFocus();
    }
    return true;
}

void HelpViewer::FindInPage(bool backward)
{
    FindInPage(backward, m_browser->textCursor());
}

void HelpViewer::FindInPage(bool backward, const QTextCursor& from)
{
    const QString text = m_find->text();
    bool found = true;
    if (!text.isEmpty()) {
        const QTextDocument* page = m_browser->document();
        const QTextDocument::FindFlags flags =
            backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
        QTextCursor match = page->find(text, from, flags);
        if (match.isNull()) {
            // Go on from the other end of the page.
            QTextCursor otherEnd(m_browser->document());
            otherEnd.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
            match = page->find(text, otherEnd, flags);
        }
        // Where nothing is found, the page stays where the reader left it, and the last
        // match is no longer marked: it is not what the field now asks for.
        found = !match.isNull();
        if (found) {
            m_browser->setTextCursor(match);
        } else {
            const int across = m_browser->horizontalScrollBar()->value();
            const int down = m_browser->verticalScrollBar()->value();
            QTextCursor place = m_browser->textCursor();
            place.clearSelection();
            m_browser->setTextCursor(place);
            m_browser->horizontalScrollBar()->setValue(across);
            m_browser->verticalScrollBar()->setValue(down);
        }
    }
    m_notFound->setVisible(!found);
}
