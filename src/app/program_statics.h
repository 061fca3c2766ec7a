// The program-wide objects that exist for the whole run, built in one fixed order before start-up
// and destroyed in the reverse order after the exit code has written the settings back. They are
// built and destroyed here, explicitly, never through the order of static constructors across files.
#pragma once

class ProgramStatics {
 public:
  // Builds them in their order: the layer tables, the UI string table, the settings' texts, the object
  // types the reader knows (the gem library's release registered between the jewel's and the facet
  // mesh's, so it runs after the later objects go), the draw layer's start values, the status text.
  ProgramStatics();
  // Destroys them in the reverse order: the status text, the gem library, the draw layer's hit list,
  // the settings, the string table, the layer tables.
  ~ProgramStatics();
  ProgramStatics(const ProgramStatics&) = delete;
  ProgramStatics& operator=(const ProgramStatics&) = delete;
};
