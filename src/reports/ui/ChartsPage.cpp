/*
 * Builds the Charts page: an area chart per day of the ordered or expenditure items, with options
 * for the kind, an interval and the order status, and printing to the default printer or to a PDF
 * file. Generate reads the options, clears the chart and lets ChartsFunctions compute a ChartData,
 * which showChart turns into one gradient-filled area series with a value axis and a day axis. The
 * day axis labels only the days that ChartLabelPositions picks for its visible range, and it
 * relabels on each range change, such as a rubber-band zoom. Printing lays the chart out at a
 * fixed width, widens it until the day labels fit, renders it into the page and then restores its
 * on-screen size.
 */
#include "ChartsPage.h"

#include "OutputOptions.h"
#include "ReportPageParts.h"

#include "config/RecentFolders.h"
#include "db/DatabaseAccess.h"
#include "money/MoneyErrors.h"
#include "money/NumberFormat.h"
#include "shell/BusyCursor.h"
#include "shell/DialogError.h"
#include "shell/DialogSuccess.h"
#include "shell/FileDialogs.h"
#include "shell/MessageBox.h"
#include "shell/Named.h"
#include "shell/PageControls.h"
#include "shell/ProgramIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fill runs from this dark red at the top of the area to this pale red at its bottom.
const QColor GradientStart(191, 0, 0);
const QColor GradientEnd(255, 224, 224);
// The chart is laid out this wide (in its own pixels) when printed, so that
// its texts keep a readable size on paper.
constexpr double PrintLayoutWidth = 900;
// The share of the paper's width and height left blank on each side: 0.05 leaves 5 percent.
constexpr double PrintMargin = 0.05;
// Room beside each day label on the axis (its padding on both sides and a
// little more), in the chart's pixels.
constexpr double DayLabelRoom = 16;

// An area series filled down to 0 with the red gradient, without marks,
// point symbols or a legend entry.
QAreaSeries *MakeAreaSeries(const QColor &gradientStart)
{
    // The upper line carries the day values and the lower line the baseline; the area between them
    // is filled.
    auto *upper = new QLineSeries;
    upper->setName(u"Y"_s);
    auto *lower = new QLineSeries;
    auto *series = new QAreaSeries(upper, lower);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
    // In bounding-box mode, 0 to 1 spans the series' own height, so the gradient stretches over
    // the area whatever its values are.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, gradientStart);
    gradient.setColorAt(1, GradientEnd);
    series->setBrush(gradient);
    // The outline is a darker shade (factor 130) of the fill's start colour.
    series->setPen(QPen(gradientStart.darker(130), 1.5));
    series->setPointLabelsVisible(false);
    series->setPointsVisible(false);
    return series;
}

} // namespace

ChartsPage::ChartsPage(const PageContext &context, QWidget *parent)
    : Page(u"GroupBoxCharts"_s, u" Charts: "_s, context, parent)
    , m_holder(std::make_unique<DatabaseHolder>(context.settings))
{
    buildControls();
}

ChartsPage::~ChartsPage() = default;

void ChartsPage::buildControls()
{
    auto *content = new QWidget(this);
    // The widgets inside the page use a non-bold copy of the inherited font.
    QFont regular = content->font();
    regular.setBold(false);
    content->setFont(regular);

    auto *chart = new QChart;
    chart->setTitle(u"Kalvora Chart"_s);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    Chart = named(new QChartView(chart, content), u"Chart"_s);
    Chart->setRenderHint(QPainter::Antialiasing);
    // Dragging zooms into a rectangle, and the right mouse button zooms out again.
    Chart->setRubberBand(QChartView::RectangleRubberBand);
    Chart->setToolTip(u"Drag a rectangle to zoom in; click the right mouse button to zoom out."_s);
    Chart->setAccessibleName(u"Chart"_s);
    // The chart starts with an empty series, so the print button finds no points and asks for a
    // chart to be generated first.
    setEmptySeries();

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart, 1);
    layout->addWidget(buildOptions());
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(content);

    connect(ButtonChartsGenerate, &QPushButton::clicked, this, &ChartsPage::ButtonChartsGenerateClick);
    connect(ToolButtonChartsPrint, &QToolButton::clicked, this, &ChartsPage::ToolButtonChartsPrintClick);
    connect(ButtonChartsEndDateToday, &QPushButton::clicked, this, &ChartsPage::ButtonChartsEndDateTodayClick);
    connect(ButtonChartsIntervalThisMonth, &QPushButton::clicked, this,
            &ChartsPage::ButtonChartsIntervalThisMonthClick);
    connect(ButtonChartsIntervalThisYear, &QPushButton::clicked, this, &ChartsPage::ButtonChartsIntervalThisYearClick);
}

