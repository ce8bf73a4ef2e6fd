// Where a file dialog starts: never in the folder the program happened to
// be started from, but where the user's files of that kind are.
#pragma once

#include <string>

// The folder of a file dialog for one kind of file. zuletzt: the folder in
// which the user last chose a file of that kind (empty: none yet);
// mandantDatei: the header file of the open client, or of the client last
// chosen (empty: none; a relative name counts from the working folder);
// heim: the user's home folder. The first of the three that is an existing
// folder: zuletzt, the folder of mandantDatei, heim.
std::string Startordner(const std::string& zuletzt, const std::string& mandantDatei, const std::string& heim);
