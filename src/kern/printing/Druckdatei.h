// Printouts into a file (a PDF printer, or a printer set up to print into
// a file): the name a printout is offered under, the question before an
// existing file is replaced, and the file written under a name of its own
// until the printout is complete, so that a cancelled or failed printout
// leaves the file of that name as it was.
//
// File names are UTF-8, as the windows hand them over.
#pragma once

#include <string>

// The name offered for a printout of dokument (Windows-1252, the report's
// title) made on the day datum (a day count): "Bilanz 2027-01-03.pdf".
// Characters that a file name cannot hold, or that would lead into another
// folder, become "-"; without a title the name is "Ausdruck ...".
std::string DruckdateiName(const std::string& dokument, double datum);

// True when a printout may be written to datei: there is no such file, or
// the user agrees to replace it ("Die Datei "..." existiert bereits.
// Ersetzen?").
bool DruckdateiErsetzen(const std::string& datei);

// The file of one printout. Anlegen makes a new, empty file beside the
// target, which the printer writes; Uebernehmen gives it the target's name
// (an existing file is replaced in one step), Verwerfen deletes it (a
// cancelled printout).
class tDruckdatei {
public:
    tDruckdatei() = default;
    ~tDruckdatei() { Verwerfen(); }
    tDruckdatei(const tDruckdatei&) = delete;
    tDruckdatei& operator=(const tDruckdatei&) = delete;

    // False, after an error box, when no file can be made in the target's
    // folder.
    bool Anlegen(const std::string& ziel);
    const std::string& Ziel() const { return ziel_; }
    // The file the printer writes (empty before Anlegen).
    const std::string& Zwischenname() const { return zwischen_; }
    // The printout under the target's name; false, after an error box,
    // when the printer could not write it whole (vollstaendig false) or it
    // cannot be moved there (what was written is deleted).
    bool Uebernehmen(bool vollstaendig = true);
    // Deletes what was written; a file of the target's name stays as it is.
    void Verwerfen();

private:
    std::string ziel_, zwischen_;
};
