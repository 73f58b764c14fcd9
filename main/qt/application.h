// Start-up and end of the program in the window shell.
#ifndef SKIVORA_MAIN_QT_APPLICATION_H_
#define SKIVORA_MAIN_QT_APPLICATION_H_

#include <string>
#include <vector>

namespace skivora {

// Sets the application's title and icon (the QApplication must exist).
void SetUpApplication();

// Creates the main window (FormCreate runs, in command-line mode the
// generation with it), shows it (FormShow), and runs the event loop until
// the window is closed.  `arguments` are the file arguments, none in
// interactive mode.  Returns the exit code: 1 when the command-line
// generation failed, otherwise 0.
int RunApplication(const std::vector<std::string>& arguments);

}  // namespace skivora

#endif  // SKIVORA_MAIN_QT_APPLICATION_H_
