#pragma once

#include "reports/ChartsFunctions.h"
#include "shell/Page.h"

#include <QtCharts/QChartView>

#include <memory>

class DatabaseHolder;
class QAreaSeries;
class QCategoryAxis;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPagedPaintDevice;
class QPainter;
class QPushButton;
class QRadioButton;
class QToolButton;
class QValueAxis;

// The Charts page: the net amount of sales or of expenditures day by day,
// as an area chart that zooms with a rubber band and prints landscape.
class ChartsPage : public Page {
    Q_OBJECT
public:
    explicit ChartsPage(const PageContext &context, QWidget *parent = nullptr);
    ~ChartsPage() override;

    QChartView *Chart = nullptr;
    QRadioButton *RadioButtonChartsOrderedItems = nullptr;
    QRadioButton *RadioButtonChartsExpenditureItems = nullptr;
    QPushButton *ButtonChartsGenerate = nullptr;
    QCheckBox *CheckBoxChartsInterval = nullptr;
    QDateEdit *DateTimePickerChartsIntervalStart = nullptr;
    QDateEdit *DateTimePickerChartsIntervalEnd = nullptr;
    QPushButton *ButtonChartsEndDateToday = nullptr;
    QPushButton *ButtonChartsIntervalThisMonth = nullptr;
    QPushButton *ButtonChartsIntervalThisYear = nullptr;
    QComboBox *ComboBoxChartsOptionStatus = nullptr;
    QToolButton *ToolButtonChartsPrint = nullptr;

    void ButtonChartsGenerateClick();
    void ToolButtonChartsPrintClick();
    void ButtonChartsEndDateTodayClick();
    void ButtonChartsIntervalThisMonthClick();
    void ButtonChartsIntervalThisYearClick();

    // The series shown (empty before the first chart), its data and the
    // axis of days.
    QAreaSeries *series() const { return m_series; }
    const ChartData &chartData() const { return m_data; }
    QCategoryAxis *dayAxis() const { return m_dayAxis; }

    // Draws the chart as shown into `target` (device pixels of `painter`),
    // laid out anew for the target's shape.
    void renderChart(QPainter &painter, const QRectF &target);
    // Prints the chart landscape on `device`, filling the page within 5 %
    // margins; false when the device could not be painted on.
    bool printChart(QPagedPaintDevice &device);

    // At most this many day labels on the axis, whatever the zoom.
    static constexpr int MaximumDayLabels = 12;

private:
    void buildControls();
    QWidget *buildOptions();
    void ClearChartSeries();
    void showChart(ChartData built);
    void setEmptySeries();
    void labelVisibleDays();
    bool ChartOrderedItems(const ChartRange &range);
    bool ChartExpenditureItems(const ChartRange &range);
    bool printToPdfInstead(const QString &reason);
    // The width of the widest day label on the axis, in the chart's pixels.
    double widestDayLabel() const;

    std::unique_ptr<DatabaseHolder> m_holder;
    QAreaSeries *m_series = nullptr;
    QCategoryAxis *m_dayAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
    ChartData m_data;
    bool m_labelling = false;
};
