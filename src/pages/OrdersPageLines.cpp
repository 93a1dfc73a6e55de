// The order's lines on the Orders page: the lines list, the line panel and
// the order's two totals.

#include "OrdersPage.h"

#include "ListViewFill.h"
#include "OrdersPageTexts.h"
#include "config/ProgramSettings.h"
#include "db/ItemTypeCatalogue.h"
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "shell/DialogError.h"
#include "shell/DialogSuccess.h"
#include "shell/ListerView.h"
#include "shell/MessageBox.h"
#include "shell/PendingEdits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace {

// The entry selected in a list box, -1 for none.
int selectedEntry(const QListWidget *list)
{
    // A list can keep a current item that is not selected (after clearSelection, for example), so
    // both must hold before it counts as chosen.
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

// The blocker keeps this programmatic change from emitting the list's signals, so handlers tied to
// them do not run and overwrite the panel. A negative entry also clears any selection that is left
// over.
void selectEntry(QListWidget *list, int entry)
{
    const QSignalBlocker blocker(list);
    list->setCurrentRow(entry);
    if (entry < 0)
        list->clearSelection();
}

// The list row that the line's values give, priced.
QStringList rowOfLine(const OrderDetailValues &line)
{
    // Builds the same texts a listed row carries, so that checkTotalsFit can total the new line
    // together with the model's rows.
    OrderLineFields fields;
    fields.description = line.Description;
    fields.type = QString::number(line.ItemType);
    fields.unit = line.Unit;
    fields.quantity = line.Quantity;
    fields.price = line.Price;
    fields.vatPercent = line.VAT;
    fields.discountPercent = line.Discount;
    fields.comments = line.Comments;
    return OrderLineRowTexts(fields, QLocale());
}

QString otherItemTypeSelected()
{
    return u"Another item type is selected in the list.\r\nAn order item keeps its item type: to change it, delete "
           "the order item and add the other item type."_s;
}

} // namespace

// When the selection moves, both sets are non-empty: the panel is cleared fully first, then
// refilled from the new row. A deselection alone leaves the panel empty.
void OrdersPage::ListViewOrderDetailsSelectionChanged(const QItemSelection &selected,
                                                      const QItemSelection &deselected)
{
    if (!deselected.isEmpty())
        ClearCustomersOrderDetailsData(true);
    const int row = ListViewOrderDetails->selectedRow();
    if (!selected.isEmpty() && row >= 0)
        showLineOfRow(row);
    updateMenus();
}

// The line's values in the line panel. The item list selects the line's own
// item type (none when the price list no longer has it), whatever the line
// is called.
void OrdersPage::showLineOfRow(int row)
{
    // Brings the row into view, for example after ReSelectLastOrderDetail selects it again
    // following a reload.
    ListViewOrderDetails->scrollTo(ListViewOrderDetails->model()->index(row, 0));
    const auto cell = [this, row](int column) { return ListViewOrderDetails->text(row, column); };
    // A type cell that does not parse, or no catalogue, leaves the item list with no entry
    // selected.
    const std::optional<qint64> type = TryParseInteger(cell(OrderDetailsType), QLocale());
    selectEntry(ListBoxOrderDetailsItemType,
                m_catalogue && type ? m_catalogue->ItemsIDToIndex(qint32(*type)) : -1);
    // A quantity cell that does not parse shows 1, the same value the cleared panel has.
    SpinEditCustomersOrderDetailsQuantity->setValue(int(TryParseInteger(cell(OrderDetailsQuantity), QLocale())
                                                            .value_or(1)));
    EditOrderDetailsItemPrice->setText(cell(OrderDetailsPrice));
    ComboBoxOrderDetailsVAT->setCurrentText(cell(OrderDetailsVATPercent));
    EditOrderDetailDiscount->setText(cell(OrderDetailsDiscountPercent));
    MemoCustomerOrderDetailsComments->setPlainText(cell(OrderDetailsComments));
    m_lineEdits->take(true);
}

void OrdersPage::ListBoxOrderDetailsItemTypeClick()
{
    // Clearing with false keeps the chosen item and the discount; quantity goes back to 1, and
    // price, VAT and comments are emptied before the item's price and VAT fill in.
    ClearCustomersOrderDetailsData(false);
    const int entry = selectedEntry(ListBoxOrderDetailsItemType);
    // The bounds check covers a list whose entries outnumber the catalogue's rows.
    if (!m_catalogue || entry < 0 || entry >= m_catalogue->count())
        return;
    EditOrderDetailsItemPrice->setText(m_catalogue->row(entry).Price);
    ComboBoxOrderDetailsVAT->setCurrentText(m_catalogue->row(entry).VAT);
}

