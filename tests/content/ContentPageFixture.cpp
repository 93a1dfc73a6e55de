/*
 * Drives a real `ContentManagerPage` on its own temporary data folder, with popup menus answered
 * from a queue of entry texts. The constructor installs the menu handler that every popup goes
 * through, and the destructor destroys the page before removing that handler. `Open` must run
 * before any method that reaches the page, view, model or content. Item, category and placeholder
 * lookups return −1 when nothing matches. Clicks, drags and waits all end in `Settle()` so the
 * page has handled their events.
 */
#include "ContentPageFixture.h"

#include "content/ContentThumbnails.h"

#include <QAction>
#include <QDragMoveEvent>

namespace contenttest {

ContentPageFixture::ContentPageFixture()
{
    // Every popup records its entries, with "-" for separators. It then takes the oldest queued
    // choice whether or not an action matches it. An empty queue or no match returns null, which
    // dismisses the menu.
    PopupMenus::setHandler([this](const PopupMenuRequest &Request) -> QAction * {
        m_menuEntries.clear();
        for (QAction *action : Request.menu->actions())
            m_menuEntries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        if (m_menuChoices.isEmpty())
            return nullptr;
        const QString wanted = m_menuChoices.takeFirst();
        for (QAction *action : Request.menu->actions()) {
            if (action->text() == wanted)
                return action;
        }
        return nullptr;
    });
}

ContentPageFixture::~ContentPageFixture()
{
    m_page.reset();
    // The handler captures `this`, so it is cleared here when the fixture ends.
    PopupMenus::setHandler({});
}

QString ContentPageFixture::Make(const QString &Relative, const QByteArray &Bytes)
{
    const QString path = Data(Relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFile(path, Bytes) ? path : QString();
}

QString ContentPageFixture::MakeFolder(const QString &Relative)
{
    QDir().mkpath(Data(Relative));
    return Data(Relative);
}

ContentManagerPage &ContentPageFixture::Open(std::optional<qint32> Order)
{
    // The page reads its data folder from `Settings` when it is built, so the folder is set first.
    Settings.setDataFolder(m_data.path());
    Host.Order = Order;
    m_page = std::make_unique<ContentManagerPage>(PageContext{Settings, Host});
    m_page->resize(1180, 760);
    m_page->show();
    if (!QTest::qWaitForWindowExposed(m_page.get()))
        qWarning("The page was not shown");
    // Bringing the page to the front is what makes it list the order's content.
    m_page->bringToFront();
    Settle();
    return *m_page;
}

int ContentPageFixture::Item(const QString &Relative) const
{
    const QString path = Data(Relative);
    // The match is an exact string comparison with the absolute path that `Data()` builds.
    for (const ContentItem &item : Content().Items()) {
        if (item.FilePath == path)
            return item.ID;
    }
    return -1;
}

int ContentPageFixture::Category(const QString &Header) const
{
    for (const ContentCategory &category : Content().Categories()) {
        if (category.Header == Header)
            return category.ID;
    }
    return -1;
}

int ContentPageFixture::Placeholder(const QString &CategoryHeader) const
{
    // If the category is missing, `Category()` gives −1 and that ID is passed on unchanged.
    for (const int id : Content().CategoryItems(Category(CategoryHeader))) {
        if (Content().Item(id)->IsPlaceholder())
            return id;
    }
    return -1;
}

QPoint ContentPageFixture::Centre(int ItemID) const
{
    const QModelIndex index = Model().IndexOfItem(ItemID);
    // The item is scrolled into view first, so its visual rectangle, and thus the click point,
    // lies inside the viewport.
    View().scrollTo(index);
    return View().visualRect(index).center();
}

QStringList ContentPageFixture::Captions(const QString &CategoryHeader) const
{
    QStringList captions;
    // The captions are the display text of the rows under the category's group index, in model
    // order.
    const QModelIndex group = Model().IndexOfCategory(Category(CategoryHeader));
    for (int row = 0; row < Model().rowCount(group); ++row)
        captions.append(Model().index(row, 0, group).data().toString());
    return captions;
}

void ContentPageFixture::Click(int ItemID, Qt::KeyboardModifiers Modifiers)
{
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Modifiers, Centre(ItemID));
    Settle();
}

void ContentPageFixture::Settle()
{
    // The second pass handles events posted while the first pass ran, such as queued signals from
    // a selection change.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

bool ContentPageFixture::DragOnto(int ItemID, bool Drop)
{
    QModelIndexList selected;
    for (const int item : View().SelectedItems())
        selected.append(Model().IndexOfItem(item));
    // The mime data is built from the current selection, as a real drag would be, and the fixture
    // keeps ownership of it.
    const std::unique_ptr<QMimeData> data(Model().mimeData(selected));
    const QPoint position = Centre(ItemID);
    QWidget *viewport = View().viewport();
    QDragEnterEvent enter(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    // The target counts as accepted only when both the enter and the move were accepted.
    const bool accepted = enter.isAccepted() && move.isAccepted();
    if (Drop && accepted) {
        QDropEvent drop(QPointF(position), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
    } else {
        // A leave event ends a drag that was not dropped, so the view drops its hover state.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
    }
    Settle();
    return accepted;
}

void ContentPageFixture::ChooseInNextMenu(const QString &Entry)
{
    m_menuChoices.append(Entry);
}

bool ContentPageFixture::WaitForThumbnails(int TimeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // Each round settles events, checks for idleness, and then sleeps about 20 ms. It gives up
    // after `TimeoutMs`.
    while (waited.elapsed() < TimeoutMs) {
        Settle();
        const TThumbnailThreadControl *control = Page().Thumbnails().Control();
        // Idleness means no lookups pending on the page, an existing thumbnail control, an empty
        // queue and no busy workers. A missing control never counts as idle.
        const auto idle = [&] {
            return Page().PendingThumbnailLookups() == 0 && control && control->QueuedFiles() == 0
                   && control->ActiveWorkers() == 0;
        };
        // Files queued a moment ago may not have reached the control yet.
        if (idle()) {
            // Idleness must still hold after 100 ms and another settle before the wait ends.
            QTest::qWait(100);
            Settle();
            if (idle())
                return true;
        }
        QTest::qWait(20);
    }
    return false;
}

} // namespace contenttest
