#pragma once

#include "clock/WallClock.h"

#include <QGroupBox>

#include <optional>

class ListerView;
class PendingEdits;
class ProgramSettings;

// The pages of the main window, in the order of their buttons.
enum class PageId { Customers, Orders, Invoices, ContentManager, Expenditure, Reporting, Charts };

// What the main window offers its pages: the few calls that cross pages.
class PageHost {
public:
    // Brings the page to the front, as its button does.
    virtual void showPage(PageId page) = 0;
    // The customer selected on the Customers page, if any.
    virtual std::optional<qint32> selectedCustomerId() const = 0;
    // The order selected on the Orders page, if any.
    virtual std::optional<qint32> selectedOrderId() const = 0;

protected:
    ~PageHost() = default;
};

// What every page is made with.
struct PageContext {
    ProgramSettings &settings;
    PageHost &host;
    // Where the page reads "now" and "today".
    WallClockSource clock = WallClockNow;
};

// One page of the main window: the group box that fills the client area
// while the page is in front.
class Page : public QGroupBox {
    Q_OBJECT
public:
    Page(const QString &groupBoxName, const QString &caption, const PageContext &context, QWidget *parent = nullptr);

    // The main window calls this after it brought the page to the front
    // (its button or PageHost::showPage).
    void bringToFront();
    // Puts the focus on the page's first control that Tab reaches, unless
    // the focus is on the page already.
    void focusFirstControl();
    // The program is ending: the page stops what runs in the background
    // (threads) before the main window unloads the libraries they use.
    virtual void shutDown() {}
    // The list that "Export List..." of the File menu exports while the page
    // is in front: the page's list that has the focus, else its main list;
    // none on a page without a list.
    virtual ListerView *exportableList() const { return nullptr; }

    // Whether some boxes of the page hold changes that were not stored.
    bool hasPendingEdits() const;
    // Before the program ends: asks about each set of pending changes
    // (update, discard or stay). False when the user chose to stay or an
    // update failed; the program then goes on.
    bool settlePendingEdits();

Q_SIGNALS:
    void broughtToFront();

protected:
    // What the page does when it comes to the front; nothing by default.
    virtual void cameToFront() {}

    ProgramSettings &settings() const { return m_context.settings; }
    PageHost &host() const { return m_context.host; }
    // The clock's reading now, as a wall-clock value, and its day.
    QDateTime now() const { return AsWallClock(m_context.clock()); }
    QDate today() const { return now().date(); }
    // The boxes whose changes the program's end asks about, asked in the
    // order they were watched. The page keeps them alive.
    void watchEdits(PendingEdits &edits) { m_watchedEdits.append(&edits); }

private:
    PageContext m_context;
    QList<PendingEdits *> m_watchedEdits;
};