// The discount is emptied with the rest, so that the next line does not get
// the previous line's discount unseen; choosing an item keeps it.
void OrdersPage::ClearCustomersOrderDetailsData(bool ClearItem)
{
    if (ClearItem) {
        selectEntry(ListBoxOrderDetailsItemType, -1);
        EditOrderDetailDiscount->clear();
    }
    // The quantity resets to 1, not 0.
    SpinEditCustomersOrderDetailsQuantity->setValue(1);
    EditOrderDetailsItemPrice->clear();
    ComboBoxOrderDetailsVAT->setCurrentText(QString());
    MemoCustomerOrderDetailsComments->clear();
    // Choosing an item (ClearItem false) is the user's edit; clearing is not.
    if (ClearItem)
        m_lineEdits->take(false);
}

void OrdersPage::ToolButtonOrderDetailsClearClick()
{
    ClearCustomersOrderDetailsData(true);
}

// Compares the item ID text with each row's type column; callers treat a negative result as not
// listed.
int OrdersPage::OrderDetailsCheckItemAlreadyInList(const QString &itemIdText) const
{
    return ListViewOrderDetails->listerModel()->findRow(OrderDetailsType, itemIdText);
}

// PreviousCurrentOrderDetailID holds the type text of the line that was last updated. Rows are
// found again by type because a reload can change the row's index. An empty ID, or a type no
// longer listed, selects nothing.
void OrdersPage::ReSelectLastOrderDetail()
{
    if (PreviousCurrentOrderDetailID.isEmpty())
        return;
    const int row = ListViewOrderDetails->listerModel()->findRow(OrderDetailsType, PreviousCurrentOrderDetailID);
    if (row < 0)
        return;
    ListViewOrderDetails->clearSelection();
    ListViewOrderDetails->selectRow(row);
}

// Name and unit come from the caller, because the panel does not show them; every other value is
// read from the panel with the user's locale.
OrderDetailValues OrdersPage::lineFromPanel(qint32 itemType, const QString &name, const QString &unit) const
{
    const QLocale locale;
    OrderDetailValues line;
    line.ItemType = itemType;
    line.Description = name;
    line.Unit = unit;
    line.Quantity = SpinEditCustomersOrderDetailsQuantity->value();
    line.Price = Money::fromDouble(ParseFloat(EditOrderDetailsItemPrice->text(), locale));
    line.VAT = ParseFloat(ComboBoxOrderDetailsVAT->currentText(), locale);
    const QString discount = EditOrderDetailDiscount->text();
    // A blank or whitespace-only discount means no discount and is never passed to ParseFloat.
    line.Discount = discount.trimmed().isEmpty() ? 0.0 : ParseFloat(discount, locale);
    line.Comments = MemoCustomerOrderDetailsComments->toPlainText();
    return line;
}

qint64 OrdersPage::listedOrderQuantity() const
{
    const int row = ListViewOrders->selectedRow();
    // With no order selected, the order quantity is 0.
    return row < 0 ? 0 : ParseInteger(ListViewOrders->text(row, OrdersQuantity), QLocale());
}

// Builds the line list the order would have after the change: replacedRow is swapped for lineRow,
// and a negative replacedRow appends lineRow as a new line. For example, with three rows,
// replacedRow 1 gives rows 0, new, 2, and -1 gives 0, 1, 2, new. It is called before any store
// write, so an order whose totals cannot be computed is never stored.
void OrdersPage::checkTotalsFit(const QStringList &lineRow, int replacedRow, qint64 orderQuantity) const
{
    QList<OrderLineTexts> lines;
    const ListerModel *model = ListViewOrderDetails->listerModel();
    for (int row = 0; row < model->rowCount(); ++row)
        lines.append(OrderLineTextsFromRow(row == replacedRow ? lineRow : model->row(row)));
    if (!lineRow.isEmpty() && replacedRow < 0)
        lines.append(OrderLineTextsFromRow(lineRow));
    try {
        CalculateOrderDetailTotals(lines, orderQuantity, QLocale());
    } catch (const MoneyMathError &) {
        // Only range errors are reworded; any other MoneyError passes to the caller unchanged.
        throw MoneyMathError(u"The order's totals would be out of the range of money values; nothing was stored."_s);
    }
}

