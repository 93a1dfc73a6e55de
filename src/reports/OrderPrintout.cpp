/*
 * Lays out the invoice printout of an order. The constructor copies the data, decodes and shrinks
 * the logo, and works out every figure once in prepareFigures: each line's cells, the VAT summary,
 * the signed totals and the gross in words. Overflow there throws MoneyError. A CopyWriter then
 * draws one copy on a ReportEngine, block after block in a fixed order. It breaks pages itself and
 * repeats the table headings when a break falls inside the line table. A storno invoice has sign
 * -1, which negates quantities and amounts but not unit prices, discounts or rates.
 */
#include "reports/OrderPrintout.h"

#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "money/NumberToWords.h"
#include "money/UtilsHungarian.h"
#include "reports/ReportEngine.h"

#include <algorithm>
#include <cstdlib>

namespace {

const QString Tahoma = QStringLiteral("Tahoma");

// The page: its top line, the rule under the invoice number, the footer.
constexpr double PageTop = 0.15;
// The x position on which the title is centred.
constexpr double TitleCentre = 4.0;
constexpr double TopRuleY = 0.52;
constexpr double BelowTopRule = 0.06;
// run() lifts the footer baseline on pages too short to keep FooterBottomMargin below it.
constexpr double FooterBaseline = 10.5;
constexpr double FooterBottomMargin = 0.5;
// The gap between the end of the body section and the footer baseline.
constexpr double BodyAboveFooter = 0.15;

// The line table: nine boxes that do not overlap, with a little room between
// them. The description wraps in its box; a number too wide for its box is
// printed smaller. The code and the discount of a second row run into the
// empty description cell.
const ReportTab LineTableTabs[] = {
    {0.40, ReportJustify::Left, 0.45},  // item ID, or the item's code
    {0.90, ReportJustify::Left, 1.65},  // description
    {2.61, ReportJustify::Right, 0.69}, // quantity and unit, or the discount
    {3.36, ReportJustify::Right, 0.64}, // unit price
    {4.06, ReportJustify::Right, 0.74}, // net amount
    {4.86, ReportJustify::Right, 0.44}, // VAT %
    {5.36, ReportJustify::Right, 0.74}, // VAT per unit
    {6.16, ReportJustify::Right, 0.84}, // VAT
    {7.06, ReportJustify::Right, 0.94}, // gross amount
};
// These must match the number and order of LineTableTabs and LineTableHeadings.
constexpr int LineTableColumns = 9;
// The description is the only column that wraps. Second-row columns up to QuantityColumn print
// without fitting.
constexpr int DescriptionColumn = 1;
constexpr int QuantityColumn = 2;
// A number too wide for its box is printed smaller, down to this size.
constexpr double SmallestCellSize = 5;
// The headings are in the order of the tabs, one for each column.
const int LineTableHeadings[LineTableColumns] = {
    ColumnItemLine,       ColumnDescriptionLine, ColumnQuantityLine, ColumnUnitPriceLine, ColumnNetAmountLine,
    ColumnVATPercentLine, ColumnVATPerUnitLine,  ColumnVATLine,      ColumnGrossAmountLine,
};

QString UnknownVersion()
{
    return QStringLiteral("Unknown version");
}

// A number of a cell as the printout shows it: its general text, without a
// minus sign on zero.
QString Cell(double value, const QLocale &locale)
{
    // Adding 0.0 turns -0.0 into +0.0, so a negated zero in a storno line shows "0" and not "-0".
    return FormatFloatGeneral(value + 0.0, locale);
}

// A cell's amount as money: the number its text shows, in ten-thousandths,
// rounded half to even.
Money CellMoney(double value)
{
    const QLocale c = QLocale::c();
    // The amount is formatted and parsed back in the C locale, so totals add the amounts as their
    // cells print them and not the raw doubles.
    return Money::fromDouble(ParseFloat(FormatFloatGeneral(value, c), c));
}

QString IntegerText(qint64 value, const QLocale &locale)
{
    // The integer is written in C form and then converted to the locale's digits and separators.
    return LocalizeCNumberText(QString::number(value), locale);
}

// The line's type is parsed like the catalogue IDs. When IDs repeat, the first match wins, and a
// type that is not a number has no code.
QString CodeOfItem(const QList<PrintoutItem> &items, const QString &type)
{
    bool ok = false;
    const qint32 id = type.trimmed().toInt(&ok);
    if (!ok)
        return {};
    for (const PrintoutItem &item : items) {
        if (item.ItemID == id)
            return item.Code;
    }
    return {};
}

// Rates that do not parse in the locale are skipped. Rates that are equal as money are kept once,
// so "20" and "20.0" give one entry, which starts with zero base and VAT.
TVATList ConfiguredVATList(const QStringList &rates, const QLocale &locale)
{
    TVATList list;
    for (const QString &rate : rates) {
        const std::optional<double> value = TryParseFloat(rate, locale);
        if (!value)
            continue;
        const Money vat = Money::fromDouble(*value);
        if (VATListIndexOf(list, vat) < 0)
            list.append({vat, Money(), Money()});
    }
    return list;
}

} // namespace

