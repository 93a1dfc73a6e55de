/*
 * Lays out report text, lines and pictures on a ReportCanvas. The engine keeps a current line top,
 * an x position, the tallest line height printed on the current line and the index of the next tab
 * stop. Every print method goes through drawTextAt, except the fitted tab print, so that these
 * stay in step. Font metrics and text widths are cached per ReportFont in mutable hashes, which
 * lets const measuring methods fill them on demand. wrapLines breaks text once for both wrapText
 * and printMemo; printMemo uses each line's nextStart to return the part it did not print.
 */
#include "reports/ReportEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Slack for width and height comparisons, so that a text or line whose size equals the room
// exactly, give or take double rounding, still counts as fitting.
constexpr double Hair = 1e-9;

// Both CR and LF end a paragraph; wrapLines treats a CR LF pair as a single break.
bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Only space and tab separate words when wrapping; any other character, whitespace included, stays
// inside a word.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

ReportEngine::ReportEngine(ReportCanvas &canvas)
    : m_canvas(canvas)
{
    // The default bottom depends on the canvas page size, so it is set here rather than in the
    // header; the first line starts at the section top.
    m_sectionBottom = pageHeight() - 0.5;
    m_lineTop = m_sectionTop;
}

ReportEngine::~ReportEngine() = default;

// ---- Pages ----

double ReportEngine::pageWidth() const
{
    return m_canvas.pageSize().width();
}

double ReportEngine::pageHeight() const
{
    return m_canvas.pageSize().height();
}

void ReportEngine::newPage()
{
    m_canvas.newPage();
    // The number is raised before the handler runs, so the handler sees the new page's number: 2
    // on the first call.
    ++m_pageNumber;
    m_lineTop = m_sectionTop;
    m_x = 0;
    m_nextTab = 0;
    m_tallestOnLine = 0;
    // Called last, after the canvas page and the line state are set up, so a handler that throws
    // leaves the page already started.
    if (m_pageStarted)
        m_pageStarted(m_pageNumber);
}

void ReportEngine::setPageStartedHandler(std::function<void(int)> handler)
{
    m_pageStarted = std::move(handler);
}

// ---- Fonts ----

void ReportEngine::setFont(const QString &name, double size)
{
    m_font.name = name;
    m_font.size = size;
}

void ReportEngine::setFontSize(double size)
{
    m_font.size = size;
}

void ReportEngine::setBold(bool bold)
{
    m_font.bold = bold;
}

void ReportEngine::setItalic(bool italic)
{
    m_font.italic = italic;
}

void ReportEngine::setUnderline(bool underline)
{
    m_font.underline = underline;
}

// Builds the font's QFontMetricsF on first use. The shared_ptr keeps the returned reference valid
// when later insertions rehash the table.
const QFontMetricsF &ReportEngine::metrics(const ReportFont &font) const
{
    auto found = m_metrics.constFind(font);
    if (found == m_metrics.constEnd())
        found = m_metrics.insert(font, std::make_shared<QFontMetricsF>(ReportQFont(font)));
    return **found;
}

double ReportEngine::ascent() const
{
    const QFontMetricsF &fm = metrics(m_font);
    // When the minimum spacing exceeds the font's own line spacing, the extra space goes above the
    // baseline. At 10 pt the minimum is 1.2 × 10 / 72 ≈ 0.167 in; with a 0.03 in descent the
    // ascent becomes at least 0.137 in.
    return std::max(fm.ascent() / ReportUnitsPerInch, lineHeight() - fm.descent() / ReportUnitsPerInch);
}

double ReportEngine::descent() const
{
    return metrics(m_font).descent() / ReportUnitsPerInch;
}

double ReportEngine::lineHeight() const
{
    const double minimum = MinimumLineSpacing * m_font.size / 72.0;
    return std::max(metrics(m_font).lineSpacing() / ReportUnitsPerInch, minimum);
}

double ReportEngine::textWidth(const QString &text) const
{
    return textWidth(m_font, text);
}

double ReportEngine::textWidth(const ReportFont &font, const QString &text) const
{
    // Reports measure the same texts again and again (wrapping measures each
    // line before it prints it, and the table repeats its units and rates).
    QHash<QString, double> &widths = m_widths[font];
    auto found = widths.constFind(text);
    if (found == widths.constEnd())
        found = widths.insert(text, metrics(font).horizontalAdvance(text) / ReportUnitsPerInch);
    return *found;
}

// ---- Position ----

void ReportEngine::gotoXY(double x, double y)
{
    m_x = x;
    // y is a baseline, so the line top is placed ascent() above it in the current font.
    m_lineTop = y - ascent();
}

void ReportEngine::setLineTop(double top)
{
    m_lineTop = top;
}

void ReportEngine::newLine()
{
    // A line that held larger text advances by that text's height: a 14 pt heading followed by a
    // switch to 10 pt still moves down by the 14 pt line height.
    m_lineTop += std::max(lineHeight(), m_tallestOnLine);
    m_tallestOnLine = 0;
    m_x = 0;
    m_nextTab = 0;
}

