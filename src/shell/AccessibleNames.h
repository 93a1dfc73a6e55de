#pragma once

// From now on, the list that opens below a combo box is named after its
// combo box (its accessible name, or its buddy label's caption), for
// screen readers: that list takes the focus while open and has no caption
// of its own. Once per program; later calls do nothing.
void NameComboBoxListsAfterTheirBoxes();