// ---- Amount in words ----

QString PrintoutAmountInWords(const PrintingLanguage &language, Money signedGross, const QString &currencyCode)
{
    // The sentence is the language's format, with the words as its one argument.
    const QString sentence = language.text(AmountInWordsFormatLine);
    switch (language.code()) {
    case PrintingLanguageCode::English: {
        const bool dollars = currencyCode == u"USD";
        // Only USD is spoken as dollars; any other code is put before the words, for example "EUR"
        // followed by the words.
        const QString words = EnglishNumberToWords(signedGross, dollars).trimmed();
        // An error result gives an empty string, which leaves the words line out of the totals.
        if (words == u"ERROR:")
            return {};
        return FormatLanguageText(sentence, {dollars ? words : currencyCode + u' ' + words});
    }
    case PrintingLanguageCode::Hungarian: {
        QString words;
        try {
            // The Hungarian words cover whole units only, and a conversion overflow also gives an
            // empty string.
            words = HungarianNumberToWords(signedGross.wholeUnits()).trimmed();
        } catch (const MoneyMathError &) {
            return {};
        }
        // Whole hundredths of the amount, cut as the English cents are.
        const qint64 cents = std::llabs(signedGross.tenThousandths() % Money::Scale) / 100;
        if (cents != 0)
            words += u' ' + QString::number(cents) + QStringLiteral("/100 ") + currencyCode;
        else
            words += u' ' + currencyCode;
        return FormatLanguageText(sentence, {words});
    }
    // Other languages print no amount in words.
    case PrintingLanguageCode::Other:
        break;
    }
    return {};
}

// ---- Preparing ----