void ReportEngine::newLines(int count)
{
    for (int i = 0; i < count; ++i)
        newLine();
}

bool ReportEngine::fits(double height) const
{
    return m_lineTop + height <= m_sectionBottom + Hair;
}

// ---- Tab stops ----

void ReportEngine::clearTabs()
{
    m_tabs.clear();
    m_nextTab = 0;
}

void ReportEngine::setTab(double pos, ReportJustify justify, double width, double margin)
{
    // Stops are used in the order they are added, not sorted by position.
    m_tabs.append({pos, justify, width, margin});
}

double ReportEngine::alignedX(const ReportTab &tab, double width) const
{
    switch (tab.justify) {
    case ReportJustify::Left:
        return tab.left();
    case ReportJustify::Right:
        return tab.right() - width;
    case ReportJustify::Center:
        // A text wider than the box runs out on both sides. For example, left 1, right 3 and width
        // 1 give x = 1.5.
        return (tab.left() + tab.right() - width) / 2;
    }
    // Reached only for a value outside the enum's three.
    return tab.left();
}

void ReportEngine::printTab(const QString &text)
{
    // Past the last stop, nothing moves: m_nextTab and m_x keep their values.
    if (m_nextTab >= m_tabs.size())
        return;
    const ReportTab &tab = m_tabs.at(m_nextTab++);
    const double width = textWidth(text);
    drawTextAt(text, alignedX(tab, width), width);
}

void ReportEngine::printTabFitted(const QString &text, double smallestSize)
{
    if (m_nextTab >= m_tabs.size())
        return;
    const ReportTab &tab = m_tabs.at(m_nextTab);
    const double room = tab.right() - tab.left();
    const double width = textWidth(text);
    // printTab advances m_nextTab itself, which is why the index was read above without being
    // incremented.
    if (width <= room + Hair || m_font.size <= smallestSize) {
        printTab(text);
        return;
    }
    const ReportFont font = m_font;
    // The baseline is taken in the full-size font, so the smaller text sits on the same baseline
    // as its neighbours.
    const double baseline = yPos();
    // Text widths grow in proportion to the size; a smaller step on the
    // rare text that rounding leaves a hair too wide.
    ReportFont smaller = font;
    // The first guess scales the size by room / width and rounds down to hundredths. A 10 pt text
    // 2.5 in wide in a 2.0 in room gives 8.00 pt. The loop then shrinks by 0.1 pt while the text
    // is still too wide, never going below smallestSize.
    smaller.size = std::max(smallestSize, std::floor(font.size * room / width * 100) / 100);
    while (smaller.size > smallestSize && textWidth(smaller, text) > room + Hair)
        smaller.size = std::max(smallestSize, smaller.size - 0.1);
    const double smallerWidth = textWidth(smaller, text);
    // The font is swapped so that ascent() and descent() measure the smaller size, and it is
    // restored right after drawing.
    m_font = smaller;
    const double x = alignedX(tab, smallerWidth);
    ++m_nextTab;
    m_canvas.drawText(m_font, QPointF(x, baseline), text, smallerWidth, ascent(), descent());
    m_font = font;
    m_x = x + smallerWidth;
    // Measured in the restored font, so the line advances as if the text had been printed at full
    // size.
    m_tallestOnLine = std::max(m_tallestOnLine, lineHeight());
}

int ReportEngine::printTabWrapped(const QString &text)
{
    // Returns 1 even though nothing is printed, keeping the at-least-one promise.
    if (m_nextTab >= m_tabs.size())
        return 1;
    const ReportTab &tab = m_tabs.at(m_nextTab++);
    const QStringList lines = wrapText(text, tab.right() - tab.left());
    const double savedTop = m_lineTop;
    for (const QString &line : lines) {
        const double width = textWidth(line);
        drawTextAt(line, alignedX(tab, width), width);
        // The line top is moved temporarily to draw each further line and restored below. The
        // caller uses the returned count to move down.
        m_lineTop += lineHeight();
    }
    m_lineTop = savedTop;
    return int(lines.size());
}

// ---- Free text ----

void ReportEngine::drawTextAt(const QString &text, double x, double width)
{
    // An empty text still reserves the line height and moves x, so an empty tab keeps the line's
    // spacing.
    m_tallestOnLine = std::max(m_tallestOnLine, lineHeight());
    m_x = x + width;
    if (text.isEmpty())
        return;
    m_canvas.drawText(m_font, QPointF(x, yPos()), text, width, ascent(), descent());
}

void ReportEngine::printLeft(const QString &text, double x)
{
    drawTextAt(text, x, textWidth(text));
}

void ReportEngine::printCenter(const QString &text, double x)
{
    const double width = textWidth(text);
    drawTextAt(text, x - width / 2, width);
}

void ReportEngine::printRight(const QString &text, double x)
{
    const double width = textWidth(text);
    drawTextAt(text, x - width, width);
}

// ---- Word wrapping ----

