#pragma once

#include <QRect>
#include <QSize>
#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTextCursor;
class QToolBar;

// The program's own help window: the help page at a topic, with Back, Forward, Home (the
// page's index) and Find in page (Esc in its field closes the find bar, Ctrl+F opens it
// again). It is not modal, keeps nothing on disk, opens links to other pages in the desktop's
// browser and goes away when it is closed or its owner does.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    // owner: the main window, which the viewer stands beside.
    explicit HelpViewer(QWidget* owner);
    ~HelpViewer() override;

    // Shows the page at topic (its fragment names the anchor) and brings the viewer to the
    // front. While a modal window is up the viewer stands on it, so that it stays usable.
    void ShowTopic(const QUrl& topic);

    // The anchor of the topic shown last.
    QString Topic() const;
    QTextBrowser* Browser() const { return m_browser; }

    // Where a viewer of `wanted` size goes (frames included): beside `owner`, on the side with
    // room for it, as narrow as `minimumWidth` where the room is short, else over the owner's
    // edge; always within `area`.
    static QRect PlaceBeside(const QRect& owner, const QRect& area, QSize wanted, int minimumWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* CreateNavigationBar();
    QWidget* CreateFindBar();
    void PlaceBesideOwner();
    void OpenLink(const QUrl& link);
    // Finds the find field's text after the selection (before it, backward) or from `from`,
    // round the page's end.
    void FindInPage(bool backward);
    void FindInPage(bool backward, const QTextCursor& from);

    QTextBrowser* m_browser = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_find = nullptr;
    QLabel* m_notFound = nullptr;
    bool m_placed = false;
};