QWidget *ChartsPage::buildOptions()
{
    auto *options = named(new QGroupBox(u" Options: "_s), u"GroupBoxChartsOptions"_s);

    RadioButtonChartsOrderedItems =
        named(new QRadioButton(u"Ordered Items"_s, options), u"RadioButtonChartsOrderedItems"_s);
    RadioButtonChartsOrderedItems->setToolTip(DisplayListHint(u"ordered items"_s));
    RadioButtonChartsOrderedItems->setChecked(true);
    RadioButtonChartsExpenditureItems =
        named(new QRadioButton(u"Expenditure Items"_s, options), u"RadioButtonChartsExpenditureItems"_s);
    RadioButtonChartsExpenditureItems->setToolTip(DisplayListHint(u"expenditure items"_s));
    auto *kinds = new QVBoxLayout;
    kinds->addWidget(RadioButtonChartsOrderedItems);
    kinds->addWidget(RadioButtonChartsExpenditureItems);
    kinds->addStretch(1);

    ButtonChartsGenerate = named(new QPushButton(u"Generate Chart"_s, options), u"ButtonChartsGenerate"_s);
    ButtonChartsGenerate->setToolTip(u"Generate a chart for the selected items."_s);
    ButtonChartsGenerate->setIcon(ProgramIcon(u"21REFRESH"_s));
    ToolButtonChartsPrint = named(new QToolButton(options), u"ToolButtonChartsPrint"_s);
    ToolButtonChartsPrint->setText(u"Print Chart..."_s);
    ToolButtonChartsPrint->setToolTip(u"Print the generated chart..."_s);
    ToolButtonChartsPrint->setIcon(ProgramIcon(u"19PRINTER"_s));
    ToolButtonChartsPrint->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButtonChartsPrint->setIconSize(QSize(24, 24));
    auto *commands = new QVBoxLayout;
    commands->addWidget(ButtonChartsGenerate);
    commands->addWidget(ToolButtonChartsPrint);
    commands->addStretch(1);

    auto *interval = named(new QGroupBox(options), u"GroupBoxChartsInterval"_s);
    CheckBoxChartsInterval = named(new QCheckBox(u"Interval"_s, interval), u"CheckBoxChartsInterval"_s);
    DateTimePickerChartsIntervalStart =
        MakeDatePicker(u"DateTimePickerChartsIntervalStart"_s, QString(), today(), interval);
    DateTimePickerChartsIntervalEnd = MakeDatePicker(u"DateTimePickerChartsIntervalEnd"_s, QString(), today(), interval);
    ButtonChartsEndDateToday = named(new QPushButton(u"Today"_s, interval), u"ButtonChartsEndDateToday"_s);
    ButtonChartsEndDateToday->setToolTip(u"The interval ends today."_s);
    ButtonChartsIntervalThisMonth =
        named(new QPushButton(u"This Month"_s, interval), u"ButtonChartsIntervalThisMonth"_s);
    ButtonChartsIntervalThisYear = named(new QPushButton(u"This Year"_s, interval), u"ButtonChartsIntervalThisYear"_s);
    auto *grid = new QGridLayout(interval);
    grid->addWidget(CheckBoxChartsInterval, 0, 0, 1, 2);
    grid->addWidget(BuddyLabel(u"Start Date:"_s, DateTimePickerChartsIntervalStart, interval), 1, 0);
    grid->addWidget(DateTimePickerChartsIntervalStart, 1, 1);
    grid->addWidget(ButtonChartsIntervalThisMonth, 1, 2);
    grid->addWidget(BuddyLabel(u"End Date:"_s, DateTimePickerChartsIntervalEnd, interval), 2, 0);
    grid->addWidget(DateTimePickerChartsIntervalEnd, 2, 1);
    grid->addWidget(ButtonChartsEndDateToday, 2, 2);
    grid->addWidget(ButtonChartsIntervalThisYear, 0, 2);

    auto *statusGroup = named(new QGroupBox(u" Options: "_s, options), u"GroupBoxChartsOptionsStatus"_s);
    ComboBoxChartsOptionStatus = named(new QComboBox(statusGroup), u"ComboBoxChartsOptionStatus"_s);
    ComboBoxChartsOptionStatus->addItems({u"Completed"_s, u"Pending"_s, u"All"_s});
    // The combo's index is cast to ReportStatusFilter, so its items must stay in the enum's order:
    // Completed, Pending, All.
    ComboBoxChartsOptionStatus->setCurrentIndex(int(ReportStatusFilter::All));
    const QString statusHint = u"Filter orders by status (completed/due)."_s;
    ComboBoxChartsOptionStatus->setToolTip(statusHint);
    QLabel *statusLabel = BuddyLabel(u"Status:"_s, ComboBoxChartsOptionStatus, statusGroup);
    statusLabel->setToolTip(statusHint);
    auto *statusLayout = new QHBoxLayout(statusGroup);
    statusLayout->addWidget(statusLabel);
    statusLayout->addWidget(ComboBoxChartsOptionStatus);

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

void ChartsPage::setEmptySeries()
{
    m_series = MakeAreaSeries(Qt::red);
    m_series->setObjectName(u"Series1"_s);
    Chart->chart()->addSeries(m_series);
}

void ChartsPage::ClearChartSeries()
{
    QChart *chart = Chart->chart();
    // Resetting the zoom here makes the next chart start unzoomed.
    chart->zoomReset();
    // removeAllSeries deletes the series, but a removed axis goes back to the caller, so each axis
    // is deleted here.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // Null pointers tell labelVisibleDays, widestDayLabel and the print button that no chart is
    // shown.
    m_series = nullptr;
    m_dayAxis = nullptr;
    m_valueAxis = nullptr;
    m_data = {};
}

void ChartsPage::ButtonChartsGenerateClick()
{
    ChartRange range;
    range.interval = CheckBoxChartsInterval->isChecked();
    range.startDay = DateTimePickerChartsIntervalStart->date();
    range.endDay = DateTimePickerChartsIntervalEnd->date();
    range.now = now();
    // The interval dates are only checked when the interval is on; a rejected interval leaves the
    // current chart as it is.
    if (range.interval && !CheckReportInterval(range.startDay, range.endDay, this))
        return;
    ClearChartSeries();
    // The busy cursor is held until the chart is built or an error has been shown.
    BusyCursor busy;
    if (RadioButtonChartsOrderedItems->isChecked())
        ChartOrderedItems(range);
    else
        ChartExpenditureItems(range);
}

bool ChartsPage::ChartOrderedItems(const ChartRange &range)
{
    try {
        ChartsFunctions charts(*m_holder, ProgressWindowRows());
        // The status combo's index picks the filter, and its text is passed on together with the
        // locale.
        showChart(charts.ChartOrderedItems(range, ReportStatusFilter(ComboBoxChartsOptionStatus->currentIndex()),
                                           ComboBoxChartsOptionStatus->currentText(), QLocale()));
        return m_data.drawn;
    } catch (const DatabaseError &error) {
        // After a read error the page still gets an empty series, so printing asks for a new
        // chart.
        showChart({});
        ShowErrorDialog(error.message(), false);
    } catch (const MoneyError &error) {
        showChart({});
        ShowErrorDialog(error.message(), false);
    }
    return false;
}

bool ChartsPage::ChartExpenditureItems(const ChartRange &range)
{
    try {
        ChartsFunctions charts(*m_holder, ProgressWindowRows());
        showChart(charts.ChartExpenditureItems(range, QLocale()));
        return m_data.drawn;
    } catch (const DatabaseError &error) {
        showChart({});
        ShowErrorDialog(error.message(), false);
    } catch (const MoneyError &error) {
        showChart({});
        ShowErrorDialog(error.message(), false);
    }
    return false;
}

void ChartsPage::showChart(ChartData built)
{
    QChart *chart = Chart->chart();
    m_data = std::move(built);
    // A fresh series each time; the previous one was deleted by ClearChartSeries.
    m_series = MakeAreaSeries(GradientStart);
    if (!m_data.drawn) {
        // Nothing found: an empty series, and the title as it was.
        chart->addSeries(m_series);
        return;
    }
    const int count = m_data.pointCount();
    QList<QPointF> points;
    points.reserve(count);
    // Both limits start at 0, so the value axis always includes zero: values 5 and 12 give 0 to
    // 12, and values -3 and -1 give -3 to 0.
    double lowest = 0;
    double highest = 0;
    for (int i = 0; i < count; ++i) {
        const double value = m_data.value(i);
        points.append(QPointF(i, value));
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    m_series->upperSeries()->replace(points);
    // The baseline runs at 0 from the first to the last day, so the area is filled down to zero.
    m_series->lowerSeries()->replace(QList<QPointF>{QPointF(0, 0), QPointF(count - 1, 0)});
    // A single day shows as a point.
    m_series->setPointsVisible(count == 1);
    chart->addSeries(m_series);
    chart->setTitle(m_data.title);

    m_valueAxis = new QValueAxis;
    // When every value is 0 the two limits are equal, and the range becomes 0 to 1 so that the
    // axis has a span.
    m_valueAxis->setRange(lowest, highest > lowest ? highest : lowest + 1);
    // The range is widened to round tick values, then labelled with two decimals.
    m_valueAxis->applyNiceNumbers();
    m_valueAxis->setLabelFormat(u"%.2f"_s);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_series->attachAxis(m_valueAxis);

    m_dayAxis = new QCategoryAxis;
    m_dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a day of room on each side keeps the first and last points off the axis ends; 10 days
    // give -0.5 to 9.5.
    m_dayAxis->setRange(-0.5, count - 0.5);
    chart->addAxis(m_dayAxis, Qt::AlignBottom);
    m_series->attachAxis(m_dayAxis);
    // Each zoom or reset changes the day axis's range and relabels the days now visible.
    connect(m_dayAxis, &QCategoryAxis::rangeChanged, this, &ChartsPage::labelVisibleDays);
    labelVisibleDays();
}

void ChartsPage::labelVisibleDays()
{
    // The guard makes a nested call return at once if changing the categories below changes the
    // axis range again.
    if (!m_dayAxis || m_labelling)
        return;
    m_labelling = true;
    for (const QString &label : m_dayAxis->categoriesLabels())
        m_dayAxis->remove(label);
    // Only whole days inside the visible range get labels; -0.5 to 9.5 with 10 points gives days 0
    // to 9, and the last day is capped at the last point.
    const int first = int(std::ceil(m_dayAxis->min()));
    const int last = std::min(int(std::floor(m_dayAxis->max())), m_data.pointCount() - 1);
    const QList<int> positions = ChartLabelPositions(m_data.firstDay, first, last, MaximumDayLabels);
    if (!positions.isEmpty())
        m_dayAxis->setStartValue(positions.first() - 1);
    const QLocale locale;
    for (int position : positions)
        m_dayAxis->append(m_data.label(position, locale), position);
    m_labelling = false;
}

double ChartsPage::widestDayLabel() const
{
    if (!m_dayAxis)
        return 0;
    // The width is measured in the axis's label font, the same font the axis draws its labels in.
    const QFontMetricsF metrics(m_dayAxis->labelsFont());
    double widest = 0;
    for (const QString &label : m_dayAxis->categoriesLabels())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest;
}

void ChartsPage::renderChart(QPainter &painter, const QRectF &target)
{
    QChart *chart = Chart->chart();
    const QSizeF shown = chart->size();
    const double aspect = target.height() / target.width();
    // The height follows the target's aspect ratio: a target 1000 by 700 laid out 900 wide gives
    // 630 high.
    const auto layOut = [&](double width) {
        chart->resize(QSizeF(width, width * aspect));
        chart->layout()->activate();
    };
    double width = PrintLayoutWidth;
    layOut(width);
    // The day axis gives each label an equal share of the plot's width (one
    // share more than there are labels) and cuts a label that is wider than
    // its share: lay the chart out wider, so that its texts come out smaller
    // on paper, until every label fits whole.
    const int labels = m_dayAxis ? int(m_dayAxis->categoriesLabels().size()) : 0;
    if (labels > 0) {
        const double share = widestDayLabel() + DayLabelRoom;
        // For example, 10 labels with the widest 60 wide need 11 shares of 76, that is 836; with a
        // plot area 800 wide the chart is laid out 36 wider.
        const double missing = (labels + 1) * share - chart->plotArea().width();
        if (missing > 0) {
            width += missing;
            layOut(width);
        }
    }
    const QSizeF laidOut = chart->size();
    // Only the chart's rectangle of the scene is drawn, scaled into the target; both already share
    // the same aspect ratio.
    Chart->scene()->render(&painter, target, QRectF(chart->pos(), laidOut), Qt::IgnoreAspectRatio);
    // The on-screen size is restored after printing, so the view is left as it was.
    chart->resize(shown);
    chart->layout()->activate();
}

bool ChartsPage::printChart(QPagedPaintDevice &device)
{
    QPainter painter;
    // A device that cannot be painted on, such as a file that cannot be opened, reports failure to
    // the caller.
    if (!painter.begin(&device))
        return false;
    // Inches from the paper's corner, whatever margins the device paints within.
    const QPageLayout layout = device.pageLayout();
    const int resolution = device.logicalDpiX();
    const QRectF paper = layout.fullRectPixels(resolution);
    const QPointF origin = layout.paintRectPixels(resolution).topLeft();
    // The margins are measured from the paper's edge: on paper 1100 wide painted from x 20, the
    // chart starts at 55 - 20 = 35.
    const QRectF target(paper.width() * PrintMargin - origin.x(), paper.height() * PrintMargin - origin.y(),
                        paper.width() * (1 - 2 * PrintMargin), paper.height() * (1 - 2 * PrintMargin));
    renderChart(painter, target);
    // The painter's end result reports whether the page was finished.
    return painter.end();
}

void ChartsPage::ToolButtonChartsPrintClick()
{
    // Both the empty series at start and the one left after an error count as no chart.
    if (!m_series || m_series->upperSeries()->count() == 0) {
        MessageBox::information(this, u"Please generate a chart first!"_s);
        return;
    }
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        const ReportPrinters printers = ReportPrinters::installed();
        // With no printer installed the reason comes from the printer list; with printers but none
        // set as default, the message explains that instead.
        printToPdfInstead(printers.names.isEmpty()
                              ? printers.missingReason
                              : u"No default printer is set, and the chart prints on the default printer."_s);
        return;
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    SetReportDocumentInfo(printer, Chart->chart()->title());
    // The chart is printed landscape, both on the printer and in the PDF file.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!printChart(printer)) {
        MessageBox::error(this, u"The chart could not be sent to the printer \""_s + printerInfo.printerName()
                                    + u"\"."_s);
    }
}

bool ChartsPage::printToPdfInstead(const QString &reason)
{
    const MessageButton answer =
        MessageBox::show(this, u"The chart cannot be printed. "_s + reason
                                   + u"\n\nDo you want to save the chart as a PDF file instead?"_s,
                         MessageKind::Confirmation, MessageButton::Yes | MessageButton::No);
    if (answer != MessageButton::Yes)
        return false;
    QString file = FileDialogs::saveFile(this, u"Save Chart As PDF"_s,
                                         RecentFolder(FolderKind::Documents) + u"/Kalvora Chart.pdf"_s,
                                         u"PDF files (*.pdf)"_s);
    if (file.isEmpty())
        return false;
    // The chosen folder is remembered for the next save dialog.
    RememberFolder(FolderKind::Documents, file);
    // A name without the extension gets it, e.g. "Sales" becomes "Sales.pdf"; a name ending ".PDF"
    // is kept as it is.
    if (!file.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        file += u".pdf"_s;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    SetReportDocumentInfo(printer, Chart->chart()->title());
    printer.setPageOrientation(QPageLayout::Landscape);
    if (printChart(printer)) {
        ShowFileSavedNotice(u"The PDF file was saved:"_s, file);
        return true;
    }
    MessageBox::error(this, u"The chart could not be written to the file \""_s + file
                                + u"\". Please check that its folder exists and that you may write there."_s);
    return false;
}

void ChartsPage::ButtonChartsEndDateTodayClick()
{
    DateTimePickerChartsIntervalEnd->setDate(today());
}

void ChartsPage::ButtonChartsIntervalThisMonthClick()
{
    // Only the dates of the month's interval go into the pickers; its times are not used.
    const DayInterval month = ThisMonthInterval(today());
    DateTimePickerChartsIntervalStart->setDate(month.start.date());
    DateTimePickerChartsIntervalEnd->setDate(month.end.date());
}

void ChartsPage::ButtonChartsIntervalThisYearClick()
{
    const DayInterval year = ThisYearInterval(today());
    DateTimePickerChartsIntervalStart->setDate(year.start.date());
    DateTimePickerChartsIntervalEnd->setDate(year.end.date());
}
