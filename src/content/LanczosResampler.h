#pragma once

#include <QImage>

// Separable Lanczos-3 resampling. When shrinking, the kernel is widened by
// the shrink factor so that every source pixel contributes (no aliasing);
// beyond three times the target size, blocks of pixels are averaged first.
// The result is premultiplied ARGB32; an empty source or size gives a null
// image.
QImage ResampleLanczos3(const QImage &Source, int Width, int Height);
