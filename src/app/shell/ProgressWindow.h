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
void ProgressEnd();
