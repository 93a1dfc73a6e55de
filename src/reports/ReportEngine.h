#pragma once

#include "reports/ReportCanvas.h"
#include "reports/ReportFont.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class ReportJustify { Left, Center, Right };

// A tab stop: a box from `pos` to `pos` + `width` on the current line, its
// text kept `margin` inside the box and aligned by `justify`.
struct ReportTab {
    double pos = 0;
    ReportJustify justify = ReportJustify::Left;
    double width = 0;
    double margin = 0;

    double left() const { return pos + margin; }
    double right() const { return pos + width - margin; }
};

// One line of word-wrapped text, and where the text after it starts.
struct ReportWrappedLine {
    QString text;
    qsizetype nextStart = 0; // index into the wrapped text
};

// The report engine: draws pages through a canvas, in inches from the top
// left corner of the page. It keeps a current line (its top, and a baseline
// at the top plus the current font's ascent), the current font, a list of tab
// stops with the next one to print into, and the page number.
//
// A new line moves the line's top down by the line height of the current
// font, or of the largest font printed on the line being left if that is
// larger, so that a small line under a big one never overlaps it. Each page
// starts with its first line at the section top.
class ReportEngine {
public:
    explicit ReportEngine(ReportCanvas &canvas);
    ~ReportEngine();

    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    // ---- Pages ----

    double pageWidth() const;
    double pageHeight() const;
    // The page being drawn, 1 for the first page of this engine.
    int pageNumber() const { return m_pageNumber; }
    // Starts the next page: the first line at the section top, the tab stops
    // and the font kept.
    void newPage();
    // Called with the new page number after each newPage(); it may throw to
    // stop the report (ReportRun uses that to cancel).
    void setPageStartedHandler(std::function<void(int pageNumber)> handler);

    // The part of the page that lines fill: pages start at the top; fits()
    // and memos stop at the bottom. Default: 0.5 inch from each edge.
    void setSectionTop(double top) { m_sectionTop = top; }
    double sectionTop() const { return m_sectionTop; }
    void setSectionBottom(double bottom) { m_sectionBottom = bottom; }
    double sectionBottom() const { return m_sectionBottom; }

    // ---- Fonts ----

    void setFont(const QString &name, double size);
    void setFontSize(double size);
    void setBold(bool bold);
    void setItalic(bool italic);
    void setUnderline(bool underline);
    void setFont(const ReportFont &font) { m_font = font; }
    const ReportFont &font() const { return m_font; }

    // Lines are at least this many times the font size apart. Some fonts
    // (the Tahoma of Debian's wine fonts among them) measure their lines
    // tighter than their accented capitals reach; a line is then taller than
    // the font says, the extra space above its ascent.
    static constexpr double MinimumLineSpacing = 1.2;

    // Measures of the current font, in inches: the baseline is ascent()
    // below the line's top, and lineHeight() is at least
    // ascent() + descent().
    double ascent() const;
    double descent() const;
    double lineHeight() const;
    double textWidth(const QString &text) const;
    double textWidth(const ReportFont &font, const QString &text) const;

    // ---- Position ----

    double xPos() const { return m_x; }
    // The baseline of the current line.
    double yPos() const { return m_lineTop + ascent(); }
    double lineTop() const { return m_lineTop; }
    double lineBottom() const { return m_lineTop + lineHeight(); }
    // Moves to x and to the line whose baseline is y.
    void gotoXY(double x, double y);
    // Moves the current line so that its top is `top`.
    void setLineTop(double top);
    void newLine();
    void newLines(int count);
    // The height left between the current line's top and the section bottom.
    double remainingHeight() const { return m_sectionBottom - m_lineTop; }
    // Whether `height` inches from the current line's top stay above the
    // section bottom.
    bool fits(double height) const;

    // ---- Tab stops ----

    void clearTabs();
    void setTab(double pos, ReportJustify justify, double width, double margin = 0);
    const QList<ReportTab> &tabs() const { return m_tabs; }
    // Prints `text` on one line into the next tab stop of the current line
    // (an empty text just moves to the next stop). A text wider than its
    // box runs out of it on the side away from its alignment; it is never
    // cut. Past the last stop nothing is printed.
    void printTab(const QString &text);
    // Like printTab(), but a text wider than the box is printed in a smaller
    // size of the current font, as large as fits, down to `smallestSize`
    // points; only a text that is still too wide runs out of its box.
    void printTabFitted(const QString &text, double smallestSize);
    // Prints `text` word-wrapped to the width of the next tab stop, its
    // first line on the current line and the others below it at the current
    // line height; the current line does not move. Returns how many lines
    // the text took (at least 1).
    int printTabWrapped(const QString &text);

    // ---- Free text on the current line ----

    void printLeft(const QString &text, double x);
    void printCenter(const QString &text, double x);
    void printRight(const QString &text, double x);

    // ---- Word wrapping ----

    // `text` broken into lines no wider than `width` in the current font:
    // at blanks where possible, inside a word only when the word alone is
    // too wide. Line breaks in the text are kept; an empty text is one empty
    // line.
    QList<ReportWrappedLine> wrapLines(const QString &text, double width) const;
    QStringList wrapText(const QString &text, double width) const;

    // ---- Lines and pictures ----

    void setPenWidth(double inches) { m_penWidth = inches; }
    void drawLine(double x1, double y1, double x2, double y2);
    // `image` scaled into the rectangle; a null image draws nothing.
    void printBitmapRect(const QRectF &rect, const QImage &image);
    // The largest rectangle of the image's proportions inside `box`, at the
    // box's top left corner (empty for an empty size).
    static QRectF fitToBox(QSizeF imageSize, const QRectF &box);

    // ---- Memo text ----

    // Prints `text` word-wrapped between x1 and x2, from the current line
    // down, as many lines as fit above `bottom`; the current line ends up
    // below the last line printed. Returns the text not yet printed (empty
    // when all of it was). On a page whose first line is the current one, at
    // least one line is printed, so that a loop of pages always ends.
    QString printMemo(const QString &text, double x1, double x2, double bottom);

private:
    const QFontMetricsF &metrics(const ReportFont &font) const;
    void drawTextAt(const QString &text, double x, double width);
    double alignedX(const ReportTab &tab, double width) const;

    ReportCanvas &m_canvas;
    ReportFont m_font;
    int m_pageNumber = 1;
    double m_sectionTop = 0.5;
    double m_sectionBottom = 0;
    double m_lineTop = 0;
    double m_x = 0;
    double m_tallestOnLine = 0;
    double m_penWidth = 0.007;
    QList<ReportTab> m_tabs;
    int m_nextTab = 0;
    std::function<void(int)> m_pageStarted;
    mutable QHash<ReportFont, std::shared_ptr<QFontMetricsF>> m_metrics;
    mutable QHash<ReportFont, QHash<QString, double>> m_widths;
};
