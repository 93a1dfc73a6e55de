#pragma once

#include "reports/Reporting.h"
#include "shell/Page.h"

#include <functional>
#include <memory>
#include <optional>

class DatabaseHolder;
class ListerView;
class QAction;
class QCheckBox;
class QMenu;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The Reporting page: ordered and bought items summed per catalogue item,
// optionally over an interval of whole days, and printed.
class ReportingPage : public Page {
    Q_OBJECT
public:
    explicit ReportingPage(const PageContext &context, QWidget *parent = nullptr);
    ~ReportingPage() override;

    // Where the page takes a catalogue's rows from: the catalogue editors'
    // lists when the program has them; by default the tables.
    using CatalogueSource = std::function<QList<ReportCatalogueItem>(ReportKind)>;
    void setCatalogueSource(CatalogueSource source);

    ListerView *ListViewReporting = nullptr;
    QMenu *PopupMenuReporting = nullptr;
    QAction *MenuItemReportingExportList = nullptr;

    ListerView *exportableList() const override { return ListViewReporting; }
    QRadioButton *RadioButtonReportingOrderedItems = nullptr;
    QRadioButton *RadioButtonReportingExpenditureItems = nullptr;
    QPushButton *ButtonGenerateReport = nullptr;
    QToolButton *ToolButtonReportingPrint = nullptr;
    QCheckBox *CheckBoxReprtingInterval = nullptr;
    QDateEdit *DateTimePickerReportingIntervalStartDate = nullptr;
    QDateEdit *DateTimePickerReportingIntervalEndDate = nullptr;
    QPushButton *ButtonReprtingIntervalToday = nullptr;
    QPushButton *ButtonReportingIntervalThisMonth = nullptr;
    QPushButton *ButtonReportingIntervalThisYear = nullptr;
    QComboBox *ComboBoxReportingOptionStatus = nullptr;

    void ButtonGenerateReportClick();
    void ButtonReportingPrintClick();
    void ButtonReprtingIntervalTodayClick();
    void ButtonReportingIntervalThisMonthClick();
    void ButtonReportingIntervalThisYearClick();

    // The report in the list, as it was generated; nullopt before the first.
    const std::optional<GeneratedReport> &generatedReport() const { return m_report; }

private:
    void buildControls();
    QWidget *buildOptions();
    bool GenerateOrderedItemsReport(const ReportInterval &interval);
    bool GenerateExpenditureItemsReport(const ReportInterval &interval);
    void showReport(GeneratedReport report);

    std::unique_ptr<DatabaseHolder> m_holder;
    CatalogueSource m_catalogues;
    std::optional<GeneratedReport> m_report;
};
