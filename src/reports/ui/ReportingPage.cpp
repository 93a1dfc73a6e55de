/*
 * Provides the reporting page, which reads an ordered-items or expenditure-items report from the
 * database into a list and prints it. Generate clears the list and the stored report, checks the
 * optional interval, and has a fresh Reporting build a GeneratedReport with the catalogues from
 * m_catalogues; showReport then fills the list and keeps the report. Print works only from that
 * kept report and the rows the list shows, never from the current controls, and hands them to the
 * output options. m_catalogues reads through the page's own database holder unless
 * setCatalogueSource replaces it.
 */
#include "ReportingPage.h"

#include "OutputOptions.h"
#include "ReportPageParts.h"

#include "config/ProgramSettings.h"
#include "db/DatabaseAccess.h"
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "reports/ReportingPrintout.h"
#include "shell/BusyCursor.h"
#include "shell/DialogError.h"
#include "shell/ListExport.h"
#include "shell/ListerView.h"
#include "shell/MessageBox.h"
#include "shell/Named.h"
#include "shell/PageControls.h"
#include "shell/ProgramIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {


// The printed report's title: its kind and, when it has one, its interval
// ("Ordered items 1 Mar 2025 – 31 Mar 2025").
QString ReportTitle(ReportKind kind, const ReportInterval &interval, const QLocale &locale)
{
    // Any kind other than OrderedItems is titled as expenditure items.
    QString title = kind == ReportKind::OrderedItems ? u"Ordered items"_s : u"Expenditure items"_s;
    if (interval.enabled) {
        // The pattern is fixed, but month names come from the given locale. Only the date parts of
        // the stored start and end are shown, with an en dash between them.
        const QString format = u"d MMM yyyy"_s;
        title += u' ' + locale.toString(interval.start.date(), format) + u" \u2013 "_s
            + locale.toString(interval.end.date(), format);
    }
    return title;
}

} // namespace

ReportingPage::ReportingPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxReporting"_s, u" Reporting: "_s, context, parent)
    , m_holder(std::make_unique<DatabaseHolder>(context.settings))
{
    // The lambda reads m_holder on each call, so catalogues are read fresh at every generation
    // rather than once.
    m_catalogues = [this](ReportKind kind) { return ReadReportCatalogue(*m_holder, kind); };
    buildControls();
}

ReportingPage::~ReportingPage() = default;

void ReportingPage::setCatalogueSource(CatalogueSource source)
{
    // The new source is used from the next generation on; rows already shown keep the catalogues
    // they were built with.
    m_catalogues = std::move(source);
}

void ReportingPage::buildControls()
{
    // The page's frame caption is bold; its contents are not.
    auto *content = new QWidget(this);
    // Children inherit the content widget's font, so this one change unbolds the whole page body.
    QFont regular = content->font();
    regular.setBold(false);
    content->setFont(regular);

    ListViewReporting = new ListerView(u"ListViewReporting"_s, content);
    ListViewReporting->setColumns({{u"Item"_s, ListerColumnKind::Text, 300},
                                   {u"Quantity"_s, ListerColumnKind::Integer, 100, Qt::AlignRight | Qt::AlignVCenter},
                                   {u"Total Price"_s, ListerColumnKind::Decimal, 125, Qt::AlignRight | Qt::AlignVCenter},
                                   {u"Total Price With VAT"_s, ListerColumnKind::Decimal, 150,
                                    Qt::AlignRight | Qt::AlignVCenter}});
    // With sorting off, the view keeps the model's row order, and printing copies the model rows
    // by index. The printed order is therefore the shown order.
    ListViewReporting->setSortable(false);
    SetListerHeaderFont(ListViewReporting, u"Tahoma"_s, 8);
    // The amounts stay beside their headings instead of at the far right.
    ListViewReporting->header()->setStretchLastSection(false);
    ListViewReporting->setAccessibleName(u"Report"_s);
    ListViewReporting->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is parented to the list view, so it is deleted with it.
    PopupMenuReporting = named(new QMenu(ListViewReporting), u"PopupMenuReporting"_s);
    MenuItemReportingExportList = AddExportListEntry(*PopupMenuReporting, *ListViewReporting);
    // This signal is emitted only because the custom context-menu policy was set just above.
    connect(ListViewReporting, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        ShowListPopupMenu(*PopupMenuReporting, *ListViewReporting, position);
    });

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives all spare height to the list, while the options row keeps its own size.
    layout->addWidget(ListViewReporting, 1);
    layout->addWidget(buildOptions());

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(content);

    // The connections come after buildOptions has created the buttons; connecting earlier would
    // use null pointers.
    connect(ButtonGenerateReport, &QPushButton::clicked, this, &ReportingPage::ButtonGenerateReportClick);
    connect(ToolButtonReportingPrint, &QToolButton::clicked, this, &ReportingPage::ButtonReportingPrintClick);
    connect(ButtonReprtingIntervalToday, &QPushButton::clicked, this, &ReportingPage::ButtonReprtingIntervalTodayClick);
    connect(ButtonReportingIntervalThisMonth, &QPushButton::clicked, this,
            &ReportingPage::ButtonReportingIntervalThisMonthClick);
    connect(ButtonReportingIntervalThisYear, &QPushButton::clicked, this,
            &ReportingPage::ButtonReportingIntervalThisYearClick);
}