OrderPrintout::OrderPrintout(OrderPrintoutData data)
    : m_data(std::move(data))
{
    // The sign is chosen once here, before the figures and the drawing use it.
    m_sign = m_data.PrintingInvoiceIsStorno ? -1 : 1;
    m_logo = DecodeStudioLogo(m_data.logo);
    // The logo prints at most LogoBoxSize wide; more pixels than this only
    // make the file bigger.
    constexpr int LogoLongestSide = 770;
    // For example, a 1540×1000 logo becomes 770×500. A null image, meaning no logo or an
    // unreadable one, is left as it is.
    if (!m_logo.isNull() && std::max(m_logo.width(), m_logo.height()) > LogoLongestSide)
        m_logo = m_logo.scaled(LogoLongestSide, LogoLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Runs last, after m_sign is set. Its MoneyError is what GatherInvoicePrintout turns into a
    // refusal.
    prepareFigures();
}

int OrderPrintout::copies() const
{
    // Zero or a negative setting prints one copy, and 250 prints 100.
    return std::clamp(m_data.copies, 1, 100);
}

void OrderPrintout::prepareFigures()
{
    const QLocale &locale = m_data.locale;
    const double sign = m_sign;
    const QString discountFormat = m_data.language.text(DiscountFormatLine);

    TVATList vatList = ConfiguredVATList(m_data.vatRates, locale);
    Money net;
    Money vat;
    Money gross;
    for (const OrderLineFields &line : m_data.lines) {
        const double discount = line.discountPercent.value_or(0.0);
        // Each line is priced once. The main row shows the amounts before discount, and the second
        // row shows them after.
        const OrderLineAmounts a = PriceOrderLine(line.quantity, line.price, line.vatPercent, discount);

        PrintoutLineRow row;
        // The quantity is the line's integer times the sign, so a storno shows "-3 pcs". The unit
        // price and VAT % stay unsigned.
        row.main = {
            line.type,
            line.description,
            IntegerText(line.quantity * m_sign, locale) + u' ' + line.unit,
            line.price.toString(locale),
            Cell(a.subtotal * sign, locale),
            Cell(line.vatPercent, locale) + u'%',
            Cell(a.vatValuePerItem * sign, locale),
            Cell(a.totalVATValue * sign, locale),
            Cell(a.subtotalWithVAT * sign, locale),
        };
        const QString code = CodeOfItem(m_data.items, line.type);
        // A code alone still brings the second row, with "0%" as its discount text and the amounts
        // repeated.
        if (!code.isEmpty() || discount != 0) {
            row.second = QStringList{
                code,
                QString(),
                FormatLanguageText(discountFormat, {Cell(discount, locale) + u'%'}),
                Cell(a.priceWithDiscount, locale),
                Cell(a.subtotalWithDiscount * sign, locale),
                QString(),
                Cell(a.vatValuePerItemWithDiscount * sign, locale),
                Cell(a.totalVATValueWithDiscount * sign, locale),
                Cell(a.subtotalWithVATAndDiscount * sign, locale),
            };
        }
        m_figures.rows.append(row);

        // Comparing rates as money lets 27 and 27.0 share an entry. Rates used by lines but not
        // configured are appended after the configured ones.
        const Money rate = Money::fromDouble(line.vatPercent);
        if (VATListIndexOf(vatList, rate) < 0)
            vatList.append({rate, Money(), Money()});
        // The summary and totals add the discounted amounts as printed, so they match the second
        // rows.
        const Money lineNet = CellMoney(a.subtotalWithDiscount);
        const Money lineVAT = CellMoney(a.totalVATValueWithDiscount);
        AddVATBase(vatList, rate, lineNet);
        AddVATValue(vatList, rate, lineVAT);
        net += lineNet;
        vat += lineVAT;
        gross += CellMoney(a.subtotalWithVATAndDiscount);
    }

    const double quantity = double(m_data.order.Quantity);
    // The order's quantity multiplies both the summary and the totals: lines with 10.00 net and an
    // order quantity of 3 give 30.00.
    MultiplyVATList(vatList, quantity);
    m_figures.vatSummary = vatList;
    // Only the totals are signed here. vatSummary stays positive and is negated when drawn.
    const auto signedTotal = [this, quantity](Money total) {
        const Money multiplied = total.multipliedBy(quantity);
        return m_sign < 0 ? -multiplied : multiplied;
    };
    m_figures.net = signedTotal(net);
    m_figures.vat = signedTotal(vat);
    m_figures.gross = signedTotal(gross);
    // The words are made from the signed gross total.
    m_figures.grossInWords = PrintoutAmountInWords(m_data.language, m_figures.gross, CurrencyCode(m_data.currency));
}

// ---- Drawing one copy ----

class OrderPrintout::CopyWriter {
public:
    // Made anew for each copy drawn. It holds references into the printout, so it is used only
    // during run().
    CopyWriter(const OrderPrintout &printout, ReportEngine &engine, int copy)
        : m_printout(printout)
        , m_data(printout.m_data)
        , m_language(printout.m_data.language)
        , m_e(engine)
        , m_copy(copy)
    {
    }

    void run()
    {
        // On a page shorter than FooterBaseline plus FooterBottomMargin, the footer moves up and
        // the body ends BodyAboveFooter above it.
        m_footerBaseline = std::min(FooterBaseline, m_e.pageHeight() - FooterBottomMargin);
        m_e.setSectionTop(PageTop);
        m_e.setSectionBottom(m_footerBaseline - BodyAboveFooter);
        m_e.setLineTop(PageTop);

        // The blocks print in this fixed order, and each one checks its own space, breaking the
        // page when needed.
        startPage();
        PrintStudioHeader(m_e, m_data.studio, m_printout.m_logo, m_language);
        printCustomer();
        printOrderFields();
        printLineTable();
        printVATSummary();
        printTotals();
        printNote();
        printFooter();
    }

private:
    QString text(int line) const { return m_language.text(line); }
    QString labelled(int line, const QString &value) const { return text(line) + u' ' + value; }
    // Built the same way as InvoiceNumberText.
    QString invoiceNumber(qint32 number) const
    {
        return m_data.studio.InvoiceNumberPrefix + QString::number(number);
    }

    void regular(double size = 8)
    {
        m_e.setFont(Tahoma, size);
        m_e.setBold(false);
    }
    void bold(double size = 8)
    {
        m_e.setFont(Tahoma, size);
        m_e.setBold(true);
    }
    void singleTab(double width = 4.5)
    {
        m_e.clearTabs();
        m_e.setTab(RuleLeft, ReportJustify::Left, width);
    }
    void printLine(const QString &line)
    {
        m_e.printTab(line);
        m_e.newLine();
    }

    // ---- Page frame ----

    void startPage()
    {
        bold(12);
        m_e.clearTabs();
        m_e.printCenter(text(m_data.PrintingInvoiceIsStorno ? StornoTitleLine : InvoiceTitleLine), TitleCentre);
        m_e.newLine();

        bold(8);
        m_e.clearTabs();
        m_e.setTab(RuleLeft, ReportJustify::Left, 4.5);
        m_e.setTab(5.4, ReportJustify::Right, 2.6);
        m_e.printTab(labelled(InvoiceNumberLabelLine, invoiceNumber(m_data.PrintingInvoiceNumber)));
        const int copies = m_printout.copies();
        // The first copy and later copies use different formats, both given the copy and the
        // total, for example "2" and "3".
        const QString copyText = FormatLanguageText(
            text(m_copy == 1 ? FirstCopyFormatLine : LaterCopyFormatLine),
            {QString::number(m_copy), QString::number(copies)});
        // m_page counts pages within this copy and starts at 1 for each copy.
        m_e.printTab(labelled(PageLabelLine, QString::number(m_page) + QStringLiteral(" - ") + copyText));
        m_e.newLine();

        // When the header runs lower than TopRuleY, the rule goes 0.02 below the current line.
        const double ruleY = std::max(TopRuleY, m_e.lineTop() + 0.02);
        m_e.drawLine(RuleLeft, ruleY, RuleRight, ruleY);
        m_e.setLineTop(ruleY + BelowTopRule);
        regular();
    }

    void printFooter()
    {
        regular();
        m_e.gotoXY(RuleLeft, m_footerBaseline);
        DrawRule(m_e);
        singleTab(5.5);
        const QString version =
            m_data.programVersion.isEmpty() ? UnknownVersion() : m_data.programVersion;
        printLine(QStringLiteral("Page generated with Kalvora version %1").arg(version));
        if (!m_data.productHomePage.isEmpty())
            printLine(m_data.productHomePage);
    }

    // Ends the page with its footer and starts the next one of this copy.
    void breakPage()
    {
        // The footer and header change the font and tabs. They are saved and restored so the block
        // that was interrupted goes on in its own style.
        const ReportFont font = m_e.font();
        const QList<ReportTab> tabs = m_e.tabs();
        printFooter();
        m_e.newPage();
        ++m_page;
        startPage();
        // Inside the line table, the new page repeats the headings.
        if (m_inTable)
            printTableHeadings();
        m_e.setFont(font);
        m_e.clearTabs();
        for (const ReportTab &tab : tabs)
            m_e.setTab(tab.pos, tab.justify, tab.width, tab.margin);
    }

    void ensureSpace(double height)
    {
        // The page breaks once at most, so a height taller than a page still prints after one
        // break.
        if (!m_e.fits(height))
            breakPage();
    }

    // ---- Blocks ----

    void printCustomer()
    {
        singleTab();
        // Without a customer the block prints nothing, not even its rule.
        if (!m_data.customer)
            return;
        const PrintoutCustomer &c = *m_data.customer;
        const PrintingLanguageCode code = m_language.code();
        regular();
        printLine(text(CustomerHeadingLine));
        printLine(labelled(CustomerIDLabelLine, QString::number(c.ID)));
        m_e.setBold(true);
        printLine(c.Name);
        if (!c.CompanyName.isEmpty())
            printLine(c.CompanyName);
        regular();
        if (!c.Address.isEmpty())
            printLine(PrintoutAddressLine(code, c.Address, c.City, c.PostalCode, c.State));
        if (!c.ShipAddress.isEmpty()) {
            printLine(labelled(ShippingAddressLabelLine,
                               PrintoutAddressLine(code, c.ShipAddress, c.ShipCity, c.ShipPostalCode, c.ShipState)));
        }
        if (!c.VATNumber.isEmpty())
            printLine(labelled(VATNumberLabelLine, c.VATNumber));
        if (!c.EUVATNumber.isEmpty())
            printLine(labelled(EUVATNumberLabelLine, c.EUVATNumber));
        DrawRule(m_e);
    }

    void printOrderFields()
    {
        const QLocale &locale = m_data.locale;
        const PrintoutOrder &order = m_data.order;
        regular();
        singleTab();
        if (m_data.PrintingInvoiceIsStorno)
            printLine(labelled(CancelledInvoiceLabelLine, invoiceNumber(m_data.PrintingStornoInvoiceNumber)));
        // In a storno, a "-" is put before the order quantity.
        const QString quantityPrefix = m_data.PrintingInvoiceIsStorno ? QStringLiteral("-") : QString();
        printLine(labelled(OrderIDLabelLine, QString::number(order.OrderID)));
        printLine(labelled(OrderDateLabelLine, FormatDateTimeShort(order.OrderDate, locale)));
        printLine(labelled(DueDateLabelLine, FormatDateTimeShort(order.DueDate, locale)));
        printLine(labelled(InvoiceDateLabelLine, FormatDateTimeShort(m_data.PrintingInvoiceDate, locale)));
        printLine(labelled(OrderQuantityLabelLine, quantityPrefix + IntegerText(order.Quantity, locale)));
        printLine(labelled(PaymentModeLabelLine, order.PaymentMode));
        printLine(labelled(PaymentDueDateLabelLine, FormatDateTimeShort(order.PaymentDate, locale)));
        DrawRule(m_e);
    }

    void setLineTableTabs()
    {
        m_e.clearTabs();
        for (const ReportTab &tab : LineTableTabs)
            m_e.setTab(tab.pos, tab.justify, tab.width, tab.margin);
    }

    // Lines a text takes in a box of the line table, in the current font.
    int linesInColumn(const QString &cell, int column) const
    {
        const ReportTab &tab = LineTableTabs[column];
        // The width comes from the tab's left and right edges, in the font currently set.
        return int(m_e.wrapText(cell, tab.right() - tab.left()).size());
    }

    double headingsHeight()
    {
        bold();
        int lines = 1;
        for (int column = 0; column < LineTableColumns; ++column)
            lines = std::max(lines, linesInColumn(text(LineTableHeadings[column]), column));
        // The extra line is the space for the rule under the headings.
        const double height = (lines + 1) * m_e.lineHeight(); // and the rule
        regular();
        return height;
    }

    void printTableHeadings()
    {
        bold();
        setLineTableTabs();
        int lines = 1;
        for (int heading : LineTableHeadings)
            lines = std::max(lines, m_e.printTabWrapped(text(heading)));
        regular();
        m_e.newLines(lines);
        DrawRule(m_e);
        setLineTableTabs();
    }

    int rowLines(const PrintoutLineRow &row)
    {
        // Only the description wraps, and a second row adds one line.
        return std::max(1, linesInColumn(row.main.at(DescriptionColumn), DescriptionColumn)) + (row.second ? 1 : 0);
    }

    void printLineTable()
    {
        regular();
        const double lineHeight = m_e.lineHeight();
        const QList<PrintoutLineRow> &rows = m_printout.m_figures.rows;
        const double firstRow = rows.isEmpty() ? 0 : rowLines(rows.first()) * lineHeight;
        // The headings are kept together with the first row, so headings never end a page alone.
        ensureSpace(headingsHeight() + firstRow);
        m_inTable = true;
        printTableHeadings();
        for (const PrintoutLineRow &row : rows) {
            regular();
            ensureSpace(rowLines(row) * lineHeight);
            setLineTableTabs();
            int lines = 1;
            for (int column = 0; column < LineTableColumns; ++column) {
                if (column == DescriptionColumn)
                    lines = std::max(lines, m_e.printTabWrapped(row.main.at(column)));
                else
                    m_e.printTabFitted(row.main.at(column), SmallestCellSize);
            }
            m_e.newLines(lines);
            if (row.second) {
                // The code and the discount may run into the empty
                // description cell; the amounts keep to their boxes.
                for (int column = 0; column < LineTableColumns; ++column) {
                    if (column <= QuantityColumn)
                        m_e.printTab(row.second->at(column));
                    else
                        m_e.printTabFitted(row.second->at(column), SmallestCellSize);
                }
                m_e.newLine();
            }
        }
        m_inTable = false;
        // When no line is left on the page, the closing rule goes to the next page.
        ensureSpace(lineHeight);
        DrawRule(m_e);
    }

    // The rate at the left, the base ending at 2.0 and the VAT at 3.0.
    void setVATSummaryTabs()
    {
        m_e.clearTabs();
        m_e.setTab(RuleLeft, ReportJustify::Left, 0.6);
        m_e.setTab(1.06, ReportJustify::Right, 0.94);
        m_e.setTab(2.06, ReportJustify::Right, 0.94);
    }

    void printVATSummary()
    {
        const QLocale &locale = m_data.locale;
        QList<TVATItem> items;
        for (const TVATItem &item : m_printout.m_figures.vatSummary) {
            // Rates with zero base are dropped, such as a configured rate that no line uses.
            if (!item.VATBase.isZero())
                items.append(item);
        }
        regular();
        const double lineHeight = m_e.lineHeight();
        // Headings, rule, rows, rule and a blank line stay together when
        // they fit on a page.
        const double block = (items.size() + 4) * lineHeight;
        // The block is kept together only if it fits a page with 1.0 to spare; otherwise only four
        // lines are reserved, the headings and the first row.
        if (block <= m_e.sectionBottom() - PageTop - 1.0)
            ensureSpace(block);
        else
            ensureSpace(4 * lineHeight);

        setVATSummaryTabs();
        bold();
        m_e.printTab(text(VATRateHeadingLine));
        m_e.printTab(text(VATBaseHeadingLine));
        m_e.printTab(text(VATAmountHeadingLine));
        m_e.newLine();
        DrawRule(m_e);
        regular();
        for (const TVATItem &item : items) {
            ensureSpace(lineHeight);
            setVATSummaryTabs();
            // The summary is stored positive and is negated here for a storno.
            const Money base = m_printout.m_sign < 0 ? -item.VATBase : item.VATBase;
            const Money value = m_printout.m_sign < 0 ? -item.VATValue : item.VATValue;
            m_e.printTab(item.VAT.toString(locale) + QStringLiteral(" %"));
            m_e.printTabFitted(base.toString(locale), SmallestCellSize);
            m_e.printTabFitted(value.toString(locale), SmallestCellSize);
            m_e.newLine();
        }
        ensureSpace(2 * lineHeight);
        DrawRule(m_e);
        m_e.newLine();
    }

    // The labels ending at 6.9, the amounts at the rules' end.
    void setTotalsTabs()
    {
        m_e.clearTabs();
        m_e.setTab(4.4, ReportJustify::Right, 2.5);
        m_e.setTab(6.96, ReportJustify::Right, 1.04);
    }

    void printTotals()
    {
        const OrderPrintoutFigures &figures = m_printout.m_figures;
        const QLocale &locale = m_data.locale;
        const QString code = CurrencyCode(m_data.currency);
        const auto amount = [&](Money value) -> QString { return value.toString(locale) + u' ' + code; };

        regular();
        const double lineHeight = m_e.lineHeight();
        const double wordsWidth = RuleRight - RuleLeft;
        bold();
        // The words are measured in bold because they are printed in bold.
        const int wordLines =
            figures.grossInWords.isEmpty() ? 0 : int(m_e.wrapText(figures.grossInWords, wordsWidth).size());
        regular();
        // The totals and the amount in words stay together.
        ensureSpace((4 + wordLines) * lineHeight);

        setTotalsTabs();
        m_e.printTab(text(NetTotalLabelLine));
        m_e.printTabFitted(amount(figures.net), SmallestCellSize);
        m_e.newLine();
        m_e.printTab(text(VATTotalLabelLine));
        m_e.printTabFitted(amount(figures.vat), SmallestCellSize);
        m_e.newLine();
        m_e.setBold(true);
        m_e.printTab(text(GrossTotalLabelLine));
        m_e.printTabFitted(amount(figures.gross), SmallestCellSize);
        m_e.newLine();
        m_e.newLine();

        singleTab(wordsWidth);
        bold();
        if (wordLines > 0)
            m_e.newLines(m_e.printTabWrapped(figures.grossInWords));
        regular();
        // Three blank lines come before the note.
        m_e.newLines(3);
    }

    void printNote()
    {
        m_e.clearTabs();
        regular();
        QString rest = m_data.studio.OrderPrintNote;
        bool freshPage = false;
        while (true) {
            const QString before = rest;
            // printMemo returns the text that did not fit, and the loop breaks pages until none is
            // left.
            rest = m_e.printMemo(rest, RuleLeft, RuleRight, m_e.sectionBottom());
            if (freshPage && rest == before) // a page too short for one line: print one anyway
                rest = m_e.printMemo(rest, RuleLeft, RuleRight, m_e.lineTop() + m_e.lineHeight());
            if (rest.isEmpty())
                break;
            breakPage();
            regular();
            freshPage = true;
        }
    }

    const OrderPrintout &m_printout;
    const OrderPrintoutData &m_data;
    const PrintingLanguage &m_language;
    ReportEngine &m_e;
    int m_copy;
    int m_page = 1;
    bool m_inTable = false;
    double m_footerBaseline = FooterBaseline;
};

void OrderPrintout::printCopy(ReportEngine &engine, int copy) const
{
    CopyWriter(*this, engine, copy).run();
}

void OrderPrintout::printAllCopies(ReportEngine &engine) const
{
    // Each copy after the first starts on a new page, with its own page count.
    for (int copy = 1; copy <= copies(); ++copy) {
        if (copy > 1)
            engine.newPage();
        printCopy(engine, copy);
    }
}

ReportFunction OrderPrintout::copyReport(int copy) const
{
    // The function captures this, so the printout must outlive it.
    return [this, copy](ReportEngine &engine) { printCopy(engine, copy); };
}

ReportFunction OrderPrintout::allCopiesReport() const
{
    // The function captures this, so the printout must outlive it.
    return [this](ReportEngine &engine) { printAllCopies(engine); };
}
