#pragma once

#include "ContentTestFiles.h"
#include "ScriptedDialogs.h"
#include "ScriptedInteractions.h"
#include "ScriptedMessageBoxes.h"

#include "config/ProgramSettings.h"
#include "content/OrderContent.h"
#include "content/ui/ContentListModel.h"
#include "content/ui/ContentListView.h"
#include "content/ui/ContentManagerPage.h"
#include "shell/Page.h"
#include "shell/PopupMenus.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The content page on its real widgets, on a data folder of its own, with
// every modal window answered by the test doubles.
namespace contenttest {

// The main window's part: the order selected on the Orders page and the
// pages brought to the front.
class TestPageHost final : public PageHost {
public:
    std::optional<qint32> Order;
    QList<PageId> Shown;

    void showPage(PageId page) override { Shown.append(page); }
    std::optional<qint32> selectedCustomerId() const override { return std::nullopt; }
    std::optional<qint32> selectedOrderId() const override { return Order; }
};

class ContentPageFixture {
public:
    ContentPageFixture();
    ~ContentPageFixture();

    QString Data(const QString &Relative) const { return m_data.filePath(Relative); }
    // Writes a file below the data folder (folders made on the way).
    QString Make(const QString &Relative, const QByteArray &Bytes = QByteArray("content"));
    QString MakeFolder(const QString &Relative);

    // A page for the order, shown, brought to the front (which lists it).
    ContentManagerPage &Open(std::optional<qint32> Order = 57);
    ContentManagerPage &Page() const { return *m_page; }
    ContentListView &View() const { return *m_page->ListViewOrderContent; }
    ContentListModel &Model() const { return *m_page->Model(); }
    const OrderContent &Content() const { return m_page->Content(); }

    int Item(const QString &Relative) const;
    int Placeholder(const QString &Category) const;
    int Category(const QString &Header) const;
    QPoint Centre(int ItemID) const;
    QStringList Captions(const QString &Category) const;
    // Clicks the item (with modifiers) and lets the selection settle.
    void Click(int ItemID, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
    void Settle();
    // Drags the selection over the item; drops it when Drop and accepted.
    // Returns whether the list accepted it there.
    bool DragOnto(int ItemID, bool Drop);
    // Chooses the menu entry of that text in the next popup menu; records
    // every popup menu's entries.
    void ChooseInNextMenu(const QString &Entry);
    QStringList LastMenuEntries() const { return m_menuEntries; }
    // Waits until every listed file shows its final thumbnail.
    bool WaitForThumbnails(int TimeoutMs = 60000);

    TestPageHost Host;
    ProgramSettings Settings{ProgramSettings::Environment{QStringLiteral("STUDIO1"), QString()}};
    ScriptedMessageBoxes Messages;
    ScriptedDialogs Dialogs;
    ScriptedFileDialogs Files;
    ScriptedDesktop Desktop;

private:
    QTemporaryDir m_data;
    std::unique_ptr<ContentManagerPage> m_page;
    QStringList m_menuChoices;
    QStringList m_menuEntries;
};

} // namespace contenttest
