#pragma once

#include <QFont>

// The main window's fonts: the editing area's is a monospace face metrically
// equal to Courier New.
QFont EditingAreaFont();
QFont WindowFont();
