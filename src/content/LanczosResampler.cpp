/*
 * Resizes an image with a separable Lanczos-3 filter in fixed-point arithmetic. ResampleLanczos3
 * brings the source to 32-bit pixels and, when shrinking by more than three times, first averages
 * blocks with ReduceByBlocks. It then filters horizontally with ResampleRows and vertically with
 * ResampleColumns, skipping a pass whose size already matches. Both passes take their taps from
 * ComputeContributions, which turns kernel samples into integer weights summing to WeightOne.
 * PackPremultiplied rounds the weighted sums back to bytes.
 */
#include "content/LanczosResampler.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Weights have 14 fractional bits, so WeightOne (16384) stands for 1.0 and each channel sum is
// 16384 times the filtered byte value.
constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;
constexpr double KernelRadius = 3.0;

// The kernel 3·sin(πx)·sin(πx/3)/(πx)². Near zero it returns 1 so that 0/0 is never computed, and
// it is 0 from radius 3 outward.
double Lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= KernelRadius)
        return 0.0;
    const double px = std::numbers::pi * x;
    return KernelRadius * std::sin(px) * std::sin(px / KernelRadius) / (px * px);
}

// For every target position, the first source index and the fixed-point
// weights of the source pixels it draws from.
struct Contributions {
    // first[i] and count[i] give the run of consecutive source pixels feeding target i. The
    // weights of all targets share one flat vector, and offset[i] is where target i's weights
    // begin.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> weights; // count[i] weights starting at offset[i]
    std::vector<int> offset;
};

// Example: source 300 and target 100 give ratio 3, filterScale 3 and support 9. Target 0 is
// centred at 1.5, so the taps run from max(0, floor(-7.5)) = 0 up to ceil(10.5) = 11, and each is
// weighted by the kernel at (j + 0.5 - 1.5) / 3.
Contributions ComputeContributions(int sourceSize, int targetSize)
{
    Contributions result;
    result.first.resize(targetSize);
    result.count.resize(targetSize);
    result.offset.resize(targetSize);
    const double ratio = double(sourceSize) / targetSize;
    // When enlarging, the ratio is below 1 and the kernel keeps its natural width of 3 source
    // pixels. When shrinking, it is widened by the ratio.
    const double filterScale = std::max(1.0, ratio);
    const double support = KernelRadius * filterScale;
    std::vector<double> raw;
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) * ratio;
        const int left = std::max(0, int(std::floor(centre - support)));
        // Taps past either edge are dropped. Dividing by the sum of the remaining taps below gives
        // their share to the pixels inside the image.
        const int right = std::min(sourceSize, int(std::ceil(centre + support)));
        raw.assign(std::size_t(std::max(0, right - left)), 0.0);
        double sum = 0;
        for (int j = left; j < right; ++j) {
            const double w = Lanczos3((j + 0.5 - centre) / filterScale);
            raw[std::size_t(j - left)] = w;
            sum += w;
        }
        result.first[i] = left;
        result.count[i] = right - left;
        result.offset[i] = int(result.weights.size());
        int fixedSum = 0;
        for (const double w : raw) {
            // Each weight is normalised to a share of WeightOne before rounding. A zero sum gives
            // zero weights instead of a division by zero.
            const int fixed = int(std::lround(sum != 0 ? w / sum * WeightOne : 0));
            result.weights.push_back(fixed);
            fixedSum += fixed;
        }
        // Rounding must not change the brightness of flat areas.
        if (!raw.empty()) {
            // The rounding remainder goes to the middle tap of the window. Example: three equal
            // weights of 5461.33 round to 5461 each, sum to 16383, and the middle one gets the
            // missing 1.
            const auto centreTap = std::size_t(result.offset[i]) + raw.size() / 2;
            result.weights[centreTap] += WeightOne - fixedSum;
        }
    }
    return result;
}

// Clamps the accumulated channels to a valid premultiplied pixel.
inline QRgb PackPremultiplied(const int *acc)
{
    // Adding half of WeightOne before the shift rounds to nearest. Negative lobes can push sums
    // below 0 or above 255, hence the clamp. Capping each colour at alpha keeps the pixel a valid
    // premultiplied one.
    const auto channel = [](int value) { return std::clamp((value + WeightOne / 2) >> WeightBits, 0, 255); };
    const int a = channel(acc[3]);
    const int r = std::min(channel(acc[2]), a);
    const int g = std::min(channel(acc[1]), a);
    const int b = std::min(channel(acc[0]), a);
    return qRgba(r, g, b, a);
}

