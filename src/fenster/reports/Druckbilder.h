// The pictures of the report options dialog, drawn here: the report sheet
// beside the options of a report without selection, the screen and the
// printer of the output choice, the portrait and the landscape page of the
// orientation choice.
#pragma once

#include <QPixmap>

// A printed report with a bar chart, breite x hoehe pixels.
QPixmap Berichtsbild(int breite, int hoehe);
// The output choices (AusgBild1, AusgBild2), seite x seite pixels.
QPixmap Bildschirmbild(int seite);
QPixmap Druckerbild(int seite);
// The orientations (Druckbild1, Druckbild2), seite x seite pixels.
QPixmap Hochbild(int seite);
QPixmap Querbild(int seite);
