// The UI string table: nearly every text the program shows, by numeric id.
#pragma once

#include <string>

// The text of the UI string `id` from the current table (the language file's, else the built-in one);
// an id that the table lacks gives the empty text. A returned text stays valid for the next 31 lookups.
const std::string& GetUIString(int id);