// Index 0 to 3 hold blue, green, red and alpha, the order PackPremultiplied reads them in.
inline void Accumulate(int *acc, QRgb pixel, int weight)
{
    acc[0] += int(qBlue(pixel)) * weight;
    acc[1] += int(qGreen(pixel)) * weight;
    acc[2] += int(qRed(pixel)) * weight;
    acc[3] += int(qAlpha(pixel)) * weight;
}

// Treats every scan line as QRgb values, so the source must be 32 bits per pixel. ResampleLanczos3
// only passes RGB32 or premultiplied ARGB32 images.
QImage ResampleRows(const QImage &source, int width)
{
    const Contributions c = ComputeContributions(source.width(), width);
    QImage target(width, source.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int acc[4] = {0, 0, 0, 0};
            const int *w = c.weights.data() + c.offset[x];
            const QRgb *p = in + c.first[x];
            for (int k = 0; k < c.count[x]; ++k)
                Accumulate(acc, p[k], w[k]);
            out[x] = PackPremultiplied(acc);
        }
    }
    return target;
}

// Walks target rows and adds whole source rows into one accumulator per column. Source lines are
// thus read one after another instead of column by column.
QImage ResampleColumns(const QImage &source, int height)
{
    const Contributions c = ComputeContributions(source.height(), height);
    const int width = source.width();
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<int> acc(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int *w = c.weights.data() + c.offset[y];
        for (int k = 0; k < c.count[y]; ++k) {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(c.first[y] + k));
            for (int x = 0; x < width; ++x)
                Accumulate(&acc[std::size_t(x) * 4], in[x], w[k]);
        }
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = PackPremultiplied(&acc[std::size_t(x) * 4]);
    }
    return target;
}

// Averages blocks of factorX x factorY pixels (the last ones may be
// smaller); the mean of premultiplied pixels stays premultiplied.
QImage ReduceByBlocks(const QImage &source, int factorX, int factorY)
{
    // Rounds up. Example: width 1000 with factor 3 gives 334 columns, the last covering only
    // source column 999.
    const int width = (source.width() + factorX - 1) / factorX;
    const int height = (source.height() + factorY - 1) / factorY;
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint32_t> sums(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int firstRow = y * factorY;
        const int rows = std::min(factorY, source.height() - firstRow);
        for (int r = 0; r < rows; ++r) {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(firstRow + r));
            for (int x = 0; x < width; ++x) {
                std::uint32_t *sum = &sums[std::size_t(x) * 4];
                const int end = std::min(source.width(), (x + 1) * factorX);
                for (int sx = x * factorX; sx < end; ++sx) {
                    const QRgb p = in[sx];
                    sum[0] += qBlue(p);
                    sum[1] += qGreen(p);
                    sum[2] += qRed(p);
                    sum[3] += qAlpha(p);
                }
            }
        }
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The real pixel count of this block, smaller at the right and bottom edges. Adding
            // count / 2 makes the mean round to nearest.
            const std::uint32_t count = std::uint32_t(rows * (std::min(source.width(), (x + 1) * factorX) - x * factorX));
            const std::uint32_t *sum = &sums[std::size_t(x) * 4];
            const auto mean = [&](int c) { return int((sum[c] + count / 2) / count); };
            out[x] = qRgba(mean(2), mean(1), mean(0), mean(3));
        }
    }
    return target;
}

// When shrinking by a large factor, blocks are averaged first down to about
// three times the target size; the Lanczos pass then needs few taps.
constexpr int ReducingGap = 3;

} // namespace

QImage ResampleLanczos3(const QImage &Source, int Width, int Height)
{
    if (Source.isNull() || Width <= 0 || Height <= 0)
        return {};
    // Opaque 32-bit pixels already are valid premultiplied pixels.
    QImage work = Source.format() == QImage::Format_RGB32 || Source.format() == QImage::Format_ARGB32_Premultiplied
                      ? Source
                      : Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Example: 4000 source columns to 100 gives 4000 / 300 = 13. Blocks bring the width to 308,
    // and the Lanczos pass shrinks by about 3. Without them each target pixel would draw on about
    // 240 taps.
    const int factorX = std::max(1, work.width() / (Width * ReducingGap));
    const int factorY = std::max(1, work.height() / (Height * ReducingGap));
    if (factorX > 1 || factorY > 1)
        work = ReduceByBlocks(work, factorX, factorY);
    // Rows are filtered before columns. A dimension that already has the wanted size is not
    // filtered at all.
    if (Width != work.width())
        work = ResampleRows(work, Width);
    if (Height != work.height())
        work = ResampleColumns(work, Height);
    return work;
}
