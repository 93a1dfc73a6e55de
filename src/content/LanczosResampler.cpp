#include "content/LanczosResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int WeightBits = 14;
constexpr int WeightOne = 1 << WeightBits;
constexpr double KernelRadius = 3.0;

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
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> weights; // count[i] weights starting at offset[i]
    std::vector<int> offset;
};

Contributions ComputeContributions(int sourceSize, int targetSize)
{
    Contributions result;
    result.first.resize(targetSize);
    result.count.resize(targetSize);
    result.offset.resize(targetSize);
    const double ratio = double(sourceSize) / targetSize;
    const double filterScale = std::max(1.0, ratio);
    const double support = KernelRadius * filterScale;
    std::vector<double> raw;
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) * ratio;
        const int left = std::max(0, int(std::floor(centre - support)));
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
            const int fixed = int(std::lround(sum != 0 ? w / sum * WeightOne : 0));
            result.weights.push_back(fixed);
            fixedSum += fixed;
        }
        // Rounding must not change the brightness of flat areas.
        if (!raw.empty()) {
            const auto centreTap = std::size_t(result.offset[i]) + raw.size() / 2;
            result.weights[centreTap] += WeightOne - fixedSum;
        }
    }
    return result;
}

// Clamps the accumulated channels to a valid premultiplied pixel.
inline QRgb PackPremultiplied(const int *acc)
{
    const auto channel = [](int value) { return std::clamp((value + WeightOne / 2) >> WeightBits, 0, 255); };
    const int a = channel(acc[3]);
    const int r = std::min(channel(acc[2]), a);
    const int g = std::min(channel(acc[1]), a);
    const int b = std::min(channel(acc[0]), a);
    return qRgba(r, g, b, a);
}

inline void Accumulate(int *acc, QRgb pixel, int weight)
{
    acc[0] += int(qBlue(pixel)) * weight;
    acc[1] += int(qGreen(pixel)) * weight;
    acc[2] += int(qRed(pixel)) * weight;
    acc[3] += int(qAlpha(pixel)) * weight;
}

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

} // namespace

QImage ResampleLanczos3(const QImage &Source, int Width, int Height)
{
    if (Source.isNull() || Width <= 0 || Height <= 0)
        return {};
    QImage work = Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (Width != work.width())
        work = ResampleRows(work, Width);
    if (Height != work.height())
        work = ResampleColumns(work, Height);
    return work;
}
