#pragma once

#include <QString>

// Progress protocol for long fills. Callers call ProgressBegin and
// ProgressStep only when the row count exceeds ProgressRowThreshold
// (progressWanted tells), and ProgressEnd always, also after an error.
constexpr int ProgressRowThreshold = 100;
inline bool progressWanted(int rowCount)
{
    return rowCount > ProgressRowThreshold;
}

void ProgressBegin(int total, const QString &text);
void ProgressStep();
void ProgressStepBy(int steps);
void ProgressEnd();

// Ends the progress window when it goes out of scope, also after an error.
class ProgressScope {
public:
    ProgressScope(int total, const QString &text)
        : m_shown(progressWanted(total))
    {
        if (m_shown)
            ProgressBegin(total, text);
    }
    ~ProgressScope() { ProgressEnd(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    // After each row.
    void step()
    {
        if (m_shown)
            ProgressStep();
    }
    // After many rows at once.
    void stepBy(int rows)
    {
        if (m_shown)
            ProgressStepBy(rows);
    }

private:
    bool m_shown;
};

// Calls addRow(index) for rows 0 .. rowCount-1 under the progress protocol.
template<typename AddRow>
void ForEachRowWithProgress(int rowCount, const QString &text, AddRow &&addRow)
{
    ProgressScope progress(rowCount, text);
    for (int row = 0; row < rowCount; ++row) {
        addRow(row);
        progress.step();
    }
}