QWidget *ReportingPage::buildOptions()
{
    // The group has no parent yet; adding it to the content layout reparents it.
    auto *options = named(new QGroupBox(u" Options: "_s), u"GroupBoxReportingOptions"_s);

    RadioButtonReportingOrderedItems =
        named(new QRadioButton(u"Ordered Items"_s, options), u"RadioButtonReportingOrderedItems"_s);
    RadioButtonReportingOrderedItems->setToolTip(DisplayListHint(u"ordered items"_s));
    // Both radio buttons have the same parent, so they exclude each other. Ordered items is the
    // initial kind.
    RadioButtonReportingOrderedItems->setChecked(true);
    RadioButtonReportingExpenditureItems =
        named(new QRadioButton(u"Expenditure Items"_s, options), u"RadioButtonReportingExpenditureItems"_s);
    RadioButtonReportingExpenditureItems->setToolTip(DisplayListHint(u"expenditure items"_s));
    auto *kinds = new QVBoxLayout;
    kinds->addWidget(RadioButtonReportingOrderedItems);
    kinds->addWidget(RadioButtonReportingExpenditureItems);
    kinds->addStretch(1);

    ButtonGenerateReport = named(new QPushButton(u"Generate Report"_s, options), u"ButtonGenerateReport"_s);
    ButtonGenerateReport->setToolTip(u"Generate a report for the selected items."_s);
    ButtonGenerateReport->setIcon(ProgramIcon(u"21REFRESH"_s));
    ToolButtonReportingPrint = named(new QToolButton(options), u"ToolButtonReportingPrint"_s);
    ToolButtonReportingPrint->setText(u"Print Report..."_s);
    ToolButtonReportingPrint->setToolTip(u"Print the generated report..."_s);
    ToolButtonReportingPrint->setIcon(ProgramIcon(u"19PRINTER"_s));
    ToolButtonReportingPrint->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButtonReportingPrint->setIconSize(QSize(24, 24));
    auto *commands = new QVBoxLayout;
    commands->addWidget(ButtonGenerateReport);
    commands->addWidget(ToolButtonReportingPrint);
    commands->addStretch(1);

    auto *interval = named(new QGroupBox(options), u"GroupBoxReportingInterval"_s);
    CheckBoxReprtingInterval = named(new QCheckBox(u"Interval"_s, interval), u"CheckBoxReprtingInterval"_s);
    // Both pickers start at today, so a checked interval that was never changed covers today only.
    DateTimePickerReportingIntervalStartDate =
        MakeDatePicker(u"DateTimePickerReportingIntervalStartDate"_s, QString(), today(), interval);
    DateTimePickerReportingIntervalEndDate =
        MakeDatePicker(u"DateTimePickerReportingIntervalEndDate"_s, QString(), today(), interval);
    ButtonReprtingIntervalToday = named(new QPushButton(u"Today"_s, interval), u"ButtonReprtingIntervalToday"_s);
    ButtonReprtingIntervalToday->setToolTip(u"Today only."_s);
    ButtonReportingIntervalThisMonth =
        named(new QPushButton(u"This Month"_s, interval), u"ButtonReportingIntervalThisMonth"_s);
    ButtonReportingIntervalThisYear =
        named(new QPushButton(u"This Year"_s, interval), u"ButtonReportingIntervalThisYear"_s);
    auto *intervalGrid = new QGridLayout(interval);
    intervalGrid->addWidget(CheckBoxReprtingInterval, 0, 0, 1, 2);
    intervalGrid->addWidget(BuddyLabel(u"Start Date:"_s, DateTimePickerReportingIntervalStartDate, interval), 1, 0);
    intervalGrid->addWidget(DateTimePickerReportingIntervalStartDate, 1, 1);
    intervalGrid->addWidget(BuddyLabel(u"End Date:"_s, DateTimePickerReportingIntervalEndDate, interval), 2, 0);
    intervalGrid->addWidget(DateTimePickerReportingIntervalEndDate, 2, 1);
    auto *intervalButtons = new QVBoxLayout;
    intervalButtons->addWidget(ButtonReprtingIntervalToday);
    intervalButtons->addWidget(ButtonReportingIntervalThisMonth);
    intervalButtons->addWidget(ButtonReportingIntervalThisYear);
    // The three shortcut buttons fill column 2 across all three grid rows.
    intervalGrid->addLayout(intervalButtons, 0, 2, 3, 1);

    auto *statusGroup = named(new QGroupBox(u" Options: "_s, options), u"GroupBoxReportingOptionsStatus"_s);
    ComboBoxReportingOptionStatus = named(new QComboBox(statusGroup), u"ComboBoxReportingOptionStatus"_s);
    ComboBoxReportingOptionStatus->addItems({u"Completed"_s, u"Pending"_s, u"All"_s});
    // GenerateOrderedItemsReport casts the combo index straight to ReportStatusFilter, so the item
    // order must follow that enum's order. The initial selection is the entry at All's index.
    ComboBoxReportingOptionStatus->setCurrentIndex(int(ReportStatusFilter::All));
    ComboBoxReportingOptionStatus->setToolTip(u"Filter orders by status (completed/due)."_s);
    auto *statusLayout = new QHBoxLayout(statusGroup);
    statusLayout->addWidget(BuddyLabel(u"Status:"_s, ComboBoxReportingOptionStatus, statusGroup));
    statusLayout->addWidget(ComboBoxReportingOptionStatus);

    auto *row = new QHBoxLayout(options);
    row->addLayout(kinds);
    row->addSpacing(12);
    row->addLayout(commands);
    row->addSpacing(12);
    row->addWidget(interval);
    row->addWidget(statusGroup, 0, Qt::AlignTop);
    row->addStretch(1);
    return options;
}

