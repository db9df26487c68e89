#pragma once
// The key reference screen (F1, command 108): shown until any key is pressed.

#include <string>
#include <vector>

namespace tql::ui {

class App;

// The screen's lines, from the top of its interior.
const std::vector<std::string>& keyReferenceLines();

// 1.
int showKeyReference(App& app);

}  // namespace tql::ui
