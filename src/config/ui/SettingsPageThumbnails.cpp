/*
 * Builds the page that sets the content manager's thumbnail size, using a list of preset sizes
 * plus "Custom" and two spin edits for width and height. The spin edits hold the size: any change
 * to either one stores both values and selects the preset they match, or "Custom". Choosing a
 * preset sets the spin edits, whose change handler then stores the size. showSettings loads the
 * stored size and runs the same handler with the spin edits' signals blocked.
 */
#include "SettingsControls.h"
#include "SettingsPages.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "shell/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::Literals::StringLiterals;
using namespace SettingsControls;

namespace {

// One preset size in pixels, width by height.
struct ThumbnailDimension {
    int width;
    int height;
};
// The entries of ComboBoxThumbnailDimensions before "Custom".
constexpr ThumbnailDimension thumbnailDimensions[] = {{100, 80}, {120, 100}, {160, 120}, {450, 400}};
// There are four presets, so 4 is both their count and the index of "Custom" in the list.
constexpr int customDimensionEntry = int(std::size(thumbnailDimensions));

} // namespace

SettingsPageThumbnails::SettingsPageThumbnails(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxThumbnails"_s, u" Thumbnails: "_s, settings, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(4, 1);
    const QString hint = u"Specify content manager thumbnail dimensions."_s;

    ComboBoxThumbnailDimensions = named(new QComboBox(this), u"ComboBoxThumbnailDimensions"_s);
    ComboBoxThumbnailDimensions->addItems({u"Tiny 100 x 80"_s, u"Small 120 x 100"_s, u"Default 160 x 120"_s,
                                           u"Large 450 x 400"_s, u"Custom"_s});
    ComboBoxThumbnailDimensions->setToolTip(hint);
    grid->addWidget(caption(u"Dimensions:"_s, ComboBoxThumbnailDimensions, this, hint), 0, 0);
    grid->addWidget(ComboBoxThumbnailDimensions, 0, 1, 1, 3);

    SpinEditThumbnailWidth = spinEdit(u"SpinEditThumbnailWidth"_s, this, ThumbnailWidthRange.minimum,
                                      ThumbnailWidthRange.maximum, 10);
    SpinEditThumbnailHeight = spinEdit(u"SpinEditThumbnailHeight"_s, this, ThumbnailHeightRange.minimum,
                                       ThumbnailHeightRange.maximum, 10);
    SpinEditThumbnailWidth->setToolTip(hint);
    SpinEditThumbnailHeight->setToolTip(hint);
    SpinEditThumbnailHeight->setAccessibleName(u"Custom height"_s);
    grid->addWidget(caption(u"Custom size:"_s, SpinEditThumbnailWidth, this, hint), 1, 0);
    grid->addWidget(SpinEditThumbnailWidth, 1, 1);
    grid->addWidget(caption(u"x"_s, SpinEditThumbnailHeight, this, hint), 1, 2, Qt::AlignCenter);
    grid->addWidget(SpinEditThumbnailHeight, 1, 3);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(wrappingText(u"Note: thumbnails taken from the desktop's thumbnail cache (videos, and files Kalvora cannot decode "
                               "itself) are limited to 256x256 pixels."_s, this));
    layout->addStretch(1);

    // Only a choice of the user changes the spin edits; showing the entry
    // that the spin edits match must not.
    connect(ComboBoxThumbnailDimensions, &QComboBox::activated, this,
            &SettingsPageThumbnails::ComboBoxThumbnailDimensionsChange);
    // Both spin edits share one handler, which reads the two current values itself and ignores the
    // signal's argument.
    for (QSpinBox *spin : {SpinEditThumbnailWidth, SpinEditThumbnailHeight})
        connect(spin, &QSpinBox::valueChanged, this, &SettingsPageThumbnails::SpinEditThumbnailWidthChange);
}

void SettingsPageThumbnails::showSettings()
{
    const QSignalBlocker widthBlocker(SpinEditThumbnailWidth);
    const QSignalBlocker heightBlocker(SpinEditThumbnailHeight);
    SpinEditThumbnailWidth->setValue(settings().thumbnailWidth());
    SpinEditThumbnailHeight->setValue(settings().thumbnailHeight());
    // The handler is called directly because the blocked spin edits will not signal. It writes the
    // loaded size back unchanged and selects the matching entry.
    SpinEditThumbnailWidthChange();
}

void SettingsPageThumbnails::ComboBoxThumbnailDimensionsChange()
{
    const int entry = ComboBoxThumbnailDimensions->currentIndex();
    // -1 means there is no current entry and 4 is "Custom"; neither has a size to apply.
    if (entry < 0 || entry >= customDimensionEntry)
        return;
    // Each setValue signals separately, so the handler runs in between with a mixed size. Choosing
    // Small at 100x80 first stores 120x80 and shows Custom, then stores 120x100 and shows Small. A
    // setValue to the value already shown emits nothing.
    SpinEditThumbnailWidth->setValue(thumbnailDimensions[entry].width);
    SpinEditThumbnailHeight->setValue(thumbnailDimensions[entry].height);
}

void SettingsPageThumbnails::SpinEditThumbnailWidthChange()
{
    settings().setThumbnailWidth(SpinEditThumbnailWidth->value());
    settings().setThumbnailHeight(SpinEditThumbnailHeight->value());
    int entry = customDimensionEntry;
    // Every preset is checked; with no match, entry stays at 4, "Custom".
    for (int i = 0; i < customDimensionEntry; ++i) {
        if (thumbnailDimensions[i].width == SpinEditThumbnailWidth->value()
            && thumbnailDimensions[i].height == SpinEditThumbnailHeight->value())
            entry = i;
    }
    ComboBoxThumbnailDimensions->setCurrentIndex(entry);
}