void ReportingPage::ButtonGenerateReportClick()
{
    // The rows shown belong to the report asked for now, or there are none:
    // a refused interval leaves the list empty rather than showing an
    // earlier report under the new choice.
    ListViewReporting->listerModel()->clear();
    // Resetting the kept report as well makes Print refuse until a generation succeeds.
    m_report.reset();
    ReportInterval interval;
    if (CheckBoxReprtingInterval->isChecked()) {
        const QDate start = DateTimePickerReportingIntervalStartDate->date();
        const QDate end = DateTimePickerReportingIntervalEndDate->date();
        // A refused interval returns with the list empty and no report kept.
        if (!CheckReportInterval(start, end, this))
            return;
        // Whole days, whatever time of day the pickers hold.
        const DayInterval days = DaysInterval(start, end);
        // When the box is unchecked, the interval stays default-constructed and its enabled flag
        // is not set here.
        interval = {true, days.start, days.end};
    }
    BusyCursor busy;
    // Expenditure items are read whenever ordered items is not checked.
    if (RadioButtonReportingOrderedItems->isChecked())
        GenerateOrderedItemsReport(interval);
    else
        GenerateExpenditureItemsReport(interval);
}

bool ReportingPage::GenerateOrderedItemsReport(const ReportInterval &interval)
{
    // Only DatabaseError and MoneyError are caught and shown; other exceptions pass on to the
    // caller. After a caught error, the list stays cleared and no report is kept.
    try {
        // Each run builds its own Reporting with fresh progress callbacks.
        Reporting reporting(*m_holder, ProgressWindowRows());
        showReport(reporting.GenerateOrderedItemsReport(
            interval, ReportStatusFilter(ComboBoxReportingOptionStatus->currentIndex()),
            m_catalogues(ReportKind::OrderedItems)));
        return true;
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), false);
    }
    return false;
}

