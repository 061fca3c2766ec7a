// How the program's seams are installed: the one implementation of an interface that code with no
// reference to the application reaches through a getter (the toolkit's dialogs, the shell's host) is
// installed for as long as an Installation object lives, which then puts back the one installed
// before. The program's start-up and the test harness install every seam this way, so none is set
// and forgotten; the Backend goes by reference to the Application, which installs itself the same
// way (Application::Current) for its own life.
#pragma once

template <class T, T* (*Installed)(), void (*Install)(T*)>
class Installation {
 public:
  explicit Installation(T& implementation) : previous_(Installed()), installed_(&implementation) {
    Install(installed_);
  }
  // Puts the previous one back, unless someone installed another meanwhile.
  ~Installation() {
    if (Installed() == installed_) Install(previous_);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

 private:
  T* previous_;
  T* installed_;
};
