#pragma once

#include <QString>

#include <functional>

// What a long read of the reports and charts tells the user: begin with the
// number of rows and a text ("Generating report..."), a step per row, and
// the end, which comes also when an error ends the read. The program shows
// its progress window for more than 100 rows; without hooks nothing shows.
struct RowProgress {
    std::function<void(int total, const QString &text)> begin;
    std::function<void()> step;
    std::function<void()> end;
};

// Begins at construction, ends at destruction, also after an error.
class RowProgressScope {
public:
    RowProgressScope(const RowProgress &progress, int total, const QString &text)
        : m_progress(progress)
    {
        if (m_progress.begin)
            m_progress.begin(total, text);
    }
    ~RowProgressScope()
    {
        if (m_progress.end)
            m_progress.end();
    }
    RowProgressScope(const RowProgressScope &) = delete;
    RowProgressScope &operator=(const RowProgressScope &) = delete;

    void step()
    {
        if (m_progress.step)
            m_progress.step();
    }

private:
    const RowProgress &m_progress;
};