bool ReportingPage::GenerateExpenditureItemsReport(const ReportInterval &interval)
{
    try {
        Reporting reporting(*m_holder, ProgressWindowRows());
        // This works the same as the ordered-items path, without the status filter.
        showReport(
            reporting.GenerateExpenditureItemsReport(interval, m_catalogues(ReportKind::ExpenditureItems)));
        return true;
    } catch (const DatabaseError &error) {
        ShowErrorDialog(error.message(), false);
    } catch (const MoneyError &error) {
        ShowErrorDialog(error.message(), false);
    }
    return false;
}

void ReportingPage::showReport(GeneratedReport report)
{
    // Rows are formatted with the locale and currency code current at generation, and printing
    // later reuses them as they are.
    ListViewReporting->listerModel()->setRows(report.listRows(QLocale(), settings().currencyCode()));
    // The report is stored only after its rows are set, so a kept report always has its rows on
    // show.
    m_report = std::move(report);
}

void ReportingPage::ButtonReportingPrintClick()
{
    // A generated report that yielded no rows is refused as well.
    if (!m_report || ListViewReporting->listerModel()->rowCount() == 0) {
        MessageBox::information(this, u"Please generate a report first!"_s);
        return;
    }
    // The report prints as it was generated, whatever the controls say now.
    ReportingPrintoutData printout;
    printout.kind = m_report->kind;
    printout.interval = m_report->interval;
    // Rows are copied from the list model rather than regenerated, so the printout matches what is
    // on screen.
    for (int row = 0; row < ListViewReporting->listerModel()->rowCount(); ++row)
        printout.rows.append(ListViewReporting->listerModel()->row(row));
    printout.printStudioHeader = settings().printHeaderOnReport();
    printout.studio = PrintoutStudio(settings());
    printout.logo = PrintoutLogo(settings());
    // The language is loaded at every print, so an incomplete file warns again each time.
    printout.language = LoadPrintingLanguage(settings(), this);
    printout.locale = QLocale();
    printout.printedAt = now();

    ReportOutputJob job;
    // These are the file names first offered for a PDF, chosen by the kept report's kind.
    job.fileName = printout.kind == ReportKind::OrderedItems ? u"Ordered Items Report.pdf"_s
                                                         : u"Expenditure Items Report.pdf"_s;
    // The title is computed once here and captured by value. drawCopies stays unset, so this
    // report does not draw its own copies.
    job.title = [title = ReportTitle(printout.kind, printout.interval, printout.locale)] { return title; };
    RunReportWithOutputOptions(this, ReportingPrintout(std::move(printout)), job);
}

void ReportingPage::ButtonReprtingIntervalTodayClick()
{
    // Only the pickers change; the interval check box is left as it is, so these buttons do not
    // switch the interval on.
    DateTimePickerReportingIntervalStartDate->setDate(today());
    DateTimePickerReportingIntervalEndDate->setDate(today());
}

void ReportingPage::ButtonReportingIntervalThisMonthClick()
{
    // The pickers take the date parts of the month interval's start and end.
    const DayInterval month = ThisMonthInterval(today());
    DateTimePickerReportingIntervalStartDate->setDate(month.start.date());
    DateTimePickerReportingIntervalEndDate->setDate(month.end.date());
}

void ReportingPage::ButtonReportingIntervalThisYearClick()
{
    // As with the month, only the date parts of the year interval reach the pickers.
    const DayInterval year = ThisYearInterval(today());
    DateTimePickerReportingIntervalStartDate->setDate(year.start.date());
    DateTimePickerReportingIntervalEndDate->setDate(year.end.date());
}
