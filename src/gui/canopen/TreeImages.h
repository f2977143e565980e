#pragma once

#include <QIcon>

namespace zantor::gui {

// The images of the EMCY word trees, drawn here at 16 x 16: a word node shows a closed folder, and an
// open one while selected; a bit node a closed book, and an open one while selected.
QIcon WordNodeIcon();
QIcon BitNodeIcon();

} // namespace zantor::gui
