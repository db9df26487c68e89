// Stand-in for the error handling until the real one is merged. Removed when it lands.
#include <cstdlib>

#include "ui/error_handling.hpp"

namespace tql::ui {

struct ErrorHandling::Impl {};

ErrorHandling::ErrorHandling(App& app) : app_(app) {}
ErrorHandling::~ErrorHandling() = default;
int ErrorHandling::installErrorHandlers() { return 1; }
int ErrorHandling::checkFloppyReady(char) { return 1; }
int ErrorHandling::outOfMemoryExit() { return 0; }
void ErrorHandling::fatalToolkitError(int, int, int) { std::exit(5); }

}  // namespace tql::ui
