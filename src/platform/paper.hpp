#pragma once
// The paper the user's locale prints on (LC_PAPER): A4 or US Letter.

namespace tql::platform {

enum class Paper { A4, Letter };

// Letter for a width and height of about 216 x 279 mm (either way round), A4
// for everything else.
Paper paperFromMillimetres(int width, int height);

// The paper of the locale the environment names (LC_ALL, LC_PAPER, LANG); A4
// when it names none or one this machine does not have.
Paper localePaper();

}  // namespace tql::platform