void OrdersPage::reloadLines(qint32 orderId)
{
    // The list is refilled from the database, so it shows the stored values; the totals are then
    // computed from the refilled rows.
    m_store->DatabaseLoadOrderDetails(orderId, *m_linesFill);
    CalculateAndDisplayOrderDetailTotalPrice();
}

void OrdersPage::ToolButtonOrderDetailsAddClick()
{
    if (!selectedOrderId()) {
        MessageBox::show(this, OrdersPageTexts::pleaseSelectAnOrder(), MessageKind::Error, MessageButton::OK);
        return;
    }
    const int entry = selectedEntry(ListBoxOrderDetailsItemType);
    if (!m_catalogue || entry < 0 || entry >= m_catalogue->count()) {
        MessageBox::show(this, u"Please select an item type first!"_s, MessageKind::Error, MessageButton::OK);
        return;
    }
    const ItemTypeRow &item = m_catalogue->row(entry);
    // A second line for an item type already listed is not added; instead the user is offered an
    // increment of the existing line.
    const int existing = OrderDetailsCheckItemAlreadyInList(item.ItemID);
    if (existing >= 0) {
        if (MessageBox::show(this,
                             u"Order item already on the list.\r\nDo you want to increment the item's quantity by "
                             "the specified amount?"_s,
                             MessageKind::Warning, MessageButton::Yes | MessageButton::Cancel)
            == MessageButton::Yes) {
            // The values typed for the addition are not used.
            m_lineEdits->take(false);
            incrementExistingLine(existing);
        }
        return;
    }
    try {
        const qint32 itemType = qint32(ParseInteger(item.ItemID, QLocale()));
        // The line's name is the item list entry's text, and its unit is the catalogue's.
        const OrderDetailValues line = lineFromPanel(itemType, ListBoxOrderDetailsItemType->item(entry)->text(),
                                                     item.Unit);
        // A replaced row of -1 checks the totals with this line appended.
        checkTotalsFit(rowOfLine(line), -1, listedOrderQuantity());
        m_store->DatabaseAddOrderDetail(m_linesOrderId, line);
        m_lineEdits->take(false);
        reloadLines(m_linesOrderId);
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), false);
    }
}

// The line of the same item gets the quantity typed for the addition on top
// of its own; its other values stay.
void OrdersPage::incrementExistingLine(int lineRow)
{
    // Read before the row is selected, since selecting can run the selection handler, which
    // refills the spin box from the row.
    const qint64 added = SpinEditCustomersOrderDetailsQuantity->value();
    ListViewOrderDetails->clearSelection();
    ListViewOrderDetails->selectRow(lineRow);
    // Both values are qint64, so the sum cannot overflow int. For example, own 5 plus added 3
    // stores 8; with a maximum of 10, own 9 plus added 3 is refused.
    const qint64 own = TryParseInteger(ListViewOrderDetails->text(lineRow, OrderDetailsQuantity), QLocale()).value_or(0);
    const qint64 quantity = own + added;
    // Checked here because QSpinBox::setValue would silently clamp the total to the maximum.
    if (quantity > SpinEditCustomersOrderDetailsQuantity->maximum()) {
        ShowErrorDialog(u"The order item's quantity would be "_s + QString::number(quantity)
                            + u", more than the largest quantity of "_s
                            + QString::number(SpinEditCustomersOrderDetailsQuantity->maximum())
                            + u".\r\nNothing was stored."_s,
                        true);
        return;
    }
    SpinEditCustomersOrderDetailsQuantity->setValue(int(quantity));
    // Stored through the normal update path; the panel's other values are the row's own, so only
    // the quantity changes.
    updateSelectedLine();
}

void OrdersPage::ToolButtonOrderDetailsUpdateClick()
{
    updateSelectedLine();
}