QList<ReportWrappedLine> ReportEngine::wrapLines(const QString &text, double width) const
{
    // Measures the substring in the current font; repeated prefixes hit the width cache.
    const auto fitsWidth = [&](qsizetype from, qsizetype to) {
        return textWidth(text.mid(from, to - from)) <= width + Hair;
    };

    QList<ReportWrappedLine> lines;
    const qsizetype size = text.size();
    qsizetype position = 0;
    while (true) {
        qsizetype paragraphEnd = position;
        while (paragraphEnd < size && !IsLineBreak(text.at(paragraphEnd)))
            ++paragraphEnd;
        qsizetype afterBreak = paragraphEnd;
        if (afterBreak < size) {
            // A CR LF pair counts as one break. For "ab\r\ncd", paragraphEnd is 2 and afterBreak
            // is 4.
            if (text.at(afterBreak) == u'\r' && afterBreak + 1 < size && text.at(afterBreak + 1) == u'\n')
                ++afterBreak;
            ++afterBreak;
        }

        // An empty paragraph, or an empty text, gives one empty line whose nextStart lies past its
        // break.
        if (position == paragraphEnd)
            lines.append({QString(), afterBreak});
        qsizetype lineStart = position;
        while (lineStart < paragraphEnd) {
            // The longest run of whole words from lineStart that fits.
            qsizetype lineEnd = -1;
            qsizetype scan = lineStart;
            // Each step adds one word together with the blanks before it, and measures from
            // lineStart. The loop stops at the first word that would overflow.
            while (scan < paragraphEnd) {
                qsizetype wordEnd = scan;
                while (wordEnd < paragraphEnd && IsBlank(text.at(wordEnd)))
                    ++wordEnd;
                while (wordEnd < paragraphEnd && !IsBlank(text.at(wordEnd)))
                    ++wordEnd;
                if (!fitsWidth(lineStart, wordEnd))
                    break;
                lineEnd = wordEnd;
                scan = wordEnd;
            }
            if (lineEnd <= lineStart) {
                // Not even the first word fits: as many of its characters as
                // do, at least one.
                lineEnd = lineStart + 1;
                while (lineEnd < paragraphEnd && !IsBlank(text.at(lineEnd)) && fitsWidth(lineStart, lineEnd + 1))
                    ++lineEnd;
            }
            qsizetype next = lineEnd;
            // Blanks after the break point are skipped, so the next line does not start with them.
            while (next < paragraphEnd && IsBlank(text.at(next)))
                ++next;
            QString line = text.mid(lineStart, lineEnd - lineStart);
            while (!line.isEmpty() && IsBlank(line.back()))
                line.chop(1);
            // For the paragraph's last line, nextStart lies past its line break, so
            // text.mid(nextStart) is always the rest of the text.
            lines.append({line, next < paragraphEnd ? next : afterBreak});
            lineStart = next;
        }

        // A text ending in a line break gets no extra empty line: "ab\n" wraps to the single line
        // "ab".
        if (afterBreak >= size)
            break;
        position = afterBreak;
    }
    return lines;
}

QStringList ReportEngine::wrapText(const QString &text, double width) const
{
    QStringList result;
    for (const ReportWrappedLine &line : wrapLines(text, width))
        result.append(line.text);
    return result;
}

// ---- Lines and pictures ----

void ReportEngine::drawLine(double x1, double y1, double x2, double y2)
{
    m_canvas.drawLine(QPointF(x1, y1), QPointF(x2, y2), m_penWidth);
}

void ReportEngine::printBitmapRect(const QRectF &rect, const QImage &image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    m_canvas.drawImage(rect, image);
}

QRectF ReportEngine::fitToBox(QSizeF imageSize, const QRectF &box)
{
    if (imageSize.isEmpty() || box.isEmpty())
        return {};
    // The smaller ratio wins: a 200 × 100 image in a 2 × 2 box scales by 0.01, giving a 2 × 1
    // rectangle at the top left.
    const double scale = std::min(box.width() / imageSize.width(), box.height() / imageSize.height());
    return QRectF(box.topLeft(), imageSize * scale);
}

// ---- Memo text ----

QString ReportEngine::printMemo(const QString &text, double x1, double x2, double bottom)
{
    const QList<ReportWrappedLine> lines = wrapLines(text, x2 - x1);
    // True when the current line sits at the section top, as it does right after newPage().
    const bool startsPage = std::abs(m_lineTop - m_sectionTop) < Hair;
    qsizetype printed = 0;
    for (const ReportWrappedLine &line : lines) {
        const bool fitsAbove = m_lineTop + lineHeight() <= bottom + Hair;
        // The check uses the current font's line height only. The first line on a fresh page is
        // printed even if it crosses bottom.
        if (!fitsAbove && !(startsPage && printed == 0))
            return printed == 0 ? text : text.mid(lines.at(printed - 1).nextStart);
        printLeft(line.text, x1);
        // newLine also uses m_tallestOnLine, so the first line may advance further if the current
        // line already held larger text.
        newLine();
        ++printed;
    }
    return QString();
}
