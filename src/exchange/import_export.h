// The File menu's Import and Export commands. The filter chosen in the file dialog selects the reader
// or writer; for Export, a typed extension that is one of the list's types selects that type first,
// so a name typed as ring.stl is written as STL whatever type the list still showed.
#pragma once

// "DXF (*.dxf)|*.dxf|IGES (*.igs;*.iges)|*.igs;*.iges|STL (*.stl)|*.stl|": IGES files come with
// either extension, and a name typed with either keeps it.
extern const char kImportFilters[];
// DXF as 3DFACE, polyline or curves, IGES, STL ASCII or binary, and the viewer file.
extern const char kExportFilters[];

// The filters last confirmed in each dialog (1-based), kept apart and for the program's run; 0 at
// start, which opens the dialog on its first filter.
extern int g_importFilterIndex;
extern int g_exportFilterIndex;

// Import (1003): asks for a file to open and reads it with the chosen filter's reader, with the wait
// cursor shown; the objects it adds arrive picked in the current undo step. Cancel changes nothing;
// a file that cannot be opened shows "Cannot open file!".
void ImportCommand();

// Export (1004): asks for a file to save and lets the chosen filter's writer write the design from
// the head of the object list, with the wait cursor shown. The name's extension, when it is the
// pattern of one of the list's types, selects that type (the chosen one when it is among them, else
// the first), which the next Export dialog opens on. Cancel changes nothing; a writer that could not
// create or finish its file shows "Cannot write to file!".
void ExportCommand();