void OrdersPage::updateSelectedLine()
{
    const int lineRow = ListViewOrderDetails->selectedRow();
    if (lineRow < 0) {
        MessageBox::show(this, u"Please select an order detail item first!"_s, MessageKind::Error,
                         MessageButton::OK);
        return;
    }
    const auto cell = [this, lineRow](int column) { return ListViewOrderDetails->text(lineRow, column); };
    // Set before the attempt, so ReSelectLastOrderDetail can find the line again after the reload.
    PreviousCurrentOrderDetailID = cell(OrderDetailsType);
    try {
        // The item type always comes from the row, never from the item list.
        const qint32 itemType = qint32(ParseInteger(cell(OrderDetailsType), QLocale()));
        // The line keeps its item type; an item that the price list no
        // longer has keeps the line's own name and unit.
        const int ownEntry = m_catalogue ? m_catalogue->ItemsIDToIndex(itemType) : -1;
        const int entry = selectedEntry(ListBoxOrderDetailsItemType);
        // No selection in the item list is accepted and keeps the line's own type; only a
        // different entry is refused.
        if (entry >= 0 && entry != ownEntry) {
            ShowErrorDialog(otherItemTypeSelected(), true);
            return;
        }
        const QString name = ownEntry >= 0 ? m_catalogue->row(ownEntry).Name : cell(OrderDetailsDescription);
        const QString unit = ownEntry >= 0 ? m_catalogue->row(ownEntry).Unit : cell(OrderDetailsUnit);
        const OrderDetailValues line = lineFromPanel(itemType, name, unit);
        // The updated line takes the place of its row when the totals are checked.
        checkTotalsFit(rowOfLine(line), lineRow, listedOrderQuantity());
        // A false result means the line was not found in the store; nothing is reloaded.
        if (!m_store->DatabaseUpdateOrderDetail(m_linesOrderId, line)) {
            ShowErrorDialog(u"Couldn't find order item: "_s + cell(OrderDetailsDescription), true);
            return;
        }
        m_lineEdits->take(true);
        ShowSuccessNotice(settings(), SuccessNoticeKind::Update,
                          u"Successfully updated order detail: "_s + name + u"."_s);
        reloadLines(m_linesOrderId);
        // The reload refills the rows, so the updated line is selected again by its type.
        ReSelectLastOrderDetail();
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), true);
    }
}

void OrdersPage::MenuItemOrdersDetailsDeleteClick()
{
    const int row = ListViewOrderDetails->selectedRow();
    if (row < 0)
        return;
    const QString description = ListViewOrderDetails->text(row, OrderDetailsDescription);
    if (!MessageBox::confirm(this, u"Really delete order item: "_s + description + u"?"_s))
        return;
    try {
        // The line is deleted by its order and its item type, parsed from the row's type column.
        m_store->DatabaseDeleteOrderDetail(m_linesOrderId,
                                           qint32(ParseInteger(ListViewOrderDetails->text(row, OrderDetailsType),
                                                               QLocale())));
        m_lineEdits->take(false);
        MessageBox::information(this, u"Successfully deleted order item: "_s + description);
        // The selection is cleared before the row is removed, and the row is removed from the list
        // locally rather than reloaded.
        ListViewOrderDetails->selectionModel()->clear();
        ListViewOrderDetails->listerModel()->removeRowAt(row);
        updateMenus();
        // The totals follow the lines shown at once.
        CalculateAndDisplayOrderDetailTotalPrice();
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), true);
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), true);
    }
}

void OrdersPage::CalculateAndDisplayOrderDetailTotalPrice()
{
    // With no order selected, the totals shown are those of an empty OrderTotals.
    if (ListViewOrders->selectedRow() < 0) {
        showTotals({});
        return;
    }
    QList<OrderLineTexts> lines;
    const ListerModel *model = ListViewOrderDetails->listerModel();
    for (int row = 0; row < model->rowCount(); ++row)
        lines.append(OrderLineTextsFromRow(model->row(row)));
    try {
        showTotals(CalculateOrderDetailTotals(
            lines, ListViewOrders->text(ListViewOrders->selectedRow(), OrdersQuantity), QLocale()));
    } catch (const MoneyError &error) {
        // No figure rather than a wrong one.
        EditOrderDetailsTotalPrice->clear();
        EditOrderDetailsTotalPricewVAT->clear();
        ShowErrorDialog(error.message(), false);
    }
}

void OrdersPage::showTotals(const OrderTotals &totals)
{
    const QLocale locale;
    // Both totals are formatted with the currency from the program settings and the user's locale.
    EditOrderDetailsTotalPrice->setText(FormatOrderTotal(totals.net, settings().currency(), locale));
    EditOrderDetailsTotalPricewVAT->setText(FormatOrderTotal(totals.gross, settings().currency(), locale));
}
