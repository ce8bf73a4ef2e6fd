// The program's own picture: an open ledger with a T-account, drawn here,
// for the main window, the about box and the window icon.
#pragma once

#include <QPixmap>

QPixmap Firmenbild(int breite, int hoehe);
