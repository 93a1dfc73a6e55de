/*
 * Turns the result list of a generated report into a printout drawn through ReportEngine.
 * ReportingPrintout moves the data and the decoded logo into shared pointers and returns a
 * function that, each time the engine calls it, builds a ReportingPrinter over them and runs it.
 * run sets the page's body limits, then prints the page header, the studio header when asked for,
 * the interval line and the column headings. It then prints every row but the last, starting a new
 * page whenever a row would not fit. The last row is printed as the total after a rule.
 */
#include "reports/ReportingPrintout.h"

#include "money/NumberFormat.h"
#include "reports/ReportEngine.h"

#include <algorithm>
#include <memory>

namespace {

const QString Tahoma = QStringLiteral("Tahoma");

// Vertical positions in inches from the top of the page: where the first line starts, where the
// header rule lies, the gap below that rule, the body's lowest line and the margin kept above the
// paper's bottom edge.
constexpr double PageTop = 0.15;
constexpr double HeaderRuleY = 0.32;
constexpr double BelowHeaderRule = 0.06;
constexpr double BodyBottom = 10.7;
constexpr double BottomMargin = 0.3;

class ReportingPrinter {
public:
    ReportingPrinter(const ReportingPrintoutData &data, const QImage &logo, ReportEngine &engine)
        : m_data(data)
        , m_logo(logo)
        , m_e(engine)
    {
    }

    void run()
    {
        // The body ends at 10.7 inches, or 0.3 above the paper's bottom on shorter paper; for
        // example, a page 10.5 high gives 10.2.
        m_bottom = std::min(BodyBottom, m_e.pageHeight() - BottomMargin);
        m_e.setSectionTop(PageTop);
        m_e.setSectionBottom(m_bottom);
        m_e.setLineTop(PageTop);

        printPageHeader();
        if (m_data.printStudioHeader)
            PrintStudioHeader(m_e, m_data.studio, m_logo, m_data.language);
        printIntervalLine();
        printColumnHeadings();
        // The last row is "Sum Total" and is printed by printTotal; the max keeps an empty list at
        // zero item rows instead of -1.
        const qsizetype itemRows = std::max<qsizetype>(m_data.rows.size() - 1, 0);
        for (qsizetype row = 0; row < itemRows; ++row) {
            // Checked before each row; a new page repeats the page header and column headings, but
            // not the studio header or the interval line.
            if (!m_e.fits(m_e.lineHeight()))
                startNextPage();
            printCells(m_data.rows.at(row));
        }
        printTotal();
    }

private:
    // The language's text stored under that line number.
    QString text(int line) const { return m_data.language.text(line); }
    void font(bool bold)
    {
        m_e.setFont(Tahoma, 8);
        m_e.setBold(bold);
    }

    void printPageHeader()
    {
        font(true);
        m_e.clearTabs();
        m_e.setTab(RuleLeft, ReportJustify::Left, 6.5);
        m_e.setTab(6.5, ReportJustify::Right, 1.5);
        // The header's left label names the kind of report that was generated.
        const int label =
            m_data.kind == ReportKind::OrderedItems ? OrderedItemsPrintedLabelLine : ExpenditurePrintedLabelLine;
        m_e.printTab(text(label) + u' ' + FormatDateTimeShort(m_data.printedAt, m_data.locale));
        m_e.printTab(text(ReportPageLabelLine) + u' ' + QString::number(m_e.pageNumber()));
        m_e.newLine();
        // The rule stays at 0.32 unless the header line already reaches past it; then it goes 0.02
        // below, e.g. line top 0.40 puts the rule at 0.42 and the next line at 0.48.
        const double ruleY = std::max(HeaderRuleY, m_e.lineTop() + 0.02);
        m_e.drawLine(RuleLeft, ruleY, RuleRight, ruleY);
        m_e.setLineTop(ruleY + BelowHeaderRule);
    }

    void printIntervalLine()
    {
        // The interval line is only printed when the report was generated with its interval
        // enabled.
        if (!m_data.interval.enabled)
            return;
        m_e.clearTabs();
        m_e.setTab(RuleLeft, ReportJustify::Left, 4.5);
        font(true);
        const QString format = ShortDateFormat(m_data.locale);
        m_e.printTab(FormatLanguageText(text(ReportIntervalFormatLine),
                                        {m_data.locale.toString(m_data.interval.start.date(), format),
                                         m_data.locale.toString(m_data.interval.end.date(), format)}));
        m_e.newLine();
    }

    // One left-aligned item column and three right-aligned columns for the quantity, net and gross
    // amounts, matching the four texts of each result row.
    void setColumnTabs()
    {
        m_e.clearTabs();
        m_e.setTab(RuleLeft, ReportJustify::Left, 3.1);
        m_e.setTab(4.0, ReportJustify::Right, 1.5);
        m_e.setTab(5.0, ReportJustify::Right, 1.5);
        m_e.setTab(6.5, ReportJustify::Right, 1.5);
    }

    void printColumnHeadings()
    {
        font(false);
        setColumnTabs();
        font(true);
        for (int line : {ReportColumnItemLine, ReportColumnQuantityLine, ReportColumnNetLine, ReportColumnGrossLine})
            m_e.printTab(text(line));
        font(false);
        m_e.newLine();
        DrawRule(m_e);
    }

    void startNextPage()
    {
        m_e.newPage();
        printPageHeader();
        printColumnHeadings();
    }

    void printCells(const QStringList &cells)
    {
        // Always four cells: QStringList::value gives an empty string for a missing index, so a
        // shorter row prints blank columns.
        for (int cell = 0; cell < 4; ++cell)
            m_e.printTab(cells.value(cell));
        m_e.newLine();
    }

    void printTotal()
    {
        // An empty list has no total row to print.
        if (m_data.rows.isEmpty())
            return;
        // The rule and the total stay together.
        if (!m_e.fits(2 * m_e.lineHeight()))
            startNextPage();
        // DrawRule itself moves to a new line, which is why two line heights must fit.
        DrawRule(m_e);
        font(true);
        printCells(m_data.rows.last());
        font(false);
    }

    const ReportingPrintoutData &m_data;
    const QImage &m_logo;
    ReportEngine &m_e;
    double m_bottom = BodyBottom;
};

} // namespace

ReportFunction ReportingPrintout(ReportingPrintoutData data)
{
    // The returned function may run more than once, so the data and the logo live in shared
    // pointers that the lambda keeps alive; the logo is decoded once here, not on every run.
    auto shared = std::make_shared<const ReportingPrintoutData>(std::move(data));
    auto logo = std::make_shared<const QImage>(DecodeStudioLogo(shared->logo));
    return [shared, logo](ReportEngine &engine) { ReportingPrinter(*shared, *logo, engine).run(); };
}
